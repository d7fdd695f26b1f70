// The toolbar and the remaining menus of the main window: reset, RTC and DVR options with
// their reloads, error log, About, manual send and test pad, and the port test on a real
// pseudo-terminal.

#include "main_window_fixture.h"

#include "link/adapters/serial_port_qt.h"
#include "model/seams/serialport.h"
#include "shell/link_settings.h"
#include "shell/settings_file.h"
#include "shell/widgets/about.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/support/manual_clock.h"
#include "tools/kd900sim/memory_image.h"
#include "tools/kd900sim/simulator.h"

#include <QLabel>
#include <QTest>
#include <optional>
#include <pty.h>
#include <unistd.h>

using namespace kvx;
using namespace kvx::test;

namespace {

// The real serial port, installed for one test.
struct RealPort {
    // The constructor's body runs once the port member exists, and the destructor's body runs
    // before that member is destroyed, so the installed pointer does not outlive the port it
    // points to.
    RealPort() { setSerialPort(&port); }
    ~RealPort() { setSerialPort(nullptr); }
    QtSerialPort port;
};

// A simulated controller on the real serial port, kept in step with the program: once the
// window has started, the main window's serial timers tick with it (SteppedTicks), so that a
// busy machine cannot pass a time-out while the controller is still answering. Made after the
// window's fixture, so that it goes first.
struct ControllerInStep : SimulatedController {
    // Empty until stepWith is called. As a member of the derived struct it is destroyed before the
    // simulator and the port in the base.
    std::optional<SteppedTicks> ticking;
    // Call it after the window has started. A second call would end the earlier stepping before
    // the new one begins. A higher yieldsPerTick gives the simulator more turns for each timer
    // tick, which a long transfer needs.
    void stepWith(ScriptedUi& ui, int yieldsPerTick = 1) {
        ticking.emplace(inStep, ui, yieldsPerTick);
    }
};

// The whole transcript in order, so that a comparison with it also shows that nothing else reached
// the controller.
QStringList lines(const kd900sim::Simulator& sim) {
    QStringList out;
    for (const auto& e : sim.transcript()) out << QString::fromLatin1(e.line);
    return out;
}

} // namespace

// Qt Test runs these slots in the order of their declaration. The slots that drive the window each
// build a MainWindowFixture of their own, so that recorded boxes and scripted answers are not
// carried over from one to the next. Results are read in three places: the boxes recorded in f.ui,
// the model M, and the database file on disk.
class TestMainMenus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resetNeedsTheSerialLink();
    void resetSendsTheResetCommand();
    void portTestOnPseudoTerminal();
    void setClockOverTheSerialLink();
    void downloadEndsWithTheNewDatabaseOpen();
    void failedDownloadLeavesNoDatabaseShown();
    void downloadAndImportGoThroughTheWindow();
    void uploadAsksTheControllerThenOpensTheWindow();
    void rtcNoCancelledLeavesTheFile();
    void rtcNoConfirmedWritesAndReloads();
    void rtcYesAlreadyTickedAsksNothing();
    void optionReloadAsksAboutUnsavedChanges();
    // Qt Test does not count a slot ending in _data as a test: it calls it first, to fill the
    // table of rows for the slot of the same name without the ending.
    void theUnsavedQuestionOfAReloadSpeaksOfAReload_data();
    void theUnsavedQuestionOfAReloadSpeaksOfAReload();
    void dvrWriteReloadsFromDisk();
    void reloadAbandonedAtTheVersionQuestion();
    void errorLog();
    void aboutShowsTheProgram();
    void modalWindowsAndTheirGuard();
};

void TestMainMenus::resetNeedsTheSerialLink() {
    MainWindowFixture f;
    f.start();
    f.click(QStringLiteral("Toolbar1(9)"));
    QCOMPARE(f.ui.texts(),
             QStringList{"This feature can only be used with a direct serial connection"});
    QCOMPARE(f.ui.titles(), QStringList{"KVX"});
}

