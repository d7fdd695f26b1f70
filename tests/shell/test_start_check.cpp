// The check of the program's tables as it starts: the tables hold, and a check that fails is
// shown by name in the system error box before the program ends.

#include "editors/timers/timers_logic.h"
#include "model/key_registry.h"
#include "model/system_error.h"
#include "shell/start_check.h"
#include "tests/support/scripted_ui.h"

#include <QtTest>
#include <functional>

using namespace kvx;

class TestStartCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theProgramsTablesHold() {
        test::ScriptedUi ui;
        QVERIFY(TablesHoldAtStart());
        QVERIFY(ui.boxes.isEmpty());
    }

    void aFailedCheckIsShownByName_data() {
        QTest::addColumn<std::function<void()>>("check");
        QTest::addColumn<QString>("error");
        QTest::newRow("load check")
            << std::function<void()>([] { throw UnknownName(u"database key", u"P1Dealy1"); })
            << QStringLiteral("Unknown database key \"P1Dealy1\"");
        // An editor's name with no row in its table stops the start, without its window.
        QTest::newRow("editor name") << std::function<void()>([] {
            static constexpr DeclaredName declared[] = {declaredName(TextName("HangTimr1"))};
            TimersLogic().checkDeclaredNames(declared);
        }) << QStringLiteral("Unknown Timers control \"HangTimr1\"");
    }
    void aFailedCheckIsShownByName() {
        QFETCH(std::function<void()>, check);
        QFETCH(QString, error);
        test::ScriptedUi ui;
        QVERIFY(!TablesHoldAtStart(check));
        QCOMPARE(ui.titles(), QStringList{QLatin1String(SystemErrorTitle)});
        QVERIFY2(ui.texts().first().contains(error), qPrintable(ui.texts().first()));
    }
};

QTEST_GUILESS_MAIN(TestStartCheck)
#include "test_start_check.moc"
