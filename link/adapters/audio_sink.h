#pragma once
// The sound card behind the audio seam: PCM through QAudioSink. A worker thread owns the
// sink, which pulls from a queue that hands out silence whenever nothing is queued, so the
// stream never runs dry between sounds and a sound starts on a stream that is already
// running. The stream stays open between sounds of one format (starting one costs the sound
// server far longer than a key) and closes after a while without sound and at the end.
// Inside a session (a keyed transmission) the sink holds about half a second ahead, so that a
// starved thread cannot run it dry in the middle of a tone; outside one it holds little, so
// that a single key is heard at once. A sound of a session that the sound server did not play
// whole fails: its pulls came later than what the sink held lasted, or the server reported
// that it ran out of sound while the sound was in its hands. Found while the sound is handed
// over, its playWav returns false; found later (the server's report comes after the sound was
// handed over), firstFoundCut names it. Either way the stream plays on, so that what it holds
// of the sounds before is still heard. The output's thread, and the sound library's, run at a
// raised scheduling priority where the system allows it.
//
// Inside a session playWav returns once the sound is queued behind at most a buffer of sound
// not yet taken by the sink, and each sound follows the one before after the time that passed
// between the two calls, in the stream's own time: a sound server that takes sound in large
// blocks (its latency follows the deep buffer) then costs no extra silence between keys.
// endSession (and settle) return once everything has been heard.

#include "model/seams/audio.h"

#include <QAudioFormat>
#include <QByteArray>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace kvx {

// The PCM content of a WAV image (PCM formats only: 8, 16 or 32 bits).
struct PcmSound {
    QAudioFormat format;
    QByteArray data;
};
std::optional<PcmSound> pcmFromWav(const QByteArray& wavImage);

// What the output plays through: a stream of the sound server, or a scripted one in tests.
// Made, used and destroyed in the output's worker thread; destroying it stops it.
class PcmSink {
public:
    virtual ~PcmSink() = default;
    // Starts pulling sound from source as it plays; false when the device did not start.
    virtual bool start(QIODevice* source) = 0;
    // How much sound the sink can hold, and how much of that is free now, in bytes.
    virtual qint64 bufferBytes() const = 0;
    virtual qint64 freeBytes() const = 0;
    // True after an error that stops the sound (not an underrun).
    virtual bool failed() const = 0;
    // How many times the sound server has said that it ran out of sound to play (it then
    // plays silence until it has been given enough again).
    virtual int underflows() const = 0;
    // How much of what the sink took the sound server says it has played, in bytes.
    virtual qint64 playedBytes() const = 0;
};
// Makes a sink for the format that holds about bufferUs microseconds; nullptr when there is no
// device.
using PcmSinkMaker =
    std::function<std::unique_ptr<PcmSink>(const QAudioFormat& format, qint64 bufferUs)>;

class QtAudioOutput final : public AudioOutput {
public:
    // Sound held ahead by the sink outside and inside a session, and how long the stream stays
    // open without a sound.
    static constexpr qint64 ShallowBufferUs = 120000;
    static constexpr qint64 DeepBufferUs = 1000000;
    static constexpr int IdleCloseMs = 60000;

    // deviceId names the output device; empty for the system's default output.
    explicit QtAudioOutput(const QByteArray& deviceId = {});
    explicit QtAudioOutput(PcmSinkMaker makeSink);
    ~QtAudioOutput() override;
    QtAudioOutput(const QtAudioOutput&) = delete;
    QtAudioOutput& operator=(const QtAudioOutput&) = delete;

    bool playWav(const QByteArray& wavImage) override;
    bool playFile(const QString& path) override;
    void stop() override;
    bool isPlaying() const override;
    void beginSession() override;
    void endSession() override;
    qint64 soundsGiven() const override;
    qint64 firstFoundCut(qint64 from) const override;
    void settle() override;

    // The scheduling the output's threads were given, for reports: "SCHED_RR 4",
    // "nice -11" or "unchanged (...)"; empty until the first stream has opened.
    QString priorityNote() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kvx
