#pragma once
// What goes on the air in DTMF mode, for tests: a push-to-talk port that records its lines and
// a sound card that records every key with whether the transmitter was keyed while it played.
// Keys are told apart by decoding their sound.

#include "model/seams/audio.h"
#include "model/seams/serialport.h"
#include "tests/link/dtmf_decoder.h"

#include <QStringList>

namespace kvx::test {

// A PTT port: opening may be refused; every step is logged.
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
    void setDtr(bool on) override {
        log.append(on ? QStringLiteral("dtr on") : QStringLiteral("dtr off"));
        dtr_ = on;
    }
    void setRts(bool on) override {
        log.append(on ? QStringLiteral("rts on") : QStringLiteral("rts off"));
        rts_ = on;
    }
    bool dtr() const override { return dtr_; }
    bool rts() const override { return rts_; }
    bool keyed() const { return open_ && (dtr_ || rts_); }

    bool refuseOpen = false;
    int opens = 0;
    QStringList log;
    QByteArray written;

private:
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
        played.append({k.size() == 1 ? k[0] : QLatin1Char('?'), ptt_ && ptt_->keyed()});
        if (log) log->append(QStringLiteral("tone ") + played.last().key);
        return true;
    }
    bool playFile(const QString&) override { return false; }
    void stop() override {}
    bool isPlaying() const override { return false; }
    void beginSession() override {
        ++sessions;
        if (log) log->append(QStringLiteral("begin session"));
    }
    void endSession() override {
        if (log) log->append(QStringLiteral("end session"));
    }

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

    QList<Played> played;
    int sessions = 0;
    QStringList* log = nullptr; // shared with the port's log when set

private:
    const FakePttPort* ptt_;
};

} // namespace kvx::test
