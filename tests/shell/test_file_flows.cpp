// Open, recent file, save, save as, exit and window close, driven through the real window
// with scripted answers, including the unsaved-changes and unapplied-changes questions.

#include "main_window_fixture.h"

#include "storage/ini.h"
#include "tests/support/watched_fifo.h"

#include "shell/widgets/gui_interaction.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace kvx;
using namespace kvx::test;

namespace {

// Turns the text in a table row into an Answer. A text other than Yes, No or Cancel becomes OK, so
// a misspelt name in a row is not reported here but scripts a different answer.
Answer answerNamed(const QString& name) {
    if (name == QLatin1String("Yes")) return Answer::Yes;
    if (name == QLatin1String("No")) return Answer::No;
    if (name == QLatin1String("Cancel")) return Answer::Cancel;
    return Answer::OK;
}

// A name typed in a file dialog, in the program folder: with the blanks around it, if any.
QString TypedIn(const MainWindowFixture& f, const QString& typed) {
    // The blanks go outside the whole path, not inside the name: " A5 " gives a blank, the full
    // path of A5 and a blank. Only a leading blank is looked for, so a name with just a trailing
    // one goes to home.file() as it stands.
    return typed.startsWith(u' ') ? QStringLiteral(" ") + f.home.file(typed.trimmed()) + u' '
                                  : f.home.file(typed);
}

} // namespace

// Qt Test runs a slot once for each row that its _data partner adds, and a slot without a partner
// once. Each main window test builds a MainWindowFixture of its own and then reads or sets the
// shared model M directly, so set-up has to go through the fixture before M is touched.
class TestFileFlows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void flows_data();
    void flows();
    void anEditBehindTheEditorInFrontIsAskedAbout_data();
    void anEditBehindTheEditorInFrontIsAskedAbout();
    void afterLoad();
    void afterLoadTheFocusIsInTheTimersFirstControl();
    void closeAgainAfterSaving();
    void captionShortensLongPaths_data();
    void captionShortensLongPaths();
    void accessCodeDialogAfterLoad();
    void dialogsAskAsTheyShould();
    void failedSaveKeepsEverything();
    void abandonedOpenShowsNoEditors();
    void chosenDatabaseMayBeALink_data();
    void chosenDatabaseMayBeALink();
    void openingSomethingThatIsNoFile_data();
    void openingSomethingThatIsNoFile();
    void saveAsGivesANameWithoutExtensionDat_data();
    void saveAsGivesANameWithoutExtensionDat();
    void openTakesTheDatFileOfANameTypedWithoutIt_data();
    void openTakesTheDatFileOfANameTypedWithoutIt();
    void openDialogTakesTheDatFileOfANameTypedWithoutIt_data();
    void openDialogTakesTheDatFileOfANameTypedWithoutIt();
    void exitWithAReadOnlySettingsFileSaysSo();
};

