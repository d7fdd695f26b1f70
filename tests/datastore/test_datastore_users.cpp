// The data store among several users: links another user planted in a folder anyone may write
// to are not followed, by the administrator either; a replaced file keeps its owner and group;
// and another user's file in such a folder is refused with the folder's rule named. These need
// the administrator, who alone can make files and links of other users, and skip without.

#include "datastore/datafile.h"
#include "tests/datastore/datastore_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace moxvale;

namespace {

// Two ordinary users and a group of theirs; they need not be known to the system.
constexpr uid_t Alice = 54321;
constexpr uid_t Bob = 54322;
constexpr gid_t Staff = 54400;

const QByteArray Alpha = twoLines("(alpha)", "alpha (1) ");

// A user as the store's messages name one.
QString userShown(uid_t uid) {
    if (const passwd* p = ::getpwuid(uid)) return QString::fromLocal8Bit(p->pw_name);
    return QStringLiteral("uid ") + QString::number(uid);
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// An add of the entry to the data file at the path: the store's message, "" when it went
// through.
QString addEntry(const QString& path, const QString& name) {
    DataStore s;
    s.setDataFile(path);
    s.newValueData = QStringLiteral("2");
    s.addDataValue(name);
    return s.lastError();
}

// A folder for the other users to work in: the test's own folder lets them through.
bool openToOthers(const QTemporaryDir& dir) {
    return ::chmod(encoded(dir.path()).constData(), 0755) == 0;
}

// The file values.txt with Alpha in it, of the given owner, group and permissions, in the
// folder "shared" with the given permissions in the test's folder (which lets the other users
// through); "" when it cannot be made.
QString sharedFile(const QTemporaryDir& dir, mode_t folderMode, uid_t owner, gid_t group,
                   mode_t fileMode) {
    const QString folder = dir.filePath(QStringLiteral("shared"));
    const QString path = folder + QStringLiteral("/values.txt");
    QFile file(path);
    const bool made = openToOthers(dir) && QDir().mkdir(folder) &&
                      ::chmod(encoded(folder).constData(), folderMode) == 0 &&
                      file.open(QIODevice::WriteOnly) && file.write(Alpha) == Alpha.size() &&
                      ::chown(encoded(path).constData(), owner, group) == 0 &&
                      ::chmod(encoded(path).constData(), fileMode) == 0;
    return made ? path : QString();
}

} // namespace

class TestDataStoreUsers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        if (::geteuid() != 0) QSKIP("only the administrator can make files of other users");
    }

    // In a folder anyone may write to that has the sticky bit (as /tmp has), anyone may plant a
    // link, so only a link of the caller's own or of the folder's owner is followed, as the
    // system itself follows links: for reads and writes alike, whether or not the link leads
    // to a file, and for the administrator too. A link elsewhere stays the host's choice.
    void linksFollowTheStickyFoldersRule_data() {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<uint>("folderOwner");
        QTest::addColumn<uint>("linkOwner");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("followed");
        const struct {
            const char* name;
            int mode;
            uid_t folderOwner, linkOwner;
            bool followed;
        } cases[] = {
            {"sticky folder for all, another user's link", 01777, 0, Bob, false},
            {"sticky folder for all of a user, that user's link", 01777, Alice, Alice, true},
            {"sticky folder for all of a user, the caller's link", 01777, Alice, 0, true},
            {"sticky folder for all of a user, another user's link", 01777, Alice, Bob, false},
            {"folder for all without the sticky bit, another user's link", 0777, 0, Bob, true},
            {"sticky folder not for all, another user's link", 01775, 0, Bob, true},
        };
        for (const auto& c : cases)
            for (const bool exists : {true, false})
                for (const char* op : {"get", "add", "clear"})
                    QTest::addRow("%s, %s, %s", c.name, exists ? "to a file" : "dangling", op)
                        << c.mode << uint(c.folderOwner) << uint(c.linkOwner) << exists << op
                        << c.followed;
    }
    void linksFollowTheStickyFoldersRule() {
        QFETCH(int, folderMode);
        QFETCH(uint, folderOwner);
        QFETCH(uint, linkOwner);
        QFETCH(bool, targetExists);
        QFETCH(QString, operation);
        QFETCH(bool, followed);
        QTemporaryDir dir;
        QVERIFY(openToOthers(dir));
        const QString shared = dir.filePath(QStringLiteral("shared"));
        const QString target = dir.filePath(QStringLiteral("root-only.txt"));
        const QString link = shared + QStringLiteral("/values.txt");
        QVERIFY(QDir().mkdir(shared));
        QCOMPARE(::chown(encoded(shared).constData(), folderOwner, folderOwner), 0);
        QCOMPARE(::chmod(encoded(shared).constData(), mode_t(folderMode)), 0);
        if (targetExists) {
            writeFileBytes(target, Alpha);
            QCOMPARE(::chmod(encoded(target).constData(), 0600), 0);
        }
        QVERIFY(QFile::link(target, link));
        QCOMPARE(::lchown(encoded(link).constData(), linkOwner, linkOwner), 0);
        const struct stat linkBefore = lookAt(link);

        DataStore s;
        s.setDataFile(link);
        s.newValueData = QStringLiteral("2");
        runOperation(s, operation, QStringLiteral("beta"));
        QCOMPARE(lookAt(link).st_ino, linkBefore.st_ino);
        if (followed) {
            QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
            QVERIFY(QFileInfo(target).isFile());
            return;
        }
        QCOMPARE(s.lastError(),
                 QStringLiteral("The data file \"") + link +
                     QStringLiteral("\" is a link of another user (") + userShown(Bob) +
                     QStringLiteral(") in the folder \"") + shared +
                     QStringLiteral("\", which anyone may write to (sticky bit): the folder's "
                                    "rule lets no such link be followed, and it is left as it "
                                    "is"));
        if (targetExists) {
            QCOMPARE(fileBytes(target), Alpha);
            QCOMPARE(lookAt(target).st_mode & 07777, mode_t(0600));
        } else {
            QVERIFY(!QFileInfo::exists(target));
        }
        QCOMPARE(entriesOf(shared), QStringList({QStringLiteral("values.txt")}));
    }

    // A replaced file keeps its owner and group where the writer may give them, as editors that
    // replace a file do: the administrator gives both back, so the owner can still use the
    // file; an ordinary user, who may not give a file away, keeps its group when a member.
    void aReplacedFileKeepsItsOwner_data() {
        QTest::addColumn<uint>("writer"); // 0: the administrator
        QTest::addColumn<bool>("inGroup");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<uint>("ownerAfter");
        QTest::addColumn<uint>("groupAfter");
        QTest::newRow("the administrator, a user's private file")
            << 0u << false << 0600 << uint(Alice) << uint(Staff);
        QTest::newRow("the administrator, a user's file others may read")
            << 0u << false << 0644 << uint(Alice) << uint(Staff);
        QTest::newRow("a member of the file's group")
            << uint(Bob) << true << 0664 << uint(Bob) << uint(Staff);
        QTest::newRow("a user outside the file's group")
            << uint(Bob) << false << 0666 << uint(Bob) << uint(Bob);
    }
    void aReplacedFileKeepsItsOwner() {
        QFETCH(uint, writer);
        QFETCH(bool, inGroup);
        QFETCH(int, fileMode);
        QFETCH(uint, ownerAfter);
        QFETCH(uint, groupAfter);
        QTemporaryDir dir;
        const QString path = sharedFile(dir, 0777, Alice, Staff, mode_t(fileMode));
        QVERIFY(!path.isEmpty());
        const QString folder = QFileInfo(path).path();

        const auto add = [&path] { return addEntry(path, QStringLiteral("beta")); };
        const std::optional<QString> error =
            writer == 0 ? std::optional<QString>(add())
                        : asUser(writer, writer,
                                 inGroup ? std::vector<gid_t>{Staff} : std::vector<gid_t>{}, add);
        QVERIFY2(error, "cannot run as another user here");
        QVERIFY2(error->isEmpty(), qPrintable(*error));
        QCOMPARE(fileBytes(path), twoLines("(alpha)(beta)", "alpha (1) beta (2) "));
        const struct stat st = lookAt(path);
        QCOMPARE(uint(st.st_uid), ownerAfter);
        QCOMPARE(uint(st.st_gid), groupAfter);
        QCOMPARE(st.st_mode & 07777, mode_t(fileMode));
        QCOMPARE(entriesOf(folder), QStringList({QStringLiteral("values.txt")}));
        // The owner goes on using the file.
        if (ownerAfter == Alice) {
            const std::optional<QString> again =
                asUser(Alice, Alice, {}, [&] { return addEntry(path, QStringLiteral("gamma")); });
            QVERIFY(again);
            QVERIFY2(again->isEmpty(), qPrintable(*again));
        }
    }

    // Another user's file in a folder that lets only a file's owner replace it (the sticky bit)
    // cannot be written, though its permissions would let it be: the message says the folder's
    // rule refuses it, and the file is left as it is.
    void anotherUsersFileInAStickyFolderIsRefusedSayingWhy() {
        QTemporaryDir dir;
        const QString path = sharedFile(dir, 01777, Alice, Alice, 0666);
        QVERIFY(!path.isEmpty());
        const QString shared = QFileInfo(path).path();
        const std::optional<QString> error =
            asUser(Bob, Bob, {}, [&] { return addEntry(path, QStringLiteral("beta")); });
        QVERIFY2(error, "cannot run as another user here");
        QCOMPARE(*error,
                 QStringLiteral("The data file \"") + path +
                     QStringLiteral("\" could not be written: it belongs to another user (") +
                     userShown(Alice) + QStringLiteral("), and the folder \"") + shared +
                     QStringLiteral("\" lets only a file's owner replace it (sticky bit)"));
        QCOMPARE(fileBytes(path), Alpha);
        QCOMPARE(lookAt(path).st_uid, Alice);
        QCOMPARE(entriesOf(shared), QStringList({QStringLiteral("values.txt")}));
    }
};

QTEST_GUILESS_MAIN(TestDataStoreUsers)
#include "test_datastore_users.moc"
