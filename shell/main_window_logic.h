#pragma once
// What the main window does, without the widgets: start-up, the file flows, the editor
// windows' life cycle and the unapplied-changes guard, the tab strip, toolbar and menus, and
// the link configuration. The window (KVXMain) binds its menus, toolbar and tab strip to
// these handlers and implements MainWindowView for what only a window can do.

#include "download/flows.h"
#include "editors/common/editor_registry.h"
#include "model/seams/interaction.h"
#include "model/seams/onebased.h"
#include "model/settings_model.h"
#include "shell/recent_files.h"
#include "storage/file_load.h"
#include "storage/program_settings.h"

#include <QString>
#include <functional>
#include <optional>

namespace kvx {

inline constexpr int TabCount = EditorCount; // tabs 0 to 10, one per editor window

// One row per tab of the tab strip, in tab order.
struct EditorTab {
    const char* caption;   // the tab's caption
    const char* editor;    // the editor window it brings forward
    const char* guardWord; // X in "Unapplied X Changes"
    int PendingEditWords::*pendingEdit;
};
// Tab 0 to 10.
const EditorTab& editorTab(int tab);

enum class ModalWindow { About, Company, Unlock, ManualSend, TestPad, Update };

// What the logic asks of the real window.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    // Menu ticks and enabled states, the caption, the recent files or the tab strip changed.
    virtual void refresh() = 0;
    // Editor windows, by tab: create if needed and show (not modal); close and destroy (an
    // editor that does not exist is skipped); bring forward with the focus (a minimised one
    // restored, the focus where it was left in it with a box's text selected, the main window
    // active).
    virtual void showEditor(int tab) = 0;
    virtual void closeEditor(int tab) = 0;
    virtual void focusEditor(int tab) = 0;
    // The window's size, position and state; applying leaves what a placement misses as it is.
    virtual WindowPlacement placement() const = 0;
    virtual void applyPlacement(const WindowPlacement& placement) = 0;
    // Shows the window modally and destroys it when it closes.
    virtual void showModal(ModalWindow window) = 0;
    // Ends the program at once: no further window events run.
    virtual void endProgram() = 0;
};

// Ticks and enabled states of the menus, the caption and the tab strip, as the window shows them.
struct MainMenuState {
    OneBased<bool, 8> comTick;     // "Com1" to "Com8"
    OneBased<bool, 8> dtmfComTick; // "Use Com1 for PTT" to "Use Com8 for PTT"
    bool dtrTick = false, rtsTick = false;
    bool rtcEnabled = true, rtcYesTick = false, rtcNoTick = false;
    bool dvrEnabled = true, dvrWriteTick = false, dvrNoWriteTick = false;
    bool tabsEnabled = true;
    int selectedTab = 0;
    QString caption;
};

class MainWindowLogic : public LoadOptionMenus, public FlowShell {
public:
    explicit MainWindowLogic(MainWindowView& view);

    // Start-up: the main window's load.
    void MDIForm_Load();

    // Recent files and port ticks.
    int fUpdateFilesList(const QString& sFile);
    void fClearSerialPortChecks();
    void fClearDTMFPortChecks();

    // File flows. The save commands return 0 when the database was written, else 8.
    void mnuFileOpen_Click();
    int mnuFileSave_Click();
    int mnuFileSaveAs_Click() override;
    void mnuFilesList_Click(int index);
    void mnuFileExit_Click();
    // The window is being closed; true keeps it open.
    bool MDIForm_QueryUnload();
    void MDIForm_Unload();
    QString fSelectOpenFile(const QString& filter, const QString& title) override;
    QString fSelectSaveFile();
    QString fGetCaption() const;

    // The sequence every load ends with. The download and import add their new file to the
    // recent-files list after the editors are shown; the RTC and DVR reloads neither test
    // DatFileLoaded nor change the caption.
    enum class AfterLoadVariant { Open, Downloaded, Reload };
    void AfterLoad(AfterLoadVariant variant = AfterLoadVariant::Open);

    // Editor windows and the unapplied-changes guard. The guard asks about the editor of
    // CurrentTab, or else about any other editor that holds an unapplied edit (none should),
    // and brings the editor it asked about back in front.
    void fShowForms();
    void fUnloadForms() override;
    int fCheckUnappliedChanges() override;
    // The download and the import end with this after a load that succeeded.
    void AfterDownloadLoad() override { AfterLoad(AfterLoadVariant::Downloaded); }

    // Tab strip, toolbar and the remaining menus.
    void SSTab1_Click(int newTab);
    void Toolbar1_ButtonClick(int button);
    void mnuSetClock_Click();
    void ResetController();
    void mnuRTCyes_Click();
    void mnuRTCno_Click();
    void mnuDVRWrite_Click();
    void mnuDVRNoWrite_Click();
    void mnuErrorLog_Click();
    void mnuAbout_Click();
    void mnuCompany_Click();
    void MnuManualData_Click();
    void MnuTestPad_Click();
    void mnuKD900Upload_Click();
    void mnuKD900Download_Click();
    void mnuImportLinux_Click();

    // Link configuration.
    void mnuCom_Click(int index);
    void mnuDTMFCom_Click(int index);
    void mnuUseDTMFDTR_Click();
    void mnuUseDTMFRTS_Click();
    void mnuSerialDelay_Click();
    void mnuDTMFDelay_Click();
    void mnuConfigureTXDelay_Click();
    void CheckComPort();
    // The link menus are refused while a link operation has the port open.
    bool linkMenusEnabled() const;

    // The database loader ticks and enables the RTC and DVR menus as it reads the file.
    void tickRTC(std::optional<bool> hasRTC) override;
    void enableRTC() override;
    void tickDVRWrite(std::optional<bool> write) override;
    void enableDVR() override;

    const MainMenuState& menus() const { return menus_; }
    const RecentFiles& recentFiles() const { return recent_; }

    // The tab whose editor the guard looks at.
    int CurrentTab = 0;

private:
    bool unappliedIn(int tab) const;
    // The guard's box about the editor of `tab`, which comes back in front; Failure.
    int refuseLeaving(int tab);
    void showWhetherDatabaseOpen();
    bool unsavedPromptBeforeLoad(bool reload = false);
    static FileChoice openChoice(const QString& filter, const QString& title);
    bool databaseLoaded() const;
    void loadDatabase(const QString& path);
    bool readyToReload();
    void chooseRTC(bool hasRTC);
    void chooseDVRWrite(bool write);
    void chooseKeyingLine(int whichSend);
    void reloadDatabase();
    void askDelay(ProgramSetting key, int& setting, const QString& title, const QString& prompt,
                  int maxValue, const QString& proposed);

    MainWindowView& view_;
    MainMenuState menus_;
    RecentFiles recent_;
    bool saveQuestionAnswered_ = false; // the close box's "No" already answered it
};

// Runs a menu, toolbar or window handler; a run-time failure that escapes it is shown in the
// system error box with the handler's name instead of ending the program.
void RunHandler(const char* procedure, const std::function<void()>& body);

} // namespace kvx
