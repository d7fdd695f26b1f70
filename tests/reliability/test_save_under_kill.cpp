// A process killed in the middle of saving a database leaves the old file or the new one,
// whole, never a mix or a cut file.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The process has a file open in dir that has no name yet: a save's new file being written.
bool writing(pid_t pid, const QString& dir) {
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd :
         QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t n =
            ::readlink(QFile::encodeName(fds + u'/' + fd).constData(), target, sizeof target);
        if (n <= 0) continue;
        const QString t = QFile::decodeName(QByteArray(target, n));
        if (t.startsWith(dir + u'/') && t.endsWith(QLatin1String(" (deleted)"))) return true;
    }
    return false;
}

bool runOnce(const QString& dat, const char* which) {
    QProcess p;
    p.start(QStringLiteral(SAVE_LOOP), {dat, QStringLiteral("once"), QLatin1String(which)});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TestSaveUnderKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedSaveLeavesOneWholeFile() {
        QTemporaryDir dir;
        const QString dat = dir.filePath(QStringLiteral("repeater.dat"));
        QVERIFY(runOnce(dat, "b"));
        const QByteArray b = readAll(dat);
        QVERIFY(runOnce(dat, "a"));
        const QByteArray a = readAll(dat);
        QVERIFY(runOnce(dat, "b"));
        QCOMPARE(readAll(dat), b); // saving over a file changes values only
        QVERIFY(a != b);

        // Half the kills at a random moment of the first few saves (a save takes a few ms),
        // half while the new file is being written: its unnamed temporary file is open.
        const int kills =
            qEnvironmentVariableIntValue("KILLS") ? qEnvironmentVariableIntValue("KILLS") : 200;
        int whileWriting = 0, leftovers = 0;
        for (int i = 0; i < kills; ++i) {
            QProcess p;
            p.start(QStringLiteral(SAVE_LOOP), {dat, QStringLiteral("loop")});
            QVERIFY(p.waitForReadyRead(30000));
            const pid_t pid = static_cast<pid_t>(p.processId());
            if (i % 2 == 0) {
                std::this_thread::sleep_for(
                    std::chrono::microseconds(QRandomGenerator::global()->bounded(40000)));
            } else {
                QElapsedTimer waited;
                waited.start();
                while (!writing(pid, dir.path()) && waited.elapsed() < 5000) {
                }
                whileWriting += writing(pid, dir.path());
            }
            ::kill(pid, SIGKILL);
            QVERIFY(p.waitForFinished(30000));
            const QByteArray now = readAll(dat);
            QVERIFY2(now == a || now == b,
                     qPrintable(QStringLiteral("kill %1 left %2 bytes").arg(i).arg(now.size())));
            // A save cut between naming its new file and the rename leaves that file behind,
            // hidden beside the database, until the next save removes it.
            leftovers += int(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size()) - 1;
        }
        // The targeted kills must have landed inside the write, or the test proves little.
        QVERIFY2(whileWriting >= kills / 8, qPrintable(QString::number(whileWriting)));
        qInfo("%d kills, %d while the new file was being written, %d found a temporary file left",
              kills, whileWriting, leftovers);
        // One more save, and nothing of the killed ones is left beside the database.
        QVERIFY(runOnce(dat, "a"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("repeater.dat")});
    }
};

QTEST_GUILESS_MAIN(TestSaveUnderKill)
#include "test_save_under_kill.moc"
