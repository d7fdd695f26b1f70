#pragma once
// Small helpers the data store's tests share: files as bytes, what a folder holds and what a
// name stands for, things that are no regular file, the store's two lines, a call by its short
// name, a watch on the opens of a file, and another program (a child process).

#include "datastore/datafile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every name in a folder, hidden ones included.
inline QStringList entriesOf(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What a name stands for (its device and inode), {} when nothing.
inline struct stat lookAt(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}
inline bool sameObject(const struct stat& a, const struct stat& b) {
    return a.st_ino != 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A thing at the path: "device" (the system's null device, made anew where only the test uses
// it), "pipe", "folder" or "file" (a regular file of its own); false when it cannot be made here.
inline bool makeObject(const QString& kind, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("device"))
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (kind == QLatin1String("pipe")) return ::mkfifo(name.constData(), 0666) == 0;
    if (kind == QLatin1String("folder")) return ::mkdir(name.constData(), 0755) == 0;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("its own\n") == 8;
}

inline QByteArray twoLines(const char* names, const char* data) {
    return QByteArray("\"<BEGINVALUEDECLARE>") + names + "<ENDVALUEDECLARE>\"\r\n\"" + data +
           "\"\r\n";
}

inline void runOperation(moxvale::DataStore& s, const QString& operation, const QString& name) {
    if (operation == QLatin1String("get"))
        s.getDataValues();
    else if (operation == QLatin1String("add"))
        s.addDataValue(name);
    else if (operation == QLatin1String("rewrite"))
        s.rewriteDataValue(name);
    else if (operation == QLatin1String("remove"))
        s.removeDataValue(name);
    else if (operation == QLatin1String("clear"))
        s.clearAll();
    else
        QFAIL(qPrintable(QStringLiteral("no such operation: ") + operation));
}

// Opens of the file a watch was put on, as the system reports them.
class OpenWatch {
public:
    explicit OpenWatch(const QString& path) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            ::inotify_add_watch(fd_, QFile::encodeName(path).constData(),
                                IN_OPEN | IN_ACCESS | IN_MODIFY | IN_CLOSE);
    }
    ~OpenWatch() { ::close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // How many opens, reads, writes and closes happened since the last call.
    int events() {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->mask & (IN_OPEN | IN_ACCESS | IN_MODIFY | IN_CLOSE)) ++count;
                at += ssize_t(sizeof(inotify_event)) + e->len;
            }
        return count;
    }

private:
    int fd_ = -1;
};

// Another program, as far as the file is concerned: the body runs in a child process, which
// tells the test lines through say() and waits for it in wait().
class Child {
public:
    explicit Child(const std::function<void(Child&)>& body) {
        if (::pipe2(toTest_, O_CLOEXEC) != 0 || ::pipe2(toChild_, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toTest_[0]);
            ::close(toChild_[1]);
            body(*this);
            ::_exit(0);
        }
        ::close(toTest_[1]);
        ::close(toChild_[0]);
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            finish();
        }
        ::close(toTest_[0]);
        ::close(toChild_[1]);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }

    // In the child.
    void say(const QString& line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        if (::write(toTest_[1], bytes.constData(), size_t(bytes.size())) < 0) ::_exit(2);
    }
    void wait() {
        char c;
        if (::read(toChild_[0], &c, 1) != 1) ::_exit(3);
    }

    // In the test: the child's next line (a null string when it ended or said nothing for 20 s).
    QString heard() {
        QByteArray line;
        for (char c;;) {
            pollfd p{toTest_[0], POLLIN, 0};
            if (::poll(&p, 1, 20000) != 1 || ::read(toTest_[0], &c, 1) != 1) return {};
            if (c == '\n') return QString::fromUtf8(line);
            line.append(c);
        }
    }
    void go() {
        if (::write(toChild_[1], "g", 1) != 1) qWarning("the child is gone");
    }
    // How the child ended (a wait status).
    int finish() {
        int status = -1;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int toTest_[2] = {-1, -1};
    int toChild_[2] = {-1, -1};
};

// The body, run in a child process as the given user with the given groups: what it returned,
// or nothing when the child could not become that user (only the administrator can).
inline std::optional<QString> asUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                                     const std::function<QString()>& body) {
    Child child([&](Child& self) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
            ::setuid(uid) != 0)
            self.say(QStringLiteral("cannot"));
        else
            self.say(QStringLiteral("ran: ") + body());
    });
    const QString said = child.heard();
    child.finish();
    if (!said.startsWith(QLatin1String("ran: "))) return std::nullopt;
    return said.mid(5);
}
