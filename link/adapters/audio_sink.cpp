#include "link/adapters/audio_sink.h"

#include "model/seams/clock.h"
#include "model/seams/interaction.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>
#include <QtEndian>

#include <cstring>

namespace kvx {

std::optional<PcmSound> pcmFromWav(const QByteArray& wav) {
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") return std::nullopt;
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    std::optional<QAudioFormat> format;
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= wav.size()) {
            const int tag = u16(body);
            const int channels = u16(body + 2);
            const int rate = int(u32(body + 4));
            const int bits = u16(body + 14);
            if (tag != 1 || channels < 1 || rate < 1) return std::nullopt;
            QAudioFormat f;
            f.setSampleRate(rate);
            f.setChannelCount(channels);
            switch (bits) {
            case 8:
                f.setSampleFormat(QAudioFormat::UInt8);
                break;
            case 16:
                f.setSampleFormat(QAudioFormat::Int16);
                break;
            case 32:
                f.setSampleFormat(QAudioFormat::Int32);
                break;
            default:
                return std::nullopt;
            }
            format = f;
        } else if (id == "data" && format) {
            const qsizetype n = std::min<qsizetype>(size, wav.size() - body);
            const qsizetype frame = format->bytesPerFrame();
            return PcmSound{*format, wav.mid(body, n - n % frame)};
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

namespace {

char silenceOf(const QAudioFormat& f) {
    return f.sampleFormat() == QAudioFormat::UInt8 ? '\x80' : '\0';
}

// What the sink pulls: queued sound, else silence, so the stream never runs dry.
class PcmQueue final : public QIODevice {
public:
    PcmQueue(char silence, int frameBytes) : silence_(silence), frame_(frameBytes) {}

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return (1 << 20) + QIODevice::bytesAvailable(); }

    // Queues a sound to follow at least `gapBytes` of silence after the previous one (the
    // silence the stream has already made counts). Returns the count of bytes handed out when
    // the sound has gone to the sink.
    qint64 enqueue(const QByteArray& pcm, qint64 gapBytes = 0) {
        QMutexLocker lock(&mutex_);
        if (pending_.isEmpty() && gapBytes > silentSinceSound_) {
            const qint64 lead = gapBytes - silentSinceSound_;
            pending_ += QByteArray(lead - lead % frame_, silence_);
        }
        pending_ += pcm;
        return delivered_ + pending_.size();
    }
    enum class Wait { Delivered, Pending, Cleared };
    // Waits until the sink has taken every byte up to the mark, the queue is cleared, or the
    // time is up (Pending).
    Wait waitDelivered(qint64 mark, QDeadlineTimer deadline) {
        QMutexLocker lock(&mutex_);
        const quint64 generation = generation_;
        while (delivered_ < mark && generation == generation_) {
            if (!moved_.wait(&mutex_, deadline)) break;
        }
        if (generation != generation_) return Wait::Cleared;
        return delivered_ >= mark ? Wait::Delivered : Wait::Pending;
    }
    // The same, yielding to the program's event loop at least every WaitSliceMs while the
    // sound plays, so that its windows answer; false when the queue was cleared or the
    // deadline passed first.
    bool waitDeliveredYielding(qint64 mark, QDeadlineTimer deadline) {
        for (;;) {
            const qint64 slice = std::min<qint64>(WaitSliceMs, deadline.remainingTime());
            switch (waitDelivered(mark, QDeadlineTimer(std::max<qint64>(slice, 0)))) {
            case Wait::Delivered:
                return true;
            case Wait::Cleared:
                return false;
            case Wait::Pending:
                if (deadline.hasExpired()) return false;
                DoEvents();
                break;
            }
        }
    }
    void clear() {
        QMutexLocker lock(&mutex_);
        pending_.clear();
        ++generation_;
        moved_.wakeAll();
    }
    bool busy() const {
        QMutexLocker lock(&mutex_);
        return !pending_.isEmpty();
    }

protected:
    qint64 readData(char* out, qint64 maxlen) override {
        QMutexLocker lock(&mutex_);
        const qint64 n = std::min<qint64>(pending_.size(), maxlen);
        std::memcpy(out, pending_.constData(), size_t(n));
        pending_.remove(0, n);
        std::memset(out + n, silence_, size_t(maxlen - n));
        silentSinceSound_ = n > 0 ? maxlen - n : silentSinceSound_ + maxlen;
        delivered_ += maxlen;
        moved_.wakeAll();
        return maxlen;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    mutable QMutex mutex_;
    QWaitCondition moved_;
    QByteArray pending_;
    qint64 delivered_ = 0;
    qint64 silentSinceSound_ = 0;
    quint64 generation_ = 0;
    const char silence_;
    const int frame_;
};

// Lives in the worker thread, whose event loop drives the sink's pulls.
class Stream final : public QObject {
public:
    explicit Stream(const QByteArray& deviceId) : deviceId_(deviceId) {}

    bool open(const QAudioFormat& format) {
        QAudioDevice device;
        if (deviceId_.isEmpty()) device = QMediaDevices::defaultAudioOutput();
        for (const QAudioDevice& d : QMediaDevices::audioOutputs())
            if (!deviceId_.isEmpty() && d.id() == deviceId_) device = d;
        if (device.isNull()) return false;
        queue_ = std::make_unique<PcmQueue>(silenceOf(format), format.bytesPerFrame());
        queue_->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        sink_ = std::make_unique<QAudioSink>(device, format);
        // Short enough that a drain is quick, long enough to ride out scheduling delays.
        sink_->setBufferSize(format.bytesForDuration(120000));
        sink_->start(queue_.get());
        if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
            close();
            return false;
        }
        bufferedUs_ = format.durationForBytes(sink_->bufferSize());
        return true;
    }
    void close() {
        if (sink_) sink_->stop();
        sink_.reset();
        queue_.reset();
    }
    PcmQueue* queue() const { return queue_.get(); }
    qint64 bufferedUs() const { return bufferedUs_; }
    bool failed() const { return sink_ && sink_->error() != QAudio::NoError; }

private:
    const QByteArray deviceId_;
    std::unique_ptr<PcmQueue> queue_;
    std::unique_ptr<QAudioSink> sink_;
    qint64 bufferedUs_ = 0;
};

} // namespace

struct QtAudioOutput::Impl {
    QThread thread;
    Stream* stream = nullptr; // owned by the worker thread
    bool open = false;
    QAudioFormat format;
    bool session = false;
    QElapsedTimer lastSound; // since the last sound went to the sink

