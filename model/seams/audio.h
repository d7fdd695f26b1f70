#pragma once
// Sound through the sound card, played synchronously: a call returns when the sound has
// ended. Tests install an implementation that records what was played.

#include <QByteArray>
#include <QString>

namespace kvx {

// Why the sound output did not play a sound, as far as it could tell.
enum class SoundFault {
    Unplayed,   // the sound server did not play it: it ran out of sound, stopped taking it in,
                // or refused it
    HeldUp,     // the program was held up (frozen or starved) and the transmission was stopped
    ServerGone, // the sound server went away while the program used it
    NoServer,   // no sound server could be reached
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Plays a complete WAV image held in memory; false when it could not be played.
    virtual bool playWav(const QByteArray& wavImage) = 0;
    // Plays a sound file from disk; false when it could not be played.
    virtual bool playFile(const QString& path) = 0;
    // Stops whatever is playing.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // While kept ready, the output holds what it needs to play a sound at once (an open stream),
    // however long none is asked for; otherwise it may give that back when it has been idle,
    // and the first sound after takes longer to be heard.
    virtual void keepReady(bool on) { (void)on; }
    // A session keeps one output stream running from beginSession to endSession (a keyed
    // transmission): sounds played in between start on a stream that is already running, so
    // their first milliseconds are never lost, and the time between them is silence. Inside
    // a session playWav may return before its sound has been heard, and stop leaves the
    // sounds given; endSession returns when everything played has been heard. Sessions do not
    // nest.
    virtual void beginSession() {}
    virtual void endSession() {}
    // True once a sound of the session could not be played, or the output has found that the
    // sound server ran out of sound or stopped taking it after the session's first sound:
    // nothing more of the session is played, and every later sound is refused at once, until
    // the session ends.
    virtual bool sessionCut() const { return false; }

    // Sounds are numbered from 1 in the order playWav is called. A sound whose playWav
    // returned true can still be found, later in its session, not to have been heard whole:
    // the sound server ran out of sound while it held it, so the sound was cut in two or lost.
    // soundsGiven is how many playWav calls the output has had; firstFoundCut the lowest
    // number from `from` on of a sound found so, 0 when none.
    virtual qint64 soundsGiven() const { return 0; }
    virtual qint64 firstFoundCut(qint64 from) const {
        (void)from;
        return 0;
    }
    // Returns once every sound given so far has been heard, or found not heard whole.
    virtual void settle() {}
    // The cause of the latest sound refused or found not heard whole.
    virtual SoundFault lastFault() const { return SoundFault::Unplayed; }
};

AudioOutput& audio();
void setAudio(AudioOutput* implementation); // not owned; nullptr restores silence

} // namespace kvx
