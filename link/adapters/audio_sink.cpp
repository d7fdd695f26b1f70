#include "link/adapters/audio_sink.h"

#include "model/seams/clock.h"
#include "model/seams/interaction.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <deque>
#include <set>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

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

// Scheduling for the threads that keep the sound server fed: round-robin real time just below
// the sound server's own (5 by default), else a lower nice value, else none where the system
// allows neither. Returns what the thread got.
QString raiseThreadPriority(pid_t tid) {
    constexpr int RealtimePriority = 4;
    constexpr int Nice = -11;
    rlimit limit{};
    const bool limited = getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    int priority = RealtimePriority;
    // Without the right to raise scheduling, the limit says how far a user may go.
    if (limited && geteuid() != 0) priority = std::min<int>(priority, int(limit.rlim_cur));
    if (priority > 0) {
        sched_param param{};
        param.sched_priority = priority;
        if (sched_setscheduler(tid, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0)
            return QStringLiteral("SCHED_RR %1").arg(priority);
    }
    if (setpriority(PRIO_PROCESS, id_t(tid), Nice) == 0) return QStringLiteral("nice %1").arg(Nice);
    return QStringLiteral("unchanged (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

pid_t currentThreadId() {
    return pid_t(::gettid());
}

// The sound library's own threads (its main loop hands our sound to the server and its
// requests to us): named by it, found among the program's threads.
QList<pid_t> soundLibraryThreads() {
    QList<pid_t> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(t) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "threaded-ml")
            out.append(pid_t(t.toInt()));
    }
    return out;
}

// What the sink pulls: queued sound, else silence, so the stream never runs dry. Bytes are
// counted from the start of the stream; the sounds' places in that count tell whether a sink
// that ran dry did so in the middle of one.
class PcmQueue final : public QIODevice {
public:
    explicit PcmQueue(QObject* parent) : QIODevice(parent) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return (1 << 20) + QIODevice::bytesAvailable(); }

    // A new stream of the format begins on the sink (nullptr: none).
    void restart(const QAudioFormat& format, const PcmSink* sink) {
        QMutexLocker lock(&mutex_);
        format_ = format;
        sink_ = sink;
        silence_ = silenceOf(format);
        frame_ = std::max(format.bytesPerFrame(), 1);
        pending_.clear();
        sounds_.clear();
        silentSinceSound_ = 0;
        heldAfter_ = -1;
        dryAfterUs_ = 0;
        playing_ = false;
        underflowsSeen_ = sink ? sink->underflows() : 0;
        streamStart_ = played_ = delivered_;
        sinceStart_.start();
        ++generation_;
        moved_.wakeAll();
    }
    // Whether the sound numbered id was found not to have been played whole, and the first
    // sound from `from` on found so (0: none).
    bool isCut(qint64 id) const {
        QMutexLocker lock(&mutex_);
        return cut_.count(id) != 0;
    }
    qint64 firstCutFrom(qint64 from) const {
        QMutexLocker lock(&mutex_);
        const auto it = cut_.lower_bound(from);
        return it == cut_.end() ? 0 : *it;
    }

    // Queues a sound (numbered id, or 0 for silence alone) to follow `gapBytes` of silence
    // after the previous one: right after it when that one is still queued, else once the
    // silence the stream has made since it is at least that long. Returns the count of bytes
    // handed out when the sound has gone to the sink.
    qint64 enqueue(const QByteArray& pcm, qint64 gapBytes = 0, qint64 id = 0) {
        QMutexLocker lock(&mutex_);
        const qint64 lead = pending_.isEmpty() ? gapBytes - silentSinceSound_ : gapBytes;
        if (lead > 0) pending_ += QByteArray(lead - lead % frame_, silence_);
        const qint64 start = delivered_ + pending_.size();
        pending_ += pcm;
        if (!pcm.isEmpty()) sounds_.push_back({start, start + pcm.size(), id});
        return delivered_ + pending_.size();
    }
    enum class Wait { Delivered, Pending, Cleared };
    // What a wait counts up to the mark: the bytes the sink has taken, or those the sound
    // server says it has played.
    enum class Count { Taken, Played };
    // Waits until the sink has taken (or played) every byte up to the mark, the queue is
    // cleared, or the time is up (Pending).
    Wait waitDelivered(qint64 mark, QDeadlineTimer deadline, Count count = Count::Taken) {
        QMutexLocker lock(&mutex_);
        const quint64 generation = generation_;
        const auto reached = [&] { return (count == Count::Taken ? delivered_ : played_) >= mark; };
        while (!reached() && generation == generation_) {
            if (!moved_.wait(&mutex_, deadline)) break;
        }
        if (generation != generation_) return Wait::Cleared;
        return reached() ? Wait::Delivered : Wait::Pending;
    }
    // The same, yielding to the program's event loop at least every WaitSliceMs while the
    // sound plays, so that its windows answer; false when the queue was cleared or the
    // deadline passed first.
    bool waitDeliveredYielding(qint64 mark, QDeadlineTimer deadline, Count count = Count::Taken) {
        for (;;) {
            const qint64 slice = std::min<qint64>(WaitSliceMs, deadline.remainingTime());
            switch (waitDelivered(mark, QDeadlineTimer(std::max<qint64>(slice, 0)), count)) {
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
    // The stream goes before the server has played everything given to it: every sound it had
    // not yet played is lost.
    void abandon() {
        QMutexLocker lock(&mutex_);
        markCut(played_, delivered_ + pending_.size());
    }
    void clear() {
        QMutexLocker lock(&mutex_);
        pending_.clear();
        sounds_.clear(); // stopped, not cut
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
        // Until the sound server has started playing (it may take seconds to) a late pull is
        // no underrun: nothing has been heard yet.
        const bool wasPlaying = playing_;
        if (sink_ && !playing_)
            playing_ = heldAfter_ >= 0 && sink_->bufferBytes() - sink_->freeBytes() < heldAfter_;
        if (wasPlaying) noteUnderrun();
        noteServerUnderflow(maxlen);
        const qint64 n = std::min<qint64>(pending_.size(), maxlen);
        std::memcpy(out, pending_.constData(), size_t(n));
        pending_.remove(0, n);
        std::memset(out + n, silence_, size_t(maxlen - n));
        silentSinceSound_ = n > 0 ? maxlen - n : silentSinceSound_ + maxlen;
        delivered_ += maxlen;
        if (sink_) played_ = std::max(played_, streamStart_ + sink_->playedBytes());
        // Sounds handed out stay known for as long as the sink may still hold them.
        const qint64 kept = (sink_ ? sink_->bufferBytes() : 0) + 4 * maxlen;
        while (!sounds_.empty() && sounds_.front().end + kept <= delivered_) sounds_.pop_front();
        // What the sink holds now lasts until then: a pull after that comes too late.
        if (sink_) {
            heldAfter_ = std::max(sink_->bufferBytes() - sink_->freeBytes() + maxlen, maxlen);
            dryAfterUs_ =
                sinceStart_.nsecsElapsed() / 1000 + format_.durationForBytes(qint32(heldAfter_));
        }
        moved_.wakeAll();
        return maxlen;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // A pull that comes after what the sink held has been heard: the sound server ran dry at
    // the end of the last pull, and whatever came after it was heard only after a silence. A
    // sound that reaches across that point was cut in two.
    void noteUnderrun() {
        if (sinceStart_.nsecsElapsed() / 1000 <= dryAfterUs_) return;
        markCut(delivered_, delivered_ + 1);
    }

    // The sound server said it ran out: it had played everything it was given, up to the point
    // where the sink's holding now begins, give or take the pulls that crossed the report. Any
    // sound reaching across that stretch was cut there.
    void noteServerUnderflow(qint64 pull) {
        if (!sink_ || sink_->underflows() == underflowsSeen_) return;
        underflowsSeen_ = sink_->underflows();
        const qint64 held = std::max<qint64>(sink_->bufferBytes() - sink_->freeBytes(), 0);
        markCut(delivered_ - held - 2 * pull, delivered_);
    }

    // Every sound that reaches into [from, to) of the stream's bytes.
    void markCut(qint64 from, qint64 to) {
        for (const Sound& s : sounds_)
            if (s.id && s.start < to && s.end > from) cut_.insert(s.id);
    }

    struct Sound {
        qint64 start;
        qint64 end;
        qint64 id;
    };

    mutable QMutex mutex_;
    QWaitCondition moved_;
    QByteArray pending_;
    std::deque<Sound> sounds_; // queued or being handed out
    qint64 delivered_ = 0;
    qint64 streamStart_ = 0; // delivered_ when the sink's stream began
    qint64 played_ = 0;      // what the sound server says it has played, in delivered_'s count
    qint64 silentSinceSound_ = 0;
    QAudioFormat format_;
    const PcmSink* sink_ = nullptr;
    QElapsedTimer sinceStart_;
    qint64 heldAfter_ = -1; // what the sink held after the last pull; -1 before the first
    qint64 dryAfterUs_ = 0; // when that has been heard, from the start of the stream
    bool playing_ = false;  // the sound server has played something of the stream
    int underflowsSeen_ = 0;
    std::set<qint64> cut_; // sounds found not played whole, for the output's life
    quint64 generation_ = 0;
    char silence_ = 0;
    int frame_ = 1;
};

// The sound server's stream.
class QtSink final : public PcmSink {
public:
    QtSink(const QAudioDevice& device, const QAudioFormat& format, qint64 bufferUs)
        : sink_(device, format) {
        sink_.setBufferSize(format.bytesForDuration(bufferUs));
        // The source never runs out, so the sink goes idle only when the sound server reports
        // that it ran out of sound to play.
        QObject::connect(&sink_, &QAudioSink::stateChanged, &sink_, [this](QAudio::State s) {
            if (s == QAudio::IdleState) ++underflows_;
        });
    }
    ~QtSink() override { sink_.stop(); }

    bool start(QIODevice* source) override {
        sink_.start(source);
        return sink_.error() == QAudio::NoError && sink_.state() != QAudio::StoppedState;
    }
    qint64 bufferBytes() const override { return sink_.bufferSize(); }
    qint64 freeBytes() const override { return sink_.bytesFree(); }
    // An underrun is found by the queue, which knows where it fell.
    bool failed() const override {
        return sink_.error() != QAudio::NoError && sink_.error() != QAudio::UnderrunError;
    }
    int underflows() const override { return underflows_; }
    // Qt reckons it from the server's read position less its latency.
    qint64 playedBytes() const override {
        return sink_.format().bytesForDuration(sink_.processedUSecs());
    }

private:
    QAudioSink sink_;
    int underflows_ = 0;
};

PcmSinkMaker serverSinks(const QByteArray& deviceId) {
    return [deviceId](const QAudioFormat& format, qint64 bufferUs) -> std::unique_ptr<PcmSink> {
        QAudioDevice device;
        if (deviceId.isEmpty()) device = QMediaDevices::defaultAudioOutput();
        for (const QAudioDevice& d : QMediaDevices::audioOutputs())
            if (!deviceId.isEmpty() && d.id() == deviceId) device = d;
        if (device.isNull()) return nullptr;
        return std::make_unique<QtSink>(device, format, bufferUs);
    };
}

// Lives in the worker thread, whose event loop drives the sink's pulls.
class Stream final : public QObject {
public:
    explicit Stream(PcmSinkMaker makeSink)
        : makeSink_(std::move(makeSink)), queue_(this), idle_(this) {
        queue_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        idle_.setSingleShot(true);
        connect(&idle_, &QTimer::timeout, this, [this] { close(); });
    }
    ~Stream() override { close(); }

    bool open(const QAudioFormat& format, qint64 bufferUs) {
        close();
        sink_ = makeSink_(format, bufferUs);
        queue_.restart(format, sink_.get());
        if (!sink_) return false;
        if (!sink_->start(&queue_)) {
            close();
            return false;
        }
        bufferBytes_ = sink_->bufferBytes();
        bufferedUs_ = format.durationForBytes(qint32(bufferBytes_));
        return true;
    }
    void close() {
        idle_.stop();
        if (!sink_) return;
        sink_.reset();
        queue_.restart(QAudioFormat(), nullptr);
    }
    bool isOpen() const { return sink_ != nullptr; }
    // The stream closes when no sound comes for a while.
    void closeWhenIdle() { idle_.start(QtAudioOutput::IdleCloseMs); }
    void stayOpen() { idle_.stop(); }
    PcmQueue* queue() { return &queue_; }
    qint64 bufferedUs() const { return bufferedUs_; }
    qint64 bufferBytes() const { return bufferBytes_; }
    bool failed() const { return sink_ && sink_->failed(); }

private:
    const PcmSinkMaker makeSink_;
    PcmQueue queue_; // a child, so that it moves to the worker thread with the stream
    std::unique_ptr<PcmSink> sink_;
    QTimer idle_;
    qint64 bufferedUs_ = 0;
    qint64 bufferBytes_ = 0;
};

} // namespace

struct QtAudioOutput::Impl {
    QThread thread;
    Stream* stream = nullptr; // lives in the worker thread
    QAudioFormat format;      // of the open stream
    qint64 depthUs = 0;       // the buffer it was opened with
    bool session = false;
    QElapsedTimer lastSound; // since the last sound went to the sink
    qint64 given = 0;        // playWav calls so far: the number of the latest sound
    QString priority;        // what the threads feeding the server were given

    template <typename F> auto inWorker(F f) {
        decltype(f()) result{};
        QMetaObject::invokeMethod(
            stream, [&] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }
    bool isOpen() {
        return inWorker([&] { return stream->isOpen(); });
    }

    // A stream of the format with the buffer the session asks for, open and staying open.
    bool openStream(const QAudioFormat& f) {
        const qint64 depth = session ? DeepBufferUs : ShallowBufferUs;
        const bool same = inWorker([&] {
            stream->stayOpen();
            return stream->isOpen();
        });
        if (same && f == format && depth == depthUs) return true;
        closeStream(true);
        const bool open = inWorker([&] { return stream->open(f, depth); });
        if (open && priority.isEmpty()) {
            // The sound library's threads exist once a stream has opened.
            QStringList got;
            for (pid_t tid : soundLibraryThreads()) got.append(raiseThreadPriority(tid));
            got.removeDuplicates();
            priority = inWorker([] { return raiseThreadPriority(currentThreadId()); });
            if (!got.isEmpty()) priority += QStringLiteral("; sound library: ") + got.join(u'/');
        }
        if (open) {
            format = f;
            depthUs = depth;
            // The sink fills its whole buffer as it starts. That fill is silence: were it to
            // begin with the first sound, the silence after it would already be taken before
            // the next sound is given, and a command's first two keys would stand apart.
            const qint64 filled = stream->queue()->enqueue({}) + stream->bufferBytes();
            stream->queue()->waitDeliveredYielding(filled, QDeadlineTimer(3000));
            // Then a little silence, so that nothing of the first sound is lost while the
            // device starts up.
            stream->queue()->enqueue({}, f.bytesForDuration(40000));
            lastSound.invalidate();
        }
        return open;
    }

    // Waits until everything given to the stream has been heard: the sink has taken a whole
    // buffer of silence after it, however late the sound server started to play, and the
    // server says it has played it (a server that plays in large blocks may hold more than
    // the sink's buffer). The wait yields to the program's event loop unless the program is
    // ending. False when the time was up first.
    bool drain(bool yield = true) {
        using Count = PcmQueue::Count;
        using Wait = PcmQueue::Wait;
        PcmQueue* q = stream->queue();
        const qint64 end = q->enqueue({});
        const qint64 margin = format.bytesForDuration(WaitSliceMs * 2000);
        const QDeadlineTimer deadline(2 * stream->bufferedUs() / 1000 + 5000);
        const auto reached = [&](qint64 mark, Count count) {
            return yield ? q->waitDeliveredYielding(mark, deadline, count)
                         : q->waitDelivered(mark, deadline, count) == Wait::Delivered;
        };
        return reached(end + stream->bufferBytes(), Count::Taken) &&
               reached(end + margin, Count::Played);
    }

    // A stream let go before it has played everything says so of the sounds it had not played.
    void closeStream(bool drainFirst, bool yield = true) {
        if (!isOpen()) return;
        if (!drainFirst || !drain(yield)) stream->queue()->abandon();
        inWorker([&] {
            stream->close();
            return true;
        });
    }

    bool play(const PcmSound& pcm, qint64 id) {
        if (!openStream(pcm.format)) return false;
        // The time since the last sound was given is silence on the stream, however the sink
        // happened to schedule its pulls meanwhile.
        const qint64 gap =
            lastSound.isValid() ? pcm.format.bytesForDuration(lastSound.nsecsElapsed() / 1000) : 0;
        const qint64 mark = stream->queue()->enqueue(pcm.data, gap, id);
        // In a session the sound need not have gone to the sink before the next one is given:
        // up to a buffer of sound may wait in the queue. A sound server that takes sound in
        // large blocks then takes the next key with the one before, and the gaps stay as set,
        // rather than each key waiting for a block of its own. Whether the server played it
        // whole may be known only later (firstFoundCut).
        const qint64 ahead = session ? stream->bufferBytes() : 0;
        const qint64 ms = pcm.format.durationForBytes(qint32(pcm.data.size())) / 1000 +
                          (session ? stream->bufferedUs() / 1000 : 0);
        const bool heard =
            stream->queue()->waitDeliveredYielding(mark - ahead, QDeadlineTimer(ms + 3000));
        // The sound server ran out in the middle of this sound. In a transmission that fails
        // it: the controller would hear the key twice, or not at all.
        const bool whole = !session || !stream->queue()->isCut(id);
        const bool failed = inWorker([&] { return stream->failed(); });
        lastSound.start();
        // A stream that stopped, or took nothing, is let go. One that ran dry plays on: the
        // sounds it holds from before are still heard.
        if (!heard || failed) {
            closeStream(false);
        } else if (!session) {
            inWorker([&] {
                stream->closeWhenIdle();
                return true;
            });
        }
        return heard && whole && !failed;
    }
};

QtAudioOutput::QtAudioOutput(const QByteArray& deviceId) : QtAudioOutput(serverSinks(deviceId)) {}

QtAudioOutput::QtAudioOutput(PcmSinkMaker makeSink) : d(std::make_unique<Impl>()) {
    d->thread.setObjectName(QStringLiteral("audio"));
    d->thread.start();
    d->stream = new Stream(std::move(makeSink));
    d->stream->moveToThread(&d->thread);
    // Deleted on its own thread as that thread ends. A delete queued to the thread just before
    // it is told to quit may never be carried out.
    QObject::connect(&d->thread, &QThread::finished, d->stream, &QObject::deleteLater);
}

QtAudioOutput::~QtAudioOutput() {
    d->closeStream(true, false);
    d->thread.quit();
    d->thread.wait();
}

bool QtAudioOutput::playWav(const QByteArray& wavImage) {
    const qint64 id = ++d->given;
    const auto pcm = pcmFromWav(wavImage);
    return pcm && d->play(*pcm, id);
}

bool QtAudioOutput::playFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return playWav(f.readAll());
}

// Inside a session the sounds given are all part of the transmission: none is stopped, and
// none is still playing as far as a new sound is concerned (it follows them).
void QtAudioOutput::stop() {
    if (!d->session) d->stream->queue()->clear();
}

bool QtAudioOutput::isPlaying() const {
    return !d->session && d->stream->queue()->busy();
}

void QtAudioOutput::beginSession() {
    d->session = true;
}

void QtAudioOutput::endSession() {
    d->session = false;
    // Everything played is heard, and the next sound outside a session wants a short buffer.
    d->closeStream(true);
}

qint64 QtAudioOutput::soundsGiven() const {
    return d->given;
}

qint64 QtAudioOutput::firstFoundCut(qint64 from) const {
    return d->stream->queue()->firstCutFrom(from);
}

void QtAudioOutput::settle() {
    if (d->isOpen()) d->drain();
}

QString QtAudioOutput::priorityNote() const {
    return d->priority;
}

} // namespace kvx
