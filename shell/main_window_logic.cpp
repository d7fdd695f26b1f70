#include "shell/main_window_logic.h"

#include "model/seams/errors.h"
#include "model/seams/interaction.h"
#include "model/seams/programfolder.h"
#include "model/system_error.h"
#include "model/tables/program_init.h"
#include "shell/link_settings.h"
#include "storage/program_settings.h"

#include <QFileInfo>

namespace kvx {

namespace {

// The tab strip's captions; the editors behind the tabs are the editor registry's.
const char* const TabCaptions[TabCount] = {
    "Timers",       "Courtesy Tones", "Macros", "Scheduler/Clock",     "Analog",
    "IDs",          "Messages",       "DTMF",   "Logic Alarms/R Base", "Special Codes/Autopatch",
    "Port Switches"};

// Editor windows by tab, in the order they are closed and in the order they are shown.
constexpr int UnloadOrder[TabCount] = {4, 5, 8, 0, 2, 3, 1, 6, 10, 9, 7};
constexpr int ShowOrder[TabCount] = {4, 5, 8, 2, 3, 1, 6, 7, 0, 10, 9};

} // namespace

const EditorTab& editorTab(int tab) {
    static const std::array<EditorTab, TabCount> tabs = [] {
        std::array<EditorTab, TabCount> t{};
        for (int i = 0; i < TabCount; ++i) {
            const EditorInfo& e = *editorForTab(i);
            t[static_cast<size_t>(i)] = {TabCaptions[i], e.name, e.area, e.word};
        }
        return t;
    }();
    if (tab < 0 || tab >= TabCount)
        throw KvxError(err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return tabs[static_cast<size_t>(tab)];
}

MainWindowLogic::MainWindowLogic(MainWindowView& view) : view_(view) {}

void MainWindowLogic::MDIForm_Load() {
    InitProgram();
    recent_.hideSeparator();
    CheckProgramSettingsFile();
    try {
        // Every key is read on its own: a missing or bad one keeps its default and costs
        // nothing else, so a first start without kvx.ini shows no box.
        for (int n = RecentFiles::MaxEntries; n >= 1; --n) {
            const QString path = ReadProgramString(ProgramSetting::LastKDFile, n);
            if (!path.isEmpty() && QFileInfo(path).isFile()) recent_.fUpdateFilesList(path);
        }
        menus_.caption = M.ProgramVersion;

        view_.applyPlacement(ReadWindowPlacement(PlacedWindow::Main));

        ReadLinkSettings();

        fClearSerialPortChecks();
        if (M.ComPort >= 1 && M.ComPort <= 8) menus_.comTick[M.ComPort] = true;
        fClearDTMFPortChecks();
        if (M.DTMFComPort >= 1 && M.DTMFComPort <= 8) menus_.dtmfComTick[M.DTMFComPort] = true;
    } catch (...) {
        ShowSystemError(QStringLiteral("KVXMain"), QStringLiteral("MDIForm_Load"), {}, {});
    }
    ClearAllData();
    menus_.rtcEnabled = false;
    menus_.dvrEnabled = false;
    menus_.tabsEnabled = false;
    view_.refresh();
}

int MainWindowLogic::fUpdateFilesList(const QString& sFile) {
    recent_.fUpdateFilesList(sFile);
    view_.refresh();
    return 0;
}

void MainWindowLogic::fClearSerialPortChecks() {
    menus_.comTick.fill(false);
    view_.refresh();
}

void MainWindowLogic::fClearDTMFPortChecks() {
    menus_.dtmfComTick.fill(false);
    view_.refresh();
}

void MainWindowLogic::tickRTC(std::optional<bool> hasRTC) {
    menus_.rtcYesTick = hasRTC == true;
    menus_.rtcNoTick = hasRTC == false;
    view_.refresh();
}

void MainWindowLogic::enableRTC() {
    menus_.rtcEnabled = true;
    view_.refresh();
}

void MainWindowLogic::tickDVRWrite(std::optional<bool> write) {
    menus_.dvrWriteTick = write == true;
    menus_.dvrNoWriteTick = write == false;
    view_.refresh();
}

void MainWindowLogic::enableDVR() {
    menus_.dvrEnabled = true;
    view_.refresh();
}

// ---- editor windows and the guard

void MainWindowLogic::fUnloadForms() {
    for (int tab : UnloadOrder) view_.closeEditor(tab);
    ClearAllData();
}

void MainWindowLogic::fShowForms() {
    for (int tab : ShowOrder) view_.showEditor(tab);
}

int MainWindowLogic::fCheckUnappliedChanges() {
    if (unappliedIn(CurrentTab)) return refuseLeaving(CurrentTab);
    // No other editor can take an edit while the one in front holds one; should one be found
    // all the same, its edit is asked about as the front one's would be.
    for (int tab = 0; tab < TabCount; ++tab)
        if (unappliedIn(tab)) return refuseLeaving(tab);
    return Success;
}

bool MainWindowLogic::unappliedIn(int tab) const {
    return tab >= 0 && tab < TabCount && M.*editorTab(tab).pendingEdit != -1;
}

int MainWindowLogic::refuseLeaving(int tab) {
    CurrentTab = tab;
    const EditorTab& t = editorTab(CurrentTab);
    const QString x = QString::fromLatin1(t.guardWord);
    MsgBox(QStringLiteral("You have unapplied ") + x +
               QStringLiteral(" changes, you must either apply them or cancel them before you "
                              "can leave the form"),
           Buttons::OK, Icon::Exclamation,
           QStringLiteral("Unapplied ") + x + QStringLiteral(" Changes"));
    // Back to that editor, whatever took the user away from it: restored, in front, with
    // the focus.
    menus_.selectedTab = CurrentTab;
    view_.refresh();
    view_.focusEditor(CurrentTab);
    return Failure;
}

void MainWindowLogic::SSTab1_Click(int newTab) {
    // The guard's own selection back to the tab left is no user's click.
    if (newTab == menus_.selectedTab) return;
    CurrentTab = menus_.selectedTab;
    menus_.selectedTab = newTab;
    // Only the editor being left: going to the one that holds an edit is no leaving of it.
    if (unappliedIn(CurrentTab)) {
        refuseLeaving(CurrentTab);
        return;
    }
    CurrentTab = newTab;
    view_.focusEditor(newTab);
}

} // namespace kvx
