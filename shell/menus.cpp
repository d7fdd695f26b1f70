// The toolbar and the menus that are neither files nor link configuration: reset, clock,
// RTC and DVR options of the open database, error log, About, company information, manual
// send, test pad, and the controller transfers that other parts of the program carry out.

#include "editors/scheduler/scheduler_logic.h"
#include "link/serial.h"
#include "link/upload_entry.h"
#include "model/seams/errors.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/system_error.h"
#include "model/text.h"
#include "shell/main_window_logic.h"
#include "shell/settings_file.h"
#include "storage/file_load.h"
#include "storage/file_write.h"

#include <QFileInfo>

namespace kvx {

namespace {

const QString Version = QStringLiteral("Version");

QString rtcChangeText(bool toYes) {
    const QString from = toYes ? QStringLiteral("RTC-NO (the controller does NOT have an RTC)")
                               : QStringLiteral("RTC-YES (the controller HAS an RTC)");
    const QString to = toYes ? QStringLiteral("RTC-YES (the controller HAS an RTC)")
                             : QStringLiteral("RTC-NO (the controller does NOT have an RTC)");
    const QString effect =
        toYes ? QStringLiteral("  This will provide access to message macros 41-70, remote base "
                               "memories 11-40, and DTMF 21-50")
              : QStringLiteral("  This will block access to message macros 41-70, remote base "
                               "memories 11-40, and DTMF 21-50");
    return QStringLiteral("You are changing this file from ") + from + QStringLiteral(" to ") + to +
           QStringLiteral(".") + effect + CrLf + CrLf +
           QStringLiteral("Please confirm this change") + CrLf + CrLf +
           QStringLiteral("OK to confirm that you want to make the change") + CrLf +
           QStringLiteral("CANCEL to cancel the change and leave the file as ") +
           (toYes ? QStringLiteral("RTC-NO") : QStringLiteral("RTC-YES"));
}

} // namespace

void RunHandler(const char* procedure, const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        ShowSystemError(QStringLiteral("KVXMain"), QString::fromLatin1(procedure), {}, {});
    }
}

void MainWindowLogic::Toolbar1_ButtonClick(int button) {
    switch (button) {
    case 1:
        mnuFileOpen_Click();
        break;
    case 2:
        mnuFileSave_Click();
        break;
    case 6:
        mnuKD900Download_Click();
        break;
    case 7:
        mnuKD900Upload_Click();
        break;
    case 9:
        ResetController();
        break;
    case 10:
        mnuSetClock_Click();
        break;
    default:
        break; // separators
    }
}

void MainWindowLogic::ResetController() {
    if (M.ComPort == 0) {
        MsgBox(QStringLiteral("This feature can only be used with a direct serial connection"));
        return;
    }
    if (!serialPort().isOpen()) OpenSerialPort();
    SendStr(QStringLiteral("8*95420\r")); // writes nothing when the port could not be opened
    serialPort().close();
}

// The scheduler's clock setting needs nothing of its window, so none is made for it.
void MainWindowLogic::mnuSetClock_Click() {
    SchedulerLogic::ClockSet_Click();
}

void MainWindowLogic::mnuKD900Upload_Click() {
    UploadEntryHooks hooks;
    hooks.checkUnappliedChanges = [this] { return fCheckUnappliedChanges(); };
    hooks.showUpdate = [this] { view_.showModal(ModalWindow::Update); };
    kvx::mnuKD900Upload_Click(hooks);
}

void MainWindowLogic::mnuKD900Download_Click() {
    kvx::mnuKD900Download_Click();
    showWhetherDatabaseOpen();
}

void MainWindowLogic::mnuImportLinux_Click() {
    kvx::mnuImportLinux_Click();
    showWhetherDatabaseOpen();
}

// Both flows clear the open database before they read the controller's memory; when they end
// without a new one, the window goes back to how it starts instead of naming the old file.
void MainWindowLogic::showWhetherDatabaseOpen() {
    if (M.DatFileLoaded) return;
    menus_.caption = M.ProgramVersion;
    menus_.rtcEnabled = false;
    menus_.dvrEnabled = false;
    menus_.tabsEnabled = false;
    view_.refresh();
}

// The RTC and DVR options are written into the open database, which is then loaded again
// from disk. Unapplied and unsaved edits would be lost by that, so both are asked about first.
bool MainWindowLogic::readyToReload() {
    return fCheckUnappliedChanges() == Success && unsavedPromptBeforeLoad(true);
}

void MainWindowLogic::reloadDatabase() {
    fUnloadForms();
    FileLoad();
    // A load abandoned at its version question leaves an empty model: no editors for it.
    if (M.DatFileLoaded) AfterLoad(AfterLoadVariant::Reload);
}

// RTC-YES and RTC-NO: asks only when the file changes its option.
void MainWindowLogic::chooseRTC(bool hasRTC) {
    if (!readyToReload()) return;
    if (M.HasRTC != hasRTC && MsgBox(rtcChangeText(hasRTC), Buttons::OKCancel, Icon::Question,
                                     QStringLiteral("Change RTC Status"), 2) != Answer::OK)
        return;
    if (!WriteDatabaseSetting(Version, QStringLiteral("HasRTC"),
                              hasRTC ? QStringLiteral("1") : QStringLiteral("0"), M.DatFileName))
        return;
    M.HasRTC = hasRTC;
    tickRTC(hasRTC);
    reloadDatabase();
}

void MainWindowLogic::mnuRTCyes_Click() {
    chooseRTC(true);
}

void MainWindowLogic::mnuRTCno_Click() {
    chooseRTC(false);
}

void MainWindowLogic::chooseDVRWrite(bool write) {
    if (!readyToReload()) return;
    if (!WriteDatabaseSetting(Version, QStringLiteral("DVRWrite"),
                              write ? QStringLiteral("1") : QStringLiteral("0"), M.DatFileName))
        return;
    tickDVRWrite(write);
    M.DVRWrite = write;
    reloadDatabase();
}

void MainWindowLogic::mnuDVRWrite_Click() {
    chooseDVRWrite(true);
}

void MainWindowLogic::mnuDVRNoWrite_Click() {
    chooseDVRWrite(false);
}

void MainWindowLogic::mnuErrorLog_Click() {
    const QString title = QStringLiteral("View Error Log");
    if (M.ErrorLogPath.isEmpty()) {
        MsgBox(QStringLiteral("There is no error log yet.") + CrLf +
                   QStringLiteral("The error log is written each time a database file is loaded."),
               Buttons::OK, Icon::Information, title);
        return;
    }
    if (!QFileInfo(M.ErrorLogPath).isFile()) {
        MsgBox(QStringLiteral("The error log was not found:") + CrLf + M.ErrorLogPath, Buttons::OK,
               Icon::Exclamation, title);
        return;
    }
    if (!ui().openInViewer(M.ErrorLogPath))
        MsgBox(QStringLiteral("No viewer could show the error log:") + CrLf + M.ErrorLogPath,
               Buttons::OK, Icon::Exclamation, title);
}

void MainWindowLogic::mnuAbout_Click() {
    view_.showModal(ModalWindow::About);
}

void MainWindowLogic::mnuCompany_Click() {
    view_.showModal(ModalWindow::Company);
}

void MainWindowLogic::MnuManualData_Click() {
    if (fCheckUnappliedChanges() == Success) view_.showModal(ModalWindow::ManualSend);
}

void MainWindowLogic::MnuTestPad_Click() {
    view_.showModal(ModalWindow::TestPad);
}

} // namespace kvx
