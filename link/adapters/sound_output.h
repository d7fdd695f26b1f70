#pragma once
// The sound card behind the audio seam: PCM on one playback stream of the sound server
// (link/adapters/sound_server.h), fed by a thread of the output's own that keeps the server's
// queue filled with silence between sounds, so that a sound starts on a stream that is already
// running. The stream stays open between sounds of one format and closes after a while
// without sound; a connection the server dropped (it ended or restarted) is made again for the
// next sound.
//
// Every sound is handed to the server whole, in one write, at its place in the stream: right
// after what is queued, or, when sounds follow each other, after the silence that the time
// between the two calls stands for. The server plays the stream in real time and drops sound
// that reaches it after its place has been played, so nothing is ever heard late.
//
// The output watches whether the server ran dry: by the server's own report of where it ran
// out, and by the clock: the server's last report of what it had played, carried on at the
// stream's rate, says how far it may have read since; once that reaches what was handed over,
// the output can no longer rule out that it ran dry (the program was frozen and wrote nothing,
// or the server stopped taking sound). Inside a session (a keyed transmission) either finding,
// once the session's first sound is out, ends what the session may play: nothing more of it is
// handed over, every later sound of the session is refused at once (sessionCut), and sounds
// the server may not have played whole are told by firstFoundCut. So does a sound of the
// session that could not be played (the server cannot be reached). Before a sound goes in a
// session, the server must have reported that it holds the one before. Outside a session a
// sound is placed after whatever the server may have read.
//
// playWav returns inside a session once its sound has been handed over (the next one can then
// follow at its gap), outside one once it has been heard to its end; endSession and settle
// once everything handed over has been heard, or found not heard whole. The output's thread
// runs at a raised scheduling priority where the system allows it.

#include "link/adapters/sound_server.h"
#include "model/seams/audio.h"

#include <memory>

namespace kvx {

class SoundCardOutput final : public AudioOutput {
public:
    // Sound the server keeps queued (the time from a call to its sound, beside the device's
    // own share), the steps in which the device takes it, and how long the stream stays open
    // without a sound.
    static constexpr qint64 LatencyUs = 130000;
    static constexpr qint64 RequestUs = 20000;
    static constexpr int IdleCloseMs = 60000;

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
    void beginSession() override;
    void endSession() override;
    qint64 soundsGiven() const override;
    qint64 firstFoundCut(qint64 from) const override;
    void settle() override;
    bool sessionCut() const override;

    // The scheduling the output's thread was given, for reports: "SCHED_RR 4", "nice -11" or
    // "unchanged (...)"; empty until the thread has started.
    QString priorityNote() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kvx