// Every row starts with one.dat loaded (unless "loaded" is false); "unsaved" then marks the
// model changed and "pending" leaves an unapplied edit in the editor of that tab, selected.
// File names: one, two (both exist), new (does not yet), missing; "" is a cancelled dialog.
void TestFileFlows::flows_data() {
    // Rows stream their values in the order and with the types of these columns, and flows()
    // fetches them by name. A new column needs a value at the same position in each row below.
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("unsaved");
    // Index of the tab holding the unapplied edit, or -1 for none.
    QTest::addColumn<int>("pending");
    QTest::addColumn<QString>("action");
    // Names for answerNamed(). The list may be shorter than "boxes", since a box that only
    // informs, such as "Save As Cancelled", is given no answer here.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("openChoice");
    QTest::addColumn<QString>("saveChoice");
    // Titles of the message boxes expected, in order, so a box too many or in the wrong place
    // fails the row.
    QTest::addColumn<QStringList>("boxes");
    // Open and save dialogs counted together: saving first and then picking another file makes 2.
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<QString>("file"); // DatFileName afterwards
    QTest::addColumn<bool>("saved");   // DataSaved afterwards
    QTest::addColumn<bool>("ended");

    // Open and the recent files ask under this title. Exit and close ask the same kind of question
    // under "Save Database", which is also the title of the overwrite question and of the refusal
    // when nothing is loaded.
    const QString unsavedTitle = QStringLiteral("UNSAVED CHANGES IN YOUR DAT FILE");
    const QString open = QStringLiteral("mnuFileOpen");
    const QString saveAs = QStringLiteral("mnuFileSaveAs");
    const QString exit = QStringLiteral("mnuFileExit");
    // Entry 1 is the top of the recent list. flows() puts two.dat there just before the click,
    // which is why the row that gets through ends with "two".
    const QString recent = QStringLiteral("mnuFilesList(1)");
    const QString close = QStringLiteral("close");
    const QStringList none;

    // clang-format off
    QTest::newRow("open: cancelled dialog beeps, nothing changes")
        << true << false << -1 << open << none << "" << "" << none << 1 << 1 << "one" << true << false;
    // The dialog was answered here, so unlike a cancelled one this also brings up an error box.
    // The loaded database stays as it was.
    QTest::newRow("open: a file that does not exist")
        << true << false << -1 << open << none << "missing" << "" << QStringList{"File Open Error"} << 1 << 1 << "one" << true << false;
    QTest::newRow("open: another file")
        << true << false << -1 << open << none << "two" << "" << none << 1 << 0 << "two" << true << false;
    // "two" is scripted but must stay unused: 0 dialogs shows that the question comes before the
    // file dialog.
    QTest::newRow("open unsaved: Cancel stops before the dialog")
        << true << true << -1 << open << QStringList{"Cancel"} << "two" << "" << QStringList{unsavedTitle} << 0 << 0 << "one" << false << false;
    QTest::newRow("open unsaved: No, then the other file")
        << true << true << -1 << open << QStringList{"No"} << "two" << "" << QStringList{unsavedTitle} << 1 << 0 << "two" << true << false;
    // Answering No does not mark the model as saved. If it did, cancelling the dialog afterwards
    // would leave DataSaved true and the changes could be lost without another question.
    QTest::newRow("open unsaved: No, then cancel keeps the unsaved model")
        << true << true << -1 << open << QStringList{"No"} << "" << "" << QStringList{unsavedTitle} << 1 << 1 << "one" << false << false;
    // Yes leads through Save As, not a plain save. The single dialog counted is that one; the open
    // dialog must not follow once it is cancelled.
    QTest::newRow("open unsaved: Yes, Save As cancelled stops the open")
        << true << true << -1 << open << QStringList{"Yes"} << "two" << "" << QStringList{unsavedTitle, "Save As Cancelled"} << 1 << 0 << "one" << false << false;
    // Two dialogs, save and then open. The file at the end is the opened one, not the one just
    // saved.
    QTest::newRow("open unsaved: Yes, saved, then the other file")
        << true << true << -1 << open << QStringList{"Yes"} << "two" << "new" << QStringList{unsavedTitle} << 2 << 0 << "two" << true << false;
    // DataSaved stays true here: an edit not yet applied is no change to the model, so it needs
    // this guard of its own.
    QTest::newRow("open with an unapplied edit: the guard only")
        << true << false << 4 << open << none << "two" << "" << QStringList{"Unapplied Analog Changes"} << 0 << 0 << "one" << true << false;
    // A plain save writes to the current name without any dialog or question, and is what sets
    // DataSaved back to true.
    QTest::newRow("save")
        << true << true << -1 << QStringLiteral("mnuFileSave") << none << "" << "" << none << 0 << 0 << "one" << true << false;
    QTest::newRow("save with nothing loaded is refused")
        << false << false << -1 << QStringLiteral("mnuFileSave") << none << "" << "" << QStringList{"Save Database"} << 0 << 0 << "" << true << false;
    // The model is changed as well, and DataSaved must still be false afterwards: the guard stops
    // the save before anything is marked as written.
    QTest::newRow("save with an unapplied edit: the guard only")
        << true << true << 0 << QStringLiteral("mnuFileSave") << none << "" << "" << QStringList{"Unapplied Timer Changes"} << 0 << 0 << "one" << false << false;
    // A cancelled save dialog is reported with a box and no beep, whereas a cancelled open dialog
    // beeps without a box.
    QTest::newRow("save as: cancelled")
        << true << true << -1 << saveAs << none << "" << "" << QStringList{"Save As Cancelled"} << 1 << 0 << "one" << false << false;
    // No to overwriting ends the command. The dialog is not shown a second time and the database
    // keeps its old name.
    QTest::newRow("save as: existing file, No")
        << true << true << -1 << saveAs << QStringList{"No"} << "" << "two" << QStringList{"Save Database"} << 1 << 0 << "one" << false << false;
    // After a successful Save As the database carries the new name, so a later plain save goes to
    // two.dat.
    QTest::newRow("save as: existing file, Yes")
        << true << true << -1 << saveAs << QStringList{"Yes"} << "" << "two" << QStringList{"Save Database"} << 1 << 0 << "two" << true << false;
    QTest::newRow("save as: new file")
        << true << true << -1 << saveAs << none << "" << "new" << none << 1 << 0 << "new" << true << false;
    QTest::newRow("save as with nothing loaded is refused")
        << false << false << -1 << saveAs << none << "" << "new" << QStringList{"Save Database"} << 0 << 0 << "" << true << false;
    // The list supplies the path, so no file dialog is counted, but the question about unsaved
    // changes still comes first.
    QTest::newRow("recent file: opens the listed file")
        << true << true << -1 << recent << QStringList{"No"} << "" << "" << QStringList{unsavedTitle} << 0 << 0 << "two" << true << false;
    // The one dialog is the save dialog reached through Yes. Cancelling it keeps one.dat loaded
    // with its changes.
    QTest::newRow("recent file: unsaved, Yes, Save As cancelled stops")
        << true << true << -1 << recent << QStringList{"Yes"} << "" << "" << QStringList{unsavedTitle, "Save As Cancelled"} << 1 << 0 << "one" << false << false;
    QTest::newRow("exit")
        << true << false << -1 << exit << none << "" << "" << none << 0 << 0 << "one" << true << true;
    QTest::newRow("exit with nothing loaded")
        << false << false << -1 << exit << none << "" << "" << none << 0 << 0 << "" << true << true;
    // The program ends with DataSaved still false: the changes are dropped, not marked as saved.
    QTest::newRow("exit unsaved: No")
        << true << true << -1 << exit << QStringList{"No"} << "" << "" << QStringList{"Save Database"} << 0 << 0 << "one" << false << true;
    QTest::newRow("exit unsaved: Cancel")
        << true << true << -1 << exit << QStringList{"Cancel"} << "" << "" << QStringList{"Save Database"} << 0 << 0 << "one" << false << false;
    // Choosing to save and then not doing so must not lose the changes, so a cancelled Save As
    // stops the exit too.
    QTest::newRow("exit unsaved: Yes, Save As cancelled keeps running")
        << true << true << -1 << exit << QStringList{"Yes"} << "" << "" << QStringList{"Save Database", "Save As Cancelled"} << 1 << 0 << "one" << false << false;
    QTest::newRow("exit unsaved: Yes, saved")
        << true << true << -1 << exit << QStringList{"Yes"} << "" << "new" << QStringList{"Save Database"} << 1 << 0 << "new" << true << true;
    // Both conditions hold, yet only the guard speaks: it runs before the question about saving
    // and ends the command.
    QTest::newRow("exit with an unapplied edit: the guard only")
        << true << true << 6 << exit << none << "" << "" << QStringList{"Unapplied Messages Changes"} << 0 << 0 << "one" << false << false;
    QTest::newRow("close: saved")
        << true << false << -1 << close << none << "" << "" << none << 0 << 0 << "one" << true << true;
    // Closing the window and exiting both lead to the question about saving. One title in the list
    // shows that it is not asked a second time on the way out.
    QTest::newRow("close unsaved: No asks once and ends")
        << true << true << -1 << close << QStringList{"No"} << "" << "" << QStringList{"Save Database"} << 0 << 0 << "one" << false << true;
    // This is where close differs from Exit: after Yes and a successful save, Exit ends the
    // program, while close leaves the window open. closeAgainAfterSaving() covers the second
    // close.
    QTest::newRow("close unsaved: Yes and saved stays open")
        << true << true << -1 << close << QStringList{"Yes"} << "" << "new" << QStringList{"Save Database"} << 1 << 0 << "new" << true << false;
    QTest::newRow("close unsaved: Cancel stays open")
        << true << true << -1 << close << QStringList{"Cancel"} << "" << "" << QStringList{"Save Database"} << 0 << 0 << "one" << false << false;
    // The model is saved, so the unapplied edit alone is enough to refuse the close.
    QTest::newRow("close with an unapplied edit stays open")
        << true << false << 10 << close << none << "" << "" << QStringList{"Unapplied Port Switch Changes"} << 0 << 0 << "one" << true << false;
    // clang-format on
}

