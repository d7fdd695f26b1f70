/*
 * Plays the controller's end of a serial line on a pseudo-terminal, with one worker thread doing
 * the reading, answering and writing. Bytes go from run() through take() to handleLine(), which
 * lets a fault, a dump or the normal answer decide what is queued by time; run() later moves what
 * is due into `out` and writes it. Callers and worker share State under its mutex: `changed` wakes
 * waiting callers, and an event descriptor wakes the worker from poll. The functions at the end
 * turn command-line text into faults and received lines into printable text.
 */
#include "tools/kd900sim/simulator.h"

#include "tools/kd900sim/controller_commands.h"

#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace kd900sim {

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the descriptor out of any program this process starts, which would otherwise hold the
// terminal open after the simulator closed it.
void setCloseOnExec(int fd) {
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

// In its usual mode a terminal echoes its input and translates line ends, so the simulator would
// read its own answers back as lines from the program.
bool makeRaw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return false;
    ::cfmakeraw(&t);
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

// One thing to do at a given time: bytes to send, dropping the line, or sending the next
// write of a dump without waiting for an acknowledgement.
struct Scheduled {
    QByteArray bytes;
    // run() tests this flag first, then releaseNext, and looks at the bytes when neither is set,
    // so an entry does one thing.
    bool disconnect = false;
    bool releaseNext = false;
};

// One write of a dump and what follows it.
struct Chunk {
    QByteArray bytes;
    int autoNextMs = -1; // >= 0: the next write follows this long after; else on an ack
    bool disconnectAfter = false;
};

struct DumpSource {
    QByteArray request;
    QByteArray ack;
    // Sent as they stand, line ends included. Faults name them by number counted from 1.
    QList<QByteArray> records;
    QByteArray end;
    QList<DumpFault> faults;
};

// Used as an index into State::dumps, so the enumerators' values must follow the order of that
// table.
int dumpIndex(Dump d) {
    return static_cast<int>(d);
}

// The DVR's one-character commands: "G" starts recording into the chosen track, "S" stops.
bool isDvrCommand(const QByteArray& line) {
    return line == "G" || line == "S";
}

// The writes of one dump: records and end marker, shaped by the faults and the pacing.
QList<Chunk> planDump(const DumpSource& source, bool isMain, Pacing pacing) {
    // The first pass below cuts the dump into pieces and the second joins them into writes,
    // because a join, or burst pacing, can span several records.
    struct Piece {
        QByteArray bytes;
        bool joinNext = false;
        int autoNextMs = -1;
        bool disconnectAfter = false;
    };
    QList<Piece> pieces;
    const int count = static_cast<int>(source.records.size());
    // Runs one past the records: with 3 records, n = 4 is the end marker, so a fault on record 4
    // hits the marker.
    for (int n = 1; n <= count + 1; ++n) {
        QByteArray bytes = n <= count ? source.records[n - 1] : source.end;
        bool stop = false;
        bool drop = false;
        bool join = false;
        int splitAt = -1;
        // Several faults may hit the same record. Inserted text goes out at once as its own piece,
        // while a replacement just changes `bytes`, so the last one wins and a split cuts the
        // replaced text.
        for (const DumpFault& f : source.faults) {
            if (f.record != n) continue;
            switch (f.kind) {
            case DumpFault::Kind::InsertBefore:
                pieces.append({f.text, false, f.gapMs, false});
                break;
            case DumpFault::Kind::Replace:
                bytes = f.text;
                break;
            case DumpFault::Kind::Split:
                splitAt = f.at;
                break;
            case DumpFault::Kind::JoinWithNext:
                join = true;
                break;
            case DumpFault::Kind::StopAfter:
                stop = true;
                break;
            case DumpFault::Kind::DisconnectAfter:
                drop = true;
                break;
            }
        }
        if (bytes.isEmpty() && n > count) break; // a dump without an end marker
        // A scripted split sends the rest with the next record; split pacing sends each half
        // on its own acknowledgement.
        const bool restWithNext = splitAt >= 0;
        // Split pacing halves the main dump's records but not its end marker: "12,65" with CR LF
        // is 7 bytes and goes out as "12," and then "65" with the line end. A scripted split of
        // the same record takes precedence.
        if (splitAt < 0 && isMain && pacing == Pacing::SplitLine && n <= count && bytes.size() > 1)
            splitAt = static_cast<int>(bytes.size() / 2);
        if (splitAt >= 0 && splitAt < bytes.size()) {
            // With records "A" and "B", each ended by CR LF, a scripted split at 1 makes the
            // writes "A" and then CR LF "B" CR LF. A split point at or past the end leaves the
            // record whole.
            pieces.append({bytes.left(splitAt)});
            pieces.append({bytes.mid(splitAt), restWithNext});
        } else {
            pieces.append({bytes});
        }
        if (join) pieces.last().joinNext = true;
        if (drop) pieces.last().disconnectAfter = true;
        // The plan ends with this record; whatever would follow it, the end marker included, is
        // not sent.
        if (stop || drop) {
            pieces.last().joinNext = false;
            break;
        }
    }

    QList<Chunk> chunks;
    bool joinToPrevious = false;
    for (const Piece& p : pieces) {
        // Under burst pacing the pieces of the main dump all land in the first write, so the
        // program gets them without acknowledging anything.
        if (joinToPrevious || (isMain && pacing == Pacing::Burst && !chunks.isEmpty())) {
            chunks.last().bytes += p.bytes;
            // A joined write takes the timing of its last piece, so in a burst the gap after an
            // inserted text has no effect.
            chunks.last().autoNextMs = p.autoNextMs;
            chunks.last().disconnectAfter = p.disconnectAfter;
        } else {
            chunks.append({p.bytes, p.autoNextMs, p.disconnectAfter});
        }
        joinToPrevious = p.joinNext;
    }
    return chunks;
}

} // namespace