// ComPort holds the number of the COMn key to use: "2" picks COM2, which holds the path of the
// simulator's device. Both settings are written before start(); the download test writes them
// later and so has to call ReadLinkSettings itself. No stepping is needed here, as the program
// awaits no answer.
void TestMainMenus::resetSendsTheResetCommand() {
    MainWindowFixture f;
    ControllerInStep c;
    QVERIFY2(c.sim.isRunning(), qPrintable(c.sim.errorString()));
    f.setSetting(QStringLiteral("COM2"), c.sim.devicePath(), QStringLiteral("Ports"));
    f.setSetting(QStringLiteral("ComPort"), QStringLiteral("2"));
    f.start();
    f.click(QStringLiteral("Toolbar1(9)"));
    QCOMPARE(f.ui.boxes.size(), 0);
    // The program has already let go of the port when the click returns, although the controller
    // may not have read the command yet.
    QVERIFY(!c.port.isOpen());
    QVERIFY(c.settle()); // the reset is not answered: the simulator may read it later
    QCOMPARE(lines(c.sim), QStringList{"8*95420"});
}

void TestMainMenus::setClockOverTheSerialLink() {
    // Made before the window and destroyed after it, so that the window lives wholly under this
    // fixed time.
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(17, 8, 9)));
    MainWindowFixture f;
    ControllerInStep c;
    f.setSetting(QStringLiteral("COM1"), c.sim.devicePath(), QStringLiteral("Ports"));
    f.setSetting(QStringLiteral("ComPort"), QStringLiteral("1"));
    f.start();
    c.stepWith(f.ui);
    f.click(QStringLiteral("Toolbar1(10)"));
    // The date goes first, then the time, each as three pairs of digits with leading zeros: 4
    // March 2026 ends the first command as 03 04 26 (month, day, year), and 17:08:09 ends the
    // second as 17 08 09.
    QCOMPARE(lines(c.sim), (QStringList{"1*5101030426", "1*5100170809"}));
    QCOMPARE(f.ui.titles(), QStringList{"Done"});
    QCOMPARE(f.ui.texts(), QStringList{"Clock and Calendar have been successfully set"});
    QVERIFY(!c.port.isOpen());
    QVERIFY(!M.CommError && !M.PortError);
}

void TestMainMenus::downloadEndsWithTheNewDatabaseOpen() {
    MainWindowFixture f;
    ControllerInStep c;
    kd900sim::Simulator& sim = c.sim;
    const QString one = f.home.file(QStringLiteral("one.dat"));
    f.writeDatabase(one);
    {
        // The controller holds what one.dat holds, with another hang time on port 2.
        KVXMain& w = f.start();
        f.open(one);
        M.HangTime1[2] = QStringLiteral("123");
        // The main image and both sets of records are made from this one copy, so that they agree
        // with each other. The 123 is set in the model alone and not saved, so one.dat keeps its
        // own hang time.
        const kvx::ControllerSettings config = M;
        kd900sim::ServeMainImage(sim, config);
        sim.setRecords(kd900sim::Dump::RTC, kd900sim::EncodeRtcRecords(config));
        sim.setRecords(kd900sim::Dump::AP, kd900sim::EncodeApRecords(config));
        Q_UNUSED(w);
    }
    // Keeps the question about unsaved changes from coming up at the click on download.
    M.DataSaved = true;
    f.setSetting(QStringLiteral("COM1"), sim.devicePath(), QStringLiteral("Ports"));
    f.setSetting(QStringLiteral("ComPort"), QStringLiteral("1"));
    // The window is already running, so the new port settings have to be read again before the
    // click.
    ReadLinkSettings();
    f.ui.boxes.clear();
    KVXMain& w = *f.window;
    // A download moves whole memory images, far more than the answer to a single command, hence
    // more yields for each tick.
    c.stepWith(f.ui, SteppedTicks::ForWholeImages);
    f.click(QStringLiteral("Toolbar1(6)"));

    QVERIFY2(M.DatFileLoaded, qPrintable(f.ui.titles().join(QStringLiteral(" | "))));
    QVERIFY(M.DownloadMode);
    // The download opens a database file of its own and does not take over one.dat.
    QVERIFY(QFileInfo(M.DatFileName).fileName().startsWith(QStringLiteral("Dwnld_")));
    QCOMPARE(M.HangTime1[2], QStringLiteral("123"));
    QCOMPARE(f.editorCount(), 11);
    QCOMPARE(w.recentFileItems().value(0)->data().toString(), M.DatFileName);
    QCOMPARE(w.windowTitle(), w.logic().fGetCaption());
    QVERIFY(w.tabStrip()->isEnabled());
    QCOMPARE(f.activeEditor(), QStringLiteral("Timers"));
    QVERIFY(!c.port.isOpen());
}