// Runs one row: brings the window into the starting state, forgets what that recorded, scripts the
// user's answers, triggers the action once and then compares the recorded boxes, dialogs and beeps
// as well as the model with the row.
void TestFileFlows::flows() {
    QFETCH(bool, loaded);
    QFETCH(bool, unsaved);
    QFETCH(int, pending);
    QFETCH(QString, action);
    QFETCH(QStringList, answers);
    QFETCH(QString, openChoice);
    QFETCH(QString, saveChoice);
    QFETCH(QStringList, boxes);
    QFETCH(int, dialogs);
    QFETCH(int, beeps);
    QFETCH(QString, file);
    QFETCH(bool, saved);
    QFETCH(bool, ended);

    MainWindowFixture f;
    // Turns a tag into a path, "two" into two.dat in the program folder. The empty tag becomes an
    // empty string, which scripts a cancelled dialog and is also the DatFileName expected when
    // nothing is loaded.
    auto path = [&f](const QString& tag) {
        return tag.isEmpty() ? QString() : f.home.file(tag + QStringLiteral(".dat"));
    };
    // Just these two files are created. "new" and "missing" have to stay absent for their rows to
    // mean anything.
    f.writeDatabase(path(QStringLiteral("one")));
    f.writeDatabase(path(QStringLiteral("two")));
    KVXMain& w = f.start();
    if (loaded) f.open(path(QStringLiteral("one")));
    // Has to come after the load, which puts one.dat at the top of the list. In the other order
    // entry 1 would be the file already open.
    if (action.startsWith(QLatin1String("mnuFilesList")))
        w.logic().fUpdateFilesList(path(QStringLiteral("two")));
    // Only the flag is set; the data itself is unchanged, as these rows test the questions and not
    // the contents.
    if (unsaved) M.DataSaved = false;
    // The tab is chosen before the flag is set, so the switch happens while nothing is pending
    // yet.
    if (pending >= 0) {
        w.tabStrip()->setCurrentIndex(pending);
        // editorTab() supplies a pointer to the member of M that holds this tab's pending flag.
        // The call and the dot bind before .*, so the expression needs no parentheses.
        M.*editorTab(pending).pendingEdit = 1;
    }
    // Drops what the start and the load recorded, so that the counts below belong to the action
    // alone.
    f.ui.boxes.clear();
    f.ui.fileChoices.clear();
    f.ui.beeps = 0;

    // Answers are queued in the order in which the questions are expected to come.
    for (const QString& a : answers) f.ui.answer(answerNamed(a));
    // Both choices are scripted in each row, even where no dialog is expected. The "dialogs" count
    // then tells whether one was shown.
    f.ui.openFile(path(openChoice));
    f.ui.saveFile(path(saveChoice));
    if (action == QLatin1String("close"))
        w.close();
    else
        f.click(action);

    QCOMPARE(f.ui.titles(), boxes);
    QCOMPARE(f.ui.fileChoices.size(), dialogs);
    QCOMPARE(f.ui.beeps, beeps);
    QCOMPARE(M.DatFileName, path(file));
    QCOMPARE(M.DataSaved, saved);
    // A count, not a flag, so ending twice would fail as well.
    QCOMPARE(f.ended, ended ? 1 : 0);
    QCOMPARE(w.isVisible(), !ended);
    // The guard leaves the user on the tab with the unapplied edit.
    if (pending >= 0) QCOMPARE(w.tabStrip()->currentIndex(), pending);
    if (ended) {
        // The exit wrote the program settings; the database path list has the file on top.
        QCOMPARE(f.setting(QStringLiteral("LastKDFile(1)")), loaded ? path(file) : QString());
    }
}

