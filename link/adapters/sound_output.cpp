#include "link/adapters/sound_output.h"

#include "link/tone.h"
#include "model/seams/clock.h"
#include "model/seams/interaction.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <set>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kvx {
namespace {

// How often the output's thread looks at an open stream, and asks the server where it stands,
// while it has sound to place or to see played; and while no sound is asked for, when it only
// keeps the queue of silence filled (a sound wakes it at once).
constexpr int TickMs = 5;
constexpr qint64 AskEveryUs = 20000;
constexpr int IdleTickMs = 50;
constexpr qint64 IdleAskEveryUs = 100000;
// A sound goes this far beyond what the server may have read: what a write may take to reach
// the server, which replaces the silence queued there by it.
constexpr qint64 LeadUs = 100000;
// A sound that follows another at its gap goes at most this far ahead of what the server may
// have read.
constexpr qint64 AheadUs = 250000;
// A new stream takes sounds once the server has played it this long: until then the device may
// still take sound in the large blocks it took before the stream came (a sound card's buffer, a
// null sink's blocks), and a sound could land where it had read already.
constexpr qint64 SettleUs = 250000;
// Inside a session playWav returns once its sound ends at most this long from now: a key that
// follows at its gap can still go where it belongs, and one asked for later goes at once.
constexpr qint64 ReturnAheadUs = LeadUs + 40000;
// A look that comes this long after the one before: the thread did not run meanwhile (the
// program was frozen or starved), so whatever ran dry did so at the end of what it had written.
constexpr qint64 LateStepUs = 30000;
// The least the stream must hold beyond what the server may have read: what a write takes to
// reach the server.
constexpr qint64 GuardUs = 15000;
// A server asked where it stands after a sound has stopped taking sound when it has not answered
// this long after, by the time the next sound's place has come. Under heavy load its answers
// come up to about a tenth of a second late, and a sound then waits for them (the silence before
// it grows) rather than be taken for lost.
constexpr qint64 StallUs = 300000;
// How much later than the clock says a sound handed over may be reported heard before a wait
// for it gives up on the server.
constexpr qint64 DrainSlackUs = 500000;
// How long a wait whose time is up waits for the server to answer a report asked since.
constexpr qint64 GiveUpUs = 2000000;
// How often a stream for the program's tones is asked for again while the server cannot be
// reached.
constexpr qint64 ReopenEveryUs = 2000000;
// While the output is not kept ready, how long its stream stays open without sound.
constexpr qint64 IdleCloseUs = 60000000;
// How long a sound may wait to be handed over: connecting, opening the stream, the server
// starting to play it.
constexpr qint64 HandOverWaitUs = 10000000;

// Scheduling for the thread that keeps the sound server fed: round-robin real time just below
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

} // namespace

struct SoundCardOutput::Impl {
    struct Sound {
        qint64 id = 0;
        PcmFormat format;
        QByteArray data;
        qint64 gapUs = 0;  // silence wanted after the sound before
        qint64 start = -1; // its place in the stream once placed, in bytes
        qint64 end = 0;
        enum State { Waiting, Handed, Refused } state = Waiting;
    };
    struct Handed {
        qint64 id;
        qint64 start;
        qint64 end;
        qint64 askedBefore; // reports asked before it was written
        qint64 askedUs;     // when the report after it was asked
        bool verified;      // a report asked after it said the server had not read into it
    };

    explicit Impl(std::unique_ptr<SoundServer> s) : server(std::move(s)) {}

    // The format of the program's tones: the stream stays open for it while nothing else plays.
    static constexpr PcmFormat Ready{ToneSampleRate, ToneChannels, PcmFormat::Int16};

    // Shared by the program's thread and the output's, under the mutex.
    mutable QMutex mutex;
    QWaitCondition changed;
    std::deque<std::shared_ptr<Sound>> waiting;
    std::deque<Handed> handed; // handed over, not yet reported heard to their end
    std::set<qint64> cut;      // sounds found not heard whole, for the output's life
    bool session = false;
    bool live = false; // the session has handed a sound over
    bool sessionCut = false;
    bool streamOpen = false;
    bool quit = false;
    bool ready = false; // keep a stream open for the tones while no sound is asked for
    SoundFault fault = SoundFault::Unplayed; // the cause of the latest sound not played
    qint64 drainDueUs = 0; // when the server should have played every sound handed over
    QString priority;

    // The program's thread only.
    qint64 given = 0;
    QElapsedTimer sinceSound; // since the last sound was handed over