// The download clears the open database before it asks the controller; when it fails, the
// window must not go on naming that database.
void TestMainMenus::failedDownloadLeavesNoDatabaseShown() {
    MainWindowFixture f;
    // A path in the test's own home directory where no device exists, so that opening the port
    // fails.
    f.setSetting(QStringLiteral("COM1"), f.home.file(QStringLiteral("no-such-device")),
                 QStringLiteral("Ports"));
    f.setSetting(QStringLiteral("ComPort"), QStringLiteral("1"));
    f.startWithDatabase();
    KVXMain& w = *f.window;
    // Makes sure that the caption names a file beforehand; otherwise the check of the caption
    // after the failure would prove nothing.
    QVERIFY(w.windowTitle().endsWith(QStringLiteral(".dat")));
    M.DataSaved = true;
    f.ui.boxes.clear();
    f.ui.answer(Answer::Yes); // confirm the download
    f.click(QStringLiteral("Toolbar1(6)"));
    // Looks for the title among the others, because the box that confirms the download is recorded
    // too.
    QVERIFY(f.ui.titles().contains(QStringLiteral("Download Error")));
    QVERIFY(!M.DatFileLoaded);
    QCOMPARE(f.editorCount(), 0);
    QCOMPARE(w.windowTitle(), M.ProgramVersion);
    QVERIFY(!w.tabStrip()->isEnabled());
    QVERIFY(!f.item(QStringLiteral("mnuRTC"))->isEnabled());
}

void TestMainMenus::downloadAndImportGoThroughTheWindow() {
    MainWindowFixture f;
    f.startWithDatabase();
    // The guard of the window stops both.
    M.AnalogPendingEdit = 2;
    // The Analog edit is pending before the tab changes, yet just two questions are expected
    // below, one for each click: the move to tab 4 asks nothing.
    f.window->tabStrip()->setCurrentIndex(4);
    f.click(QStringLiteral("Toolbar1(6)"));
    f.click(QStringLiteral("mnuImportLinux"));
    QCOMPARE(f.ui.titles(), QStringList(2, QStringLiteral("Unapplied Analog Changes")));
    M.AnalogPendingEdit = -1;
    // The import asks for its files with the window's open dialog.
    f.ui.boxes.clear();
    f.click(QStringLiteral("mnuImportLinux"));
    // QVERIFY leaves the test when it fails, so last() below is not called on an empty list.
    QVERIFY(!f.ui.fileChoices.isEmpty());
    QCOMPARE(f.ui.fileChoices.last().filter,
             QStringLiteral("Linux Memory Download (*.mem)|*.mem|All files (*.*)|*.*"));
    QVERIFY(f.ui.fileChoices.last().fileMustExist);
}

void TestMainMenus::uploadAsksTheControllerThenOpensTheWindow() {
    MainWindowFixture f;
    ControllerInStep c;
    f.setSetting(QStringLiteral("COM3"), c.sim.devicePath(), QStringLiteral("Ports"));
    f.setSetting(QStringLiteral("ComPort"), QStringLiteral("3"));
    f.startWithDatabase();
    c.stepWith(f.ui);
    M.TimersPendingEdit = 1;
    f.click(QStringLiteral("Toolbar1(7)"));
    QCOMPARE(f.ui.titles(), QStringList{"Unapplied Timer Changes"});
    QCOMPARE(f.modals, QStringList());
    M.TimersPendingEdit = -1;
    f.click(QStringLiteral("mnuKD900Upload"));
    QCOMPARE(f.modals, QStringList{"Update"});
    // One request in the whole transcript: the refused click on the toolbar sent nothing, and the
    // upload asked for the version before its window opened.
    QCOMPARE(lines(c.sim), QStringList{"1GetVersion"});
    QVERIFY(!c.port.isOpen());
}