// No editor behind the one in front can take an edit; should one hold one all the same, every
// command that replaces, sends or leaves the model asks about it as about the one in front, and
// brings it forward.
void TestFileFlows::anEditBehindTheEditorInFrontIsAskedAbout_data() {
    // Only the command varies. The expected result is the same for the whole table, so a new
    // command that touches the model needs just its name added here.
    QTest::addColumn<QString>("action");
    for (const char* action : {"mnuFileOpen", "mnuFilesList(1)", "mnuFileSave", "mnuFileSaveAs",
                               "mnuFileExit", "close", "mnuKD900Upload", "mnuKD900Download",
                               "mnuImportLinux", "MnuManualData", "mnuRTCno", "mnuDVRNoWrite"})
        QTest::newRow(action) << QString::fromLatin1(action);
}

// Sets a pending flag for an editor that is not in front, runs the command and checks that it got
// no further than the guard and that the editor was brought forward.
void TestFileFlows::anEditBehindTheEditorInFrontIsAskedAbout() {
    QFETCH(QString, action);
    MainWindowFixture f;
    const QString one = f.startWithDatabase();
    KVXMain& w = *f.window;
    const QString two = f.home.file(QStringLiteral("two.dat"));
    f.writeDatabase(two);
    // Makes mnuFilesList(1) lead to a file other than the loaded one, so an open that got past the
    // guard would show in DatFileName.
    w.logic().fUpdateFilesList(two);
    // The starting point the test depends on: tab 0 is in front, while the edit set next belongs
    // to tab 9.
    QCOMPARE(w.logic().CurrentTab, 0);
    M.SpecialCodesPendingEdit = 2;
    f.ui.boxes.clear();
    f.ui.fileChoices.clear();
    // Usable answers are ready for both dialogs, so if the guard let a command through it would
    // really change the file name or show up in fileChoices.
    f.ui.openFile(two);
    f.ui.saveFile(two);
    if (action == QLatin1String("close"))
        w.close();
    else
        f.click(action);
    QCOMPARE(f.ui.titles(), QStringList{"Unapplied Special Codes/Autopatch Changes"});
    QCOMPARE(f.ui.fileChoices.size(), 0);
    QCOMPARE(f.modals, QStringList());
    QCOMPARE(f.ended, 0);
    QCOMPARE(M.DatFileName, one);
    // The visible tab and the tab the logic believes is current must move together, and the active
    // editor with them.
    QCOMPARE(w.tabStrip()->currentIndex(), 9);
    QCOMPARE(w.logic().CurrentTab, 9);
    QCOMPARE(f.activeEditor(), QStringLiteral("SpecialCodes"));
}

void TestFileFlows::afterLoad() {
    MainWindowFixture f;
    const QString one = f.home.file(QStringLiteral("one.dat"));
    f.writeDatabase(one);
    KVXMain& w = f.start();
    // Before the first load there are no tabs to choose from; the load is what enables the strip.
    QVERIFY(!w.tabStrip()->isEnabled());
    f.open(one);
    QCOMPARE(f.ui.boxes.size(), 0);
    QVERIFY(M.DatFileLoaded);
    QVERIFY(!M.DownloadMode);
    QCOMPARE(f.editorCount(), 11);
    QVERIFY(w.tabStrip()->isEnabled());
    QCOMPARE(w.tabStrip()->currentIndex(), 0);
    QCOMPARE(f.activeEditor(), QStringLiteral("Timers"));
    // The program folder is a temporary one whose path length varies, so the expected caption
    // applies the 40 character limit itself. captionShortensLongPaths() tests the limit with fixed
    // lengths.
    QCOMPARE(w.windowTitle(), QStringLiteral("Kestova KVX Programmer  7.02  ") +
                                  (one.size() <= 40 ? one : FileNameFromPath(one)));
    QCOMPARE(w.recentFileItems().value(0)->data().toString(), one);
    QVERIFY(f.item(QStringLiteral("mnuFilesList(0)"))->isVisible());
    // The loader set the option menus from the file.
    QVERIFY(f.item(QStringLiteral("mnuRTC"))->isEnabled());
    QVERIFY(f.item(QStringLiteral("mnuRTCyes"))->isChecked());
    QVERIFY(!f.item(QStringLiteral("mnuRTCno"))->isChecked());
    QVERIFY(f.item(QStringLiteral("mnuDVR"))->isEnabled());
    QVERIFY(f.item(QStringLiteral("mnuDVRWrite"))->isChecked());

    // A file that is already listed moves to the top instead of being listed twice.
    const QString two = f.home.file(QStringLiteral("two.dat"));
    // The list goes from one, to two and one, and with the last open to one and two. Listing the
    // file again without moving it would give three entries.
    f.writeDatabase(two);
    f.open(two);
    f.open(one);
    QStringList listed;
    // Hidden entries are skipped, since only what the user sees in the menu counts.
    for (QAction* a : w.recentFileItems())
        if (a->isVisible()) listed << a->data().toString();
    QCOMPARE(listed, (QStringList{one, two}));
}

