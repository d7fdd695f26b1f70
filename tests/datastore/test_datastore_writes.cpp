// How the data store writes its file: the temporary file stays private until it is the file, a
// process that dies part way leaves nothing a user would take for data, a read-only file stays
// as it is whoever runs the program, and nothing but a regular file is ever opened, even when a
// device takes the file's place between two steps.

#include "datastore/datafile.h"
#include "datastore/filetarget.h"
#include "tests/datastore/datastore_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <memory>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// The hook and the way a write goes (an unnamed or a named temporary file; the system's swap of
// two names, or a plain rename as where there is none) for as long as it lives.
class StepSeam {
public:
    explicit StepSeam(FileTarget::StepHook hook, bool unnamed = true, bool renameFlags = true) {
        FileTarget::setStepHook(std::move(hook));
        FileTarget::setUnnamedTemporaries(unnamed);
        FileTarget::setRenameFlags(renameFlags);
    }
    ~StepSeam() {
        FileTarget::setStepHook({});
        FileTarget::setUnnamedTemporaries(true);
        FileTarget::setRenameFlags(true);
    }
    StepSeam(const StepSeam&) = delete;
    StepSeam& operator=(const StepSeam&) = delete;
};

// The call by its short name, on the entry alpha (an add: a new entry beta).
void runOperation(DataStore& s, const QString& operation) {
    ::runOperation(s, operation,
                   operation == QLatin1String("add") ? QStringLiteral("beta")
                                                     : QStringLiteral("alpha"));
}

// A column "unnamed" with a row for each kind of temporary file a write may use.
void addTemporaryFileWays() {
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("unnamed temporary file") << true;
    QTest::newRow("named temporary file") << false;
}

const QByteArray Alpha = twoLines("(alpha)", "alpha (1) ");
const QByteArray AlphaBeta = twoLines("(alpha)(beta)", "alpha (1) beta (2) ");
const QByteArray Empty = twoLines("(NULL)", "NULL (0)");

// What a write's message says of what another program put in the file's place (a thing
// makeObject() makes) while it wrote: of a file, whether the write was to replace one or to
// make it.
QString foundSaid(const QString& kind, bool existing) {
    if (kind == QLatin1String("file"))
        return (existing ? QStringLiteral("was replaced by another file")
                         : QStringLiteral("was made by another program")) +
               QStringLiteral(" while this call wrote it; that file is left as it is, and this "
                              "change was not made");
    const QString said = kind == QLatin1String("device") ? QStringLiteral("a character device")
                         : kind == QLatin1String("pipe") ? QStringLiteral("a pipe (FIFO)")
                                                         : QStringLiteral("a folder");
    return QStringLiteral("is ") + said +
           QStringLiteral(", not a regular file; it is left as it is");
}

// Another program's move: what has the one name swaps places with what has the other, or, when
// the second has none, takes it.
bool swapNames(const QString& from, const QString& to) {
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0)
        return true;
    return errno == ENOENT &&
           ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0;
}