void TestMainMenus::portTestOnPseudoTerminal() {
    int master = -1, slave = -1;
    char name[256] = {};
    // openpty writes the path of the slave side into name; the program opens that path as if it
    // were a serial device. The master stays open until the window is gone.
    QVERIFY(openpty(&master, &slave, name, nullptr, nullptr) == 0);
    RealPort real;
    QtSerialPort& port = real.port;
    {
        // The fixture lives in an inner block so that the window is destroyed while the real port
        // is still installed and the terminal is still open.
        MainWindowFixture f;
        f.setSetting(QStringLiteral("COM7"), QString::fromLocal8Bit(name), QStringLiteral("Ports"));
        f.setSetting(QStringLiteral("COM8"), f.home.file(QStringLiteral("no-such-device")),
                     QStringLiteral("Ports"));
        KVXMain& w = f.start();
        f.click(QStringLiteral("mnuCom(7)"));
        QCOMPARE(f.ui.boxes.size(), 0);
        QVERIFY(!port.isOpen());
        QVERIFY(w.item(QStringLiteral("mnuCom(7)"))->isChecked());
        f.click(QStringLiteral("mnuCom(8)"));
        QCOMPARE(f.ui.titles(), QStringList{"Com Port"});
        QVERIFY(
            f.ui.texts().at(0).startsWith(QStringLiteral("ComPort 8 does not currently exist")));
        // The choice of port 8 stands although its device is missing: the test of the port warns
        // but does not put the tick back on port 7.
        QVERIFY(w.item(QStringLiteral("mnuCom(8)"))->isChecked());
    }
    ::close(master);
    ::close(slave);
}

void TestMainMenus::rtcNoCancelledLeavesTheFile() {
    MainWindowFixture f;
    const QString one = f.startWithDatabase();
    QVERIFY(M.HasRTC); // as the file says
    const QByteArray before = readBytes(one);
    f.ui.answer(Answer::Cancel);
    f.click(QStringLiteral("mnuRTCno"));
    QCOMPARE(f.ui.titles(), QStringList{"Change RTC Status"});
    QCOMPARE(f.ui.boxes[0].request.buttons, Buttons::OKCancel);
    // The second of OK and Cancel, so the default choice leaves the file as it is.
    QCOMPARE(f.ui.boxes[0].request.defaultButton, 2);
    QCOMPARE(readBytes(one), before);
    QVERIFY(M.HasRTC);
    // A click on a checkable item can move the tick by itself, so both ticks are checked after the
    // cancel.
    QVERIFY(f.item(QStringLiteral("mnuRTCyes"))->isChecked());
    QVERIFY(!f.item(QStringLiteral("mnuRTCno"))->isChecked());
}

void TestMainMenus::rtcNoConfirmedWritesAndReloads() {
    MainWindowFixture f;
    const QString one = f.startWithDatabase();
    KVXMain& w = *f.window;
    const QString caption = w.windowTitle();
    f.ui.answer(Answer::OK);
    f.click(QStringLiteral("mnuRTCno"));
    QCOMPARE(
        f.ui.texts(),
        QStringList{
            "You are changing this file from RTC-YES (the controller HAS an RTC) to RTC-NO (the "
            "controller does NOT have an RTC).  This will block access to message macros 41-70, "
            "remote base memories 11-40, and DTMF 21-50\r\n\r\nPlease confirm this change\r\n\r\n"
            "OK to confirm that you want to make the change\r\nCANCEL to cancel the change and "
            "leave the file as RTC-YES"});
    // Read from the file and not from M: the change is on disk without any save by the user.
    QCOMPARE(ReadSetting(QStringLiteral("Version"), QStringLiteral("HasRTC"), one),
             QStringLiteral("0"));
    QVERIFY(!M.HasRTC);
    QVERIFY(f.item(QStringLiteral("mnuRTCno"))->isChecked());
    QVERIFY(!f.item(QStringLiteral("mnuRTCyes"))->isChecked());
    QCOMPARE(f.editorCount(), 11);
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(f.activeEditor(), QStringLiteral("Timers"));
}