// The Timers window gets the focus after a load: its first control in tab order that takes
// typing has it (not the page's tab), so typing goes there at once.
void TestFileFlows::afterLoadTheFocusIsInTheTimersFirstControl() {
    MainWindowFixture f;
    f.startWithDatabase();
    KVXMain& w = *f.window;
    w.activateWindow();
    // Qt reports a focus widget only while a window of the application is active, so the check
    // below would find none without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWidget* timers = w.editorWindow(0)->widget();
    auto* first = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(first);
    QVERIFY(timers->isAncestorOf(first));
    // Walks the focus chain from the page to the focused field. Each widget passed on the way must
    // have a reason not to take the focus: hidden, disabled, not reachable by Tab, a tab widget or
    // its bar, or outside the page.
    QWidget* before = timers->nextInFocusChain();
    while (before != first) {
        QVERIFY(!before->isVisibleTo(timers) || !before->isEnabled() ||
                (before->focusPolicy() & Qt::TabFocus) != Qt::TabFocus ||
                qobject_cast<QTabWidget*>(before) || qobject_cast<QTabBar*>(before) ||
                !timers->isAncestorOf(before));
        before = before->nextInFocusChain();
    }
    // Its text selected: the first key replaces it.
    QCOMPARE(first->selectedText(), first->text());
    // The key goes to the window and not to the field, so Qt delivers it to whatever has the
    // focus. Sending it to the field directly would prove nothing about the focus.
    QTest::keyClick(w.windowHandle(), Qt::Key_7);
    QCOMPARE(first->text(), QStringLiteral("7"));
}

// The first close asks, saves to kept.dat and stays open; the second finds the model saved and
// ends without a question. Only one answer is scripted, and the titles cover both closes.
void TestFileFlows::closeAgainAfterSaving() {
    MainWindowFixture f;
    const QString one = f.startWithDatabase();
    KVXMain& w = *f.window;
    M.DataSaved = false;
    f.ui.answer(Answer::Yes);
    f.ui.saveFile(f.home.file(QStringLiteral("kept.dat")));
    w.close();
    QCOMPARE(f.ended, 0);
    w.close();
    QCOMPARE(f.ui.titles(), QStringList{"Save Database"});
    QCOMPARE(f.ended, 1);
    // Saving under a new name puts that name on top and moves the former database to second place.
    QCOMPARE(f.setting(QStringLiteral("LastKDFile(1)")), f.home.file(QStringLiteral("kept.dat")));
    QCOMPARE(f.setting(QStringLiteral("LastKDFile(2)")), one);
}

// The two lengths lie on either side of the limit: 40 still fits, 41 does not.
void TestFileFlows::captionShortensLongPaths_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("whole");
    QTest::newRow("40 characters in full") << 40 << true;
    QTest::newRow("41 characters: the file name only") << 41 << false;
}

void TestFileFlows::captionShortensLongPaths() {
    QFETCH(int, length);
    QFETCH(bool, whole);
    MainWindowFixture f;
    KVXMain& w = f.start();
    // Three characters for "/d/" and six for "/a.dat" leave the rest to the x's: 31 of them for a
    // length of 40, 32 for 41. The file need not exist, as the caption is built from the name
    // alone.
    M.DatFileName = QStringLiteral("/d/") + QString(length - 3 - 6, QLatin1Char('x')) +
                    QStringLiteral("/a.dat");
    QCOMPARE(M.DatFileName.size(), length);
    QCOMPARE(w.logic().fGetCaption(), QStringLiteral("Kestova KVX Programmer  7.02  ") +
                                          (whole ? M.DatFileName : QStringLiteral("a.dat")));
}

// Loads a file whose lock code equals the terminator. The loader reports it, the Unlock dialog
// follows, and afterwards the flag is cleared and the load has gone on to the Timers editor.
void TestFileFlows::accessCodeDialogAfterLoad() {
    MainWindowFixture f;
    f.startWithDatabase(/*lockEqualsTerminator=*/true);
    QCOMPARE(f.ui.titles(), QStringList{"Error!"}); // the loader's own box
    QCOMPARE(f.modals, QStringList{"Unlock"});
    QVERIFY(!M.LockEqualsTerminator);
    QCOMPARE(f.activeEditor(), QStringLiteral("Timers"));
}

void TestFileFlows::dialogsAskAsTheyShould() {
    MainWindowFixture f;
    const QString one = f.home.file(QStringLiteral("one.dat"));
    f.writeDatabase(one);
    f.start();
    f.ui.openFile(QStringLiteral("  ") + one + QStringLiteral("  "));
    f.click(QStringLiteral("mnuFileOpen"));
    QCOMPARE(M.DatFileName, one); // blanks around the chosen name are dropped
    // An empty choice cancels the dialog, but the request made to it is still recorded, which is
    // what the checks below read.
    f.ui.saveFile({});
    f.click(QStringLiteral("mnuFileSaveAs"));
    // Index 0 is the open request and index 1 the save request, in the order of the two clicks.
    QCOMPARE(f.ui.fileChoices.size(), 2);
    const FileChoice& o = f.ui.fileChoices[0];
    QCOMPARE(o.title, QStringLiteral("Open Controller Database File"));
    QCOMPARE(o.filter, QStringLiteral("KD900 Database Files (*.dat)|*.dat|All files (*.*)|*.*"));
    QVERIFY(o.fileMustExist && o.pathMustExist && o.hideReadOnly);
    QCOMPARE(o.fileName, QString());
    const FileChoice& s = f.ui.fileChoices[1];
    QCOMPARE(s.title, QStringLiteral("Save Controller Database File"));
    QCOMPARE(s.filter, QStringLiteral("KD900 Database Files (*.dat) | *.dat"));
    // QDir::filePath() joins folder and name, and returns a name that is already absolute
    // unchanged, so either way of making the proposal passes.
    QCOMPARE(QDir(s.initialDir).filePath(s.fileName), one); // proposes the current database
    // With the dialog's own prompt switched on, the user would be asked twice about the same file.
    QVERIFY(!s.overwritePrompt);                            // the flow asks itself
    QCOMPARE(f.ui.boxes[0].request.text,
             QStringLiteral("A SaveAs file was not selected\r\n\r\nThe data was NOT saved"));
}

