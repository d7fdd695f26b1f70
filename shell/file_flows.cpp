// Open, recent file, save, save as, exit and window close, and the sequence every load
// ends with.

#include "model/regular_file.h"
#include "model/seams/errors.h"
#include "model/seams/interaction.h"
#include "model/seams/programfolder.h"
#include "model/seams/serialport.h"
#include "model/system_error.h"
#include "model/text.h"
#include "model/utilities.h"
#include "shell/main_window_logic.h"
#include "storage/file_load.h"
#include "storage/file_write.h"
#include "storage/program_settings.h"

#include <QFileInfo>

namespace kvx {

namespace {

constexpr int CaptionPathLimit = 40;

// Without a loaded database a save would write a blank model over the file named last
// (a load abandoned at the version question leaves exactly that).
void refuseSaveWithoutDatabase() {
    MsgBox(QStringLiteral("No database file is open, so there is nothing to save.") + CrLf + CrLf +
               QStringLiteral("Open a .DAT file or download from the controller first."),
           Buttons::OK, Icon::Exclamation, QStringLiteral("Save Database"));
}

// The open boxes' text for a chosen path where a folder, a device or a pipe stands: it exists,
// but it is no database.
QString NotRegularWords(const QString& path) {
    return QStringLiteral("The file cannot be opened:") + CrLf + path + CrLf + CrLf +
           QStringLiteral("It is ") + NotRegularFileWords() + QLatin1Char('.');
}

} // namespace

bool MainWindowLogic::databaseLoaded() const {
    return M.DatFileLoaded && !M.DatFileName.isEmpty();
}

// Asked before a file replaces the model, another one or (`reload`) the same one read again
// from disk. false: the flow stops.
bool MainWindowLogic::unsavedPromptBeforeLoad(bool reload) {
    if (M.DataSaved) return true;
    const Answer a = MsgBox(
        QStringLiteral("You have not saved your current .DAT file changes.") + CrLf +
            QStringLiteral("All changes will be lost unless you save the file.") + CrLf + CrLf +
            (reload ? QStringLiteral("Do you want to save the current .DAT file before it is "
                                     "reloaded?")
                    : QStringLiteral("Do you want to save the current .DAT file before opening a "
                                     "different .DAT file?")),
        Buttons::YesNoCancel, Icon::Exclamation,
        QStringLiteral("UNSAVED CHANGES IN YOUR DAT FILE"));
    if (a == Answer::Cancel) return false;
    // A save that was cancelled or failed stops the flow: the changes are still unsaved.
    if (a == Answer::Yes) return mnuFileSaveAs_Click() == Success;
    return true;
}

void MainWindowLogic::loadDatabase(const QString& path) {
    M.DatFileName = path;
    fUpdateFilesList(M.DatFileName);
    M.DownloadMode = false;
    fUnloadForms();
    FileLoad();
}

void MainWindowLogic::mnuFileOpen_Click() {
    QString location;
    try {
        if (fCheckUnappliedChanges() != Success) return;
        if (!unsavedPromptBeforeLoad()) return;
        location = QStringLiteral("get KDFILE NAME");
        FileChoice choice =
            openChoice(QStringLiteral("KD900 Database Files (*.dat)|*.dat|All files (*.*)|*.*"),
                       QStringLiteral("Open Controller Database File"));
        // A database typed without its extension is found as Save As names it.
        choice.defaultSuffix = QStringLiteral("dat");
        const QString path = ChooseOpenFile(choice);
        if (path.isEmpty()) {
            Beep();
            return;
        }
        location = QStringLiteral("check that file exists");
        if (!QFileInfo(path).isFile()) {
            Beep();
            MsgBox((IsNonRegularFile(path)
                        ? NotRegularWords(path)
                        : QStringLiteral("The file does not exist") + CrLf + CrLf + path),
                   Buttons::OK, Icon::Exclamation, QStringLiteral("File Open Error"));
            return;
        }
        location = QStringLiteral("call fUpdateFilesList");
        M.DatFileName = path;
        fUpdateFilesList(M.DatFileName);
        location = QStringLiteral("set up for newly opened file");
        M.DownloadMode = false;
        fUnloadForms();
        FileLoad();
        AfterLoad();
    } catch (...) {
        ShowSystemError(QStringLiteral("KVXMain"), QStringLiteral("mnuFileOpen_Click"), location,
                        M.DatFileName);
        M.DatFileLoaded = false;
    }
}

void MainWindowLogic::mnuFilesList_Click(int index) {
    if (fCheckUnappliedChanges() != Success) return;
    if (!unsavedPromptBeforeLoad()) return;
    const QString path = recent_.item(index);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Beep();
        MsgBox(IsNonRegularFile(path) ? NotRegularWords(path)
                                      : QStringLiteral("The file does not exist on this computer"),
               Buttons::OK, Icon::Exclamation, QStringLiteral("File Open Error"));
        return;
    }
    loadDatabase(path);
    AfterLoad();
}

