// The eleven editor windows as the main window creates them.

#include "model/tables/program_init.h"
#include "shell/widgets/editor_factory.h"
#include "tests/editors/editor_fixture.h"
#include "tests/editors/loaded_window.h"
#include "tests/support/scripted_ui.h"

#include <QPushButton>
#include <QTest>

using namespace kvx;
using kvx::test::ScriptedUi;

// Every data row runs the same check on one tab: the editorForTab entry is looked up, its window
// is created and loaded, and the entry's names are compared with the window's own.
class TestEditorFactory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InitProgram(); }

    // Rows stand in the numeric order of EditorId, since the test compares the entry's id with the
    // tab number: "Timers" is row 0, "PortSwitches" row 10. A new editor needs its row at the
    // matching place and the loop's bound of 11 raised.
    void everyEditorIsCreatedLoadedAndClean_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("area");
        const char* rows[][3] = {{"Timers", "Timers", "Timer"},
                                 {"Courtesy", "Courtesy Tones", "Courtesy Tone"},
                                 {"Macros", "Macros", "Macro"},
                                 {"Scheduler", "Scheduler/Clock Configuration", "Scheduler"},
                                 {"Analog", "Analog Channels Configuration", "Analog"},
                                 {"ID", "ID Messages", "ID"},
                                 {"MessageMacros", "Message Macros", "Messages"},
                                 {"DTMF", "DTMF", "DTMF"},
                                 {"Alarms_Remote", "Alarms", "Alarm/Remote Base"},
                                 {"SpecialCodes", "Special Codes", "Special Codes/Autopatch"},
                                 {"PortSwitches", "Port Switches", "Port Switch"}};
        // The first string is used twice, as the row's tag and as the window's expected object
        // name.
        for (int tab = 0; tab < 11; ++tab)
            QTest::newRow(rows[tab][0]) << tab << rows[tab][0] << rows[tab][1] << rows[tab][2];
    }
    void everyEditorIsCreatedLoadedAndClean() {
        QFETCH(int, tab);
        kvx::test::loadTimersModel();
        const EditorInfo* info = editorForTab(tab);
        QVERIFY(info);
        QCOMPARE(static_cast<int>(info->id), tab);
        QTEST(QString::fromLatin1(info->area), "area");
        // 3 is planted first, so the -1 expected below can only come from creating and loading the
        // window.
        PendingEditWord(info->id) = 3;
        QString failure;
        const std::unique_ptr<EditorWindow> w = test::loadedEditorWindow(info->id, failure);
        QVERIFY2(w, qPrintable(failure));
        QCOMPARE(w->id(), info->id);
        QTEST(w->objectName(), "name");
        QTEST(w->windowTitle(), "caption");
        QCOMPARE(PendingEditWord(info->id), -1);
        QVERIFY(w->findChild<QPushButton*>(QStringLiteral("Apply")));

        // The word is the one the guard reads.
        PendingEditWord(info->id) = 0;
        // The 0 was written through PendingEditWord and is read here through the entry's member
        // pointer, which shows that both reach the same field of M.
        QCOMPARE(M.*(info->word), 0);
        ScriptedUi ui;
        // One answer is enough because cancelling asks once; the title list below would show a
        // second box.
        ui.answer(Answer::Yes);
        w->CancelChanges_Click();
        QCOMPARE(ui.titles(), QStringList{QString::fromLatin1(info->cancelTitle)});
        // Only the closing words are compared, so the text before them may differ between editors.
        QVERIFY(ui.texts().first().endsWith(
            QStringLiteral("\r\n\r\nYes to proceed, No to return to editing without cancelling")));
        // Yes takes the word from the planted 0 back to -1, the state of an editor with nothing
        // pending.
        QCOMPARE(PendingEditWord(info->id), -1);
    }

    void tabsOutsideTheStripHaveNoEditor() {
        // Valid tabs run from 0 to 10, so these two are the nearest numbers outside on either
        // side.
        QVERIFY(!editorForTab(-1));
        QVERIFY(!editorForTab(11));
        QCOMPARE(Editors().size(), std::size_t(11));
    }
};

// The windows are widgets and need the QApplication this macro creates; the guiless variant would
// not provide one.
QTEST_MAIN(TestEditorFactory)
#include "test_editor_factory.moc"