// A save that fails must leave name, caption, recent list and the unsaved mark as they were, first
// through Save As and then through Exit.
void TestFileFlows::failedSaveKeepsEverything() {
    MainWindowFixture f;
    const QString one = f.startWithDatabase();
    KVXMain& w = *f.window;
    M.DataSaved = false;
    const QString caption = w.windowTitle();
    // The folder does not exist, so the write cannot succeed.
    const QString nowhere = f.home.file(QStringLiteral("no-such-folder/two.dat"));
    f.ui.saveFile(nowhere);
    f.click(QStringLiteral("mnuFileSaveAs"));
    QVERIFY(!f.ui.boxes.isEmpty()); // the writer said why
    QCOMPARE(M.DatFileName, one);
    QVERIFY(!M.DataSaved);
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(w.recentFileItems().value(0)->data().toString(), one);
    QVERIFY(!QFile::exists(nowhere));

    // Exit, Yes to saving, and the save fails: the program keeps running with the changes.
    f.ui.boxes.clear();
    f.ui.answer(Answer::Yes);
    f.ui.saveFile(nowhere);
    f.click(QStringLiteral("mnuFileExit"));
    // Only the first title is compared, because boxes about the failed write may follow the
    // question.
    QCOMPARE(f.ui.titles().value(0), QStringLiteral("Save Database"));
    QCOMPARE(f.ended, 0);
    QVERIFY(!M.DataSaved);
}

// Answering No to the loader's version question gives up the open halfway. The checks record that
// mixed state: the name and the recent list already point to the new file, but nothing counts as
// loaded and no editors remain.
void TestFileFlows::abandonedOpenShowsNoEditors() {
    MainWindowFixture f;
    f.startWithDatabase();
    KVXMain& w = *f.window;
    const QString caption = w.windowTitle();
    const QString other = f.home.file(QStringLiteral("other.dat"));
    f.writeDatabase(other);
    // Changes the firmware version in the otherwise ordinary file, which is what makes the loader
    // ask.
    QCOMPARE(WriteSetting(QStringLiteral("Version"), QStringLiteral("FirmwareVersion"),
                          QStringLiteral("528"), other),
             Success);
    f.ui.openFile(other);
    f.ui.answer(Answer::No);
    f.click(QStringLiteral("mnuFileOpen"));
    QCOMPARE(f.ui.titles(), QStringList{"VERSION DIFFERENCE"});
    QCOMPARE(M.DatFileName, other);
    QVERIFY(!M.DatFileLoaded);
    QCOMPARE(f.editorCount(), 0);
    // The caption is not renewed by an abandoned load, although DatFileName has changed.
    QCOMPARE(w.windowTitle(), caption);
    QVERIFY(w.tabStrip()->isEnabled()); // left as it was
    QCOMPARE(w.recentFileItems().value(0)->data().toString(), other);
}

// A database the user picks in the open or save dialog may be a symbolic link: saving writes
// the file it leads to, and the link stays.
void TestFileFlows::chosenDatabaseMayBeALink_data() {
    QTest::addColumn<bool>("saveAs"); // picked in the save dialog, else opened and saved
    QTest::newRow("opened, then saved") << false;
    QTest::newRow("chosen in Save As") << true;
}

void TestFileFlows::chosenDatabaseMayBeALink() {
    QFETCH(bool, saveAs);
    MainWindowFixture f;
    // The real file lives in another folder, so anything left beside the link can be told from
    // what belongs to the file itself.
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath(QStringLiteral("real.dat"));
    const QString link = f.home.file(QStringLiteral("mine.dat"));
    f.writeDatabase(real);
    QVERIFY(QFile::link(real, link));
    if (saveAs) {
        f.startWithDatabase();
        // The link leads to an existing file, so Save As asks before overwriting, just as for a
        // regular file.
        f.ui.answer(Answer::Yes); // overwrite
        f.ui.saveFile(link);
    } else {
        f.start();
        f.open(link);
        QCOMPARE(M.DatFileName, link);
    }
    // A value to look for in the real file afterwards, showing that the save reached it through
    // the link.
    M.HangTime1[1] = QStringLiteral("77");
    M.DataSaved = false;
    f.click(saveAs ? QStringLiteral("mnuFileSaveAs") : QStringLiteral("mnuFileSave"));

    QVERIFY(M.DataSaved);
    QCOMPARE(M.DatFileName, link);
    // Writing a new file and renaming it over the link would store the data too, but would replace
    // the link with a regular file.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadSetting(QStringLiteral("Timers"), QStringLiteral("HangTime1(1)"), real),
             QStringLiteral("77"));
    // Nothing was written beside the link.
    QCOMPARE(QDir(f.home.path())
                 .entryList({QStringLiteral("mine*"), QStringLiteral(".*")},
                            QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"mine.dat"});
}

