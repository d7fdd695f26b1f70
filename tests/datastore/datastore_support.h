#pragma once
// Small helpers the data store's tests share: files as bytes, the store's two lines, a call by
// its short name, and a watch on the opens of a file.

#include "datastore/datafile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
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
