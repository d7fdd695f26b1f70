#pragma once
// A sound server for tests of the sound card's output: it plays its streams in real time as
// PulseAudio does with no prebuffering (its read index runs on through silence when the queue
// is empty, so sound that arrives after its place is dropped, and it says where it ran out),
// takes what it is sent in order (a report asked after a write tells of the write), and records
// what its device played. A script makes it misbehave: a write that reaches it
// late (it runs dry in front of it), a stall (it stops taking sound and answering), answers
// that come late, or the whole server gone and back; or it holds up the output's thread that
// waits on it, as a frozen or starved program would be held up.

#include "link/adapters/sound_server.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <memory>

namespace kvx::test {

struct ServerScript {
    QMutex mutex;
    // The n-th sound written (from 1; a write that is not all silence) reaches the server lateMs
    // after it was written, and what is written after it only after it; -1: none.
    int lateSound = -1;
    int lateMs = 0;
    // When the server has read into the middle of the n-th sound, it stops reading, asking and
    // answering for stallMs; -1: never.
    int stallAtSound = -1;
    int stallMs = 0;
    // Answers to reports reach the output this long after the server gave them.
    int reportDelayMs = 0;
    // The server has gone: it takes no connection, and streams it had fail.
    bool away = false;
    // The server goes away as the n-th sound is written; -1: never.
    int awayAtSound = -1;
    // Once the n-th sound is written, the output's next wait on the server lasts holdMs
    // whatever wakes it; -1: never.
    int holdAtSound = -1;
    int holdMs = 0;
    bool holdPending = false;

    std::atomic<int> streamsOpened = 0;
    std::atomic<int> soundsWritten = 0;
    std::atomic<int> soundsWrittenInStall = 0; // written while the server stalled
    QByteArray heard;                          // everything the device played, silence included
};

class ScriptedStream final : public ServerStream {
public:
    ScriptedStream(ServerScript* script, const PcmFormat& format)
        : script_(script), format_(format), lastUs_(MonotonicUs()) {}

    bool good() const override {
        QMutexLocker lock(&script_->mutex);
        return !script_->away;
    }
    bool write(qint64 at, const QByteArray& data) override {
        advance();
        const bool sound = data.count(format_.silence()) != data.size();
        qint64 lateMs = 0;
        if (sound) {
            const int n = ++script_->soundsWritten;
            if (stalled()) ++script_->soundsWrittenInStall;
            QMutexLocker lock(&script_->mutex);
            if (n == script_->lateSound) lateMs = script_->lateMs;
            if (n == script_->awayAtSound) script_->away = true;
            if (n == script_->holdAtSound) script_->holdPending = true;
            if (n == script_->stallAtSound) stallPoint_ = at + soundMiddle(data);
        }
        if (!good()) return false;
        arriveLater(Arrival::Data, lateMs, at, data);
        return true;
    }
    void askReport() override { arriveLater(Arrival::Ask); }
    void flush() override { arriveLater(Arrival::Flush); }
    std::optional<ServerReport> takeReport() override {
        advance();
        int delayMs = 0;
        {
            QMutexLocker lock(&script_->mutex);
            delayMs = script_->reportDelayMs;
        }
        if (answers_.empty() || answers_.front().atUs + delayMs * 1000 > MonotonicUs())
            return std::nullopt;
        const ServerReport r = answers_.front();
        answers_.pop_front();
        return r;
    }
    std::optional<qint64> takeUnderflow() override {
        advance();
        if (underflows_.empty()) return std::nullopt;
        const qint64 u = underflows_.front();
        underflows_.pop_front();
        return u;
    }

private:
    // What the output sends reaches the server in the order sent, each no sooner than the one
    // before.
    struct Arrival {
        enum Kind { Data, Ask, Flush } kind;
        qint64 atUs;
        qint64 at;
        QByteArray data;
    };
    void arriveLater(Arrival::Kind kind, qint64 lateMs = 0, qint64 at = 0,
                     const QByteArray& data = {}) {
        advance();
        const qint64 arrives =
            std::max(MonotonicUs() + lateMs * 1000, arriving_.empty() ? 0 : arriving_.back().atUs);
        arriving_.push_back({kind, arrives, at, data});
        advance();
    }
    bool stalled() const { return stallUntilUs_ > lastUs_; }
    // The middle of the sound in a write that may begin or end with silence.
    qint64 soundMiddle(const QByteArray& data) const {
        const int frame = format_.bytesPerFrame();
        qint64 first = 0, last = data.size();
        while (first < last && data[first] == format_.silence()) ++first;
        while (last > first && data[last - 1] == format_.silence()) --last;
        const qint64 mid = (first + last) / 2;
        return mid - mid % frame;
    }

