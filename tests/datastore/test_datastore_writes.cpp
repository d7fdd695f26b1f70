// How the data store writes its file: the temporary file stays private until it is the file, a
// process that dies part way leaves nothing a user would take for data, a read-only file stays
// as it is whoever runs the program, and nothing but a regular file is ever opened, even when a
// device takes the file's place between two steps.

#include "datastore/datafile.h"
#include "datastore/filetarget.h"
#include "tests/datastore/datastore_support.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace moxvale;
using Step = FileTarget::Step;

Q_DECLARE_METATYPE(FileTarget::Step)

namespace {

const char* stepName(Step s) {
    switch (s) {
    case Step::Looked:
        return "Looked";
    case Step::Created:
        return "Created";
    case Step::Written:
        return "Written";
    case Step::ModeSet:
        return "ModeSet";
    case Step::Synced:
        return "Synced";
    case Step::Named:
        return "Named";
    case Step::InPlace:
        return "InPlace";
    case Step::Done:
        return "Done";
    }
    return "?";
}

constexpr Step AllSteps[] = {Step::Looked, Step::Created, Step::Written, Step::ModeSet,
                             Step::Synced, Step::Named,   Step::InPlace, Step::Done};

// Every name in a folder, hidden ones included.
QStringList entriesOf(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A hidden name a write gives its temporary file beside values.txt.
bool isHiddenTemporary(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\.values\\.txt\\.dataret-temporary-[0-7]$"));
    return pattern.match(name).hasMatch();
}

QString octal(mode_t mode) {
    return QStringLiteral("%1").arg(mode & 07777, 4, 8, QLatin1Char('0'));
}

mode_t modeOf(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The hook and the choice of temporary file for as long as it lives.
class StepSeam {
public:
    explicit StepSeam(FileTarget::StepHook hook, bool unnamed = true) {
        FileTarget::setStepHook(std::move(hook));
        FileTarget::setUnnamedTemporaries(unnamed);
    }
    ~StepSeam() {
        FileTarget::setStepHook({});
        FileTarget::setUnnamedTemporaries(true);
    }
    StepSeam(const StepSeam&) = delete;
    StepSeam& operator=(const StepSeam&) = delete;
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

// The call by its short name, on the entry alpha (an add: a new entry beta).
void runOperation(DataStore& s, const QString& operation) {
    ::runOperation(s, operation,
                   operation == QLatin1String("add") ? QStringLiteral("beta")
                                                     : QStringLiteral("alpha"));
}

const QByteArray Alpha = twoLines("(alpha)", "alpha (1) ");

} // namespace

class TestDataStoreWrites : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // At every step of a write the temporary file, under whatever name it has, may be read by
    // its owner only until it is given the file's permissions, which it has before it takes
    // the file's place; a new file gets the usual ones (0666 less the umask).
    void temporaryFileIsPrivateAtEveryStep_data() {
        QTest::addColumn<int>("fileMode"); // -1: no file yet
        QTest::addColumn<bool>("unnamed");
        for (const bool unnamed : {true, false}) {
            const char* way = unnamed ? "unnamed temporary file" : "named temporary file";
            QTest::addRow("0600 file, %s", way) << 0600 << unnamed;
            QTest::addRow("0644 file, %s", way) << 0644 << unnamed;
            QTest::addRow("0640 file, %s", way) << 0640 << unnamed;
            QTest::addRow("new file, %s", way) << -1 << unnamed;
        }
    }
    void temporaryFileIsPrivateAtEveryStep() {
        QFETCH(int, fileMode);
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("values.txt"));
        if (fileMode >= 0) {
            writeFileBytes(path, Alpha);
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0);
        }
        const QString final = octal(fileMode >= 0 ? mode_t(fileMode) : 0644);
        QStringList seen;
        {
            StepSeam seam(
                [&](Step s, int fd) {
                    if (fd < 0) return;
                    struct stat st;
                    QVERIFY(::fstat(fd, &st) == 0);
                    QString line =
                        QLatin1String(stepName(s)) + QLatin1Char(' ') + octal(st.st_mode);
                    // Whatever else the folder holds at this step, and its permissions.
                    for (const QString& e : entriesOf(dir.path()))
                        if (e != QLatin1String("values.txt"))
                            line += QLatin1Char(' ') +
                                    (isHiddenTemporary(e) ? QStringLiteral("hidden") : e) +
                                    QLatin1Char(' ') + octal(modeOf(dir.filePath(e)));
                    seen.append(line);
                },
                unnamed);
            const mode_t mask = ::umask(022);
            DataStore s;
            s.setDataFile(path);
            s.clearAll();
            ::umask(mask);
            QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
        }
        // A named temporary file is seen under its hidden name from the start; an unnamed one
        // once it is linked in (a new file: straight under the file's name). After the swap the
        // hidden name holds the old file.
        const QString early = unnamed ? QString() : QStringLiteral(" hidden 0600");
        const QString late =
            unnamed && fileMode < 0 ? QString() : QStringLiteral(" hidden ") + final;
        const QString named = unnamed ? QString() : QStringLiteral(" hidden ") + final;
        const QStringList expected = {
            QStringLiteral("Created 0600") + early,
            QStringLiteral("Written 0600") + early,
            QStringLiteral("ModeSet ") + final + named,
            QStringLiteral("Synced ") + final + named,
            QStringLiteral("Named ") + final + late,
            QStringLiteral("InPlace ") + final + (fileMode >= 0 ? late : QString()),
        };
        QCOMPARE(seen, expected);
        QCOMPARE(octal(modeOf(path)), final);
        QCOMPARE(entriesOf(dir.path()), QStringList({QStringLiteral("values.txt")}));
    }

