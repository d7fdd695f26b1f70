// Opening the program's files: only regular files are read or written, and nothing at the
// path is ever opened in a way that waits (a pipe) or never ends (a device).

#include "model/regular_file.h"
#include "model/seams/programfolder.h"
#include "tests/support/planted_link.h"
#include "tests/support/test_home.h"
#include "tests/support/watched_fifo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kvx;
using namespace kvx::test;

Q_DECLARE_METATYPE(kvx::FileOpen)

class TestRegularFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opens_data() {
        QTest::addColumn<QString>("what"); // missing, regular, folder, pipe, device
        QTest::addColumn<bool>("writing");
        QTest::addColumn<FileOpen>("result");
        for (bool writing : {false, true}) {
            const char* w = writing ? "write " : "read ";
            auto row = [&](const char* what, FileOpen result) {
                QTest::newRow((QByteArray(w) + what).constData())
                    << QString::fromLatin1(what) << writing << result;
            };
            row("missing", writing ? FileOpen::Opened : FileOpen::Missing);
            row("regular", FileOpen::Opened);
            row("folder", FileOpen::NotRegular);
            row("pipe", FileOpen::NotRegular);
            row("device", FileOpen::NotRegular);
        }
    }
    void opens() {
        QFETCH(QString, what);
        QFETCH(bool, writing);
        QFETCH(FileOpen, result);
        TestHome home;
        QString path = home.file(QStringLiteral("file"));
        std::unique_ptr<WatchedFifo> pipe;
        if (what == QLatin1String("regular")) {
            QVERIFY(writeBytes(path, "old content"));
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadOther));
        } else if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (what == QLatin1String("pipe")) {
            pipe = std::make_unique<WatchedFifo>(path);
            QVERIFY(pipe->made());
        } else if (what == QLatin1String("device")) {
            path = QStringLiteral("/dev/null");
        }
        const QFileInfo before(path);

        QFile file;
        QCOMPARE(writing ? OpenRegularForWriting(file, path) : OpenRegularForReading(file, path),
                 result);
        QCOMPARE(file.isOpen(), result == FileOpen::Opened);
        if (pipe) QCOMPARE(pipe->openings(), 0);
        if (result != FileOpen::Opened) {
            const QFileInfo after(path);
            QCOMPARE(after.exists(), before.exists());
            QCOMPARE(after.isFile(), before.isFile());
            QCOMPARE(after.permissions(), before.permissions());
            QCOMPARE(IsNonRegularFile(path), what != QLatin1String("missing"));
            return;
        }
        QVERIFY(!IsNonRegularFile(path));
        if (!writing) {
            QCOMPARE(file.readAll(), QByteArray("old content"));
            return;
        }
        // Emptied (or made) and readable by its owner only.
        QCOMPARE(file.write("new"), 3);
        file.close();
        QCOMPARE(readBytes(path), QByteArray("new"));
        QCOMPARE(QFile::permissions(path) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    // A symbolic link standing where one of the program's own files belongs is never written
    // through, whatever it leads to: the write puts a new file in its place.
    void ownFileLinksAreReplaced_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("replace"); // ReplaceFileContent, else OpenRegularForWriting
        for (const char* link : LinkKinds) {
            for (const char* name : {"error.log", "download.mem"})
                QTest::newRow(QByteArray(name).append(" -> ").append(link).constData())
                    << QString::fromLatin1(name) << QString::fromLatin1(link) << false;
            for (const char* name : {"kvx.ini", "Dwnld_20261217_0905.dat"})
                QTest::newRow(QByteArray(name).append(" -> ").append(link).constData())
                    << QString::fromLatin1(name) << QString::fromLatin1(link) << true;
        }
    }
    void ownFileLinksAreReplaced() {
        QFETCH(QString, name);
        QFETCH(QString, link);
        QFETCH(bool, replace);
        TestHome home;
        const QString path = home.file(name);
        const PlantedLink planted(path, link);
        QVERIFY(planted.planted());
        QVERIFY(IsProgramOwnFile(path));
        QVERIFY(!IsNonRegularFile(path));

        if (replace) {
            QVERIFY(ReplaceFileContent(path, "new"));
        } else {
            QFile file;
            QCOMPARE(OpenRegularForWriting(file, path), FileOpen::Opened);
            QCOMPARE(file.write("new"), 3);
        }
        const QFileInfo now(path);
        QVERIFY(!now.isSymLink());
        QVERIFY(now.isFile());
        QCOMPARE(readBytes(path), QByteArray("new"));
        QCOMPARE(QFile::permissions(path) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
        QVERIFY(planted.untouched());
    }

    // A file the user named is written where its link points, the link staying as it was; a
    // file of the program's name outside its folder is the user's too.
    void userFileLinksAreFollowed_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inProgramFolder");
        QTest::newRow("database in the program folder") << "repeater.dat" << true;
        QTest::newRow("database elsewhere") << "repeater.dat" << false;
        QTest::newRow("a program file's name elsewhere") << "kvx.ini" << false;
    }
    void userFileLinksAreFollowed() {
        QFETCH(QString, name);
        QFETCH(bool, inProgramFolder);
        TestHome home;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("real.dat"));
        QVERIFY(writeBytes(target, "old"));
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup));
        const QString path = inProgramFolder ? home.file(name) : elsewhere.filePath(name);
        QVERIFY(QFile::link(target, path));
        QVERIFY(!IsProgramOwnFile(path));
        QVERIFY(ReplaceFileContent(path, "new"));
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(readBytes(target), QByteArray("new"));
        // An existing file keeps its permissions.
        QCOMPARE(QFile::permissions(target) & 0x0FFF,
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup);
    }

    // A program killed in the instant its new content is named beside the file leaves that
    // copy; the next replacement of the same file removes it, and nothing else: not a copy
    // another program holds while it writes, not a file of the user's with a name like it, not
    // the copies of another file.
    void nextReplacementRemovesTheLeftoverOfAKilledOne() {
        TestHome home;
        const QString file = home.file(QStringLiteral("repeater.dat"));
        QVERIFY(writeBytes(file, "old"));
        const pid_t child = ::fork();
        if (child == 0) {
            int notes = 0;
            // Killed once the copy is whole and named, just before it takes the file's place.
            setFileWriteWatcher([&notes](const QString&) {
                if (++notes == 2) ::_exit(0);
            });
            ReplaceFileContent(file, "new");
            ::_exit(1);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(readBytes(file), QByteArray("old"));
        const QStringList left =
            QDir(home.path())
                .entryList({QStringLiteral(".repeater.dat.kvx-*")}, QDir::Hidden | QDir::Files);
        QCOMPARE(left.size(), 1);
        QCOMPARE(readBytes(home.file(left[0])), QByteArray("new"));

        // Files that are none of this file's leftovers, and a copy another program holds.
        const QStringList others = {
            QStringLiteral(".repeater.dat.kvx-notes1x"), QStringLiteral(".repeater.dat.kvx-ab"),
            QStringLiteral(".repeater.dat.backup"), QStringLiteral(".other.dat.kvx-Ab12Cd"),
            QStringLiteral("repeater.dat.kvx-Ab12Cd")};
        for (const QString& name : others) QVERIFY(writeBytes(home.file(name), "the user's"));
        const QString held = home.file(QStringLiteral(".repeater.dat.kvx-Held01"));
        QVERIFY(writeBytes(held, "being written"));
        const int heldFd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(heldFd >= 0);
        QCOMPARE(::flock(heldFd, LOCK_EX), 0);

        QVERIFY(ReplaceFileContent(file, "newer"));
        ::close(heldFd);
        QCOMPARE(readBytes(file), QByteArray("newer"));
        QStringList expected =
            others + QStringList{QFileInfo(held).fileName(), QStringLiteral("repeater.dat")};
        expected.sort();
        QStringList now = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
        now.sort();
        QCOMPARE(now, expected);
    }

    // Reading with a limit: a file over it is not read at all.
    void largerThanTheLimitIsNotRead() {
        TestHome home;
        const QString path = home.file(QStringLiteral("big.dat"));
        QVERIFY(writeBytes(path, QByteArray(101, 'x')));
        QFile file;
        QCOMPARE(OpenRegularForReading(file, path, 100), FileOpen::TooLarge);
        QVERIFY(!file.isOpen());
        QCOMPARE(OpenRegularForReading(file, path, 101), FileOpen::Opened);
    }

    void failuresAsRunTimeErrors() {
        QVERIFY_THROWS_NO_EXCEPTION(RequireOpened(FileOpen::Opened, QStringLiteral("/x")));
        const auto number = [](FileOpen result) {
            try {
                RequireOpened(result, QStringLiteral("/x"));
            } catch (const KvxError& e) {
                return e.number();
            }
            return 0;
        };
        QCOMPARE(number(FileOpen::Missing), 53);
        QCOMPARE(number(FileOpen::Failed), 75);
        QCOMPARE(number(FileOpen::NotRegular), 75);
        QCOMPARE(NotRegularFileError(QStringLiteral("/x")).description(),
                 QStringLiteral("Path/File access error (/x is a folder, a device or a pipe, not "
                                "a regular file)"));
    }
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "test_regular_file.moc"