    // Plays up to now: the read index runs at the stream's rate except in a stall; writes
    // arrive at their time, what the read index has passed of them dropped; reports asked are
    // answered as the server stands, unless it stalls.
    void advance() {
        const qint64 now = MonotonicUs();
        for (;;) {
            while (!arriving_.empty() && arriving_.front().atUs <= lastUs_) arrive();
            if (!stalled()) answerAsked();
            if (lastUs_ >= now) break;
            qint64 until = now;
            if (!arriving_.empty()) until = std::min(until, arriving_.front().atUs);
            if (stalled())
                until = std::min(until, stallUntilUs_);
            else
                until = readTo(until);
            lastUs_ = until;
        }
    }
    // Reads up to untilUs, or to the stall point; returns the time it got to.
    qint64 readTo(qint64 untilUs) {
        qint64 reachedUs = untilUs;
        qint64 to = format_.bytesForUs(clockUs_ + untilUs - lastUs_);
        if (stallPoint_ >= 0 && to >= stallPoint_) {
            to = stallPoint_;
            reachedUs = lastUs_ + std::max<qint64>(format_.usForBytes(to) - clockUs_, 0);
            QMutexLocker lock(&script_->mutex);
            stallUntilUs_ = reachedUs + qint64(script_->stallMs) * 1000;
            stallPoint_ = -1;
        }
        clockUs_ += reachedUs - lastUs_;
        QByteArray out = queue_.mid(read_, to - read_);
        out.append(QByteArray(to - read_ - out.size(), format_.silence()));
        if (!dry_ && to > received_) {
            dry_ = true;
            underflows_.push_back(received_);
        }
        read_ = std::max(read_, to);
        {
            QMutexLocker lock(&script_->mutex);
            script_->heard += out;
        }
        return reachedUs;
    }
    void arrive() {
        const Arrival a = arriving_.front();
        arriving_.pop_front();
        if (a.kind == Arrival::Ask) {
            ++asked_;
            return;
        }
        if (a.kind == Arrival::Flush) {
            if (queue_.size() > read_) queue_.truncate(read_);
            return;
        }
        const qint64 end = a.at + a.data.size();
        received_ = std::max(received_, end);
        if (end <= read_) return;
        const qint64 from = std::max(a.at, read_);
        if (queue_.size() < end) queue_.resize(end, format_.silence());
        std::copy(a.data.begin() + (from - a.at), a.data.end(), queue_.begin() + from);
        dry_ = false;
    }
    void answerAsked() {
        for (; asked_ > 0; --asked_) {
            ServerReport r;
            r.readIndex = read_;
            r.writeIndex = received_;
            r.atUs = lastUs_;
            r.playing = !dry_;
            answers_.push_back(r);
        }
    }

    ServerScript* script_;
    const PcmFormat format_;
    qint64 lastUs_;
    qint64 received_ = 0;
    qint64 read_ = 0;
    qint64 clockUs_ = 0; // time the server has played, stalls left out
    bool dry_ = false;
    qint64 stallPoint_ = -1;
    qint64 stallUntilUs_ = 0;
    std::deque<Arrival> arriving_;
    QByteArray queue_; // what the server received, by place in the stream
    int asked_ = 0;
    std::deque<ServerReport> answers_;
    std::deque<qint64> underflows_;
};

class ScriptedServer final : public SoundServer {
public:
    explicit ScriptedServer(ServerScript* script) : script_(script) {}
    std::unique_ptr<ServerStream> open(const PcmFormat& format, qint64, qint64,
                                       QString* why) override {
        {
            QMutexLocker lock(&script_->mutex);
            if (script_->away) {
                *why = QStringLiteral("Connection refused");
                return nullptr;
            }
        }
        ++script_->streamsOpened;
        return std::make_unique<ScriptedStream>(script_, format);
    }
    bool connected() const override {
        QMutexLocker lock(&script_->mutex);
        return !script_->away;
    }
    void wait(int ms) override {
        {
            QMutexLocker lock(&script_->mutex);
            if (script_->holdPending) {
                script_->holdPending = false;
                const int holdMs = script_->holdMs;
                lock.unlock();
                QThread::msleep(holdMs);
                return;
            }
        }
        QMutexLocker lock(&mutex_);
        if (!woken_) woken_cond_.wait(&mutex_, ms);
        woken_ = false;
    }
    void wake() override {
        QMutexLocker lock(&mutex_);
        woken_ = true;
        woken_cond_.wakeAll();
    }

private:
    ServerScript* script_;
    QMutex mutex_;
    QWaitCondition woken_cond_;
    bool woken_ = false;
};

} // namespace kvx::test