// A device or a pipe chosen in the open dialog, or standing where a listed file was, is named
// for what it is rather than said not to exist; a pipe is never opened.
void TestFileFlows::openingSomethingThatIsNoFile_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("recent");
    QTest::newRow("open: /dev/zero") << "/dev/zero" << false;
    QTest::newRow("open: a pipe") << "pipe" << false;
    QTest::newRow("recent file: a pipe") << "pipe" << true;
}

void TestFileFlows::openingSomethingThatIsNoFile() {
    QFETCH(QString, what);
    QFETCH(bool, recent);
    MainWindowFixture f;
    KVXMain& w = f.start();
    // Stays empty in the /dev/zero row, where there is no pipe to watch. Otherwise it must live
    // until the count of openings is read at the end.
    std::unique_ptr<WatchedFifo> pipe;
    QString path = what;
    if (what == QLatin1String("pipe")) {
        path = f.home.file(QStringLiteral("pipe.dat"));
        pipe = std::make_unique<WatchedFifo>(path);
        QVERIFY(pipe->made());
    }
    if (recent) {
        w.logic().fUpdateFilesList(path);
        f.click(QStringLiteral("mnuFilesList(1)"));
    } else {
        f.ui.openFile(path);
        f.click(QStringLiteral("mnuFileOpen"));
    }
    QCOMPARE(f.ui.titles(), QStringList{"File Open Error"});
    QCOMPARE(f.ui.texts().first(),
             QStringLiteral("The file cannot be opened:\r\n") + path +
                 QStringLiteral("\r\n\r\nIt is a folder, a device or a pipe, not a regular file."));
    QCOMPARE(f.ui.beeps, 1);
    QVERIFY(!M.DatFileLoaded);
    // Opening a pipe for reading normally waits until someone opens it for writing, which would
    // hang the program. The kind of file therefore has to be found out without opening it.
    if (pipe) QCOMPARE(pipe->openings(), 0);
}

// A name typed in the save dialog without an extension is saved as a database, ".dat" added;
// one with an extension of its own keeps it. The overwrite question is about the file saved.
void TestFileFlows::saveAsGivesANameWithoutExtensionDat_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "A5"
                                  << "A5.dat";
    QTest::newRow("blanks around it") << " A5 "
                                      << "A5.dat";
    QTest::newRow(".dat") << "A5.dat"
                          << "A5.dat";
    QTest::newRow("another extension") << "A5.bak"
                                       << "A5.bak";
    // The extension has to be looked for in the last part of the path. Searching the whole path
    // would find the dot in "sub.d" and leave out ".dat".
    QTest::newRow("a dot in the folder only") << "sub.d/A5"
                                              << "sub.d/A5.dat";
}

void TestFileFlows::saveAsGivesANameWithoutExtensionDat() {
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    MainWindowFixture f;
    f.startWithDatabase();
    // The folder must be there beforehand, as a save into a missing one fails.
    QVERIFY(QDir(f.home.path()).mkpath(QStringLiteral("sub.d")));
    const QString path = f.home.file(saved);
    const QString chosen = TypedIn(f, typed);
    f.ui.saveFile(chosen);
    f.click(QStringLiteral("mnuFileSaveAs"));
    QCOMPARE(f.ui.fileChoices.last().defaultSuffix, QStringLiteral("dat"));
    QCOMPARE(M.DatFileName, path);
    QVERIFY(QFileInfo(path).isFile());
    // No file may appear under the bare name: typing A5 must create A5.dat only. Where the typed
    // name is the saved name, as with A5.bak, the second half of the condition holds instead.
    QVERIFY(!QFileInfo::exists(f.home.file(typed.trimmed())) || typed.trimmed() == saved);
    QVERIFY(f.ui.boxes.isEmpty());

    // Saved again under the same typed name: the question is about the file there now.
    f.ui.saveFile(chosen);
    // A5 itself does not exist, only A5.dat from the first save. The question can come only if
    // ".dat" is added before looking for an existing file.
    f.ui.answer(Answer::No);
    f.click(QStringLiteral("mnuFileSaveAs"));
    QCOMPARE(f.ui.titles(), QStringList{"Save Database"});
}

// File > Open of a name typed without ".dat" opens the database of that name when no file has
// the name as typed; a file of the name as typed is opened as it is, and a name with an
// extension of its own is not changed.
void TestFileFlows::openTakesTheDatFileOfANameTypedWithoutIt_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("files"); // in the folder beforehand
    QTest::addColumn<QString>("opened");    // "" when the open is refused
    QTest::newRow("the .dat file")
        << "myrepeater" << QStringList{"myrepeater.dat"} << "myrepeater.dat";
    QTest::newRow("blanks around the name")
        << " myrepeater " << QStringList{"myrepeater.dat"} << "myrepeater.dat";
    // Both files exist here, so the row decides the order: the name as typed is tried before
    // ".dat" is added.
    QTest::newRow("a file of the name as typed")
        << "myrepeater" << QStringList{"myrepeater", "myrepeater.dat"} << "myrepeater";
    QTest::newRow("neither") << "myrepeater" << QStringList{"other.dat"} << "";
    // myrepeater.bak.dat exists but must not be opened, since the typed name already has an
    // extension.
    QTest::newRow("an extension of its own")
        << "myrepeater.bak" << QStringList{"myrepeater.bak.dat"} << "";
}

