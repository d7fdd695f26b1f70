#pragma once
// The sound server as the sound card's output sees it: a connection that opens playback
// streams, each a queue of sound that the server takes from as it plays and that it reports
// on. The real one speaks to PulseAudio (or PipeWire's server, which speaks the same
// protocol) through libpulse; tests script one that plays in real time.
//
// Everything here is used from one thread, the output's, except SoundServer::wake.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace kvx {

// The monotonic clock the output and the servers share, in microseconds.
qint64 MonotonicUs();

struct PcmFormat {
    enum Sample { UInt8, Int16, Int32 };
    int sampleRate = 0;
    int channels = 0;
    Sample sample = Int16;

    int bytesPerFrame() const { return channels * (sample == UInt8 ? 1 : sample == Int16 ? 2 : 4); }
    // Whole frames only.
    qint64 bytesForUs(qint64 us) const;
    qint64 usForBytes(qint64 bytes) const;
    char silence() const { return sample == UInt8 ? '\x80' : '\0'; }
    bool isValid() const { return sampleRate > 0 && channels > 0; }
    bool operator==(const PcmFormat&) const = default;
};

// The PCM content of a WAV image (PCM formats only: 8, 16 or 32 bits).
struct PcmSound {
    PcmFormat format;
    QByteArray data;
};
std::optional<PcmSound> pcmFromWav(const QByteArray& wavImage);

// Where the server stood on a stream when it reported, in bytes of the stream counted from
// its start.
struct ServerReport {
    qint64 readIndex = 0;      // taken from the stream's queue by the device
    qint64 writeIndex = 0;     // received by the server
    qint64 deviceBytes = 0;    // of what was taken, not yet heard
    qint64 deviceMaxBytes = 0; // the most the device takes ahead of what is heard
    qint64 atUs = 0;           // when it stood so, on MonotonicUs
    bool playing = false;      // the device is being given sound from the stream
};

// One playback stream. The server plays it from the moment it opens: when the queue runs out
// it reports where (an underflow), plays silence and lets its read index run on, so that
// sound written later than its place is dropped, not played late.
class ServerStream {
public:
    virtual ~ServerStream() = default;
    // False once the stream or its connection has failed; it then plays nothing more.
    virtual bool good() const = 0;
    // Writes at that place of the stream, replacing what was queued there; the queue ends
    // where the write ends. False when it failed.
    virtual bool write(qint64 at, const QByteArray& data) = 0;
    // Drops everything queued that the server has not read yet.
    virtual void flush() = 0;
    // Asks the server where it stands, once it has taken everything written before; the answer
    // comes through takeReport.
    virtual void askReport() = 0;
    virtual std::optional<ServerReport> takeReport() = 0;
    // The stream index where the server said it ran out of sound, one report at a time; -1
    // when the server did not say where.
    virtual std::optional<qint64> takeUnderflow() = 0;
};

class SoundServer {
public:
    virtual ~SoundServer() = default;
    // A stream of the format for about latencyUs of sound queued, with the device taking about
    // requestUs ahead of what is heard. Connects again first when the connection is
    // gone. nullptr with the reason when the server cannot be reached or refuses the stream.
    virtual std::unique_ptr<ServerStream> open(const PcmFormat& format, qint64 latencyUs,
                                               qint64 requestUs, QString* why) = 0;
    // True while the connection to the server stands.
    virtual bool connected() const = 0;
    // Handles what the server sent, waiting up to ms for it; returns early when woken.
    virtual void wait(int ms) = 0;
    // Ends a wait at once; the only call allowed from another thread.
    virtual void wake() = 0;
};

// The PulseAudio protocol's server of the session (PULSE_SERVER, XDG_RUNTIME_DIR), playing to
// the named sink or to its default one.
std::unique_ptr<SoundServer> PulseSoundServer(const QByteArray& sinkName = {});

} // namespace kvx