// Shared by the worker and the callers, with `mu` guarding what changes after the start. The path
// and the error text are set in the constructor before the worker exists, which is why they are
// read without the lock.
struct Simulator::State {
    int master = -1;
    int slave = -1; // held open so the line stays up while the program has it closed
    int wake = -1;
    QString path;
    QString error;
    Clock::time_point started = Clock::now();
    std::thread worker;

    mutable std::mutex mu;
    mutable std::condition_variable changed;
    bool stop = false;
    bool connected = false;

    QByteArray versionReply = QByteArray(DefaultFirmware) + '+';
    QByteArray lockLine; // the lock code and the terminator; empty: none known
    int replyDelayMs = 0;
    QList<Fault> faults;

    QList<TranscriptEntry> transcript;
    // The raw bytes as they came, line ends included, where the transcript holds whole lines
    // without them.
    QByteArray received;
    std::function<void(const TranscriptEntry&)> observer;

    DumpSource dumps[3] = {
        {"1SendEram", "OK", {}, "Complete", {}},
        {"1SendRTCEram", "r", {}, "Complete\r\n", {}},
        {"1SendAPEram", "o", {}, "RIComplete\r\n", {}},
    };
    Pacing pacing = Pacing::LockStep;
    // The dump asked for last, or -1 before the first request. It stays set after the final write,
    // so late acknowledgements are still recognised and counted.
    int activeDump = -1;
    QList<Chunk> pendingChunks;
    bool waitingForAck = false;
    // Acknowledgements not yet spent on a write. One that comes while no write is waiting, as
    // during a timed gap, is kept here.
    int credits = 0;
    int acknowledgements = 0;

    QByteArray partialLine;
    std::multimap<qint64, Scheduled> scheduled; // equal times keep their order
    QByteArray out;
    bool lineFull = false; // the line took only part of `out`: the rest waits for room
    bool reading = false;  // what was read is not all answered yet
    qint64 totalReceived = 0;
    qint64 totalSent = 0;

    bool timeHeld = false;
    qint64 heldMs = 0;