    // The output's thread only. Positions are bytes of the open stream from its start.
    std::unique_ptr<SoundServer> server;
    std::unique_ptr<ServerStream> stream;
    PcmFormat format;
    qint64 written = 0;
    qint64 prevEnd = -1;       // the end of the last sound handed over
    bool anchored = false;     // the server has been playing the stream for a while
    qint64 playingSinceUs = 0; // when the server first reported playing it
    qint64 heardAt = 0;        // what the device had played at heardAtUs, by the last report
    qint64 heardAtUs = 0;
    qint64 heardLower = 0; // heard for certain
    qint64 deviceMax = 0;
    qint64 serverHolds = 0; // what the server has said it received
    bool behind = false;    // the server may have read past what it was given
    // After the server ran dry (or may have), no sound goes until a report asked since then
    // says it plays again: sound it takes in meanwhile may land where it has read already.
    bool recovering = false;
    qint64 asks = 0;            // reports asked for
    qint64 answers = 0;         // reports taken, in the order asked
    qint64 recoverAfter = 0;    // the report that must say so comes after this many
    std::deque<qint64> askedUs; // when the reports not yet answered were asked
    qint64 answeredAskUs = 0;   // when the last report answered was asked
    qint64 lastStepUs = 0;
    qint64 waitedUs = 0; // how long the thread last waited for the server
    qint64 lastAskUs = 0;
    qint64 reopenAtUs = 0;  // when a stream for the tones is asked for again
    qint64 lastSoundUs = 0; // when the last sound was handed over
    bool hadServer = false; // a stream has been opened
    QString lastError;
    std::thread thread;

    qint64 guardBytes() const { return format.bytesForUs(GuardUs); }
    bool busy() const { return session || !waiting.empty() || !handed.empty(); }

    // The most the server may have read of the stream by now: what it reported played (before
    // its first report, nothing when the stream opened), on at the stream's rate, and what the
    // device takes ahead of that.
    qint64 readBound(qint64 now) const {
        return heardAt + format.bytesForUs(std::max<qint64>(now - heardAtUs, 0)) + deviceMax;
    }
    qint64 frameFloor(qint64 bytes) const { return bytes - bytes % format.bytesPerFrame(); }

    void run() {
        const QString got = raiseThreadPriority(pid_t(::gettid()));
        QMutexLocker lock(&mutex);
        priority = got;
        while (!quit) {
            const int ms = stream ? (busy() ? TickMs : IdleTickMs) : waiting.empty() ? 1000 : 0;
            waitedUs = qint64(ms) * 1000;
            lock.unlock();
            server->wait(ms);
            lock.relock();
            if (quit) break;
            step(lock);
            changed.wakeAll();
        }
        closeStream();
    }

    void step(QMutexLocker<QMutex>& lock) {
        const qint64 now = MonotonicUs();
        const bool late = lastStepUs != 0 && now - lastStepUs > waitedUs + LateStepUs;
        lastStepUs = now;
        if (sessionCut) refuseWaiting(fault);
        if (!waiting.empty()) {
            const PcmFormat f = waiting.front()->format;
            // Another format once everything of the last one has been heard.
            if (stream && f != format && handed.empty()) closeStream();
            if (!stream && !open(f, lock)) {
                refuseWaiting(serverFault());
                return;
            }
        } else if (!busy() && ready) {
            // Nothing to play: the stream is kept open for the tones, so that the next key,
            // however long from now, goes on a stream that plays already.
            if (stream && format != Ready) closeStream();
            if (!stream && now >= reopenAtUs && !open(Ready, lock))
                reopenAtUs = now + ReopenEveryUs;
        } else if (!busy() && stream && now - lastSoundUs > IdleCloseUs) {
            // Not kept ready: a stream that has long played only silence is given back.
            closeStream();
        }
        if (!stream) return;
        if (!stream->good()) {
            lost();
            return;
        }
        // A finding right after the thread did not run is the program's: it was held up.
        const SoundFault dry = late ? SoundFault::HeldUp : SoundFault::Unplayed;
        while (const auto u = stream->takeUnderflow()) {
            ranDry(*u >= 0 ? *u : heardLower, dry);
            behind = true;
        }
        while (const auto r = stream->takeReport()) took(*r);
        if (anchored && !behind && written - readBound(now) <= guardBytes()) mayHaveRunDry(late);
        feed(now);
        if (now - lastAskUs >= (busy() ? AskEveryUs : IdleAskEveryUs)) ask(now);
        if (!handed.empty())
            drainDueUs = heardAtUs + format.usForBytes(handed.back().end - heardAt);
    }