// Whether the bytes are a whole data file as the store writes it.
bool isWholeDataFile(const QByteArray& bytes) {
    return bytes.startsWith("\"<BEGINVALUEDECLARE>") && bytes.endsWith("\"\r\n") &&
           bytes.count("\r\n") == 2;
}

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
    void aWriteInProgressElsewhereIsLeftToIt_data() { addTemporaryFileWays(); }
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
                                    QStringLiteral("\" ") +
                                    foundSaid(QStringLiteral("file"), true));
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
                << 0644 << int(FS_IMMUTABLE_FL) << op
                << QStringLiteral("could not be written: it is marked immutable, so no one may "
                                  "change it");
            QTest::addRow("append-only, %s", op)
                << 0644 << int(FS_APPEND_FL) << op
                << QStringLiteral("could not be written: it is marked append-only, so it may only "
                                  "be added to, never replaced");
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
        QCOMPARE(s.lastError(),
                 QStringLiteral("The data file \"") + path + QStringLiteral("\" ") + says);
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
        if (!makeObject(QStringLiteral("device"), device)) QSKIP("no device node can be made here");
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

    // Another program puts something in the data file's place at any step of a write: a device,
    // a pipe, a folder or a regular file of its own. What it put there stays there, unopened;
    // nothing is removed but what the write made and the file it replaced; and the data, old or
    // new, is under the name the other program took it to. The write fails and says what it
    // found unless its own file had taken the place before the swap.
    void whatIsSwappedInAtAnyStepStaysThere_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<Step>("step");
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("renameFlags");
        QTest::addColumn<bool>("existing");
        for (const bool existing : {true, false})
            for (const bool unnamed : {true, false})
                for (const bool renameFlags : {true, false})
                    for (const char* object : {"device", "pipe", "folder", "file"})
                        for (const Step step : AllSteps)
                            QTest::addRow(
                                "%s file, %s temporary file, %s, %s at %s",
                                existing ? "existing" : "new", unnamed ? "unnamed" : "named",
                                renameFlags ? "swap" : "plain rename", object, stepName(step))
                                << object << step << unnamed << renameFlags << existing;
    }
    void whatIsSwappedInAtAnyStepStaysThere() {
        QFETCH(QString, object);
        QFETCH(Step, step);
        QFETCH(bool, unnamed);
        QFETCH(bool, renameFlags);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("values.txt"));
        const QString other = dir.filePath(QStringLiteral("other"));
        if (existing) writeFileBytes(path, Alpha);
        if (!makeObject(object, other)) QSKIP("no device node can be made here");
        const struct stat planted = lookAt(other);
        OpenWatch watch(other);
        // An add to a file (its read looks first), or the ClearAll that makes a new one.
        const int looksBeforeWrite = existing ? 2 : 1;
        int looks = 0;
        bool swapped = false;
        QString error;
        {
            StepSeam seam(
                [&](Step s, int) {
                    if (s == Step::Looked) ++looks;
                    if (s == step && looks >= looksBeforeWrite && !swapped)
                        swapped = swapNames(other, path);
                },
                unnamed, renameFlags);
            DataStore s;
            s.setDataFile(path);
            s.newValueData = QStringLiteral("2");
            if (existing)
                s.addDataValue(QStringLiteral("beta"));
            else
                s.clearAll();
            error = s.lastError();
        }
        QVERIFY(swapped);
        QCOMPARE(watch.events(), 0);
        QVERIFY2(sameObject(lookAt(path), planted), "what was put in the file's place has moved");
        QStringList left = entriesOf(dir.path());
        left.removeAll(QStringLiteral("values.txt"));
        left.removeAll(QStringLiteral("other"));
        QCOMPARE(left, QStringList());
        // The write's own file has the place by the step it was put there (a new file's unnamed
        // one takes it when it is named).
        const bool inPlaceFirst =
            step >= Step::InPlace || (!existing && unnamed && step == Step::Named);
        QCOMPARE(error.isEmpty(), inPlaceFirst);
        if (inPlaceFirst) {
            QCOMPARE(fileBytes(other), existing ? AlphaBeta : Empty);
            return;
        }
        QCOMPARE(error, QStringLiteral("The data file \"") + path + QStringLiteral("\" ") +
                            foundSaid(object, existing));
        if (existing)
            QCOMPARE(fileBytes(other), Alpha);
        else
            QVERIFY(!QFileInfo::exists(other));
    }

    // Another program swaps something into the file's place just before the write's swap, and
    // then swaps a file of its own in (which takes the write's file to where that came from),
    // takes the write's file out of the folder and puts its own in, or only takes the write's
    // file away. Nothing is removed but the write's file when it is found, what the write took
    // out of the place goes where the write's file was taken (or back into the place, when
    // that is empty), and else it is kept beside the file; the message says where it is.
    void aPlaceTakenTwiceAroundTheSwapLosesNothing_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("then");
        for (const char* object : {"device", "pipe", "folder", "file"})
            for (const char* then :
                 {"swaps its own in", "takes the write's file and puts its own in",
                  "takes the write's file"})
                QTest::addRow("%s, then %s", object, then) << object << then;
    }
    void aPlaceTakenTwiceAroundTheSwapLosesNothing() {
        QFETCH(QString, object);
        QFETCH(QString, then);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("values.txt"));
        const QString first = dir.filePath(QStringLiteral("first"));
        const QString second = dir.filePath(QStringLiteral("second"));
        const QString taken = dir.filePath(QStringLiteral("elsewhere/taken"));
        const QString kept = dir.filePath(QStringLiteral("values.txt.dataret-kept-1"));
        writeFileBytes(path, Alpha);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
        if (!makeObject(object, first)) QSKIP("no device node can be made here");
        QVERIFY(makeObject(QStringLiteral("file"), second));
        const struct stat data = lookAt(path), firstObject = lookAt(first),
                          secondObject = lookAt(second);
        const bool swapsOwn = then == QLatin1String("swaps its own in");
        const bool putsOwn = then.endsWith(QLatin1String("puts its own in"));
        const auto move = [](const QString& from, const QString& to) {
            return ::rename(QFile::encodeName(from).constData(),
                            QFile::encodeName(to).constData()) == 0;
        };
        QString error;
        {
            // The unnamed temporary file is named after the write's last look at the file.
            StepSeam seam([&](Step s, int) {
                if (s == Step::Named) QVERIFY(swapNames(first, path));
                if (s != Step::InPlace) return;
                if (swapsOwn) {
                    QVERIFY(swapNames(second, path));
                } else {
                    QVERIFY(move(path, taken));
                    if (putsOwn) QVERIFY(move(second, path));
                }
            });
            DataStore s;
            s.setDataFile(path);
            s.newValueData = QStringLiteral("2");
            s.addDataValue(QStringLiteral("beta"));
            error = s.lastError();
        }
        // The old file is where the first swap took it.
        QVERIFY(sameObject(lookAt(first), data));
        QCOMPARE(fileBytes(first), Alpha);
        QStringList expected = {QStringLiteral("elsewhere"), QStringLiteral("first"),
                                QStringLiteral("values.txt")};
        QString movedTo;
        if (swapsOwn) {
            // The first thing is where the write's file was taken, which is removed.
            expected.insert(2, QStringLiteral("second"));
            QVERIFY(sameObject(lookAt(path), secondObject));
            QVERIFY(sameObject(lookAt(second), firstObject));
            movedTo = second;
        } else {
            QCOMPARE(fileBytes(taken), AlphaBeta);
            if (putsOwn) {
                expected.append(QStringLiteral("values.txt.dataret-kept-1"));
                QVERIFY(sameObject(lookAt(path), secondObject));
                QVERIFY(sameObject(lookAt(kept), firstObject));
                movedTo = kept;
            } else {
                expected.insert(2, QStringLiteral("second"));
                QVERIFY(sameObject(lookAt(path), firstObject));
            }
        }
        QCOMPARE(entriesOf(dir.path()), expected);
        QCOMPARE(error, QStringLiteral("The data file \"") + path + QStringLiteral("\" ") +
                            foundSaid(object, true) +
                            (movedTo.isEmpty()
                                 ? QString()
                                 : QStringLiteral("; the file's place was taken again meanwhile, "
                                                  "and what this write took out of it is now \"") +
                                       movedTo + QLatin1Char('"')));
    }

    // Another program swaps a pipe, a folder and a device with the data file over and over while
    // the file is written again and again: however its swaps fall, none of its things is lost,
    // opened or left under a hidden name, nothing else is left but whole data files, and at
    // least one is.
    void thingsSwappedInOverAndOverAreNeverLost() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("values.txt"));
        writeFileBytes(path, Alpha);
        QStringList kinds = {QStringLiteral("pipe"), QStringLiteral("folder")};
        if (makeObject(QStringLiteral("device"), dir.filePath(QStringLiteral("device"))))
            kinds.append(QStringLiteral("device"));
        std::vector<struct stat> things;
        std::vector<std::unique_ptr<OpenWatch>> watches;
        QList<QByteArray> names;
        for (const QString& kind : kinds) {
            const QString own = dir.filePath(kind);
            if (kind != QLatin1String("device")) QVERIFY(makeObject(kind, own));
            things.push_back(lookAt(own));
            watches.push_back(std::make_unique<OpenWatch>(own));
            names.append(QFile::encodeName(own));
        }
        // Each thing in turn swapped into the file's place and out again at once, as fast as
        // may be, so that the file is mostly in its place and the swaps fall anywhere in a write.
        auto swapper = std::make_unique<Child>([&names, path](Child& self) {
            const QByteArray file = QFile::encodeName(path);
            self.say(QStringLiteral("swapping"));
            for (;;)
                for (const QByteArray& own : names) {
                    for (int n = 0; n < 2; ++n)
                        ::renameat2(AT_FDCWD, own.constData(), AT_FDCWD, file.constData(),
                                    RENAME_EXCHANGE);
                    ::sched_yield();
                }
        });
        QCOMPARE(swapper->heard(), QStringLiteral("swapping"));
        DataStore s;
        s.setDataFile(path);
        int written = 0;
        for (int i = 0; i < 300; ++i) {
            s.newValueData = QString::number(i);
            s.rewriteDataValue(QStringLiteral("alpha"));
            written += s.lastError().isEmpty();
        }
        swapper.reset(); // ended
        for (auto& watch : watches) QCOMPARE(watch->events(), 0);
        int wholeFiles = 0;
        std::vector<bool> found(things.size());
        for (const QString& name : entriesOf(dir.path())) {
            QVERIFY2(name == QLatin1String("values.txt") || kinds.contains(name) ||
                         name.startsWith(QLatin1String("values.txt.dataret-kept-")),
                     qPrintable(name));
            const struct stat st = lookAt(dir.filePath(name));
            bool thing = false;
            for (std::size_t k = 0; k < things.size(); ++k)
                if (sameObject(st, things[k])) thing = found[k] = true;
            if (thing) continue;
            QVERIFY2(S_ISREG(st.st_mode), qPrintable(name));
            QVERIFY2(isWholeDataFile(fileBytes(dir.filePath(name))), qPrintable(name));
            ++wholeFiles;
        }
        QVERIFY(std::all_of(found.begin(), found.end(), [](bool f) { return f; }));
        QVERIFY(wholeFiles >= 1);
        qInfo("%d of 300 writes went through", written);
    }

    // Only the few hidden names a write gives its temporary files are looked at for leftovers,
    // and only a regular file there that no write holds is removed: a file named as temporary
    // files once were, another data file's temporary file, and anything but a regular file at
    // those names all stay.
    void onlyLeftoversAreRemoved_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a file at the first name") << ".values.txt.dataret-temporary-0"
                                                  << "file" << true;
        QTest::newRow("a file at the last name") << ".values.txt.dataret-temporary-7"
                                                 << "file" << true;
        QTest::newRow("a file named as temporary files once were") << ".values.txt.dataret-abcdefgh"
                                                                   << "file" << false;
        QTest::newRow("another data file's temporary file") << ".other.txt.dataret-temporary-0"
                                                            << "file" << false;
        QTest::newRow("a folder at the first name") << ".values.txt.dataret-temporary-0"
                                                    << "folder" << false;
        QTest::newRow("a pipe at the first name") << ".values.txt.dataret-temporary-0"
                                                  << "pipe" << false;
        QTest::newRow("a link at the first name") << ".values.txt.dataret-temporary-0"
                                                  << "link" << false;
    }
    void onlyLeftoversAreRemoved() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("values.txt"));
        const QString thing = dir.filePath(name);
        writeFileBytes(path, Alpha);
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(QStringLiteral("values.txt"), thing));
        else
            QVERIFY(makeObject(kind, thing));
        const struct stat before = lookAt(thing);
        DataStore s;
        s.setDataFile(path);
        s.newValueData = QStringLiteral("2");
        s.addDataValue(QStringLiteral("beta"));
        QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
        QCOMPARE(fileBytes(path), AlphaBeta);
        if (removed) {
            QCOMPARE(entriesOf(dir.path()), QStringList({QStringLiteral("values.txt")}));
        } else {
            QVERIFY(sameObject(lookAt(thing), before));
            if (kind == QLatin1String("file")) QCOMPARE(fileBytes(thing), QByteArray("its own\n"));
            QCOMPARE(entriesOf(dir.path()).size(), 2);
        }
    }

    // With something that is no temporary file at every hidden name a write may use, a write
    // fails, says so, and leaves everything as it was.
    void everyTemporaryNameInUseFailsAndSaysSo_data() { addTemporaryFileWays(); }
    void everyTemporaryNameInUseFailsAndSaysSo() {
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("values.txt"));
        writeFileBytes(path, Alpha);
        for (int n = 0; n < 8; ++n)
            QVERIFY(
                QDir(dir.path()).mkdir(QStringLiteral(".values.txt.dataret-temporary-%1").arg(n)));
        const QStringList before = entriesOf(dir.path());
        StepSeam seam({}, unnamed);
        DataStore s;
        s.setDataFile(path);
        s.newValueData = QStringLiteral("2");
        s.addDataValue(QStringLiteral("beta"));
        QCOMPARE(s.lastError(),
                 QStringLiteral("The data file \"") + path +
                     QStringLiteral("\" could not be written: every hidden name its temporary "
                                    "file may take beside it (\"") +
                     dir.filePath(QStringLiteral(".values.txt.dataret-temporary-0")) +
                     QStringLiteral("\" to \"") +
                     dir.filePath(QStringLiteral(".values.txt.dataret-temporary-7")) +
                     QStringLiteral("\") is in use, by other writes of it or by what is no "
                                    "temporary file"));
        QCOMPARE(fileBytes(path), Alpha);
        QCOMPARE(entriesOf(dir.path()), before);
    }

    // A file named as a temporary file of another data file is no data file, for a write of
    // that one may remove it: every call refuses it, also through a link, creates none of that
    // name, and leaves it as it is.
    void aDataFileNamedAsATemporaryFileIsRefused_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("viaLink");
        QTest::addColumn<bool>("existing");
        for (const char* op : {"get", "add", "clear"}) {
            QTest::addRow("%s", op) << op << false << true;
            QTest::addRow("%s, missing", op) << op << false << false;
            QTest::addRow("%s, through a link", op) << op << true << true;
        }
    }
    void aDataFileNamedAsATemporaryFileIsRefused() {
        QFETCH(QString, operation);
        QFETCH(bool, viaLink);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral(".values.txt.dataret-temporary-3"));
        if (existing) writeFileBytes(file, Alpha);
        QString path = file;
        if (viaLink) {
            path = dir.filePath(QStringLiteral("link.txt"));
            QVERIFY(QFile::link(file, path));
        }
        const QStringList before = entriesOf(dir.path());
        DataStore s;
        s.setDataFile(path);
        s.newValueData = QStringLiteral("2");
        runOperation(s, operation);
        const QString named = QStringLiteral("has the name of a temporary file of the data file "
                                             "\"values.txt\" beside it, which a write of that "
                                             "file may remove; it is not used as a data file, and "
                                             "it is left as it is");
        QCOMPARE(s.lastError(), QStringLiteral("The data file \"") + path + QStringLiteral("\" ") +
                                    (viaLink ? QStringLiteral("leads to \"") + file +
                                                   QStringLiteral("\", which ") + named
                                             : named));
        QCOMPARE(entriesOf(dir.path()), before);
        if (existing) QCOMPARE(fileBytes(file), Alpha);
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
