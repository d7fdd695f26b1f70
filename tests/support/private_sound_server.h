#pragma once
// A sound server of a program's own, for the benchmark and the stress run of the real sound
// path: a PulseAudio daemon in a private runtime folder with one null sink, which the program
// talks to and records from, and which goes when the program is done with it. It must be
// started before anything in the program asks for an audio device.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <optional>
#include <sys/types.h>

namespace kvx::test {

class PrivateSoundServer {
public:
    static constexpr const char* SinkName = "kvx_null";

    PrivateSoundServer() {
        if (!dir_.isValid()) {
            error_ = QStringLiteral("no temporary folder");
            return;
        }
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Every audio client of this program, and the tools it starts, reach this server.
        qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
        qputenv("PULSE_SERVER", ("unix:" + socketPath()).toLocal8Bit());
        QProcess daemon;
        daemon.start(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("--daemonize=yes"), QStringLiteral("--exit-idle-time=-1"),
             QStringLiteral("-n"),
             QStringLiteral("--load=module-null-sink sink_name=") + QLatin1String(SinkName),
             QStringLiteral("--load=module-native-protocol-unix")});
        if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0) {
            error_ = QStringLiteral("pulseaudio did not start: ") +
                     QString::fromLocal8Bit(daemon.readAllStandardError());
            return;
        }
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            if (tool(QStringLiteral("pactl"), {QStringLiteral("info")})) {
                tool(QStringLiteral("pactl"),
                     {QStringLiteral("set-default-sink"), QLatin1String(SinkName)});
                pid_ = readPid();
                return;
            }
            QThread::msleep(100);
        }
        error_ = QStringLiteral("pulseaudio did not answer");
    }
    ~PrivateSoundServer() {
        // Only the daemon this object started, by its own process id; its folder goes once it
        // has gone.
        if (!pid_) return;
        ::kill(pid_t(*pid_), SIGTERM);
        QElapsedTimer waited;
        waited.start();
        while (::kill(pid_t(*pid_), 0) == 0 && waited.elapsed() < 5000) QThread::msleep(20);
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool ok() const { return error_.isEmpty() && pid_; }
    QString error() const { return error_.isEmpty() && !pid_ ? QStringLiteral("no pid") : error_; }
    static QByteArray sinkId() { return QByteArray(SinkName); }
    static QString monitor() { return QLatin1String(SinkName) + QStringLiteral(".monitor"); }

private:
    QString socketPath() const { return dir_.path() + QStringLiteral("/pulse/native"); }
    static bool tool(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }
    std::optional<qint64> readPid() const {
        QFile f(dir_.path() + QStringLiteral("/pulse/pid"));
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        bool ok = false;
        const qint64 pid = f.readAll().trimmed().toLongLong(&ok);
        return ok && pid > 0 ? std::optional<qint64>(pid) : std::nullopt;
    }

    QTemporaryDir dir_;
    QString error_;
    std::optional<qint64> pid_;
};

// Records a sink's monitor as 16-bit mono samples at 8000 Hz into a file of its own while it
// lives, so that nothing needs to read the recorder while the program is busy. The latency it
// asks for is also the sink's when it is shorter than what the sink's streams ask for: a short
// one makes the sink take sound in small blocks, a long one leaves the sink to the program's
// stream, as a sound card is when only the program plays.
class MonitorRecorder {
public:
    explicit MonitorRecorder(const QString& monitor, int latencyMs = 20) {
        file_ = dir_.filePath(QStringLiteral("monitor.raw"));
        parec_.setStandardOutputFile(file_);
        parec_.start(QStringLiteral("parec"),
                     {QStringLiteral("-d"), monitor, QStringLiteral("--format=s16le"),
                      QStringLiteral("--rate=8000"), QStringLiteral("--channels=1"),
                      QStringLiteral("--latency-msec=%1").arg(latencyMs)});
    }
    ~MonitorRecorder() { stop(); }
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    // True once the recorder runs and has recorded something.
    bool started() {
        if (!parec_.waitForStarted(3000)) return false;
        return delivering();
    }
    // True once the recorder has delivered another `ms` of sound from now (a tenth of a second
    // by default): it is taking sound as it comes, whatever the load (a fixed wait can end
    // before it does). After the last sound, waiting for more than its latency brings in all
    // of it.
    bool delivering(int ms = 100, int timeoutMs = 10000) {
        const qint64 from = QFileInfo(file_).size();
        const qint64 bytes = qint64(ms) * 16; // 8000 samples of 2 bytes a second
        QElapsedTimer waited;
        waited.start();
        while (QFileInfo(file_).size() < from + bytes && waited.elapsed() < timeoutMs)
            QThread::msleep(20);
        return QFileInfo(file_).size() >= from + bytes;
    }
    // The file the recording grows in.
    QString file() const { return file_; }
    // Stops recording and returns everything recorded.
    QByteArray stop() {
        if (parec_.state() != QProcess::NotRunning) {
            parec_.terminate();
            if (!parec_.waitForFinished(2000)) {
                parec_.kill();
                parec_.waitForFinished(2000);
            }
        }
        QFile f(file_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
    QString file_;
    QProcess parec_;
};

} // namespace kvx::test