void TestMainMenus::rtcYesAlreadyTickedAsksNothing() {
    MainWindowFixture f;
    const QString one = f.startWithDatabase();
    // A marker put into the file behind the program's back. It has become 1 after the click, which
    // shows that the item writes its value even when it is already ticked.
    WriteDatabaseSetting(QStringLiteral("Version"), QStringLiteral("HasRTC"), QStringLiteral("x"),
                         one);
    f.click(QStringLiteral("mnuRTCyes"));
    QCOMPARE(f.ui.boxes.size(), 0);
    QCOMPARE(ReadSetting(QStringLiteral("Version"), QStringLiteral("HasRTC"), one),
             QStringLiteral("1"));
    QVERIFY(M.DatFileLoaded);
}

void TestMainMenus::optionReloadAsksAboutUnsavedChanges() {
    MainWindowFixture f;
    const QString one = f.startWithDatabase();
    KVXMain& w = *f.window;
    const QByteArray before = readBytes(one);

    M.TimersPendingEdit = 2;
    f.click(QStringLiteral("mnuDVRNoWrite"));
    QCOMPARE(f.ui.titles(), QStringList{"Unapplied Timer Changes"});
    M.TimersPendingEdit = -1;

    M.DataSaved = false;
    f.ui.answer(Answer::Cancel);
    f.click(QStringLiteral("mnuRTCno"));
    // The title "Change RTC Status" is absent: the question about unsaved changes comes before the
    // RTC confirmation, and Cancel there ends the whole action.
    QCOMPARE(f.ui.titles(),
             (QStringList{"Unapplied Timer Changes", "UNSAVED CHANGES IN YOUR DAT FILE"}));
    QCOMPARE(readBytes(one), before);
    QVERIFY(!M.DataSaved);
    QCOMPARE(f.editorCount(), 11);
    Q_UNUSED(w);
}

// The RTC and DVR items read the same file again: the question does not speak of another one.
void TestMainMenus::theUnsavedQuestionOfAReloadSpeaksOfAReload_data() {
    QTest::addColumn<QString>("item");
    for (const char* item : {"mnuRTCyes", "mnuRTCno", "mnuDVRWrite", "mnuDVRNoWrite"})
        QTest::newRow(item) << QString::fromLatin1(item);
}
void TestMainMenus::theUnsavedQuestionOfAReloadSpeaksOfAReload() {
    QFETCH(QString, item);
    MainWindowFixture f;
    f.startWithDatabase();
    // The flag alone brings up the question; no value of the model has to differ from the file.
    M.DataSaved = false;
    f.ui.answer(Answer::Cancel);
    f.click(item);
    QCOMPARE(f.ui.titles(), QStringList{"UNSAVED CHANGES IN YOUR DAT FILE"});
    QCOMPARE(f.ui.texts().first(),
             QStringLiteral("You have not saved your current .DAT file changes.\r\n"
                            "All changes will be lost unless you save the file.\r\n\r\n"
                            "Do you want to save the current .DAT file before it is reloaded?"));
}

void TestMainMenus::dvrWriteReloadsFromDisk() {
    MainWindowFixture f;
    const QString one = f.startWithDatabase();
    M.HangTime1[1] = QStringLiteral("99"); // applied, not saved
    M.DataSaved = false;
    // No goes on without saving: DVRWrite is written to the file, the file is read again, and the
    // 99 held only in memory is lost.
    f.ui.answer(Answer::No);
    f.click(QStringLiteral("mnuDVRWrite"));
    QCOMPARE(f.ui.titles(), QStringList{"UNSAVED CHANGES IN YOUR DAT FILE"});
    QCOMPARE(ReadSetting(QStringLiteral("Version"), QStringLiteral("DVRWrite"), one),
             QStringLiteral("1"));
    QVERIFY(M.DVRWrite);
    QVERIFY(M.HangTime1[1] != QStringLiteral("99"));
    QVERIFY(f.item(QStringLiteral("mnuDVRWrite"))->isChecked());
    QVERIFY(!f.item(QStringLiteral("mnuDVRNoWrite"))->isChecked());
    QCOMPARE(f.editorCount(), 11);
}