    // Rounds down where nowMsUp() rounds up: 10.4 ms after the start they give 10 and 11. On a
    // held clock both give the held time.
    qint64 nowMs() const {
        if (timeHeld) return heldMs;
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started)
            .count();
    }
    // The whole millisecond at or after now.
    qint64 nowMsUp() const {
        if (timeHeld) return heldMs;
        return std::chrono::ceil<std::chrono::milliseconds>(Clock::now() - started).count();
    }
    // Something scheduled is due by the simulator's clock.
    bool due() const { return !scheduled.empty() && scheduled.begin()->first <= nowMs(); }
    // Several wakes before the worker looks add up in the counter and are cleared by one read.
    // There is no descriptor when the constructor failed.
    void wakeWorker() const {
        const quint64 one = 1;
        if (wake >= 0 && ::write(wake, &one, sizeof one) < 0) {
            // The counter is full, so the worker is already due to wake.
        }
    }

    void run();
    // Both are called with `lock` held on mu; the observer is called with it let go.
    void take(const char* data, qsizetype n, std::unique_lock<std::mutex>& lock);
    void handleLine(const QByteArray& line, std::unique_lock<std::mutex>& lock);
    QByteArray normalAnswer(const TranscriptEntry& entry);
    bool startDump(const QByteArray& line, qint64 at);
    bool takeAcknowledgement(const QByteArray& line, qint64 at);
    void sendNextChunk(qint64 at);
    void schedule(qint64 at, Scheduled s) { scheduled.emplace(at, std::move(s)); }
    void dropLine();
};

// The first write goes out on the request itself, with no acknowledgement needed. The dump is
// planned here in full, so later changes to records, faults or pacing show in the next request,
// and a request during a dump replaces the writes still pending.
bool Simulator::State::startDump(const QByteArray& line, qint64 at) {
    for (int i = 0; i < 3; ++i) {
        if (line != dumps[i].request) continue;
        activeDump = i;
        pendingChunks = planDump(dumps[i], i == dumpIndex(Dump::Main), pacing);
        credits = 0;
        acknowledgements = 0;
        waitingForAck = false;
        sendNextChunk(at);
        return true;
    }
    return false;
}

// Takes just the word of the dump asked for last: during an RTC dump "r" counts, while "OK" is
// passed on to normalAnswer(), which keeps silent for it.
bool Simulator::State::takeAcknowledgement(const QByteArray& line, qint64 at) {
    if (activeDump < 0 || line != dumps[activeDump].ack) return false;
    ++acknowledgements;
    ++credits;
    // A loop, since credits saved while no write was waiting are spent together with the one just
    // received.
    while (waitingForAck && credits > 0 && !pendingChunks.isEmpty()) {
        --credits;
        sendNextChunk(at);
    }
    return true;
}

void Simulator::State::sendNextChunk(qint64 at) {
    waitingForAck = false;
    if (pendingChunks.isEmpty()) return;
    const Chunk c = pendingChunks.takeFirst();
    schedule(at, {c.bytes});
    if (c.disconnectAfter) {
        // The 20 ms let run() write the bytes first. Were both due in the same round, dropLine()
        // would empty `out` before anything was written.
        schedule(at + 20, {{}, true});
        pendingChunks.clear();
    } else if (c.autoNextMs >= 0) {
        schedule(at + c.autoNextMs, {{}, false, true});
    } else {
        // After the last write nothing waits any more, so further acknowledgements are counted and
        // release nothing.
        waitingForAck = !pendingChunks.isEmpty();
    }
}

// An empty result means no answer at all. Unknown lines are sorted out first, so the silent cases
// below are reached by lines that IsControllerCommand() accepts.
QByteArray Simulator::State::normalAnswer(const TranscriptEntry& entry) {
    const QByteArray& line = entry.line;
    if (!entry.command) return QByteArrayLiteral("-");
    if (line == "1GetVersion") return versionReply;
    // Acknowledgements of dump records, not commands: the controller answers none of them.
    if (line == "OK" || line == "r" || line == "o") return {};
    // The DVR's start and stop are not acknowledged either.
    if (isDvrCommand(line)) return {};
    return QByteArrayLiteral("+");
}