    template <typename F> auto inWorker(F f) {
        decltype(f()) result{};
        QMetaObject::invokeMethod(
            stream, [&] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }

    bool openStream(const QAudioFormat& f) {
        if (open && f == format) return true;
        closeStream(false);
        open = inWorker([&] { return stream->open(f); });
        if (open) {
            format = f;
            // A fresh stream starts with a little silence so that nothing of the first sound
            // is lost while the device starts up.
            stream->queue()->enqueue({}, f.bytesForDuration(40000));
            lastSound.invalidate();
        }
        return open;
    }

    // Lets what the sink still holds be heard before the stream goes.
    void closeStream(bool drain) {
        if (!open) return;
        if (drain) {
            const qint64 mark = stream->queue()->enqueue({});
            stream->queue()->waitDeliveredYielding(mark, QDeadlineTimer(5000));
            // What the sink holds is heard meanwhile.
            QElapsedTimer held;
            held.start();
            const qint64 heldMs = stream->bufferedUs() / 1000 + 30;
            for (qint64 left = heldMs; left > 0; left = heldMs - held.elapsed()) {
                QThread::msleep(quint64(std::min<qint64>(left, WaitSliceMs)));
                DoEvents();
            }
        }
        inWorker([&] {
            stream->close();
            return true;
        });
        open = false;
    }

    bool play(const PcmSound& pcm) {
        if (!openStream(pcm.format)) return false;
        // The time since the last sound ended is silence on the stream, however the sink
        // happened to schedule its pulls meanwhile.
        const qint64 gap =
            lastSound.isValid() ? pcm.format.bytesForDuration(lastSound.nsecsElapsed() / 1000) : 0;
        const qint64 mark = stream->queue()->enqueue(pcm.data, gap);
        const qint64 ms = pcm.format.durationForBytes(qint32(pcm.data.size())) / 1000;
        const bool heard = stream->queue()->waitDeliveredYielding(mark, QDeadlineTimer(ms + 3000));
        const bool ok = heard && !inWorker([&] { return stream->failed(); });
        lastSound.start();
        if (!ok)
            closeStream(false);
        else if (!session)
            closeStream(true);
        return ok;
    }
};

QtAudioOutput::QtAudioOutput(const QByteArray& deviceId) : d(std::make_unique<Impl>()) {
    d->thread.setObjectName(QStringLiteral("audio"));
    d->thread.start();
    d->stream = new Stream(deviceId);
    d->stream->moveToThread(&d->thread);
    // Deleted on its own thread as that thread ends. A delete queued to the thread just before
    // it is told to quit may never be carried out.
    QObject::connect(&d->thread, &QThread::finished, d->stream, &QObject::deleteLater);
}

QtAudioOutput::~QtAudioOutput() {
    d->closeStream(false);
    d->thread.quit();
    d->thread.wait();
}

bool QtAudioOutput::playWav(const QByteArray& wavImage) {
    const auto pcm = pcmFromWav(wavImage);
    return pcm && d->play(*pcm);
}

bool QtAudioOutput::playFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return playWav(f.readAll());
}

void QtAudioOutput::stop() {
    if (d->open) d->stream->queue()->clear();
}

bool QtAudioOutput::isPlaying() const {
    return d->open && d->stream->queue()->busy();
}

void QtAudioOutput::beginSession() {
    d->session = true;
}

void QtAudioOutput::endSession() {
    d->session = false;
    d->closeStream(true);
}

} // namespace kvx
