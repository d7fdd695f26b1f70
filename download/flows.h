#pragma once
// The two commands that replace the loaded configuration with a controller's: the download
// over the serial link and the import of dump files made on Linux. Both decode into the model,
// write a new database "Dwnld_yyyymmdd_hhnn.dat" in the program folder and load it like any
// opened file.
//
// They need a few things only the main window has (the editors, its guard, Save As, its open
// dialog, the sequence after a load). The main window implements FlowShell and installs it
// with setFlowShell() before its menus can run a command; tests install a fake.

#include <QString>

namespace kvx {

// The dump files of the last download or import: set before the dumps run (or to the files
// chosen for an import) and decoded from there.
extern QString Memfile;
extern QString RTCMemfile;
extern QString APMemfile;

class FlowShell {
public:
    virtual ~FlowShell() = default;
    // 0 when the editor behind the current tab has nothing unapplied; otherwise 8 after the
    // guard's own box (the editor's tab is brought back).
    virtual int fCheckUnappliedChanges() = 0;
    // The Save As command: 0 when the database was written, 8 when the user cancelled or the
    // save failed (after the command's own boxes).
    virtual int mnuFileSaveAs_Click() = 0;
    // The open dialog (hide read-only, path and file must exist); the chosen path trimmed of
    // blanks, "" when cancelled.
    virtual QString fSelectOpenFile(const QString& filter, const QString& title) = 0;
    // Closes the eleven editor windows and runs ClearAllData.
    virtual void fUnloadForms() = 0;
    // Called only after a load that set DatFileLoaded: shows the editors, puts DatFileName at
    // the top of the recent files, sets the caption, enables the tab strip on its first tab,
    // shows the access-code dialog when LockEqualsTerminator is set (then clears it) and gives
    // the focus to the Timers editor.
    virtual void AfterDownloadLoad() = 0;
};

// The main window's implementation (not owned); nullptr restores a headless stand-in that
// guards nothing, cannot save, asks the interaction seam for files and only clears the model.
void setFlowShell(FlowShell* shell);
FlowShell& flowShell();

// "Download from KD900" (menu and toolbar). Reports its own failures.
void mnuKD900Download_Click();

// "Import a Linux Download File". Reports its own failures.
void mnuImportLinux_Click();

} // namespace kvx
