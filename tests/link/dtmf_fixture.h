#pragma once
// What goes on the air in DTMF mode, for tests: a push-to-talk port that records its lines and
// a sound card that records every key with whether the transmitter was keyed while it played.
// Keys are told apart by decoding their sound.

#include "link/wave.h"
#include "model/seams/audio.h"
#include "model/seams/serialport.h"
#include "tests/link/dtmf_decoder.h"

#include <QStringList>
#include <functional>

namespace kvx::test {

// A mono WAV image of two tones sounded together.
inline QByteArray DualToneWav(int sampleRate, int bits, int low, int high, double amplitude,
                              double seconds) {
    QByteArray img;
    BuildWaveHeader(img, sampleRate, bits, WaveMono, 1, 1);
    ToneSpec tones[2];
    tones[0].Frequency = low;
    tones[1].Frequency = high;
    for (ToneSpec& t : tones) t.LeftAmplitude = amplitude;
    AppendToneSamples(img, tones, seconds);
    return img;
}

// A PTT port: opening and setting its lines may be refused; every step is logged.
class FakePttPort final : public SerialPort {
public:
    FakePttPort() { setSerialPort(this); }
    ~FakePttPort() override { setSerialPort(nullptr); }
    FakePttPort(const FakePttPort&) = delete;
    FakePttPort& operator=(const FakePttPort&) = delete;

    bool open(const QString& path, QString* errorText) override {
        log.append(QStringLiteral("open ") + path);
        if (refuseOpen) {
            if (errorText) *errorText = QStringLiteral("refused");
            return false;
        }
        open_ = true;
        ++opens;
        return true;
    }
    void close() override {
        log.append(QStringLiteral("close"));
        open_ = false;
        dtr_ = rts_ = false;
    }
    bool isOpen() const override { return open_; }
    bool write(const QByteArray& b) override {
        written += b;
        return open_;
    }
    QByteArray readAll() override { return {}; }
    qint64 bytesAvailable() override { return 0; }
    bool waitForReadyRead(int) override { return false; }
    bool setDtr(bool on) override { return setLine(QStringLiteral("dtr"), dtr_, on); }
    bool setRts(bool on) override { return setLine(QStringLiteral("rts"), rts_, on); }
    bool dtr() const override { return dtr_; }
    bool rts() const override { return rts_; }
    bool keyed() const { return open_ && (dtr_ || rts_); }

    bool refuseOpen = false;
    // A line that cannot be raised (an adapter without modem lines), or, once raised, cannot
    // be dropped.
    bool refuseRaise = false;
    bool refuseDrop = false;
    int opens = 0;
    QStringList log;
    QByteArray written;

private:
    bool setLine(const QString& name, bool& line, bool on) {
        const bool refused = !open_ || (on && refuseRaise) || (!on && line && refuseDrop);
        log.append(name + (on ? QStringLiteral(" on") : QStringLiteral(" off")) +
                   (refused ? QStringLiteral(" refused") : QString()));
        if (!refused) line = on;
        return !refused;
    }

    bool open_ = false;
    bool dtr_ = false;
    bool rts_ = false;
};

// Records each key played, with the transmitter's state at that moment.
class AirRecorder final : public AudioOutput {
public:
    explicit AirRecorder(const FakePttPort* ptt = nullptr) : ptt_(ptt) { setAudio(this); }
    ~AirRecorder() override { setAudio(nullptr); }
    AirRecorder(const AirRecorder&) = delete;
    AirRecorder& operator=(const AirRecorder&) = delete;

    struct Played {
        QChar key; // '?' when the sound is no single key
        bool keyed;
    };

    bool playWav(const QByteArray& wav) override {
        const QString k = decodeImages({wav});
        if (refuse && refuse(k)) {
            ++refused;
            if (log) log->append(QStringLiteral("refused ") + k);
            return false;
        }
        played.append({k.size() == 1 ? k[0] : QLatin1Char('?'), ptt_ && ptt_->keyed()});
        if (log) log->append(QStringLiteral("tone ") + played.last().key);
        const qint64 number = soundsGiven();
        if (cutLater && !cutSound && cutLater(keys())) cutSound = number;
        if (cutSound && number >= cutSound + tellAfter) told = true;
        return true;
    }
    bool playFile(const QString& path) override {
        files.append(path);
        return true;
    }
    void stop() override {}
    bool isPlaying() const override { return false; }
    void beginSession() override {
        ++sessions;
        if (log) log->append(QStringLiteral("begin session"));
    }
    void endSession() override {
        if (log) log->append(QStringLiteral("end session"));
        settle();
    }
    qint64 soundsGiven() const override { return played.size() + refused; }
    qint64 firstFoundCut(qint64 from) const override {
        return told && cutSound >= from ? cutSound : 0;
    }
    void settle() override { told = told || cutSound != 0; }

    QString keys() const {
        QString s;
        for (const Played& p : played) s += p.key;
        return s;
    }
    bool allKeyed() const {
        for (const Played& p : played)
            if (!p.keyed) return false;
        return true;
    }
    void clear() { played.clear(); }

    QList<Played> played; // the keys heard
    QStringList files;    // the sound files played
    int sessions = 0;
    // When set, decides for each key whether the sound output refuses it (it is not heard).
    std::function<bool(const QString& key)> refuse;
    int refused = 0;
    // From the n-th key on (1-based), the sound output refuses every key.
    void refuseFrom(int n) {
        refuse = [this, n](const QString&) { return played.size() + refused + 1 >= n; };
    }
    QStringList* log = nullptr; // shared with the port's log when set
    // When set, picks (from the keys heard so far) the key that the sound server will be
    // found, tellAfter keys later or when asked to settle, not to have played whole.
    std::function<bool(const QString& heard)> cutLater;
    int tellAfter = 3;
    qint64 cutSound = 0;
    bool told = false;

private:
    const FakePttPort* ptt_;
};

} // namespace kvx::test
