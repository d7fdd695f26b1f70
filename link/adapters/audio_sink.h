#pragma once
// The sound card behind the audio seam: PCM through QAudioSink. A worker thread owns the
// sink, which pulls from a queue that hands out silence whenever nothing is queued, so a
// session (one keyed transmission) is one continuous stream and a sound starts on a stream
// that is already running. Without a session every sound opens and drains its own stream.

#include "model/seams/audio.h"

#include <QAudioFormat>
#include <QByteArray>
#include <memory>
#include <optional>

namespace kvx {

// The PCM content of a WAV image (PCM formats only: 8, 16 or 32 bits).
struct PcmSound {
    QAudioFormat format;
    QByteArray data;
};
std::optional<PcmSound> pcmFromWav(const QByteArray& wavImage);

class QtAudioOutput final : public AudioOutput {
public:
    // deviceId names the output device; empty for the system's default output.
    explicit QtAudioOutput(const QByteArray& deviceId = {});
    ~QtAudioOutput() override;
    QtAudioOutput(const QtAudioOutput&) = delete;
    QtAudioOutput& operator=(const QtAudioOutput&) = delete;

    bool playWav(const QByteArray& wavImage) override;
    bool playFile(const QString& path) override;
    void stop() override;
    bool isPlaying() const override;
    void beginSession() override;
    void endSession() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kvx