void Simulator::State::handleLine(const QByteArray& line, std::unique_lock<std::mutex>& lock) {
    if (line.isEmpty()) return; // the CR sent when the program opens the port
    const qint64 now = nowMs();
    const TranscriptEntry entry{now, line, IsControllerCommand(line, lockLine)};
    transcript.append(entry);
    // The line number that faults refer to is the size of the transcript, so clearTranscript()
    // starts the count again at 1. It is taken before the lock is let go, when another thread
    // could clear the list.
    const int number = static_cast<int>(transcript.size());
    changed.notify_all();
    if (observer) {
        // What the observer does (print, or take its time) keeps nobody waiting on the state.
        const auto tell = observer;
        // Called through a copy, because setLineObserver() may replace the original while the lock
        // is off. The faults are looked at after the lock is taken again and so include changes
        // made meanwhile.
        lock.unlock();
        tell(entry);
        lock.lock();
    }

    Fault chosen;
    for (Fault& f : faults) {
        // Zero means used up, a positive count goes down with each use, and a negative one has no
        // limit.
        if (f.remaining == 0) continue;
        if (f.line != 0 && (f.onward ? number < f.line : number != f.line)) continue;
        // The pattern may match anywhere in the line: "Get" fits "1GetVersion" unless it is
        // anchored with ^ or $.
        if (!f.pattern.isEmpty() && !QRegularExpression(QString::fromLatin1(f.pattern))
                                         .match(QString::fromLatin1(line))
                                         .hasMatch())
            continue;
        if (f.remaining > 0) --f.remaining;
        chosen = f;
        break;
    }

    // What waits is timed from the whole millisecond at or after the line's arrival, so it never
    // comes before its time has passed; an undelayed answer goes at once.
    const int delay = replyDelayMs + chosen.delayMs;
    const qint64 up = nowMsUp();
    // A line arriving at 10.4 ms with a delay of 5 is answered at 16. Counting from 10 would
    // answer at 15, only 4.6 ms later.
    const qint64 at = delay > 0 ? up + delay : now;
    QByteArray answer;
    switch (chosen.kind) {
    case Fault::Kind::Normal:
        // Acknowledgements and dump requests return here, so a delay applies to their writes but
        // the CR LF and split options do not. The other kinds skip this step: a silenced "OK" is
        // not counted, and a lockstep dump stays where it is.
        if (takeAcknowledgement(line, at)) return;
        if (startDump(line, at)) return;
        answer = normalAnswer(entry);
        break;
    case Fault::Kind::Reply:
        answer = chosen.text;
        break;
    case Fault::Kind::Silence:
        return;
    case Fault::Kind::Disconnect:
        // Queued rather than done here, so that take() first finishes the bytes already read and
        // run() closes the line.
        schedule(at, {{}, true});
        return;
    }
    // A line that normally gets no answer stays unanswered, even under a fault that adds CR LF.
    if (answer.isEmpty()) return;
    if (chosen.crlfBefore) answer.prepend("\r\n");
    if (chosen.crlfAfter) answer.append("\r\n");
    // The split counts the added CR LF as well. "702+" split at 1 goes out as "7" and "02+", while
    // a bare "+" split at 1 is sent whole, having nothing left for a second write.
    if (chosen.splitAt >= 0 && chosen.splitAt < answer.size()) {
        schedule(at, {answer.left(chosen.splitAt)});
        schedule(up + delay + chosen.splitGapMs, {answer.mid(chosen.splitAt)});
    } else {
        schedule(at, {answer});
    }
}

void Simulator::State::take(const char* data, qsizetype n, std::unique_lock<std::mutex>& lock) {
    received.append(data, n);
    totalReceived += n;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        // Recognised at the start of a line and nowhere else: "G1GetVersion" gives the lines "G"
        // and "1GetVersion", while the G inside "1GetVersion" is ordinary text.
        if (partialLine.isEmpty() && isDvrCommand(QByteArray(1, c))) {
            // No CR follows these: the line after them starts right behind.
            handleLine(QByteArray(1, c), lock);
        } else if (c == '\r') {
            const QByteArray line = partialLine;
            partialLine.clear();
            handleLine(line, lock);
        } else if (c != '\n') {
            // LF is skipped, so CR LF ends one line and not two. A line whose CR has not come yet
            // waits here for the next read.
            partialLine.append(c);
        }
    }
}

// Closes both ends, since the slave held here would keep the line up by itself. What was queued or
// unsent is lost, and this object does not open the line again.
void Simulator::State::dropLine() {
    if (!connected) return;
    connected = false;
    ::close(master);
    ::close(slave);
    master = slave = -1;
    out.clear();
    scheduled.clear();
    changed.notify_all();
}

