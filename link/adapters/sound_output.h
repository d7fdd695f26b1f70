#pragma once
// The sound card behind the audio seam: PCM on one playback stream of the sound server
// (link/adapters/sound_server.h), fed by a thread of the output's own that keeps a deep queue
// of silence at the server, so that a sound starts on a stream that is already running and the
// server plays on while the program is frozen or the server is slow to take sound in. While
// the output is kept ready (keepReady), a stream stays open for the program's tones however long
// no sound is asked for, so that every key starts on a stream that plays already, and a
// connection the server dropped (it ended or restarted) is made again as soon as the server
// answers; otherwise a stream opens for a sound and is given back after a minute without one.
// A sound of another format has a stream of its own while it plays.
//
// A sound replaces the silence at its place, whole, in one write: a little ahead of what the
// server may have read (what it reported playing, carried on at the stream's rate), or, when it
// follows another in a session, after the silence that the time between the two calls stands
// for. The server drops sound that reaches it after its place has been read, so nothing is heard
// late; a report asked after the write says whether the server had read into the sound when it
// took it (it was cut), and in a session the next sound goes only once that report has come.
//
// The output watches whether the server ran dry or stopped: by the server's own report of where
// it ran out; by that report after each sound; and by the clock: when what the server may have
// read reaches the end of the queue, the output can no longer rule out that it ran dry (the
// program was frozen and wrote nothing), and when a sound's place comes before the server has
// said it took the sound before, that it stopped taking sound. Inside a session (a keyed
// transmission) any such finding, once the session's first sound is out, ends what the session
// may play: nothing more of it is handed over, what the server holds of it and has not read is
// dropped, every later sound of the session is refused at once (sessionCut), and the sounds the
// server may not have played whole are told by firstFoundCut. So does a sound of the session
// that could not be played (the server cannot be reached).
//
// playWav returns inside a session once its sound has been handed over and is about to end
// (the next one can then follow at its gap), outside one once it has been heard to its end;
// endSession and settle once everything handed over has been heard, or found not heard
// whole. The output's thread
// runs at a raised scheduling priority where the system allows it.

#include "link/adapters/sound_server.h"
#include "model/seams/audio.h"

#include <memory>

namespace kvx {

class SoundCardOutput final : public AudioOutput {
public:
    // Silence the server keeps queued (what it can go on playing while the program is frozen
    // or the server is slow to take sound in), and the steps in which the device takes sound.
    static constexpr qint64 LatencyUs = 400000;
    static constexpr qint64 RequestUs = 20000;

    // The PulseAudio server of the session, playing to the named sink or its default one.
    explicit SoundCardOutput(const QByteArray& sinkName = {});
    explicit SoundCardOutput(std::unique_ptr<SoundServer> server);
    ~SoundCardOutput() override;
    SoundCardOutput(const SoundCardOutput&) = delete;
    SoundCardOutput& operator=(const SoundCardOutput&) = delete;

    bool playWav(const QByteArray& wavImage) override;
    bool playFile(const QString& path) override;
    void stop() override;
    bool isPlaying() const override;
    void keepReady(bool on) override;
    void beginSession() override;
    void endSession() override;
    qint64 soundsGiven() const override;
    qint64 firstFoundCut(qint64 from) const override;
    void settle() override;
    bool sessionCut() const override;
    SoundFault lastFault() const override;

    // The scheduling the output's thread was given, for reports: "SCHED_RR 4", "nice -11" or
    // "unchanged (...)"; empty until the thread has started.
    QString priorityNote() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kvx
