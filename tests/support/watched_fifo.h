#pragma once
// A named pipe where the program expects a file, watched from a thread of its own. Whoever
// opens a pipe waits for the other end for ever; the watch plays the other end, so such an
// opening is let go at once and counted, and a test fails instead of hanging: a reader finds
// an empty file, a writer's lines are taken and dropped.

#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kvx::test {

class WatchedFifo {
public:
    explicit WatchedFifo(const QString& path) : path_(QFile::encodeName(path)) {
        made_ = ::mkfifo(path_.constData(), 0600) == 0;
        if (made_) watch_ = std::thread([this] { run(); });
    }
    ~WatchedFifo() {
        stop_ = true;
        if (watch_.joinable()) watch_.join();
        ::unlink(path_.constData());
    }
    WatchedFifo(const WatchedFifo&) = delete;
    WatchedFifo& operator=(const WatchedFifo&) = delete;

    bool made() const { return made_; }
    // How many times someone was found holding the pipe open, to read or to write.
    int openings() const { return openings_; }

private:
    void run() {
        using namespace std::chrono_literals;
        while (!stop_) {
            // Succeeds only while someone holds the pipe open for reading.
            int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++openings_;
                ::close(fd);
            }
            // A waiting writer is let through by this reading end; with a writer on the pipe a
            // read finds data or would wait, without one it finds the end of the file.
            fd = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                std::this_thread::sleep_for(2ms);
                char buf[4096];
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0 || (n < 0 && errno == EAGAIN)) {
                    ++openings_;
                    drain(fd); // closing under the writer would kill it with SIGPIPE
                }
                ::close(fd);
            }
            std::this_thread::sleep_for(5ms);
        }
    }
    void drain(int fd) {
        char buf[4096];
        pollfd p{fd, POLLIN, 0};
        while (!stop_) {
            if (::poll(&p, 1, 20) <= 0) continue;
            if (::read(fd, buf, sizeof buf) == 0) return; // the writer has closed it
        }
    }

    QByteArray path_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> openings_{0};
    std::thread watch_;
};

} // namespace kvx::test