// Each round moves what is due into `out`, writes what the line takes, then sleeps in poll and
// reads. The lock is let go during the poll and while an observer runs.
void Simulator::State::run() {
    std::unique_lock lock(mu);
    while (!stop) {
        const qint64 now = nowMs();
        while (!scheduled.empty() && scheduled.begin()->first <= now) {
            // Taken out of the queue before it is acted on, because dropLine() clears the queue
            // and sendNextChunk() adds to it. A write added for `now` is still handled by this
            // loop.
            Scheduled s = std::move(scheduled.begin()->second);
            scheduled.erase(scheduled.begin());
            if (s.disconnect)
                dropLine();
            else if (s.releaseNext)
                sendNextChunk(now);
            else if (connected)
                out.append(s.bytes);
        }
        if (connected && !out.isEmpty()) {
            // The master does not block, so a full line may take a part or nothing. The rest stays
            // in `out`, and POLLOUT below tells when there is room again.
            const ssize_t w = ::write(master, out.constData(), static_cast<size_t>(out.size()));
            if (w > 0) {
                out.remove(0, w);
                totalSent += w;
            }
            lineFull = !out.isEmpty();
        }
        // What it could do for now is done: a test waiting for it looks again.
        changed.notify_all();

        // On a held clock only advanceTime brings the next time nearer, and it wakes the worker.
        int timeout = -1;
        // An entry already due gives a timeout of 0, so poll returns at once; with nothing to wait
        // for it stays at -1 and sleeps until a descriptor is ready.
        if (!scheduled.empty() && (!timeHeld || due()))
            timeout = static_cast<int>(std::max<qint64>(0, scheduled.begin()->first - nowMs()));
        pollfd fds[2] = {{wake, POLLIN, 0}, {-1, 0, 0}};
        if (connected)
            fds[1] = {master, static_cast<short>(POLLIN | (out.isEmpty() ? 0 : POLLOUT)), 0};
        lock.unlock();
        const int ready = ::poll(fds, connected ? 2 : 1, timeout);
        lock.lock();
        if (ready <= 0) continue;
        if (fds[0].revents & POLLIN) {
            // Reading resets the counter; left unread, it would make every later poll return at
            // once.
            quint64 v;
            [[maybe_unused]] auto n = ::read(wake, &v, sizeof v);
        }
        if (connected && (fds[1].revents & POLLIN)) {
            char buf[4096];
            const ssize_t r = ::read(master, buf, sizeof buf);
            if (r > 0) {
                // take() counts the bytes before it handles their lines and may let the lock go in
                // between. The flag keeps waitUntilIdle() from taking that moment for idle.
                reading = true;
                take(buf, r, lock);
                reading = false;
            } else if (r < 0 && errno != EAGAIN && errno != EINTR)
                dropLine();
        }
    }
}