    // A write killed at any step leaves the data file whole, as it was or as it was to become,
    // and at most one hidden temporary file, which the next write removes.
    void writeKilledAtAnyStepLeavesOnlyTheFile_data() {
        QTest::addColumn<Step>("step");
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("existing");
        for (const bool existing : {true, false})
            for (const bool unnamed : {true, false})
                for (const Step step : AllSteps)
                    QTest::addRow("%s file, %s temporary file, killed at %s",
                                  existing ? "existing" : "new", unnamed ? "unnamed" : "named",
                                  stepName(step))
                        << step << unnamed << existing;
    }
    void writeKilledAtAnyStepLeavesOnlyTheFile() {
        QFETCH(Step, step);
        QFETCH(bool, unnamed);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("values.txt"));
        if (existing) writeFileBytes(path, Alpha);
        // An add to an existing file; on a new one the add first creates the empty file.
        const QByteArray written = existing ? twoLines("(alpha)(beta)", "alpha (1) beta (2) ")
                                            : twoLines("(NULL)", "NULL (0)");
        {
            Child child([&](Child&) {
                StepSeam seam(
                    [step](Step s, int) {
                        if (s == step) ::raise(SIGKILL);
                    },
                    unnamed);
                DataStore s;
                s.setDataFile(path);
                s.newValueData = QStringLiteral("2");
                s.addDataValue(QStringLiteral("beta"));
            });
            QVERIFY(child.started());
            const int status = child.finish();
            QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                     "the step was not reached");
        }
        QStringList left = entriesOf(dir.path());
        const qsizetype hidden = left.removeIf(isHiddenTemporary);
        QVERIFY2(hidden <= 1, qPrintable(entriesOf(dir.path()).join(QLatin1Char(' '))));
        QVERIFY2(left.isEmpty() || left == QStringList({QStringLiteral("values.txt")}),
                 qPrintable(left.join(QLatin1Char(' '))));
        // Whole: as it was before the swap, as it was to become from it on.
        const bool swapped = step >= (unnamed && !existing ? Step::Named : Step::InPlace);
        if (swapped)
            QCOMPARE(fileBytes(path), written);
        else if (existing)
            QCOMPARE(fileBytes(path), Alpha);
        else
            QVERIFY(!QFile::exists(path));

        DataStore next;
        next.setDataFile(path);
        next.newValueData = QStringLiteral("3");
        next.addDataValue(QStringLiteral("gamma"));
        QVERIFY2(next.lastError().isEmpty(), qPrintable(next.lastError()));
        QCOMPARE(entriesOf(dir.path()), QStringList({QStringLiteral("values.txt")}));
        QVERIFY(fileBytes(path).contains("gamma (3) "));
    }

    // A hidden temporary file that another program is still writing is no leftover: a write of
    // this program leaves it to that program. That program's write, which then finds the file it
    // looked at replaced, leaves the newer file in place and says so, and removes only its own
    // temporary file.
    void aWriteInProgressElsewhereIsLeftToIt_data() {
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("unnamed temporary file") << true;
        QTest::newRow("named temporary file") << false;
    }
    void aWriteInProgressElsewhereIsLeftToIt() {
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("values.txt"));
        writeFileBytes(path, Alpha);
        Child other([&](Child& self) {
            StepSeam seam(
                [&self](Step s, int) {
                    if (s != Step::Named) return;
                    self.say(QStringLiteral("named"));
                    self.wait();
                },
                unnamed);
            DataStore s;
            s.setDataFile(path);
            s.newValueData = QStringLiteral("other");
            s.addDataValue(QStringLiteral("fromOther"));
            self.say(QStringLiteral("done: ") + s.lastError());
        });
        QVERIFY(other.started());
        QCOMPARE(other.heard(), QStringLiteral("named"));

        DataStore here;
        here.setDataFile(path);
        here.newValueData = QStringLiteral("here");
        here.addDataValue(QStringLiteral("fromHere"));
        QVERIFY2(here.lastError().isEmpty(), qPrintable(here.lastError()));
        const QByteArray fromHere = twoLines("(alpha)(fromHere)", "alpha (1) fromHere (here) ");
        QCOMPARE(fileBytes(path), fromHere);
        QStringList left = entriesOf(dir.path());
        QCOMPARE(left.removeIf(isHiddenTemporary), 1);

        other.go();
        QCOMPARE(other.heard(), QStringLiteral("done: The data file \"") + path +
                                    QStringLiteral("\" was replaced by another file while this "
                                                   "call wrote it; that file is left as it is, "
                                                   "and this change was not made"));
        QCOMPARE(other.finish(), 0);
        QCOMPARE(fileBytes(path), fromHere);
        QCOMPARE(entriesOf(dir.path()), QStringList({QStringLiteral("values.txt")}));
    }

    // Read-only is what the permissions say: a file its owner may not write is refused by every
    // write, also when the program runs as the administrator (whom the system lets write any
    // file), and left as it is. So are files marked immutable or append-only.
    void readOnlyFileIsRefusedForEveryone_data() {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("says");
        for (const char* op : {"add", "rewrite", "remove", "clear"}) {
            for (const int mode : {0444, 0400, 0555, 0464})
                QTest::addRow("%04o, %s", mode, op)
                    << mode << 0 << op
                    << QStringLiteral("could not be written: it is read-only (permissions %1)")
                           .arg(mode, 4, 8, QLatin1Char('0'));
            QTest::addRow("immutable, %s", op)
                << 0644 << int(FS_IMMUTABLE_FL) << op << QStringLiteral("could not be written: ");
            QTest::addRow("append-only, %s", op)
                << 0644 << int(FS_APPEND_FL) << op << QStringLiteral("could not be written: ");
        }
    }
    void readOnlyFileIsRefusedForEveryone() {
        QFETCH(int, fileMode);
        QFETCH(int, flags);
        QFETCH(QString, operation);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("values.txt"));
        const QByteArray name = QFile::encodeName(path);
        writeFileBytes(path, Alpha);
        QCOMPARE(::chmod(name.constData(), mode_t(fileMode)), 0);
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const auto setFlags = [fd](int f) { return ::ioctl(fd, FS_IOC_SETFLAGS, &f) == 0; };
        if (flags && !setFlags(flags)) {
            ::close(fd);
            QSKIP("the file system or the user cannot mark a file so here");
        }
        DataStore s;
        s.setDataFile(path);
        s.newValueData = QStringLiteral("2");
        runOperation(s, operation);
        const QStringList entries = entriesOf(dir.path());
        if (flags) setFlags(0);
        ::close(fd);
        QVERIFY2(s.lastError().startsWith(QStringLiteral("The data file \"") + path +
                                          QStringLiteral("\" ") + says),
                 qPrintable(s.lastError()));
        QCOMPARE(fileBytes(path), Alpha);
        QCOMPARE(modeOf(path), mode_t(fileMode));
        QCOMPARE(entries, QStringList({QStringLiteral("values.txt")}));
    }

    // The file looked at is the file opened: a device that takes the file's place between the
    // look and the open, or just before the new file is swapped in, is never opened (the system
    // reports no open of it), stays where it was put, and makes the write fail saying what it
    // is. A read goes on with the file it looked at.
    void aDeviceSwappedInIsNeverOpened_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Step>("step");
        QTest::addColumn<int>("occurrence"); // the first, second, ... time the step is reached
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("read, between the look and the open")
            << "get" << Step::Looked << 1 << true << false;
        for (const char* op : {"add", "rewrite", "remove"}) {
            QTest::addRow("%s, between the read's look and its open", op)
                << op << Step::Looked << 1 << true << true;
            QTest::addRow("%s, after the write's look", op)
                << op << Step::Looked << 2 << true << true;
        }
        for (const bool unnamed : {true, false})
            for (const char* op : {"add", "rewrite", "remove", "clear"})
                QTest::addRow("%s, just before the swap, %s temporary file", op,
                              unnamed ? "unnamed" : "named")
                    << op << Step::Named << 1 << unnamed << true;
    }
    void aDeviceSwappedInIsNeverOpened() {
        QFETCH(QString, operation);
        QFETCH(Step, step);
        QFETCH(int, occurrence);
        QFETCH(bool, unnamed);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("values.txt"));
        const QString device = dir.filePath(QStringLiteral("device"));
        writeFileBytes(path, Alpha);
        // The system's null device, made anew where only this test uses it.
        if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("no device node can be made here");
        OpenWatch watch(device);
        int reached = 0;
        bool planted = false;
        {
            StepSeam seam(
                [&](Step s, int) {
                    if (s != step || ++reached != occurrence) return;
                    planted =
                        ::renameat2(AT_FDCWD, QFile::encodeName(device).constData(), AT_FDCWD,
                                    QFile::encodeName(path).constData(), RENAME_EXCHANGE) == 0;
                },
                unnamed);
            DataStore s;
            s.setDataFile(path);
            s.newValueData = QStringLiteral("2");
            runOperation(s, operation);
            QVERIFY(planted);
            if (refused)
                QCOMPARE(s.lastError(),
                         QStringLiteral("The data file \"") + path +
                             QStringLiteral("\" is a character device, not a regular file; it is "
                                            "left as it is"));
            else
                QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
            if (!refused) QCOMPARE(s.valueList()->Count(), 1);
        }
        QCOMPARE(watch.events(), 0);
        struct stat st;
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3));
        // The file that was in its place is as it was, and nothing else is left.
        QCOMPARE(fileBytes(device), Alpha);
        QCOMPARE(entriesOf(dir.path()),
                 QStringList({QStringLiteral("device"), QStringLiteral("values.txt")}));
        // The watch sees an open when there is one.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        ::close(fd);
        QVERIFY(watch.events() > 0);
    }

    // A file that can be written in a folder that takes no new name: the message names the
    // folder. (Run as another user where the tests run as the administrator, whom the system
    // lets write any folder.)
    void aFolderThatCannotBeWrittenIsNamed_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("couldNot");
        QTest::newRow("add to a file") << "add" << true << "could not be written";
        QTest::newRow("clear a file") << "clear" << true << "could not be written";
        QTest::newRow("read a missing file")
            << "get" << false << "can be neither opened nor created";
    }
    void aFolderThatCannotBeWrittenIsNamed() {
        QFETCH(QString, operation);
        QFETCH(bool, existing);
        QFETCH(QString, couldNot);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("kept"));
        const QString path = folder + QStringLiteral("/values.txt");
        QVERIFY(QDir().mkdir(folder));
        if (existing) writeFileBytes(path, Alpha);
        const QByteArray top = QFile::encodeName(dir.path());
        const QByteArray inside = QFile::encodeName(folder);
        const QByteArray file = QFile::encodeName(path);
        const bool root = ::geteuid() == 0;
        constexpr uid_t Nobody = 65534;
        if (root) {
            QCOMPARE(::chmod(top.constData(), 0755), 0);
            QCOMPARE(::chown(inside.constData(), Nobody, Nobody), 0);
            if (existing) QCOMPARE(::chown(file.constData(), Nobody, Nobody), 0);
        }
        QCOMPARE(::chmod(inside.constData(), 0555), 0);
        const auto run = [&] {
            DataStore s;
            s.setDataFile(path);
            s.newValueData = QStringLiteral("2");
            runOperation(s, operation);
            return s.lastError();
        };
        QString error;
        if (root) {
            Child asNobody([&](Child& self) {
                if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                    self.say(QStringLiteral("cannot"));
                else
                    self.say(run());
            });
            error = asNobody.heard();
            QCOMPARE(asNobody.finish(), 0);
            if (error == QLatin1String("cannot")) QSKIP("cannot run as another user here");
        } else {
            error = run();
        }
        ::chmod(inside.constData(), 0755);
        QCOMPARE(error, QStringLiteral("The data file \"") + path + QStringLiteral("\" ") +
                            couldNot + QStringLiteral(": the folder \"") + folder +
                            QStringLiteral("\" cannot be written (Permission denied)"));
        QCOMPARE(entriesOf(folder),
                 existing ? QStringList({QStringLiteral("values.txt")}) : QStringList());
        if (existing) QCOMPARE(fileBytes(path), Alpha);
    }
};

QTEST_GUILESS_MAIN(TestDataStoreWrites)
#include "test_datastore_writes.moc"