    // Why a stream could not be opened, or failed: a server that answers refused it or stopped
    // playing; one that does not went away, or was never there.
    SoundFault serverFault() const {
        if (server->connected()) return SoundFault::Unplayed;
        return hadServer ? SoundFault::ServerGone : SoundFault::NoServer;
    }

    // In a session, the cause that ended it stands for every later sound of it.
    void noteFault(SoundFault cause) {
        if (!(session && sessionCut)) fault = cause;
    }

    bool open(const PcmFormat& f, QMutexLocker<QMutex>& lock) {
        lock.unlock();
        QString why;
        std::unique_ptr<ServerStream> s = server->open(f, LatencyUs, RequestUs, &why);
        lock.relock();
        if (!s) {
            if (why != lastError) qWarning("Sound output: %s", qPrintable(why));
            lastError = why;
            return false;
        }
        lastError.clear();
        hadServer = true;
        stream = std::move(s);
        streamOpen = true;
        format = f;
        written = 0;
        prevEnd = -1;
        anchored = false;
        playingSinceUs = 0;
        heardAt = heardLower = deviceMax = serverHolds = 0;
        heardAtUs = MonotonicUs();
        behind = recovering = false;
        asks = answers = recoverAfter = answeredAskUs = 0;
        askedUs.clear();
        lastAskUs = 0;
        lastSoundUs = MonotonicUs();
        return true;
    }

    void closeStream() {
        stream.reset();
        streamOpen = false;
    }

    // The connection or the stream failed: what the server had not been heard to play is lost.
    void lost() {
        const SoundFault cause = serverFault();
        ranDry(heardLower, cause);
        refuseWaiting(cause);
        closeStream();
    }

    // A transmission that lost a sound has failed: its later sounds are refused at once.
    void refuseWaiting(SoundFault cause) {
        if (waiting.empty()) return;
        for (const auto& s : waiting) s->state = Sound::Refused;
        waiting.clear();
        noteFault(cause);
        if (session) sessionCut = true;
    }

    // The server ran dry, or may have, at that place of the stream: every sound reaching past
    // it was not heard whole, and a transmission that has begun ends there.
    void ranDry(qint64 at, SoundFault cause) {
        recovering = true;
        recoverAfter = asks;
        for (auto it = handed.begin(); it != handed.end();) {
            if (it->end > at) {
                cut.insert(it->id);
                noteFault(cause);
                it = handed.erase(it);
            } else {
                ++it;
            }
        }
        if (session && live && !sessionCut) {
            noteFault(cause);
            sessionCut = true;
            refuseWaiting(cause);
            // What the server holds of the transmission and has not read yet (the rest of a
            // cut sound, a sound handed over ahead) is not played.
            stream->flush();
        }
    }

    // The clock says the server may have read everything it was given. When the thread itself
    // did not run meanwhile, the server ran dry, if at all, at the end of what it had; else the
    // server stopped taking sound, and what it had not reported played may never be heard
    // whole.
    void mayHaveRunDry(bool late) {
        behind = recovering = true;
        recoverAfter = asks;
        if (sessionCut || (!(session && live) && handed.empty())) return;
        if (late)
            ranDry(written, SoundFault::HeldUp);
        else
            ranDry(heardLower, SoundFault::Unplayed);
    }

    void ask(qint64 now) {
        stream->askReport();
        ++asks;
        askedUs.push_back(now);
        lastAskUs = now;
    }

    void took(const ServerReport& r) {
        ++answers;
        if (!askedUs.empty()) {
            answeredAskUs = askedUs.front();
            askedUs.pop_front();
        }
        if (recovering && answers > recoverAfter && r.playing) recovering = false;
        serverHolds = std::max(serverHolds, r.writeIndex);
        // A sound the server had read into when it took it was dropped in part: it played
        // only what came after, if anything.
        for (Handed& h : handed) {
            if (h.verified || answers <= h.askedBefore) continue;
            if (r.readIndex > h.start) {
                ranDry(h.start, SoundFault::Unplayed);
                break;
            }
            h.verified = true;
        }
        if (!anchored && !r.playing) return; // not started yet: nothing can run dry
        if (!playingSinceUs) playingSinceUs = r.atUs;
        anchored = anchored || r.atUs - playingSinceUs >= SettleUs;
        const qint64 heard = std::max<qint64>(r.readIndex - r.deviceBytes, 0);
        if (r.atUs >= heardAtUs) {
            heardAt = heard;
            heardAtUs = r.atUs;
        }
        heardLower = std::max(heardLower, heard);
        // What the device takes ahead once the stream has settled.
        if (anchored) deviceMax = std::max({deviceMax, r.deviceMaxBytes, r.deviceBytes});
        while (!handed.empty() && handed.front().end <= heardLower) handed.pop_front();
    }

