/*
 * Drives a DataStore through its public calls and checks the bytes left in the data file, the
 * contents of its two collections, and lastError. The usual path is the same: a file is written
 * byte for byte, setDataFile names it, newValueData and sometimes automaticRewrite are set, one
 * call runs, and the file is compared with the two lines expected, names first and values second.
 * A second DataStore often reads the same file, so that a result must come from the disk and not
 * from the first one's memory. The tests share one temporary folder, and init clears only one path
 * in it. Tests of links, devices and relative names work in folders of their own.
 */
#include "datastore/datafile.h"
#include "tests/datastore/datastore_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace moxvale;

namespace {

// Joins key and value with an equals sign in the collection's order, so that one list comparison
// checks names, values and order at once. The names used in these tests hold no equals sign, so an
// entry reads back unambiguously.
QStringList values(const DataStore& s) {
    QStringList out;
    for (const auto& e : *s.allData()) out.append(e.key + QLatin1Char('=') + e.item.toString());
    return out;
}

// Reads valueList, which is a separate collection from allData. Checking both shows a read that
// refilled one of them and left the other stale.
QStringList names(const DataStore& s) {
    QStringList out;
    for (const auto& e : *s.valueList()) out.append(e.item.toString());
    return out;
}

// Runs the call on a thread of its own, so that a call that blocks (in the open of a pipe, say)
// fails the test instead of hanging it. The pipe's other end is then opened for a moment, which
// lets a blocked open go on.
bool callReturns(DataStore& s, const QString& operation, const QString& name, const QString& pipe) {
    // Atomic because the worker sets it while this thread polls it. The worker holds references to
    // this local, to the store and to the arguments, so the function must not return before the
    // join.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        runOperation(s, operation, name);
        done = true;
    });
    // Polls for up to 20 seconds while this thread's events go on being handled. The store belongs
    // to the worker during that time, so callers may look at it only after this function has
    // returned.
    const bool returned = QTest::qWaitFor([&] { return done.load(); }, 20000);
    if (!returned) {
        // Opening a pipe for reading and writing at once does not wait on Linux, and it counts as
        // both a reader and a writer. That frees a worker stuck in either kind of open; opening
        // for one direction only would free just the opposite one.
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    // Needed on both outcomes: destroying a std::thread that is still joinable ends the whole
    // program, which would lose the test's failure report.
    worker.join();
    return returned;
}

// What the path itself is (not what a link leads to): kind, identity, and a link's target.
QString entryOf(const QString& path) {
    // lstat looks at the link itself, where stat would describe its target and hide a link that
    // had been replaced by a regular file.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("missing");
    // The mode is printed in octal and holds the file type as well as the permission bits, so a
    // regular file with permissions 0644 shows as 100644. The inode shows a file that was swapped
    // for another of the same kind. st_rdev is the device a node stands for, not the disk that
    // holds the node.
    QString entry = QStringLiteral("mode %1 inode %2 device %3:%4")
                        .arg(st.st_mode, 0, 8)
                        .arg(st.st_ino)
                        .arg(major(st.st_rdev))
                        .arg(minor(st.st_rdev));
    if (S_ISLNK(st.st_mode)) entry += QStringLiteral(" -> ") + QFile::symLinkTarget(path);
    return entry;
}