void TestFileFlows::openTakesTheDatFileOfANameTypedWithoutIt() {
    QFETCH(QString, typed);
    QFETCH(QStringList, files);
    QFETCH(QString, opened);
    MainWindowFixture f;
    for (const QString& file : files) f.writeDatabase(f.home.file(file));
    f.start();
    const QString chosen = TypedIn(f, typed);
    f.ui.openFile(chosen);
    f.click(QStringLiteral("mnuFileOpen"));
    QCOMPARE(f.ui.fileChoices.last().defaultSuffix, QStringLiteral("dat"));
    if (opened.isEmpty()) {
        QCOMPARE(f.ui.titles(), QStringList{"File Open Error"});
        // The message gives the name as the user typed it, without blanks and without the ".dat"
        // that was tried.
        QCOMPARE(f.ui.texts().first(),
                 QStringLiteral("The file does not exist\r\n\r\n") + f.home.file(typed.trimmed()));
        QVERIFY(!M.DatFileLoaded);
        return;
    }
    QVERIFY(f.ui.boxes.isEmpty());
    QVERIFY(M.DatFileLoaded);
    QCOMPARE(M.DatFileName, f.home.file(opened));
}

// The open dialog itself takes such a name while it shows the database files (Qt's own dialog
// would not let it be opened); under "All files" a name is taken as typed.
void TestFileFlows::openDialogTakesTheDatFileOfANameTypedWithoutIt_data() {
    // Counted from 1: 1 is the database filter and 2 is "All files", in the order of the filter
    // string.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen"); // "" when the dialog does not take it
    QTest::newRow("only the .dat file") << 1 << "myrepeater"
                                        << "myrepeater.dat";
    QTest::newRow("in a folder below") << 1 << "sub/other"
                                       << "sub/other.dat";
    QTest::newRow("neither") << 1 << "nothing"
                             << "";
    // bare and bare.dat both exist, so the result shows which of the two the dialog took.
    QTest::newRow("all files: the name as typed") << 2 << "bare"
                                                  << "bare";
}

// Drives the real file dialog through GuiInteraction instead of the scripted answers.
// chooseOpenFile() does not return until the dialog is closed, so the typing is queued beforehand
// and runs inside the dialog's event loop.
void TestFileFlows::openDialogTakesTheDatFileOfANameTypedWithoutIt() {
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    for (const char* name : {"myrepeater.dat", "bare", "bare.dat", "sub/other.dat"})
        QVERIFY(writeBytes(dir.filePath(QLatin1String(name)), "[Version]\r\n"));
    FileChoice c;
    c.filter = QStringLiteral("KD900 Database Files (*.dat)|*.dat|All files (*.*)|*.*");
    c.filterIndex = filter;
    c.title = QStringLiteral("Open Controller Database File");
    c.initialDir = dir.path();
    c.fileMustExist = c.pathMustExist = c.hideReadOnly = true;
    c.defaultSuffix = QStringLiteral("dat");
    // Without this flag a dialog that could not be driven might pass for one that refused the
    // name, as both give an empty result.
    bool typedIn = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // "fileNameEdit" is the object name of the name field inside Qt's own dialog; a native
        // system dialog has no such child.
        auto* name =
            dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name) return;
        typedIn = true;
        name->setText(typed);
        // A name the dialog does not take gets Qt's own box over it ("File not found"): closed.
        QTimer::singleShot(0, [] {
            // Queued before Return is pressed, because the box would hold up keyClick() until it
            // is closed. If the name was taken there is no box, the cast gives null and nothing
            // happens.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->accept();
        });
        // Return, as the user presses it.
        QTest::keyClick(name, Qt::Key_Return);
        // A refused name leaves the dialog open. Rejecting it lets chooseOpenFile() return the
        // empty result such a row expects.
        if (dialog->isVisible()) dialog->reject();
    });
    GuiInteraction gui;
    const QString got = gui.chooseOpenFile(c);
    QVERIFY(typedIn);
    QCOMPARE(got, chosen.isEmpty() ? QString() : dir.filePath(chosen));
}

// A kvx.ini its owner may not write is not written on Exit, whoever runs the program: the
// "File Write Error" box names it, the file is as it was, and the program ends all the same.
void TestFileFlows::exitWithAReadOnlySettingsFileSaysSo() {
    MainWindowFixture f;
    // Writes a setting first so that the settings file exists and has contents to compare.
    f.setSetting(QStringLiteral("SerialDelay"), QStringLiteral("1"));
    f.start();
    const QByteArray before = readBytes(ProgramSettingsFile());
    // Done after the start, so it is the write on Exit that meets the read-only file.
    QVERIFY(QFile::setPermissions(ProgramSettingsFile(),
                                  QFileDevice::ReadOwner | QFileDevice::ReadOther));
    f.click(QStringLiteral("mnuFileExit"));
    QCOMPARE(f.ui.titles(), QStringList{"File Write Error"});
    QCOMPARE(f.ui.texts().first(),
             QStringLiteral("The file could not be written:\r\n") + ProgramSettingsFile() +
                 QStringLiteral("\r\n\r\nIt is read-only: its owner may not write it, and KVX "
                                "leaves such a file as it is."));
    QCOMPARE(f.ended, 1);
    QCOMPARE(readBytes(ProgramSettingsFile()), before);
    // Looks at the owner's write bit and not at what the current user may do, so it also holds
    // when run as root. The program must not make the file writable to get its settings in.
    QVERIFY(!QFileInfo(ProgramSettingsFile()).permission(QFileDevice::WriteOwner));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFileFlows)
#include "test_file_flows.moc"