    // Writes at that place, with silence from the queue's end when it lies beyond, and up to
    // the queue's end when the data ends before it: the queue never gets shorter.
    bool writeAt(qint64 at, QByteArray data) {
        if (at > written) {
            data.prepend(QByteArray(at - written, format.silence()));
            at = written;
        }
        if (at + data.size() < written)
            data.append(QByteArray(written - at - data.size(), format.silence()));
        if (data.isEmpty() || !stream->write(at, data)) return false;
        written = std::max(written, at + data.size());
        return true;
    }

    void feed(qint64 now) {
        const qint64 bound = readBound(now);
        if (behind) {
            // The server may have read past the queue's end: the silence below starts it again
            // beyond, and sounds not yet handed over are placed anew.
            for (const auto& s : waiting) s->start = -1;
            behind = false;
        }
        // The queue: silence up to its length beyond what the server may have read.
        const qint64 end = frameFloor(bound + format.bytesForUs(LatencyUs));
        if (written < end) writeAt(written, QByteArray(end - written, format.silence()));
        while (!sessionCut && anchored && !recovering && !waiting.empty()) {
            Sound& s = *waiting.front();
            if (s.format != format) break;
            const qint64 soonest = frameFloor(bound + format.bytesForUs(LeadUs));
            // In a transmission a sound follows the one before at its gap, and goes only once
            // the server has said that it took the one before whole.
            const bool follows = session && live;
            const bool beforeTaken = handed.empty() || handed.back().verified;
            if (s.start < 0) {
                s.start = soonest;
                if (prevEnd >= 0)
                    s.start = std::max(s.start, frameFloor(prevEnd + format.bytesForUs(s.gapUs)));
            }
            if (s.start < soonest) {
                // Its place came before it could go: the server has not said yet that it took
                // the sound before, or the output was late; the silence before the sound
                // grows. A server that does not say so long after it was asked has stopped.
                if (follows && !beforeTaken) {
                    if (now - handed.back().askedUs < StallUs) return;
                    mayHaveRunDry(false);
                    return;
                }
                s.start = soonest;
            }
            if (s.start > bound + format.bytesForUs(AheadUs)) return;
            if (follows && !beforeTaken) return;
            if (!writeAt(s.start, s.data)) return;
            handed.push_back({s.id, s.start, s.start + s.data.size(), asks, now, false});
            ask(now);
            prevEnd = s.start + s.data.size();
            lastSoundUs = now;
            s.end = prevEnd;
            s.state = Sound::Handed;
            if (session) live = true;
            waiting.pop_front();
        }
    }

    // Waits, yielding to the program's event loop at least every WaitSliceMs when asked to,
    // until done() holds or the time dueUs() gives has passed (both read under the lock);
    // false when the time ran out.
    template <typename Done, typename Due> bool wait(Done done, Due dueUs, bool yield) {
        QMutexLocker lock(&mutex);
        qint64 yielded = MonotonicUs();
        while (!done()) {
            const qint64 now = MonotonicUs();
            // The time is up once the server has answered a report asked since (after the
            // program was frozen, what the server did meanwhile is known first), or it has not
            // answered for long.
            if (now >= dueUs() && (answeredAskUs >= dueUs() || now >= dueUs() + GiveUpUs))
                return false;
            const qint64 until =
                std::max(std::min(dueUs(), yielded + qint64(WaitSliceMs) * 1000), now + 1000);
            changed.wait(&mutex, QDeadlineTimer(std::max<qint64>(until - now, 0) / 1000 + 1));
            if (yield && !done() && MonotonicUs() - yielded >= qint64(WaitSliceMs) * 1000) {
                lock.unlock();
                DoEvents();
                lock.relock();
                yielded = MonotonicUs();
            }
        }
        return true;
    }

    // How long until the end of that place is heard, by the server's last report.
    qint64 usUntilHeard(qint64 at) const {
        return format.usForBytes(at - heardAt) - (MonotonicUs() - heardAtUs);
    }

    bool isHanded(qint64 id) const {
        return std::any_of(handed.begin(), handed.end(),
                           [&](const Handed& h) { return h.id == id; });
    }

    // Waits until every sound handed over has been heard; the server is given up on when it
    // has not said so long after the clock says it should have, and what it had not played is
    // told as not heard whole.
    void drain(bool yield) {
        const bool heard = wait([&] { return handed.empty() || !streamOpen; },
                                [&] { return drainDueUs + DrainSlackUs; }, yield);
        if (heard) return;
        QMutexLocker lock(&mutex);
        for (const Handed& h : handed) cut.insert(h.id);
        if (!handed.empty()) noteFault(SoundFault::Unplayed);
        handed.clear();
    }
};

