#include "tools/kd900sim/simulator.h"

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
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace kd900sim {

namespace {

using Clock = std::chrono::steady_clock;

void setCloseOnExec(int fd) {
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

bool makeRaw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return false;
    ::cfmakeraw(&t);
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

// One thing to do at a given time: bytes to send, or dropping the line.
struct Scheduled {
    QByteArray bytes;
    bool disconnect = false;
};

} // namespace

struct Simulator::State {
    int master = -1;
    int slave = -1; // held open so the line stays up while the program has it closed
    int wake = -1;
    QString path;
    QString error;
    Clock::time_point started = Clock::now();
    std::thread worker;

    mutable std::mutex mu;
    mutable std::condition_variable linesChanged;
    bool stop = false;
    bool connected = false;

    QByteArray versionReply = QByteArrayLiteral("702+");
    int replyDelayMs = 0;
    QList<Fault> faults;

    QList<TranscriptEntry> transcript;
    QByteArray received;
    std::function<void(const TranscriptEntry&)> observer;

    QByteArray partialLine;
    std::multimap<qint64, Scheduled> scheduled; // equal times keep their order
    QByteArray out;

    qint64 nowMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started)
            .count();
    }
    void wakeWorker() const {
        const quint64 one = 1;
        if (wake >= 0 && ::write(wake, &one, sizeof one) < 0) {
            // The counter is full, so the worker is already due to wake.
        }
    }

    void run();
    void take(const char* data, qsizetype n);
    void handleLine(const QByteArray& line);
    QByteArray normalAnswer(const QByteArray& line) const;
    void schedule(qint64 at, Scheduled s) { scheduled.emplace(at, std::move(s)); }
    void dropLine();
};

QByteArray Simulator::State::normalAnswer(const QByteArray& line) const {
    if (line == "1GetVersion") return versionReply;
    // Acknowledgements of dump records, not commands: the controller answers none of them.
    if (line == "OK" || line == "r" || line == "o") return {};
    return QByteArrayLiteral("+");
}

void Simulator::State::handleLine(const QByteArray& line) {
    if (line.isEmpty()) return; // the CR sent when the program opens the port
    const qint64 now = nowMs();
    transcript.append({now, line});
    linesChanged.notify_all();
    if (observer) observer(transcript.last());
    const int number = static_cast<int>(transcript.size());

    Fault chosen;
    for (Fault& f : faults) {
        if (f.remaining == 0) continue;
        if (f.line != 0 && f.line != number) continue;
        if (!f.pattern.isEmpty() && !QRegularExpression(QString::fromLatin1(f.pattern))
                                         .match(QString::fromLatin1(line))
                                         .hasMatch())
            continue;
        if (f.remaining > 0) --f.remaining;
        chosen = f;
        break;
    }

    QByteArray answer;
    switch (chosen.kind) {
    case Fault::Kind::Normal:
        answer = normalAnswer(line);
        break;
    case Fault::Kind::Reply:
        answer = chosen.text;
        break;
    case Fault::Kind::Silence:
        return;
    case Fault::Kind::Disconnect:
        schedule(now + replyDelayMs + chosen.delayMs, {{}, true});
        return;
    }
    if (answer.isEmpty()) return;
    if (chosen.crlfBefore) answer.prepend("\r\n");
    if (chosen.crlfAfter) answer.append("\r\n");
    const qint64 at = now + replyDelayMs + chosen.delayMs;
    if (chosen.splitAt >= 0 && chosen.splitAt < answer.size()) {
        schedule(at, {answer.left(chosen.splitAt)});
        schedule(at + chosen.splitGapMs, {answer.mid(chosen.splitAt)});
    } else {
        schedule(at, {answer});
    }
}

void Simulator::State::take(const char* data, qsizetype n) {
    received.append(data, n);
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c == '\r') {
            const QByteArray line = partialLine;
            partialLine.clear();
            handleLine(line);
        } else if (c != '\n') {
            partialLine.append(c);
        }
    }
}

void Simulator::State::dropLine() {
    if (!connected) return;
    connected = false;
    ::close(master);
    ::close(slave);
    master = slave = -1;
    out.clear();
    scheduled.clear();
    linesChanged.notify_all();
}

void Simulator::State::run() {
    std::unique_lock lock(mu);
    while (!stop) {
        const qint64 now = nowMs();
        while (!scheduled.empty() && scheduled.begin()->first <= now) {
            Scheduled s = std::move(scheduled.begin()->second);
            scheduled.erase(scheduled.begin());
            if (s.disconnect)
                dropLine();
            else if (connected)
                out.append(s.bytes);
        }
        if (connected && !out.isEmpty()) {
            const ssize_t w = ::write(master, out.constData(), static_cast<size_t>(out.size()));
            if (w > 0) out.remove(0, w);
        }

        int timeout = -1;
        if (!scheduled.empty())
            timeout = static_cast<int>(std::max<qint64>(0, scheduled.begin()->first - nowMs()));
        pollfd fds[2] = {{wake, POLLIN, 0}, {-1, 0, 0}};
        if (connected)
            fds[1] = {master, static_cast<short>(POLLIN | (out.isEmpty() ? 0 : POLLOUT)), 0};
        lock.unlock();
        const int ready = ::poll(fds, connected ? 2 : 1, timeout);
        lock.lock();
        if (ready <= 0) continue;
        if (fds[0].revents & POLLIN) {
            quint64 v;
            [[maybe_unused]] auto n = ::read(wake, &v, sizeof v);
        }
        if (connected && (fds[1].revents & POLLIN)) {
            char buf[4096];
            const ssize_t r = ::read(master, buf, sizeof buf);
            if (r > 0)
                take(buf, r);
            else if (r < 0 && errno != EAGAIN && errno != EINTR)
                dropLine();
        }
    }
}

Simulator::Simulator() : d(std::make_unique<State>()) {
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
    d->worker = std::thread([s = d.get()] { s->run(); });
}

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

void Simulator::clearTranscript() {
    std::lock_guard lock(d->mu);
    d->transcript.clear();
    d->received.clear();
}

bool Simulator::waitForLines(int n, int timeoutMs) const {
    std::unique_lock lock(d->mu);
    return d->linesChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return d->transcript.size() >= n; });
}

void Simulator::setLineObserver(std::function<void(const TranscriptEntry&)> observer) {
    std::lock_guard lock(d->mu);
    d->observer = std::move(observer);
}

void Simulator::disconnect() {
    std::unique_lock lock(d->mu);
    if (!d->connected) return;
    d->schedule(0, {{}, true});
    d->wakeWorker();
    d->linesChanged.wait(lock, [&] { return !d->connected; });
}

} // namespace kd900sim