void TestMainMenus::reloadAbandonedAtTheVersionQuestion() {
    MainWindowFixture f;
    const QString one = f.startWithDatabase();
    // Written straight to the file while the database is open, so the program first meets the
    // other version when the DVR item makes it read the file again.
    QCOMPARE(WriteSetting(QStringLiteral("Version"), QStringLiteral("FirmwareVersion"),
                          QStringLiteral("528"), one),
             Success);
    f.ui.answer(Answer::No); // do not go on with a database for other firmware
    f.click(QStringLiteral("mnuDVRNoWrite"));
    QCOMPARE(f.ui.titles(), QStringList{"VERSION DIFFERENCE"});
    QVERIFY(!M.DatFileLoaded);
    QCOMPARE(f.editorCount(), 0); // nothing to edit: no empty editors a save could write back
    // With no database loaded, a save only shows a box. The two reads below confirm that the file
    // keeps its version and its timer values.
    f.click(QStringLiteral("mnuFileSave"));
    QCOMPARE(f.ui.titles(), (QStringList{"VERSION DIFFERENCE", "Save Database"}));
    QCOMPARE(ReadSetting(QStringLiteral("Version"), QStringLiteral("FirmwareVersion"), one),
             QStringLiteral("528"));
    QVERIFY(!ReadSetting(QStringLiteral("Timers"), QStringLiteral("HangTime1(1)"), one).isEmpty());
}

void TestMainMenus::errorLog() {
    MainWindowFixture f;
    f.start();
    f.click(QStringLiteral("mnuErrorLog"));
    QCOMPARE(f.ui.titles(), QStringList{"View Error Log"});
    QCOMPARE(f.ui.viewed, QStringList());

    // Three cases in turn: no log to show gives a box, an existing log goes to the viewer without
    // a new box, and a viewer that fails gives a box naming the path.
    M.ErrorLogPath = f.home.file(QStringLiteral("error log.txt"));
    QVERIFY(writeBytes(M.ErrorLogPath, "RESULTS OF dat EDIT/VALIDATION\r\n"));
    f.click(QStringLiteral("mnuErrorLog"));
    QCOMPARE(f.ui.viewed, QStringList{M.ErrorLogPath});
    QCOMPARE(f.ui.boxes.size(), 1);

    f.ui.viewerWorks = false;
    f.click(QStringLiteral("mnuErrorLog"));
    QCOMPARE(f.ui.boxes.size(), 2);
    QVERIFY(f.ui.texts().at(1).contains(M.ErrorLogPath));
}

void TestMainMenus::aboutShowsTheProgram() {
    About about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About KVX Programmer"));
    QCOMPARE(about.lblVersion->text(), QStringLiteral("Version 7.0.2"));
    QCOMPARE(about.lblProductName->text(), QStringLiteral("KVX KD900 Programmer"));
    about.show();
    // Called directly in place of a press on the button; it has to close the window.
    about.OK_Click();
    QVERIFY(!about.isVisible());
    Company company;
    QCOMPARE(company.windowTitle(), QStringLiteral("Company Information"));
}

void TestMainMenus::modalWindowsAndTheirGuard() {
    MainWindowFixture f;
    const QString one = f.startWithDatabase();
    // 0 already counts as a pending edit; -1 means none. Of the four items clicked below only
    // manual send is held back by it, so the other three windows open and a single question is
    // asked.
    M.TimersPendingEdit = 0;
    f.click(QStringLiteral("MnuManualData"));
    f.click(QStringLiteral("MnuTestPad"));
    f.click(QStringLiteral("mnuAbout"));
    f.click(QStringLiteral("mnuCompany"));
    QCOMPARE(f.ui.titles(), QStringList{"Unapplied Timer Changes"});
    QCOMPARE(f.modals, (QStringList{"TestPad", "About", "Company"}));
    M.TimersPendingEdit = -1;
    f.click(QStringLiteral("MnuManualData"));
    QCOMPARE(f.modals.last(), QStringLiteral("ManualSend"));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestMainMenus)
#include "test_main_menus.moc"