SoundCardOutput::SoundCardOutput(const QByteArray& sinkName)
    : SoundCardOutput(PulseSoundServer(sinkName)) {}

SoundCardOutput::SoundCardOutput(std::unique_ptr<SoundServer> server)
    : d(std::make_unique<Impl>(std::move(server))) {
    d->thread = std::thread([this] { d->run(); });
}

SoundCardOutput::~SoundCardOutput() {
    d->drain(false);
    {
        QMutexLocker lock(&d->mutex);
        d->quit = true;
    }
    d->server->wake();
    d->thread.join();
}

bool SoundCardOutput::playWav(const QByteArray& wavImage) {
    const qint64 id = ++d->given;
    const auto pcm = pcmFromWav(wavImage);
    if (!pcm) return false;
    if (pcm->data.isEmpty()) return true;
    auto s = std::make_shared<Impl::Sound>();
    s->id = id;
    s->format = pcm->format;
    s->data = pcm->data;
    bool inSession = false;
    {
        QMutexLocker lock(&d->mutex);
        // Nothing more of a transmission the server ran dry in.
        if (d->sessionCut) return false;
        inSession = d->session;
        s->gapUs = d->sinceSound.isValid() ? d->sinceSound.nsecsElapsed() / 1000 : 0;
        d->waiting.push_back(s);
    }
    d->server->wake();
    const qint64 due = MonotonicUs() + HandOverWaitUs;
    d->wait(
        [&] {
            return s->state != Impl::Sound::Waiting &&
                   (!inSession || s->state != Impl::Sound::Handed || d->sessionCut ||
                    d->usUntilHeard(s->end) <= ReturnAheadUs);
        },
        [&] { return due; }, true);
    QMutexLocker lock(&d->mutex);
    if (s->state == Impl::Sound::Waiting) {
        d->waiting.erase(std::find(d->waiting.begin(), d->waiting.end(), s));
        s->state = Impl::Sound::Refused;
        d->noteFault(SoundFault::Unplayed);
        if (d->session) d->sessionCut = true;
    }
    if (s->state == Impl::Sound::Handed && !inSession) {
        // Outside a transmission the call returns once the sound has been heard.
        lock.unlock();
        const bool heard = d->wait([&] { return !d->isHanded(id); },
                                   [&] { return d->drainDueUs + DrainSlackUs; }, true);
        lock.relock();
        if (!heard && d->isHanded(id)) {
            d->cut.insert(id);
            d->noteFault(SoundFault::Unplayed);
        }
    }
    // The silence before the next sound counts from here.
    d->sinceSound.start();
    return s->state == Impl::Sound::Handed && d->cut.count(id) == 0;
}

bool SoundCardOutput::playFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return playWav(f.readAll());
}

// Inside a session the sounds given are all part of the transmission: none is stopped.
void SoundCardOutput::stop() {
    QMutexLocker lock(&d->mutex);
    if (d->session) return;
    d->refuseWaiting(SoundFault::Unplayed);
    d->changed.wakeAll();
}

void SoundCardOutput::keepReady(bool on) {
    {
        QMutexLocker lock(&d->mutex);
        d->ready = on;
        d->reopenAtUs = 0;
    }
    d->server->wake();
}

bool SoundCardOutput::isPlaying() const {
    QMutexLocker lock(&d->mutex);
    return !d->session && (!d->waiting.empty() || !d->handed.empty());
}

void SoundCardOutput::beginSession() {
    QMutexLocker lock(&d->mutex);
    d->session = true;
    d->live = false;
    d->sessionCut = false;
}

void SoundCardOutput::endSession() {
    d->drain(true);
    QMutexLocker lock(&d->mutex);
    d->session = false;
    d->live = false;
    d->sessionCut = false;
}

qint64 SoundCardOutput::soundsGiven() const {
    return d->given;
}

qint64 SoundCardOutput::firstFoundCut(qint64 from) const {
    QMutexLocker lock(&d->mutex);
    const auto it = d->cut.lower_bound(from);
    return it == d->cut.end() ? 0 : *it;
}

void SoundCardOutput::settle() {
    d->drain(true);
}

bool SoundCardOutput::sessionCut() const {
    QMutexLocker lock(&d->mutex);
    return d->sessionCut;
}

SoundFault SoundCardOutput::lastFault() const {
    QMutexLocker lock(&d->mutex);
    return d->fault;
}

QString SoundCardOutput::priorityNote() const {
    QMutexLocker lock(&d->mutex);
    return d->priority;
}

} // namespace kvx