Simulator::Simulator() : d(std::make_unique<State>()) {
    // Done before the worker starts, since its first line may already need the check.
    PrepareCommandCheck();
    if (::openpty(&d->master, &d->slave, nullptr, nullptr, nullptr) != 0) {
        d->error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    setCloseOnExec(d->master);
    setCloseOnExec(d->slave);
    char name[128] = {};
    if (::ptsname_r(d->master, name, sizeof name) != 0 || !makeRaw(d->slave) ||
        !makeRaw(d->master)) {
        d->error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(d->master);
        ::close(d->slave);
        d->master = d->slave = -1;
        return;
    }
    ::fcntl(d->master, F_SETFL, ::fcntl(d->master, F_GETFL) | O_NONBLOCK);
    d->path = QString::fromLocal8Bit(name);
    d->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    d->connected = true;
    // Started last, when the descriptors and flags it reads are set. It holds the State and not
    // the Simulator. After an earlier failure there is no worker and `connected` stays false.
    d->worker = std::thread([s = d.get()] { s->run(); });
}

// The worker is joined before the descriptors are closed, so it cannot use one that is gone. After
// a failed start there is no thread to join.
Simulator::~Simulator() {
    {
        std::lock_guard lock(d->mu);
        d->stop = true;
    }
    d->wakeWorker();
    if (d->worker.joinable()) d->worker.join();
    if (d->connected) {
        ::close(d->master);
        ::close(d->slave);
    }
    if (d->wake >= 0) ::close(d->wake);
}

// Also turns false once the line has been dropped, by a fault, a read error or disconnect().
bool Simulator::isRunning() const {
    std::lock_guard lock(d->mu);
    return d->connected;
}

QString Simulator::errorString() const {
    return d->error;
}
QString Simulator::devicePath() const {
    return d->path;
}

void Simulator::setVersionReply(const QByteArray& reply) {
    std::lock_guard lock(d->mu);
    d->versionReply = reply;
}

void Simulator::setAccessCodes(const QByteArray& lock, const QByteArray& terminator) {
    std::lock_guard lock_(d->mu);
    // The lock line is the two codes in a row: "ABC" and "#" give "ABC#". If either is empty no
    // lock line is known, rather than a half one.
    d->lockLine = lock.isEmpty() || terminator.isEmpty() ? QByteArray() : lock + terminator;
}

void Simulator::setReplyDelay(int ms) {
    std::lock_guard lock(d->mu);
    d->replyDelayMs = ms;
}

void Simulator::addFault(const Fault& fault) {
    std::lock_guard lock(d->mu);
    d->faults.append(fault);
}

void Simulator::clearFaults() {
    std::lock_guard lock(d->mu);
    d->faults.clear();
}

QList<TranscriptEntry> Simulator::transcript() const {
    std::lock_guard lock(d->mu);
    return d->transcript;
}

QList<QByteArray> Simulator::lines() const {
    std::lock_guard lock(d->mu);
    QList<QByteArray> l;
    for (const auto& e : d->transcript) l.append(e.line);
    return l;
}

QByteArray Simulator::received() const {
    std::lock_guard lock(d->mu);
    return d->received;
}

// The byte total is not reset, so waitUntilIdle() goes on counting from the start of the
// simulator.
void Simulator::clearTranscript() {
    std::lock_guard lock(d->mu);
    d->transcript.clear();
    d->received.clear();
}

// Counts lines since the last clearTranscript(). A line is recorded before its answer is chosen,
// so the answer may not have been sent when this returns.
bool Simulator::waitForLines(int n, int timeoutMs) const {
    std::unique_lock lock(d->mu);
    return d->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return d->transcript.size() >= n; });
}

void Simulator::setLineObserver(std::function<void(const TranscriptEntry&)> observer) {
    std::lock_guard lock(d->mu);
    d->observer = std::move(observer);
}

void Simulator::setMainImage(const QList<QByteArray>& lines) {
    std::lock_guard lock(d->mu);
    QList<QByteArray>& records = d->dumps[dumpIndex(Dump::Main)].records;
    records.clear();
    for (const QByteArray& l : lines) records.append(l + "\r\n");
}

void Simulator::setRecords(Dump dump, const QList<QByteArray>& records) {
    std::lock_guard lock(d->mu);
    d->dumps[dumpIndex(dump)].records = records;
}

void Simulator::setEndMarker(Dump dump, const QByteArray& marker) {
    std::lock_guard lock(d->mu);
    d->dumps[dumpIndex(dump)].end = marker;
}

void Simulator::setPacing(Pacing pacing) {
    std::lock_guard lock(d->mu);
    d->pacing = pacing;
}

void Simulator::addDumpFault(Dump dump, const DumpFault& fault) {
    std::lock_guard lock(d->mu);
    d->dumps[dumpIndex(dump)].faults.append(fault);
}

void Simulator::clearDumpFaults() {
    std::lock_guard lock(d->mu);
    for (DumpSource& s : d->dumps) s.faults.clear();
}

int Simulator::dumpAcknowledgements() const {
    std::lock_guard lock(d->mu);
    return d->acknowledgements;
}

void Simulator::holdTime() {
    std::lock_guard lock(d->mu);
    if (d->timeHeld) return;
    // Read before the flag is set, because nowMs() gives heldMs from then on. A second call
    // changes nothing.
    d->heldMs = d->nowMs();
    d->timeHeld = true;
}

void Simulator::advanceTime(int ms) {
    {
        std::lock_guard lock(d->mu);
        // Has an effect just on a held clock, and a negative step counts as 0, so the time cannot
        // run backwards.
        if (d->timeHeld) d->heldMs += std::max(ms, 0);
    }
    d->wakeWorker();
}

