/*
 * Exercises three seams of the model: a one-based array, the message box and the program folder.
 * The box test runs against a ScriptedUi that gives the answers and records the titles, the folder
 * tests against a TestHome directory. The folder follows KVX_HOME at each call, so a test changes
 * the variable first and then calls programFolder() or programFile().
 */
#include "model/seams/onebased.h"
#include "model/seams/programfolder.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

using namespace kvx;

class TestSeams : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneBasedRejectsIndexOutsideRange() {
        OneBased<QString, 3> a;
        a[1] = QStringLiteral("x");
        a[3] = QStringLiteral("z");
        QCOMPARE(a[1], QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(KvxError, a[0]);
        QVERIFY_THROWS_EXCEPTION(KvxError, a[4]);
        // The macro above checks only the type of the exception, so the error number needs a catch
        // of its own.
        try {
            (void)a[4];
        } catch (const KvxError& e) {
            QCOMPARE(e.number(), 9);
        }
    }
    void boxWithoutTitleGetsApplicationTitle() {
        test::ScriptedUi ui;
        // One answer is queued, for the Yes/No box; the OK box returns OK without one.
        ui.answer(Answer::No);
        QCOMPARE(MsgBox(QStringLiteral("Save?"), Buttons::YesNo), Answer::No);
        QCOMPARE(MsgBox(QStringLiteral("Done"), Buttons::OK, Icon::None, QStringLiteral("T")),
                 Answer::OK);
        QCOMPARE(ui.titles(), QStringList({QStringLiteral("KVX"), QStringLiteral("T")}));
    }
    void programFolderFollowsKvxHome() {
        test::TestHome home;
        QCOMPARE(programFolder(), QDir::cleanPath(home.path()));
        QCOMPARE(programFile(QStringLiteral("kvx.ini")),
                 QDir::cleanPath(home.path()) + QStringLiteral("/kvx.ini"));
    }
    // A folder the program makes for itself is open to its owner only; one that exists keeps
    // its permissions until the program writes one of its files there (test_program_settings).
    void programFolderMadeForItsOwnerOnly() {
        test::TestHome home;
        // The rights given to others mark this existing folder: finding them after programFolder()
        // shows that it left the permissions alone.
        QVERIFY(QFile::setPermissions(
            home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                             QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString made = home.file(QStringLiteral("new/kvx"));
        qputenv("KVX_HOME", made.toLocal8Bit());
        // The call also makes the missing folders, which the checks below rely on.
        QCOMPARE(programFile(QStringLiteral("kvx.ini")), made + QStringLiteral("/kvx.ini"));
        const auto ownerOnly =
            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        // The mask drops Qt's owner bits (0x7000) and keeps user, group and other, so mode 0700
        // reads as 0x0700.
        QCOMPARE(QFileInfo(made).permissions() & 0x0FFF, ownerOnly);
        QVERIFY(QFileInfo(home.file(QStringLiteral("new"))).isDir());
        qputenv("KVX_HOME", home.path().toLocal8Bit());
        programFolder();
        QVERIFY(QFileInfo(home.path()).permissions() & QFileDevice::ReadOther);

        // Folders made above it are its owner's only too, whatever the umask allows.
        const mode_t umaskBefore = ::umask(0);
        const QString deep = home.file(QStringLiteral("a/b/kvx"));
        qputenv("KVX_HOME", deep.toLocal8Bit());
        // With a umask of 0, a plain mkdir with mode 0777 would read as 0x0777 below. The umask is
        // put back before the comparisons, because a failing QCOMPARE returns from the method at
        // once.
        programFolder();
        ::umask(umaskBefore);
        for (const char* folder : {"a", "a/b", "a/b/kvx"})
            QCOMPARE(QFileInfo(home.file(QLatin1String(folder))).permissions() & 0x0FFF, ownerOnly);
        qputenv("KVX_HOME", home.path().toLocal8Bit());
    }
};

QTEST_GUILESS_MAIN(TestSeams)
#include "test_seams.moc"