// Binding a local socket creates its entry in the folder, and closing the descriptor does not
// remove that entry. The path therefore stays a socket with nobody behind it. Binding fails if the
// path already exists, and the result is then false.
bool makeSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name must be strictly shorter than sun_path, because the zeroed structure supplies the
    // ending null byte. With the 108 bytes Linux has, a path of 107 bytes fits and one of 108 is
    // refused rather than cut short.
    if (size_t(name.size()) >= sizeof address.sun_path) return false;
    std::copy(name.cbegin(), name.cend(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return made;
}

// Makes a new empty folder the current one for as long as it lives.
class InFolder {
public:
    InFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    // The body of a destructor runs before the members are destroyed, so the old folder is current
    // again by the time dir_ deletes the temporary one. Relative paths used in between resolve
    // inside the temporary folder.
    ~InFolder() { QDir::setCurrent(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Collects the messages the store would show as boxes, each as title|text, so that tests can count
// and compare them. The hook keeps a pointer to this object: a Boxes must stay where it is once
// attached, and the store may raise no message after it is gone.
struct Boxes {
    QStringList shown;
    void attach(DataStore& s) {
        s.setMessageHook([this](const QString& title, const QString& text) {
            shown.append(title + QLatin1Char('|') + text);
        });
    }
};

} // namespace

// Qt Test runs each private slot as a test, except that init and the slots ending in _data have
// their own roles. A slot with a _data partner runs once for each row that partner adds, and init
// runs before every one of those runs. A new table of rows must therefore carry exactly its test's
// name plus _data.
class TestDataStore : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Set again by init before each run. Tests that need a missing file can use it at once, and
    // the others write their starting bytes to it first.
    QString path_;

private Q_SLOTS:
    // Only values.txt is removed here. Other files in dir_ last as long as the test object, which
    // is why the tests that use fresh.txt remove it themselves before they count on its absence.
    void init() {
        path_ = dir_.filePath(QStringLiteral("values.txt"));
        QFile::remove(path_);
    }

    // The entry that clearAll writes has no blank after it, while an added entry ends with one.
    // The next name therefore follows the closing parenthesis directly, as in NULL (0)alpha (1),
    // and a reader that split entries at blanks would take the two for one.
    void clearAllThenAddKeepsTheNullEntryFirst() {
        DataStore s;
        s.setDataFile(path_);
        s.clearAll();
        QCOMPARE(fileBytes(path_), twoLines("(NULL)", "NULL (0)"));
        s.newValueData = QStringLiteral("1");
        s.addDataValue(QStringLiteral("alpha"));
        QCOMPARE(s.nameList(), QStringLiteral("(NULL)(alpha)"));
        QCOMPARE(s.dataText(), QStringLiteral("NULL (0)alpha (1) "));
        QCOMPARE(fileBytes(path_), twoLines("(NULL)(alpha)", "NULL (0)alpha (1) "));
        s.getDataValues();
        QCOMPARE(names(s), QStringList({"NULL", "alpha"}));
        QCOMPARE(values(s), QStringList({"NULL=0", "alpha=1"}));
        QCOMPARE(s.allData()->Item(QStringLiteral("alpha")).toString(), QStringLiteral("1"));
        // Positions count from 1 and include the file's own NULL entry, so alpha, added second, is
        // item 2.
        QCOMPARE(s.allData()->Item(2).toString(), QStringLiteral("1"));
        QCOMPARE(s.allData()->Count(), 2);
    }

    // Adding to a missing file starts from no entries, so no NULL entry appears, unlike after
    // clearAll. The second store has read nothing before and can know alpha only from the disk.
    void newInstanceWithoutFileWritesOnlyTheNewEntry() {
        DataStore s;
        s.setDataFile(path_);
        s.newValueData = QStringLiteral("1");
        s.addDataValue(QStringLiteral("alpha"));
        QVERIFY(s.lastError().isEmpty());
        QCOMPARE(fileBytes(path_), twoLines("(alpha)", "alpha (1) "));
        DataStore other;
        other.setDataFile(path_);
        other.getDataValues();
        QCOMPARE(values(other), QStringList({"alpha=1"}));
    }

    // One message list runs through both halves. The refusal of alp adds a message, because alp is
    // part of (alpha)(beta), and the automatic rewrite of alpha must add none, so the count is
    // still 1 afterwards.
    void ambiguousNamesAreRefusedOrRewritten() {
        DataStore s;
        Boxes boxes;
        boxes.attach(s);
        s.setDataFile(path_);
        s.newValueData = QStringLiteral("1");
        s.addDataValue(QStringLiteral("alpha"));
        s.newValueData = QStringLiteral("2");
        s.addDataValue(QStringLiteral("beta"));
        // Taken after both additions, so that the comparison below shows the refused call wrote
        // nothing, not even the same entries in a different form.
        const QByteArray before = fileBytes(path_);
        s.newValueData = QStringLiteral("3");
        s.addDataValue(QStringLiteral("alp"));
        QCOMPARE(
            boxes.shown,
            QStringList({"DataRet Object Error|Error, Ambiguous or Semi-Ambiguous Value Name"}));
        QCOMPARE(fileBytes(path_), before);

        s.automaticRewrite = true;
        s.newValueData = QStringLiteral("9");
        s.addDataValue(QStringLiteral("alpha"));
        QCOMPARE(boxes.shown.size(), 1);
        s.getDataValues();
        QCOMPARE(values(s), QStringList({"alpha=9", "beta=2"}));
        // Each rewrite leaves the blank that followed the old value behind.
        QCOMPARE(s.dataText(), QStringLiteral("alpha (9)  beta (2) "));
    }

    // A name already in the file, or part of a name there, is refused, and the host learns
    // why whether or not the box shows; with AutomaticRewrite only an entry of exactly that name
    // is rewritten.
    void ambiguousNameIsRefusedWithAReason_data() {
        // The boxes column counts the messages shown: a refusal shows one when automaticRewrite is
        // off and none when it is on. The expected bytes equal the starting bytes in each row,
        // since a refusal must not touch the file.
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<bool>("automaticRewrite");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("boxes");
        const QByteArray alpha = twoLines("(alpha)", "alpha (1) ");
        QTest::newRow("part of a name, AutomaticRewrite") << alpha << true << "alp" << alpha << 0;
        QTest::newRow("part of a name") << alpha << false << "alp" << alpha << 1;
        QTest::newRow("whole name") << alpha << false << "alpha" << alpha << 1;
        // ULL lies inside the NULL entry that the store itself writes, so the search for partial
        // names has to cover that entry as well as those the host added.
        QTest::newRow("part of the file's own NULL, AutomaticRewrite")
            << twoLines("(NULL)", "NULL (0)") << true << "ULL" << twoLines("(NULL)", "NULL (0)")
            << 0;
    }
    void ambiguousNameIsRefusedWithAReason() {
        QFETCH(QByteArray, start);
        QFETCH(bool, automaticRewrite);
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        QFETCH(int, boxes);
        writeFileBytes(path_, start);
        DataStore s;
        Boxes shown;
        shown.attach(s);
        s.setDataFile(path_);
        s.automaticRewrite = automaticRewrite;
        s.newValueData = QStringLiteral("new");
        s.addDataValue(name);
        QCOMPARE(fileBytes(path_), expected);
        QCOMPARE(shown.shown.size(), boxes);
        // The comparison is case-sensitive, and the box text spells the word with a capital. The
        // lower-case word therefore comes from the sentence in lastError, which must be there
        // whether or not a box was shown.
        QVERIFY2(s.lastError().contains(QStringLiteral("ambiguous")), qPrintable(s.lastError()));
    }

    // AutomaticRewrite rewrites an entry of exactly the name even when it is also part of another.
    void automaticRewriteTakesTheWholeName() {
        // The longer name stands first on purpose: a plain text search for alp meets alpha before
        // it meets the real entry. Only the second value may change, from 2 to new, and the blank
        // after the old value stays, which gives two blanks at the end.
        writeFileBytes(path_, twoLines("(alpha)(alp)", "alpha (1) alp (2) "));
        DataStore s;
        s.setDataFile(path_);
        s.automaticRewrite = true;
        s.newValueData = QStringLiteral("new");
        s.addDataValue(QStringLiteral("alp"));
        QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
        QCOMPARE(fileBytes(path_), twoLines("(alpha)(alp)", "alpha (1) alp (new)  "));
    }

    // The operation column is a word that runOperation turns into a call on the store. The
    // expected column is the whole file, so damage to a neighbouring entry shows as clearly as a
    // wrong result for the named one.
    void entriesAreMatchedWhole_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected");
        // A value equal to another entry's name must not be taken for that entry.
        QTest::newRow("rewrite q after value q") << twoLines("(p)(q)", "p (q) q (1) ") << "rewrite"
                                                 << "q" << twoLines("(p)(q)", "p (q) q (new)  ");
        // A name inside another name must not cut into it.
        QTest::newRow("remove ph with alpha present")
            << twoLines("(alpha)(ph)", "alpha (1) ph (2) ") << "remove"
            << "ph" << twoLines("(alpha)", "alpha (1)  ");
        // Naming an absent entry is not an error for remove or rewrite. The long random run
        // further down expects an empty lastError for exactly these calls.
        QTest::newRow("remove absent entry changes nothing")
            << twoLines("(alpha)", "alpha (1) ") << "remove"
            << "beta" << twoLines("(alpha)", "alpha (1) ");
        // Here alp is part of alpha but is no entry of its own. A rewrite that accepted partial
        // matches would change alpha's value or cut its name.
        QTest::newRow("rewrite absent entry changes nothing")
            << twoLines("(alpha)", "alpha (1) ") << "rewrite"
            << "alp" << twoLines("(alpha)", "alpha (1) ");
    }
    void entriesAreMatchedWhole() {
        QFETCH(QByteArray, start);
        QFETCH(QString, operation);
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        writeFileBytes(path_, start);
        DataStore s;
        s.setDataFile(path_);
        s.newValueData = QStringLiteral("new");
        runOperation(s, operation, name);
        QCOMPARE(fileBytes(path_), expected);
    }

    // The value of p is the name of the next entry, so the text q occurs first inside parentheses
    // as a value. Looking it up must pass over that and give 1.
    void readingFindsValuesByWholeName() {
        writeFileBytes(path_, twoLines("(p)(q)", "p (q) q (1) "));
        DataStore s;
        s.setDataFile(path_);
        s.getDataValues();
        QCOMPARE(values(s), QStringList({"p=q", "q=1"}));
        // Two reads in a row hold each name once.
        s.getDataValues();
        QCOMPARE(names(s), QStringList({"p", "q"}));
    }

    // Until the host sets a path, when it sets "", and when it sets "*.txt" (also after another
    // path), no call reads, creates or writes a file, not even one named "*.txt", and each call
    // says why.
    void noDataFileSetFailsAndSaysSo_data() {
        // An empty earlier column means that no other path was set first. When it holds a name,
        // the row also shows that a failing call does not fall back to the file used before.
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("why");
        for (const char* op : {"get", "add", "rewrite", "remove", "clear"}) {
            // Clearing only has to write, so its message speaks of writing. The other four calls
            // first need a file to read and report that it can be neither opened nor created. The
            // texts are fragments, matched anywhere in lastError.
            const QString why = QLatin1String(op) == QLatin1String("clear")
                                    ? QStringLiteral("could not be written: no data file")
                                    : QStringLiteral("can be neither opened nor created: no data");
            const QString o = QString::fromLatin1(op);
            QTest::addRow("left at *.txt, %s", op) << QString() << "*.txt" << o << why;
            QTest::addRow("set to empty, %s", op) << QString() << "" << o << why;
            QTest::addRow("*.txt after another path, %s", op) << "a.txt"
                                                              << "*.txt" << o << why;
            QTest::addRow("empty after another path, %s", op) << "a.txt"
                                                              << "" << o << why;
        }
    }
    void noDataFileSetFailsAndSaysSo() {
        QFETCH(QString, earlier);
        QFETCH(QString, path);
        QFETCH(QString, operation);
        QFETCH(QString, why);
        // The names below are relative, so they land in an empty folder of this run's own. Without
        // it the listing at the end would include whatever the current folder already holds.
        InFolder folder;
        // A real file with this very name is the bait: it must be neither read nor changed,
        // although it exists and holds a valid entry under the name the operations use.
        writeFileBytes(QStringLiteral("*.txt"), twoLines("(keep)", "keep (1) "));
        DataStore s;
        QCOMPARE(s.dataFile(), QStringLiteral("*.txt"));
        // The listing comes back sorted by name and the star sorts before the letter a, so
        // appending the earlier file keeps this list in the same order.
        QStringList files = {QStringLiteral("*.txt")};
        if (!earlier.isEmpty()) {
            s.setDataFile(earlier);
            s.clearAll();
            QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
            files.append(earlier);
        }
        s.setDataFile(path);
        s.newValueData = QStringLiteral("1");
        runOperation(s, operation, QStringLiteral("keep"));
        QVERIFY2(s.lastError().contains(why), qPrintable(s.lastError()));
        QCOMPARE(s.valueList()->Count(), 0);
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden), files);
        QCOMPARE(fileBytes(QStringLiteral("*.txt")), twoLines("(keep)", "keep (1) "));
        if (!earlier.isEmpty()) QCOMPARE(fileBytes(earlier), twoLines("(NULL)", "NULL (0)"));
    }

    // A name the host sets is used as it is: wildcard characters name themselves.
    void wildcardCharactersAreUsedAsGiven_data() {
        // whatX.txt, written by the test, is what the pattern what?.txt would match. If wildcards
        // were expanded, the call would read or change that file instead of creating one under the
        // literal name.
        QTest::addColumn<QString>("path");
        QTest::newRow("question mark") << QStringLiteral("what?.txt");
        // Only the bare text *.txt stands for no data file. With a folder in front, the same file
        // name is an ordinary path that can be created and read.
        QTest::newRow("star, in the current folder") << QStringLiteral("./*.txt");
        QTest::newRow("brackets and star") << QStringLiteral("[ab]*.txt");
    }
    void wildcardCharactersAreUsedAsGiven() {
        QFETCH(QString, path);
        InFolder folder;
        writeFileBytes(QStringLiteral("whatX.txt"), twoLines("(other)", "other (2) "));
        DataStore s;
        s.setDataFile(path);
        s.newValueData = QStringLiteral("1");
        s.addDataValue(QStringLiteral("a"));
        QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
        QCOMPARE(fileBytes(path), twoLines("(a)", "a (1) "));
        QCOMPARE(fileBytes(QStringLiteral("whatX.txt")), twoLines("(other)", "other (2) "));
        // Two files: the untouched whatX.txt and the one created under the literal name. A third
        // would mean that something was left behind.
        QCOMPARE(QDir::current().entryList(QDir::Files).size(), 2);
        DataStore reader;
        reader.setDataFile(path);
        reader.getDataValues();
        QCOMPARE(values(reader), QStringList({"a=1"}));
    }

    // What one file held is never reported for another, nor written into it: the later file
    // (or the same file, emptied or rewritten by another program) is read for what it holds.
    void nothingCarriesOverFromAnEarlierFile_data() {
        // The damaged column says whether the later content must be reported as unreadable. A file
        // of no bytes or of a single empty line is merely empty, while names without values, or
        // values without names, are damage.
        QTest::addColumn<bool>("sameFile");
        QTest::addColumn<QByteArray>("later");
        QTest::addColumn<QStringList>("readable");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("another file, empty") << false << QByteArray() << QStringList() << false;
        QTest::newRow("the same file, emptied") << true << QByteArray() << QStringList() << false;
        QTest::newRow("another file, one empty line")
            << false << QByteArray("\r\n") << QStringList() << false;
        QTest::newRow("another file, names without their line of values")
            << false << QByteArray("\"<BEGINVALUEDECLARE>(secret)<ENDVALUEDECLARE>\"\r\n")
            << QStringList() << true;
        QTest::newRow("the same file, values without their list of names")
            << true << QByteArray("\"secret (7) other (1) \"\r\n") << QStringList() << true;
    }
    void nothingCarriesOverFromAnEarlierFile() {
        QFETCH(bool, sameFile);
        QFETCH(QByteArray, later);
        QFETCH(QStringList, readable);
        QFETCH(bool, damaged);
        writeFileBytes(path_, twoLines("(secret)", "secret (42) "));
        DataStore s;
        s.setDataFile(path_);
        s.getDataValues();
        QCOMPARE(values(s), QStringList({"secret=42"}));

        // later.txt survives from one row to the next because init does not remove it, so each row
        // writes its own bytes over it before the store reads it.
        const QString laterPath = sameFile ? path_ : dir_.filePath(QStringLiteral("later.txt"));
        writeFileBytes(laterPath, later);
        s.setDataFile(laterPath);
        s.getDataValues();
        QCOMPARE(values(s), readable);
        QCOMPARE(names(s), QStringList());
        QCOMPARE(s.lastError().contains(QStringLiteral("cannot be read whole")), damaged);

        // The addition shows what the store kept in its buffers. An empty file must end with the
        // new entry alone, with no trace of secret, and a damaged file must keep its bytes because
        // the call is refused.
        s.newValueData = QStringLiteral("2");
        s.addDataValue(QStringLiteral("new"));
        QCOMPARE(fileBytes(laterPath), damaged ? later : twoLines("(new)", "new (2) "));
    }

    // A read fills the collections again over what the last read left in them: they end
    // holding what the file holds, in its order, each value found by its name.
    void aReadReplacesWhatTheLastReadFound_data() {
        // One store reads two contents in turn, so the second read works over filled collections.
        // The rows make the list longer, shorter and reordered, since reusing old places can go
        // wrong differently in each case.
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QStringList>("readable");
        QTest::addColumn<bool>("damaged");
        const QByteArray abc = twoLines("(a)(b)(c)", "a (1) b (2) c (3) ");
        QTest::newRow("one entry more") << twoLines("(a)(b)", "a (1) b (2) ") << abc
                                        << QStringList({"a=1", "b=2", "c=3"}) << false;
        QTest::newRow("one entry fewer, in the middle")
            << abc << twoLines("(a)(c)", "a (1) c (3) ") << QStringList({"a=1", "c=3"}) << false;
        QTest::newRow("same names, other order and values")
            << abc << twoLines("(c)(a)(b)", "c (9) a (1) b (8) ")
            << QStringList({"c=9", "a=1", "b=8"}) << false;
        QTest::newRow("a later name listed twice")
            << abc << twoLines("(b)(b)", "b (2) ") << QStringList({"b=2"}) << true;
        // The names c, a, c are listed against values for c and a only. The first c and a are read
        // as usual and the second c is reported, so the result is both entries plus an error.
        QTest::newRow("an earlier name listed twice")
            << abc << twoLines("(c)(a)(c)", "c (3) a (1) ") << QStringList({"c=3", "a=1"}) << true;
    }
    void aReadReplacesWhatTheLastReadFound() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QStringList, readable);
        QFETCH(bool, damaged);
        writeFileBytes(path_, first);
        DataStore s;
        s.setDataFile(path_);
        s.getDataValues();
        QVERIFY(s.lastError().isEmpty());
        writeFileBytes(path_, second);
        s.getDataValues();
        QCOMPARE(s.lastError().contains(QStringLiteral("listed twice")), damaged);
        QCOMPARE(values(s), readable);
        QCOMPARE(names(s).size(), readable.size());
        // Splits each expected text at its first equals sign, so c=9 gives the name c and the
        // value 9, and looks the name up. Order alone could be right while the look-up by name
        // still led to an old position.
        for (const QString& entry : readable) {
            const QString name = entry.section(QLatin1Char('='), 0, 0);
            QCOMPARE(s.allData()->Item(name).toString(), entry.section(QLatin1Char('='), 1));
        }
        // A name that the second file no longer lists must be gone from the look-up too. After the
        // row with one entry fewer, b must not be found although the first read held it.
        for (const char* gone : {"a", "b", "c"})
            if (!names(s).contains(QLatin1String(gone)))
                QVERIFY(!s.allData()->Contains(QString::fromLatin1(gone)));
    }

    // The first read leaves old in the store's buffers, and the new path has no file. The file
    // created there must hold only the new entry: neither old nor the NULL entry belongs in it.
    void switchingToANewFileStartsItEmpty() {
        writeFileBytes(path_, twoLines("(old)", "old (1) "));
        DataStore s;
        s.setDataFile(path_);
        s.getDataValues();
        const QString fresh = dir_.filePath(QStringLiteral("fresh.txt"));
        // writingKeepsTheFilesPermissions uses the same file name in the same shared folder, so
        // the absence of the file cannot be taken for granted.
        QFile::remove(fresh);
        s.setDataFile(fresh);
        s.newValueData = QStringLiteral("2");
        s.addDataValue(QStringLiteral("new"));
        QCOMPARE(fileBytes(fresh), twoLines("(new)", "new (2) "));
    }

    // The why column is a piece of the expected message, chosen so that each row proves its own
    // reason and not just any refusal.
    void unsafeNamesAndValuesAreRefused_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("why");
        QTest::newRow("paren in name") << "add"
                                       << "a(b"
                                       << "1"
                                       << "parenthesis";
        // Stored as it is, the value 1) would give alpha (1)), where the first closing parenthesis
        // already ends the value and the second becomes stray text between entries.
        QTest::newRow("close paren in value") << "rewrite"
                                              << "alpha"
                                              << "1)"
                                              << "parenthesis";
        QTest::newRow("line break in name") << "add"
                                            << "a\r\nb"
                                            << "1"
                                            << "line break";
        QTest::newRow("empty name") << "add"
                                    << ""
                                    << "1"
                                    << "empty";
        // Only the opening marker is tested as refused. The closing one is acceptable as a name:
        // namePool further down contains it, and the random run expects it to be stored and read
        // back.
        QTest::newRow("name marker in value") << "add"
                                              << "b"
                                              << "x<BEGINVALUEDECLARE>"
                                              << "<BEGINVALUEDECLARE>";
        // Beyond Latin-1 the file would hold something else ("5?", "?uro").
        QTest::newRow("euro in value")
            << "add"
            << "price" << QStringLiteral("5\u20ac") << QStringLiteral("\u20ac");
        QTest::newRow("euro in name")
            << "add" << QStringLiteral("\u20acuro") << "1" << QStringLiteral("\u20ac");
        QTest::newRow("euro in rewritten value")
            << "rewrite"
            << "alpha" << QStringLiteral("5\u20ac") << QStringLiteral("\u20ac");
        // A character outside the first plane is named whole, not by half of its pair.
        QTest::newRow("emoji in value (surrogate pair)")
            << "add"
            << "b" << QStringLiteral("x\U0001F600y")
            << QStringLiteral("it holds \"\U0001F600\" (U+1F600), which the data file");
        // A QString holds U+1F600 as two units: less 0x10000 it is 0xF600, whose upper ten bits
        // 0x3D and lower ten 0x200 give D83D and DE00. The message must quote both together and
        // give the one code.
        QTest::newRow("emoji in name (surrogate pair)")
            << "add" << QStringLiteral("\U0001F600") << "1"
            << QStringLiteral("\"\U0001F600\" (U+1F600)");
        QTest::newRow("euro named with its code")
            << "add"
            << "price" << QStringLiteral("5\u20ac") << QStringLiteral("\"\u20ac\" (U+20AC)");
        // Half a pair is no character: only its code can name it.
        QTest::newRow("surrogate without its other half")
            << "add"
            << "b" << QString(QChar(0xD83D)) + QStringLiteral("y")
            << QStringLiteral("it holds U+D83D (half of a surrogate pair), which the data file");
        // The message stays on one line: line breaks in what it quotes show as \r and \n.
        QTest::newRow("line break in value, shown")
            << "add"
            << "b"
            << "one\r\ntwo\n"
            << "The value \"one\\r\\ntwo\\n\" cannot be stored: it holds a line break";
        // A carriage return alone counts as a line break too, and rewrite checks the name just as
        // add does. The doubled backslashes stand for a visible backslash and letter in the
        // message.
        QTest::newRow("line break in name, shown") << "rewrite"
                                                   << "a\rb"
                                                   << "1"
                                                   << "The value name \"a\\rb\" cannot be stored";
    }
    void unsafeNamesAndValuesAreRefused() {
        QFETCH(QString, operation);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, why);
        // The file exists beforehand with one entry, so the final comparison shows that the
        // refusal came before anything was written.
        writeFileBytes(path_, twoLines("(alpha)", "alpha (1) "));
        DataStore s;
        s.setDataFile(path_);
        s.newValueData = value;
        runOperation(s, operation, name);
        QVERIFY2(s.lastError().contains(why), qPrintable(s.lastError()));
        // Holds for all rows, not only those with line breaks in their input, so a message can be
        // put in a one-line log or label whatever it quotes.
        QVERIFY2(!s.lastError().contains(QLatin1Char('\r')) &&
                     !s.lastError().contains(QLatin1Char('\n')),
                 qPrintable(s.lastError()));
        QCOMPARE(fileBytes(path_), twoLines("(alpha)", "alpha (1) "));
    }

    // A data file path holding a line break is shown on one line too.
    void aPathWithALineBreakIsShownOnOneLine() {
        DataStore s;
        // The folder part does not exist, so the read has to fail and name the path. That is the
        // simplest way to get a path with a line break into lastError.
        s.setDataFile(dir_.filePath(QStringLiteral("two\nlines/values.txt")));
        s.getDataValues();
        QVERIFY2(s.lastError().startsWith(QStringLiteral("The data file \"") + dir_.path() +
                                          QStringLiteral("/two\\nlines/values.txt\" ")),
                 qPrintable(s.lastError()));
        QVERIFY(!s.lastError().contains(QLatin1Char('\n')));
    }

    // Quote marks need no escaping: a line's text runs from its first to its last character.
    void quotesAreKeptWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("quoted word in value") << "greeting"
                                              << "say \"hi\"";
        QTest::newRow("value is one quote") << "q"
                                            << "\"";
        QTest::newRow("value is two quotes") << "q"
                                             << "\"\"";
        // When this entry is added first, the line of values begins with two quote marks, as in
        // ""q ("1). Only the outer one belongs to the line; a reader that stripped all leading
        // quotes would lose the first character of the name.
        QTest::newRow("name starts with a quote") << "\"q"
                                                  << "\"1";
        QTest::newRow("name ends with a quote") << "q\""
                                                << "1\"";
    }
    void quotesAreKeptWhole() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        // The position matters: behind the NULL entry a quote in the name lies inside the line,
        // while in the second pass it can stand right beside the line's own opening quote.
        for (bool emptyFirst : {true, false}) {
            // With the file's own first entry, and with the quoted entry first on its lines.
            QFile::remove(path_);
            DataStore s;
            s.setDataFile(path_);
            if (emptyFirst) s.clearAll();
            s.newValueData = value;
            s.addDataValue(name);
            QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
            s.newValueData = QStringLiteral("after");
            s.addDataValue(QStringLiteral("tail"));

            DataStore reader;
            reader.setDataFile(path_);
            reader.getDataValues();
            QVERIFY2(reader.lastError().isEmpty(), qPrintable(reader.lastError()));
            QCOMPARE(reader.allData()->Item(name).toString(), value);
            QCOMPARE(reader.allData()->Item(QStringLiteral("tail")).toString(),
                     QStringLiteral("after"));

            // The change is made through the second store while the first still holds the old
            // value, so the first has to read the file again to see it. Doubling the value also
            // puts more quotes side by side: one quote becomes two.
            reader.newValueData = value + value;
            reader.rewriteDataValue(name);
            s.getDataValues();
            QCOMPARE(s.allData()->Item(name).toString(), value + value);
            // No getDataValues stands between the removal and the checks, so removeDataValue
            // itself must leave the collections up to date, with the neighbouring entry intact.
            s.removeDataValue(name);
            QCOMPARE(names(s).contains(name), false);
            QCOMPARE(s.allData()->Item(QStringLiteral("tail")).toString(), QStringLiteral("after"));
        }
    }

    // A file the store cannot read whole is left as it is by every call but ClearAll, and the
    // host learns why; what could be read is still read.
    void fileNotReadWholeIsNeverOverwritten_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("readable");
        QTest::newRow("name line shorter than its markers")
            << QByteArray("\"<BEGINVALUEDECLARE>\"\r\n\"a (1) \"\r\n") << QStringList();
        QTest::newRow("no name line") << QByteArray("\"a (1) \"\r\n") << QStringList();
        // Both names are listed but only a has a value. The entry that is complete is still read,
        // while the gap for b marks the whole file as damaged.
        QTest::newRow("name without value") << twoLines("(a)(b)", "a (1) ") << QStringList({"a=1"});
        QTest::newRow("value not listed")
            << twoLines("(a)", "a (1) b (2) ") << QStringList({"a=1"});
        QTest::newRow("text after the last value")
            << twoLines("(a)", "a (1) stray") << QStringList({"a=1"});
        // Reading the names stops at the stray x. The entry b is not reported although its value
        // is present, because nothing after the x is accepted as a name.
        QTest::newRow("text between names")
            << twoLines("(a)x(b)", "a (1) b (2) ") << QStringList({"a=1"});
        QTest::newRow("name listed twice")
            << twoLines("(a)(a)", "a (1) a (2) ") << QStringList({"a=1"});
        // The one listed name has its value on the second line of values, where it is still found.
        // The extra line is enough to count as damage, since writing two lines back would drop it.
        QTest::newRow("two value lines")
            << QByteArray(twoLines("(b)", "a (1) ") + "\"b (2) \"\r\n") << QStringList({"b=2"});
        // Empty lines count only after the last line.
        QTest::newRow("empty line between the lines")
            << QByteArray("\"<BEGINVALUEDECLARE>(a)<ENDVALUEDECLARE>\"\r\n\r\n\"a (1) \"\r\n")
            << QStringList({"a=1"});
        // After a byte-order mark the file is UTF-8; what Latin-1 cannot hold could not be
        // written back.
        QTest::newRow("byte-order mark, text beyond Latin-1")
            << QByteArray("\xef\xbb\xbf" + twoLines("(a)", "a (5\xe2\x82\xac) "))
            << QStringList({QStringLiteral("a=5\u20ac")});
        // In UTF-8 the byte E9 opens a longer sequence, and the characters after it do not
        // continue one, so it is read as the replacement character U+FFFD. This happens alike in
        // both lines, so the name still finds its value.
        QTest::newRow("byte-order mark, bytes that are not UTF-8")
            << QByteArray("\xef\xbb\xbf" + twoLines("(caf\xe9)", "caf\xe9 (1) "))
            << QStringList({QStringLiteral("caf\ufffd=1")});
    }
    void fileNotReadWholeIsNeverOverwritten() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, readable);
        writeFileBytes(path_, file);
        DataStore s;
        Boxes boxes;
        boxes.attach(s);
        s.setDataFile(path_);
        s.getDataValues();
        QVERIFY2(s.lastError().contains(QStringLiteral("cannot be read whole")),
                 qPrintable(s.lastError()));
        QCOMPARE(values(s), readable);

        s.newValueData = QStringLiteral("9");
        // With automatic rewriting on, a call for a name that exists would normally change its
        // entry. That leaves the damage to the file as the reason why adding a or b must fail
        // here.
        s.automaticRewrite = true;
        // The three names cover one that none of the files holds and two that some of them do. An
        // absent name, which remove and rewrite otherwise pass over without an error, must be
        // reported as well when the file is damaged.
        for (const char* name : {"c", "a", "b"}) {
            s.addDataValue(QString::fromLatin1(name));
            QVERIFY(!s.lastError().isEmpty());
            s.rewriteDataValue(QString::fromLatin1(name));
            QVERIFY(!s.lastError().isEmpty());
            s.removeDataValue(QString::fromLatin1(name));
            QVERIFY(!s.lastError().isEmpty());
        }
        QCOMPARE(fileBytes(path_), file);
        // This kind of failure is reported through lastError only. The box belongs to the refusal
        // of an ambiguous name with automaticRewrite off.
        QVERIFY(boxes.shown.isEmpty());

        // Clearing is allowed because it replaces everything and so needs nothing from the old
        // content. It is the way back to a usable file, and it must also reset lastError.
        s.clearAll();
        QVERIFY(s.lastError().isEmpty());
        QCOMPARE(fileBytes(path_), twoLines("(NULL)", "NULL (0)"));
    }

    // Files saved by other editors: a UTF-8 byte-order mark before the first line and empty
    // lines after the last are passed over, and the next write leaves the file in the store's
    // own form.
    void markAndTrailingEmptyLinesAreRead_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("readable");
        QTest::addColumn<QByteArray>("written");
        const QByteArray a = twoLines("(a)", "a (1) ");
        const QByteArray ab = twoLines("(a)(b)", "a (1) b (2) ");
        const QStringList aOnly = {"a=1"};
        QTest::newRow("one empty line at the end") << QByteArray(a + "\r\n") << aOnly << ab;
        QTest::newRow("empty lines at the end, LF only")
            << QByteArray("\"<BEGINVALUEDECLARE>(a)<ENDVALUEDECLARE>\"\n\"a (1) \"\n\n\n") << aOnly
            << ab;
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf" + a) << aOnly << ab;
        QTest::newRow("byte-order mark and an empty line at the end")
            << QByteArray("\xef\xbb\xbf" + a + "\r\n") << aOnly << ab;
        // The two UTF-8 bytes C3 A9 are read as one letter and written back as the single Latin-1
        // byte E9; likewise C2 B0 becomes B0. The literals are split before the C because a hex
        // escape takes all hex digits that follow it, so \xb0C would be read as one oversized
        // character.
        QTest::newRow("byte-order mark, UTF-8 letters")
            << QByteArray("\xef\xbb\xbf" + twoLines("(caf\xc3\xa9)", "caf\xc3\xa9 (\xc2\xb0"
                                                                     "C) "))
            << QStringList({QStringLiteral("caf\u00e9=\u00b0C")})
            << twoLines("(caf\xe9)(b)", "caf\xe9 (\xb0"
                                        "C) b (2) ");
    }
    void markAndTrailingEmptyLinesAreRead() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, readable);
        QFETCH(QByteArray, written);
        writeFileBytes(path_, file);
        DataStore s;
        s.setDataFile(path_);
        s.getDataValues();
        QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
        QCOMPARE(values(s), readable);
        s.newValueData = QStringLiteral("2");
        s.addDataValue(QStringLiteral("b"));
        QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
        QCOMPARE(fileBytes(path_), written);
    }

    // Whatever the store writes, after any calls in any order, reads back whole: a long run of
    // calls chosen at random (from a fixed seed) with names that are parts of one another or of
    // the file's own NULL entry, quotes, blanks and Latin-1 letters, each call checked against
    // what it must leave in the file.
    void whatTheStoreWritesReadsBackWhole() {
        // The names are picked to collide: alp is inside alpha, ULL inside NULL, and x differs
        // from its neighbour only by a trailing blank. None holds a parenthesis or a line break,
        // so the one refusal to expect in the run is that of an ambiguous name.
        const QStringList namePool = {"alpha",
                                      "alp",
                                      "beta",
                                      "NULL",
                                      "ULL",
                                      "a b",
                                      "x",
                                      "x ",
                                      "\"q",
                                      "q\"",
                                      "0",
                                      "<ENDVALUE",
                                      QStringLiteral("caf\u00e9"),
                                      "<ENDVALUEDECLARE>"};
        const QStringList valuePool = {"1",     "",   " ",  "say \"hi\"", QStringLiteral("\u00b0C"),
                                       "alpha", "x ", "\"", "0"};
        // A plain model of what the file must hold, changed in step with each call. Together with
        // exists it tells a missing file apart from one that is present but lists no entries; the
        // two lead to different results below.
        QList<std::pair<QString, QString>> expected; // the file's entries, in order
        bool exists = false;
        // Finds whole names only and gives -1 for none. The last return is cast because both
        // returns of the lambda must have the same type.
        const auto indexOf = [&](const QString& name) {
            for (qsizetype i = 0; i < expected.size(); ++i)
                if (expected[i].first == name) return i;
            return qsizetype(-1);
        };
        // Rebuilds the text of the name list, for example (alpha)(beta), so that ambiguity can be
        // modelled as a search in it. A match cannot span two entries, since no name contains a
        // parenthesis.
        const auto listed = [&] {
            QString list;
            for (const auto& e : expected) list += QLatin1Char('(') + e.first + QLatin1Char(')');
            return list;
        };
        // A call on a missing file creates the empty file and goes on with empty buffers.
        const auto createdIfMissing = [&](bool thenEmpty) {
            // The two outcomes differ by call: an addition to a missing file starts with no
            // entries, while rewrite and remove leave a new file holding the NULL entry with value
            // 0. When the file exists, nothing changes.
            if (!exists)
                expected = thenEmpty ? decltype(expected)() : decltype(expected){{"NULL", "0"}};
            exists = true;
        };

        // Every write is flushed to the disk: in memory, when the system has such a folder, the
        // run takes a moment instead of many seconds.
        const QString shm = QStringLiteral("/dev/shm");
        QTemporaryDir memory(QDir(shm).exists() ? shm + QStringLiteral("/datastore-XXXXXX")
                                                : QString());
        const QString path = memory.filePath(QStringLiteral("values.txt"));
        // A fixed seed gives the same calls on each run, so the step number in a failure leads
        // back to the same state. An extra random draw in the loop shifts all later steps.
        QRandomGenerator random(30);
        DataStore s;
        s.setDataFile(path);
        for (int step = 1; step <= 2000; ++step) {
            const QString name = namePool[random.bounded(int(namePool.size()))];
            s.newValueData = valuePool[random.bounded(int(valuePool.size()))];
            s.automaticRewrite = random.bounded(2) == 1;
            // Looked up before the model changes, so it describes the entries the call found, not
            // those that creating a missing file adds.
            const qsizetype at = indexOf(name);
            bool refused = false;
            QString call;
            // The ten outcomes set the mix: one in ten clears, one deletes the file, three add,
            // three rewrite and two remove. Additions and rewrites outnumber clearings so that the
            // list has time to grow between them.
            switch (random.bounded(10)) {
            case 0:
                call = QStringLiteral("ClearAll");
                s.clearAll();
                expected = {{"NULL", "0"}};
                exists = true;
                break;
            case 1:
                call = QStringLiteral("file deleted");
                QFile::remove(path);
                expected.clear();
                exists = false;
                // Goes to the next step without the checks below. They read through the store,
                // which tries to create a missing file, so the next call would no longer meet the
                // absence this case is meant to set up.
                continue;
            case 2:
            case 3:
            case 4:
                call = QStringLiteral("AddDataValue");
                s.addDataValue(name);
                // The creation must be modelled before the ambiguity test, because an addition to
                // a missing file is compared with an empty list and so is not refused.
                createdIfMissing(true);
                // Three outcomes follow. With alpha listed, beta is appended; alpha is rewritten
                // if automaticRewrite is on; alp is refused either way, because the text contains
                // it but indexOf gives -1.
                if (!listed().contains(name))
                    expected.append({name, s.newValueData});
                else if (s.automaticRewrite && indexOf(name) >= 0)
                    expected[indexOf(name)].second = s.newValueData;
                else
                    refused = true;
                break;
            case 5:
            case 6:
            case 7:
                call = QStringLiteral("RewriteDataValue");
                s.rewriteDataValue(name);
                // The change comes before the creation, since the call finds no entry in a missing
                // file. Rewriting NULL when there is no file therefore leaves NULL with the value
                // 0 and not with the new value.
                if (exists && at >= 0) expected[at].second = s.newValueData;
                createdIfMissing(false);
                break;
            default:
                call = QStringLiteral("RemoveDataValue");
                s.removeDataValue(name);
                // The NULL entry can be removed like any other, so the model may end up empty
                // while the file exists. Such a file must still be read without an error.
                if (exists && at >= 0) expected.remove(at);
                createdIfMissing(false);
                break;
            }
            // The step fills the first place, and the five texts then fill the other five in one
            // pass, so a text put in early is not searched again for places to fill.
            const QString what =
                QStringLiteral("step %1: %2(\"%3\") with \"%4\"%5; file %6")
                    .arg(step)
                    .arg(call, name, s.newValueData,
                         s.automaticRewrite ? QStringLiteral(", automatic") : QString(),
                         QString::fromLatin1(fileBytes(path)));
            // Two conditions in one: a refused call must leave an error, and an accepted call must
            // leave none. An error that lingered from the step before would fail here.
            QVERIFY2(s.lastError().isEmpty() != refused,
                     qPrintable(what + QStringLiteral(": ") + s.lastError()));

            // A new store for each step has no buffers from earlier calls, so it sees exactly what
            // is on the disk.
            DataStore reader;
            reader.setDataFile(path);
            reader.getDataValues();
            QVERIFY2(reader.lastError().isEmpty(),
                     qPrintable(what + QStringLiteral(": ") + reader.lastError()));
            QStringList want;
            for (const auto& [n, v] : expected) want.append(n + QLatin1Char('=') + v);
            QVERIFY2(values(reader) == want, qPrintable(what));

            // The store's own collections, filled again over what its last read left, agree
            // too, and find each value by its name.
            s.getDataValues();
            QVERIFY2(values(s) == want, qPrintable(what));
            // Checks the second collection by its size, as values covers only allData. The loop
            // after it finds each entry by name, where a stale position would give a neighbour's
            // value.
            QCOMPARE(s.valueList()->Count(), expected.size());
            for (const auto& [n, v] : expected)
                QVERIFY2(s.allData()->Item(n).toString() == v && s.allData()->Contains(n),
                         qPrintable(what + QStringLiteral(": ") + n));
        }
    }

    // Missing quote marks around the line of names are not treated as damage. The addition goes
    // through, keeps a, and leaves the file in the store's usual form.
    void nameLineWithoutQuotesReadsAndIsKept() {
        writeFileBytes(path_, "<BEGINVALUEDECLARE>(a)<ENDVALUEDECLARE>\r\n\"a (1) \"\r\n");
        DataStore s;
        s.setDataFile(path_);
        s.newValueData = QStringLiteral("2");
        s.addDataValue(QStringLiteral("b"));
        QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
        QCOMPARE(fileBytes(path_), twoLines("(a)(b)", "a (1) b (2) "));
    }

    // Names that are the start of other names, and values that are other names, at a size
    // where every look-up goes through the index.
    void manyEntriesReadBackEach() {
        DataStore s;
        s.setDataFile(path_);
        QByteArray names = "(NULL)", data = "NULL (0)";
        // Each value is the name of a later entry while that stays within 2000: n1 holds n10 and
        // n10 holds n100. A search that confused values with names, or n1 with the start of n10,
        // would give a wrong answer here.
        for (int i = 1; i <= 2000; ++i) {
            const QByteArray n = "n" + QByteArray::number(i);
            names += "(" + n + ")";
            data += n + " (n" + QByteArray::number(i * 10) + ") ";
        }
        writeFileBytes(path_, twoLines(names.constData(), data.constData()));
        s.getDataValues();
        QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
        QCOMPARE(s.valueList()->Count(), 2001);
        // NULL is item 1, which moves each numbered name up by one and makes the total 2001.
        QCOMPARE(s.valueList()->Item(2).toString(), QStringLiteral("n1"));
        QCOMPARE(s.allData()->Item(QStringLiteral("n1")).toString(), QStringLiteral("n10"));
        QCOMPARE(s.allData()->Item(QStringLiteral("n10")).toString(), QStringLiteral("n100"));
        QCOMPARE(s.allData()->Item(QStringLiteral("n2000")).toString(), QStringLiteral("n20000"));
        s.newValueData = QStringLiteral("x");
        s.rewriteDataValue(QStringLiteral("n100"));
        s.removeDataValue(QStringLiteral("n10"));
        QCOMPARE(s.valueList()->Count(), 2000);
        QCOMPARE(s.allData()->Item(QStringLiteral("n100")).toString(), QStringLiteral("x"));
        // After n10 is removed, the value n10 must remain under n1, because removal concerns the
        // entry of that name and not the text wherever it occurs.
        QCOMPARE(s.allData()->Item(QStringLiteral("n1")).toString(), QStringLiteral("n10"));
        QVERIFY(!s.allData()->Contains(QStringLiteral("n10")));
    }

    // The folder in the path does not exist, and the store is not expected to make one. Reading
    // and adding both have to report the failure, and no file may appear.
    void fileThatCannotBeCreatedIsReported() {
        DataStore s;
        s.setDataFile(dir_.filePath(QStringLiteral("missing-folder/values.txt")));
        s.getDataValues();
        QVERIFY(s.lastError().contains(QStringLiteral("can be neither opened nor created")));
        s.newValueData = QStringLiteral("1");
        s.addDataValue(QStringLiteral("alpha"));
        QVERIFY(!s.lastError().isEmpty());
        QVERIFY(!QFile::exists(s.dataFile()));
    }

    // A path that leads, directly or through links, to a device, a pipe, a socket or a folder is
    // refused by every call, which says what it is, returns (an open of a pipe would wait for a
    // writer for ever) and leaves it, and any link on the way, exactly as it was: it is never
    // even opened (a serial port opened raises its modem lines).
    void aPathToNoRegularFileIsRefused_data() {
        // The says column is the part of the message that follows the quoted path. For a link the
        // kind is followed by an opening parenthesis and quote, so the message goes on to quote
        // something after the kind.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("says");
        const struct {
            const char* target;
            const char* kind;
        } targets[] = {{"device", "a character device"},
                       {"pipe", "a pipe (FIFO)"},
                       {"socket", "a socket"},
                       {"folder", "a folder"}};
        // Four targets, three ways of reaching them and five operations make sixty rows. The chain
        // of two links is there because looking only at the first link would find another link and
        // not the device or pipe behind it.
        for (const auto& t : targets)
            for (const char* op : {"get", "add", "rewrite", "remove", "clear"}) {
                const QString kind = QString::fromLatin1(t.kind);
                QTest::addRow("%s, %s", t.target, op)
                    << t.target << "" << op
                    << QStringLiteral("is ") + kind + QStringLiteral(", not a regular file");
                QTest::addRow("link to a %s, %s", t.target, op)
                    << t.target << "link" << op
                    << QStringLiteral("is a link to ") + kind + QStringLiteral(" (\"");
                QTest::addRow("link to a link to a %s, %s", t.target, op)
                    << t.target << "link to a link" << op
                    << QStringLiteral("is a link to ") + kind + QStringLiteral(" (\"");
            }
    }
    void aPathToNoRegularFileIsRefused() {
        QFETCH(QString, target);
        QFETCH(QString, link);
        QFETCH(QString, operation);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString made = dir.filePath(QStringLiteral("values.txt"));
        if (target == QLatin1String("socket")) {
            QVERIFY(makeSocket(made));
        } else if (!makeObject(target, made)) {
            // Making a device node usually needs special rights, so only that target may be
            // skipped. A pipe, socket or folder that could not be made fails the test.
            QVERIFY2(target == QLatin1String("device"), qPrintable(target));
            QSKIP("no device node can be made here");
        }
        QString path = made;
        if (!link.isEmpty()) {
            path = dir.filePath(QStringLiteral("link.txt"));
            // The target is a bare name, which is resolved from the folder that holds the link and
            // not from the current one. The second link below has a full path as its target, so
            // both kinds are followed.
            QVERIFY(QFile::link(QStringLiteral("values.txt"), path));
            if (link == QLatin1String("link to a link")) {
                const QString first = path;
                path = dir.filePath(QStringLiteral("outer.txt"));
                QVERIFY(QFile::link(first, path));
            }
        }
        // QDir::System is what brings pipes, sockets and device nodes into the listing. Without it
        // the snapshot would miss the very objects the test is about.
        const QStringList entries =
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        QStringList before;
        for (const QString& e : entries)
            before.append(e + QLatin1Char(' ') + entryOf(dir.filePath(e)));

        // Watches the object at the end of the links, and starts only after it has been made, so
        // that its creation does not count. Taking the snapshot does not open it either, since
        // lstat needs no descriptor.
        OpenWatch watch(made);
        DataStore s;
        s.setDataFile(path);
        s.newValueData = QStringLiteral("1");
        QVERIFY2(callReturns(s, operation, QStringLiteral("alpha"), made),
                 "the call waited on what the data file names");
        QVERIFY2(watch.events() == 0, "what the data file names was opened");
        // The message must begin with the path as the host set it. For a link that is the link's
        // own path and not that of the object behind it.
        QVERIFY2(s.lastError().startsWith(QStringLiteral("The data file \"") + path +
                                          QStringLiteral("\" ") + says),
                 qPrintable(s.lastError()));
        QVERIFY2(s.lastError().endsWith(QStringLiteral("; it is left as it is")),
                 qPrintable(s.lastError()));
        // The folder is listed anew instead of reusing the earlier names, so a file added by the
        // call shows up as well as one that was changed or removed.
        QStringList after;
        for (const QString& e :
             QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
            after.append(e + QLatin1Char(' ') + entryOf(dir.filePath(e)));
        QCOMPARE(after, before);
        QCOMPARE(s.valueList()->Count(), 0);
    }

    // A link to a regular file (or to where one is still to be made) is the host's choice: every
    // call reads and writes through it exactly as it does the file itself, and the link stays.
    void aLinkToARegularFileIsWrittenThrough_data() {
        // The link column names the shape to build, and other folder means a single link to a file
        // one level down. When fileExists is false the link dangles, and each call has to act as
        // it would on a plain missing file.
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("operation");
        for (const char* op : {"get", "add", "rewrite", "remove", "clear"}) {
            const QString o = QString::fromLatin1(op);
            QTest::addRow("link to a file, %s", op) << "link" << true << o;
            QTest::addRow("link to a link to a file, %s", op) << "link to a link" << true << o;
            QTest::addRow("link to a file in another folder, %s", op)
                << "other folder" << true << o;
            QTest::addRow("link to a missing file, %s", op) << "link" << false << o;
        }
    }
    void aLinkToARegularFileIsWrittenThrough() {
        QFETCH(QString, link);
        QFETCH(bool, fileExists);
        QFETCH(QString, operation);
        const QByteArray start = twoLines("(alpha)(beta)", "alpha (1) beta (2) ");
        // The same call on a plain file shows what the call must leave.
        QTemporaryDir plainDir;
        // The expected result is not written out but taken from a second store working on a plain
        // file with the same start. It therefore follows the operation, including those that
        // create a missing file.
        const QString plain = plainDir.filePath(QStringLiteral("values.txt"));
        if (fileExists) writeFileBytes(plain, start);
        DataStore reference;
        reference.setDataFile(plain);
        reference.newValueData = QStringLiteral("9");
        runOperation(reference, operation, QStringLiteral("alpha"));

        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("other")));
        const QString file = link == QLatin1String("other folder")
                                 ? dir.filePath(QStringLiteral("other/values.txt"))
                                 : dir.filePath(QStringLiteral("values.txt"));
        if (fileExists) writeFileBytes(file, start);
        QString path = dir.filePath(QStringLiteral("link.txt"));
        // The target is relative to the link's folder, for example other/values.txt. Resolving it
        // against the current folder would lead to a different place.
        QVERIFY(QFile::link(QDir(dir.path()).relativeFilePath(file), path));
        if (link == QLatin1String("link to a link")) {
            const QString first = path;
            path = dir.filePath(QStringLiteral("outer.txt"));
            QVERIFY(QFile::link(first, path));
        }
        // Holds the link's inode and target. Replacing the link by a new file, as a rename onto
        // the link's own path would do, changes this text even if the content written is right.
        const QString linkEntry = entryOf(path);

        DataStore s;
        s.setDataFile(path);
        s.newValueData = QStringLiteral("9");
        QVERIFY(callReturns(s, operation, QStringLiteral("alpha"), QString()));
        // Error texts quote the path, so the plain path is replaced by the link's before
        // comparing. Where the reference has no error, both sides are empty.
        QCOMPARE(s.lastError(), QString(reference.lastError()).replace(plain, path));
        QCOMPARE(values(s), values(reference));
        QCOMPARE(entryOf(path), linkEntry);
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(fileBytes(file), fileBytes(plain));
        // No temporary file is left beside it.
        QCOMPARE(QFileInfo(file).dir().entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks),
                 QStringList({QStringLiteral("values.txt")}));
    }

    // A file written again keeps the permissions its owner gave it; a new one has the usual.
    void writingKeepsTheFilesPermissions() {
        // Keeps the permission bits and drops the file type. A failed stat gives 0, which matches
        // none of the modes expected below.
        const auto modeOf = [](const QString& path) {
            struct stat st;
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777
                                                                         : mode_t(0);
        };
        writeFileBytes(path_, twoLines("(a)", "a (1) "));
        // 0640 is chosen because it differs from the 0644 that a new file gets under the mask used
        // below. A rewrite that made a new file without copying the permissions would be noticed.
        QCOMPARE(::chmod(QFile::encodeName(path_).constData(), 0640), 0);
        DataStore s;
        s.setDataFile(path_);
        s.newValueData = QStringLiteral("2");
        s.addDataValue(QStringLiteral("b"));
        QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
        QCOMPARE(fileBytes(path_), twoLines("(a)(b)", "a (1) b (2) "));
        QCOMPARE(modeOf(path_), mode_t(0640));

        const QString fresh = dir_.filePath(QStringLiteral("fresh.txt"));
        QFile::remove(fresh);
        // The mask belongs to the whole process, so it is fixed at 022 for the one call that
        // creates the file and put back before the next check, which leaves the function if it
        // fails. The usual 0666 less 022 gives 0644.
        const mode_t mask = ::umask(022);
        s.setDataFile(fresh);
        s.clearAll();
        ::umask(mask);
        QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
        QCOMPARE(modeOf(fresh), mode_t(0644));
    }

    // Without a byte-order mark the bytes are Latin-1: E9 is read as one letter and B0 as the
    // degree sign, and both go back out as the same single bytes. Lines ending in a bare line feed
    // are accepted.
    void lfOnlyFileReadsAndLatin1Survives() {
        writeFileBytes(path_, "\"<BEGINVALUEDECLARE>(caf\xe9)<ENDVALUEDECLARE>\"\n\"caf\xe9 (\xb0"
                              "C) \"\n");
        DataStore s;
        s.setDataFile(path_);
        s.getDataValues();
        QCOMPARE(values(s), QStringList({QStringLiteral("caf\u00e9=\u00b0C")}));
        s.newValueData = QStringLiteral("1");
        s.addDataValue(QStringLiteral("x"));
        QCOMPARE(fileBytes(path_), twoLines("(caf\xe9)(x)", "caf\xe9 (\xb0"
                                                            "C) x (1) "));
    }
};

// Makes a main function with an application object but no window system, so the tests also run
// without a display. The moc file is included here because the class with Q_OBJECT is declared in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestDataStore)
#include "test_datastore.moc"
