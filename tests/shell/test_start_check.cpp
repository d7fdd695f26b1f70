// The check of the program's tables as it starts: the tables hold, and a check that fails is
// shown by name in the system error box before the program ends.

#include "model/key_registry.h"
#include "model/system_error.h"
#include "shell/start_check.h"
#include "tests/support/scripted_ui.h"

#include <QtTest>

using namespace kvx;

class TestStartCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theProgramsTablesHold() {
        test::ScriptedUi ui;
        QVERIFY(TablesHoldAtStart());
        QVERIFY(ui.boxes.isEmpty());
    }

    void aFailedCheckIsShownByName() {
        test::ScriptedUi ui;
        QVERIFY(!TablesHoldAtStart([] { throw UnknownName(u"database key", u"P1Dealy1"); }));
        QCOMPARE(ui.titles(), QStringList{QLatin1String(SystemErrorTitle)});
        QVERIFY2(ui.texts().first().contains(QStringLiteral("Unknown database key \"P1Dealy1\"")),
                 qPrintable(ui.texts().first()));
    }
};

QTEST_GUILESS_MAIN(TestStartCheck)
#include "test_start_check.moc"