void MainWindowLogic::AfterLoad(AfterLoadVariant variant) {
    if (variant != AfterLoadVariant::Reload && !M.DatFileLoaded) return;
    fShowForms();
    if (variant == AfterLoadVariant::Downloaded) fUpdateFilesList(M.DatFileName);
    if (variant != AfterLoadVariant::Reload) menus_.caption = fGetCaption();
    menus_.tabsEnabled = true;
    menus_.selectedTab = 0;
    CurrentTab = 0;
    view_.refresh();
    if (M.LockEqualsTerminator) {
        view_.showModal(ModalWindow::Unlock);
        M.LockEqualsTerminator = false;
    }
    view_.focusEditor(0);
}

int MainWindowLogic::mnuFileSave_Click() {
    if (fCheckUnappliedChanges() != Success) return Failure;
    if (!databaseLoaded()) {
        refuseSaveWithoutDatabase();
        return Failure;
    }
    if (FileWrite() != Success) return Failure;
    M.DataSaved = true;
    return Success;
}

int MainWindowLogic::mnuFileSaveAs_Click() {
    if (fCheckUnappliedChanges() != Success) return Failure;
    if (!databaseLoaded()) {
        refuseSaveWithoutDatabase();
        return Failure;
    }
    const QString path = fSelectSaveFile();
    if (path.isEmpty()) {
        MsgBox(QStringLiteral("A SaveAs file was not selected") + CrLf + CrLf +
                   QStringLiteral("The data was NOT saved"),
               Buttons::OK, Icon::Exclamation, QStringLiteral("Save As Cancelled"));
        return Failure;
    }
    if (QFileInfo::exists(path) &&
        MsgBox(QStringLiteral("File Already Exists! Are you sure you want to overwrite?"),
               Buttons::YesNo, Icon::Exclamation, QStringLiteral("Save Database")) != Answer::Yes)
        return Failure;
    const QString previous = M.DatFileName;
    M.DatFileName = path;
    if (FileWrite() != Success) {
        // The database still lives where it was: Save must not aim at a file never written.
        M.DatFileName = previous;
        return Failure;
    }
    M.DataSaved = true;
    fUpdateFilesList(M.DatFileName);
    menus_.caption = fGetCaption();
    view_.refresh();
    return Success;
}

FileChoice MainWindowLogic::openChoice(const QString& filter, const QString& title) {
    FileChoice c;
    c.filter = filter;
    c.title = title;
    c.initialDir = programFolder();
    c.hideReadOnly = true;
    c.pathMustExist = true;
    c.fileMustExist = true;
    return c;
}

QString MainWindowLogic::fSelectOpenFile(const QString& filter, const QString& title) {
    return ChooseOpenFile(openChoice(filter, title));
}

QString MainWindowLogic::fSelectSaveFile() {
    FileChoice c;
    c.filter = QStringLiteral("KD900 Database Files (*.dat) | *.dat");
    c.title = QStringLiteral("Save Controller Database File");
    c.defaultSuffix = QStringLiteral("dat");
    const QFileInfo current(M.DatFileName);
    if (!M.DatFileName.isEmpty()) {
        c.initialDir = current.absolutePath();
        c.fileName = current.fileName();
    } else {
        c.initialDir = programFolder();
    }
    return ChooseSaveFile(c);
}

QString MainWindowLogic::fGetCaption() const {
    const QString file =
        M.DatFileName.size() <= CaptionPathLimit ? M.DatFileName : FileNameFromPath(M.DatFileName);
    return QStringLiteral("Kestova KVX Programmer  ") + M.ProgramVersion + QStringLiteral("  ") +
           file;
}

namespace {

Answer askSaveBeforeExit() {
    return MsgBox(QStringLiteral("You have not saved your new settings. All changes will be lost "
                                 "unless you do. Do you want to save the database file before "
                                 "exiting?"),
                  Buttons::YesNoCancel, Icon::None, QStringLiteral("Save Database"));
}

} // namespace

void MainWindowLogic::mnuFileExit_Click() {
    if (fCheckUnappliedChanges() != Success) return;
    if (!M.DataSaved && !saveQuestionAnswered_) {
        const Answer a = askSaveBeforeExit();
        if (a == Answer::Cancel) return;
        // A save that was cancelled or failed keeps the program running: nothing is lost.
        if (a == Answer::Yes && mnuFileSaveAs_Click() != Success) return;
    }
    if (serialPort().isOpen()) serialPort().close();
    ProgramSettingsChange settings;
    settings.set(PlacedWindow::Main, view_.placement());
    for (int n = 1; n <= RecentFiles::MaxEntries; ++n)
        settings.set(ProgramSetting::LastKDFile, recent_.item(n), n);
    // One replacement of the file, so a failure is told once; the program ends either way.
    settings.write();
    view_.endProgram();
}

bool MainWindowLogic::MDIForm_QueryUnload() {
    if (fCheckUnappliedChanges() != Success) return true;
    if (M.DataSaved) return false;
    const Answer a = askSaveBeforeExit();
    if (a == Answer::Cancel) return true;
    if (a == Answer::Yes) {
        // The window stays open after saving; the user closes it again.
        mnuFileSaveAs_Click();
        return true;
    }
    saveQuestionAnswered_ = true;
    return false;
}

void MainWindowLogic::MDIForm_Unload() {
    mnuFileExit_Click();
}

} // namespace kvx