// `bytes` is what the program has written since the start. Idle means that those are read and
// answered and nothing is due; output stuck in a full line counts as idle too, as the worker can
// do no more until the program reads. A dropped line ends the wait at once.
bool Simulator::waitUntilIdle(qint64 bytes, int timeoutMs) const {
    std::unique_lock lock(d->mu);
    return d->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return !d->connected || (d->totalReceived >= bytes && !d->reading &&
                                 (d->out.isEmpty() || d->lineFull) && !d->due());
    });
}

qint64 Simulator::bytesSent() const {
    std::lock_guard lock(d->mu);
    return d->totalSent;
}

qint64 Simulator::bytesWaitingAtDevice() const {
    std::lock_guard lock(d->mu);
    int waiting = 0;
    // Asks the slave end, which is held open here, how many bytes sent to the program still wait
    // to be read.
    if (!d->connected || ::ioctl(d->slave, FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

void Simulator::disconnect() {
    std::unique_lock lock(d->mu);
    if (!d->connected) return;
    // Time 0 is past on any clock, held or not, so the worker acts on it in its next round. This
    // waits for that, so it must not be called from the line observer, which runs on the worker
    // itself.
    d->schedule(0, {{}, true});
    d->wakeWorker();
    d->changed.wait(lock, [&] { return !d->connected; });
}

namespace {

// \r, \n, \\ and \xHH in a fault's reply text.
std::optional<QByteArray> unescape(const QString& text) {
    const QByteArray in = text.toLatin1();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        // A backslash with nothing after it is refused.
        if (++i >= in.size()) return std::nullopt;
        switch (in[i]) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case '\\':
            out += '\\';
            break;
        case 'x': {
            const QByteArray hex = in.mid(i + 1, 2);
            bool ok = false;
            const int v = hex.toInt(&ok, 16);
            // Exactly two digits are needed: \x40 gives "@". The signs are refused by hand,
            // because toInt() would read "-1" or "+1" as numbers.
            if (hex.size() != 2 || !ok || hex.startsWith('-') || hex.startsWith('+'))
                return std::nullopt;
            out += static_cast<char>(v);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

bool positiveNumber(const QString& text, int* value, bool zeroAllowed = false) {
    bool ok = false;
    *value = text.toInt(&ok);
    // toInt() accepts a leading plus, which is refused here. *value is written even when the text
    // is not accepted.
    return ok && (*value > 0 || (zeroAllowed && *value == 0)) && !text.startsWith(u'+');
}

} // namespace

std::optional<Fault> ParseFault(const QString& faultText, QString* error) {
    const auto fail = [&](const QString& why) -> std::optional<Fault> {
        if (error) *error = QStringLiteral("fault \"%1\": %2").arg(faultText, why);
        return std::nullopt;
    };
    // The first @ divides the text, so a reply must write its own as \x40, while a regular
    // expression may contain one.
    const qsizetype at = faultText.indexOf(u'@');
    if (at < 0) return fail(QStringLiteral("no @ between what and where"));
    // Colons divide the arguments, so a reply text with a plain colon has one too many and is
    // refused; \x3a gets it through.
    const QStringList what = faultText.left(at).split(u':');
    QString where = faultText.mid(at + 1);
    const QString kind = what.first();
    const auto args = what.size() - 1;

    Fault f;
    if (kind == u"nack" && args == 0) {
        f = Fault::nack();
    } else if (kind == u"silence" && args == 0) {
        f = Fault::silence();
    } else if (kind == u"disconnect" && args == 0) {
        f = Fault::disconnect();
    } else if (kind == u"crlf" && args == 0) {
        f.withCrLfBefore().withCrLfAfter();
    } else if (kind == u"garbage" && args <= 1) {
        const auto text = unescape(args ? what[1] : QStringLiteral("?"));
        if (!text || text->isEmpty()) return fail(QStringLiteral("no text to answer"));
        f = Fault::reply(*text);
    } else if (kind == u"delay" && args == 1) {
        int ms = 0;
        if (!positiveNumber(what[1], &ms)) return fail(QStringLiteral("delay needs milliseconds"));
        f.delayed(ms);
    } else if (kind == u"split" && args <= 2) {
        int bytes = 1;
        int ms = 50;
        if (args >= 1 && !positiveNumber(what[1], &bytes))
            return fail(QStringLiteral("split needs a byte count above 0"));
        if (args == 2 && !positiveNumber(what[2], &ms, true))
            return fail(QStringLiteral("split needs a gap in milliseconds"));
        f.splitAfter(bytes, ms);
    } else {
        return fail(QStringLiteral("\"%1\" is not a fault kind with its arguments")
                        .arg(faultText.left(at)));
    }

    // A count at the end: "x" and digits after the line choice.
    const qsizetype x = where.lastIndexOf(u'x');
    // An x inside a regular expression is no count: in "/x1/" the last slash comes after it, while
    // in "/^1GetVersion/x1" the x follows the slash and the count is 1.
    if (x > 0 && (!where.startsWith(u'/') || where.lastIndexOf(u'/') < x)) {
        int count = 0;
        if (!positiveNumber(where.mid(x + 1), &count))
            return fail(QStringLiteral("a count is x and a number above 0"));
        f.times(count);
        where.truncate(x);
    }
    if (where == u"*") return f;
    if (where.size() >= 2 && where.startsWith(u'/') && where.endsWith(u'/')) {
        const QString regex = where.mid(1, where.size() - 2);
        const QRegularExpression re(regex);
        // An empty expression is refused, since handleLine() takes an empty pattern as no
        // condition and the fault would fit every line.
        if (regex.isEmpty() || !re.isValid())
            return fail(QStringLiteral("not a regular expression: ") + regex);
        f.on(regex.toLatin1());
        return f;
    }
    const bool onward = where.endsWith(u'-');
    int line = 0;
    if (!positiveNumber(onward ? where.chopped(1) : where, &line))
        return fail(QStringLiteral("where is a line number, N-, /REGEX/ or *"));
    return onward ? f.fromLine(line) : f.onLine(line);
}

std::optional<int> ParseMilliseconds(const QString& text) {
    int ms = 0;
    if (!positiveNumber(text, &ms, true)) return std::nullopt;
    return ms;
}

QByteArray PrintableLine(const QByteArray& line) {
    constexpr qsizetype Shown = 200;
    QByteArray out;
    for (const char c : line.left(Shown)) {
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a \x0d in the output always stands for a byte and not
        // for typed text. A line of 250 bytes shows its first 200 and ends with "... (250 bytes)".
        if (b >= 0x20 && b < 0x7F && b != '\\')
            out += c;
        else
            out += "\\x" + QByteArray::number(b, 16).rightJustified(2, '0');
    }
    if (line.size() > Shown) out += "... (" + QByteArray::number(line.size()) + " bytes)";
    return out;
}

// Shown by --help. The defaults it names, "?" for garbage and 1:50 for split, are set in
// ParseFault(), so the two must change together.
QString FaultSyntaxHelp() {
    return QStringLiteral(
        "A fault is WHAT@WHERE, optionally followed by xCOUNT (at most COUNT times).\n"
        "WHAT:\n"
        "  nack               refuse the line (answer \"-\")\n"
        "  silence            no answer (on one line: a dropped reply)\n"
        "  garbage[:TEXT]     answer TEXT (default \"?\"; \\r \\n \\\\ \\xHH, an @ as \\x40)\n"
        "  split[:BYTES[:MS]] the answer in two writes: BYTES bytes, the rest MS ms later\n"
        "                     (default 1:50)\n"
        "  delay:MS           the answer MS ms late\n"
        "  crlf               CR LF before and after the answer\n"
        "  disconnect         drop the line, as a pulled cable would\n"
        "WHERE:\n"
        "  N                  the N-th line received\n"
        "  N-                 the N-th line and every later one\n"
        "  /REGEX/            every line matching REGEX\n"
        "  *                  every line\n"
        "Lines are counted from 1 in the order they arrive, the version query included; the\n"
        "first fault that fits a line decides its answer.\n"
        "Examples: nack@12   silence@40-   garbage:#?@/^1GetVersion/x1   split:2:300@*");
}

} // namespace kd900sim
