#include "model/seams/onebased.h"
#include "model/seams/programfolder.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QTest>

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
        try {
            (void)a[4];
        } catch (const KvxError& e) {
            QCOMPARE(e.number(), 9);
        }
    }
    void boxWithoutTitleGetsApplicationTitle() {
        test::ScriptedUi ui;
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
};

QTEST_GUILESS_MAIN(TestSeams)
#include "test_seams.moc"
