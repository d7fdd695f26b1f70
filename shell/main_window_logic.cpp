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

// The tab strip's captions, one for each editor; the editors behind the tabs, and the tabs'
// order, are the editor registry's.
struct TabCaption {
    EditorId editor;
    const char* caption;
};
constexpr std::array<TabCaption, TabCount> TabCaptions{{
    {EditorId::Timers, "Timers"},
    {EditorId::Courtesy, "Courtesy Tones"},
    {EditorId::Macros, "Macros"},
    {EditorId::Scheduler, "Scheduler/Clock"},
    {EditorId::Analog, "Analog"},
    {EditorId::ID, "IDs"},
    {EditorId::MessageMacros, "Messages"},
    {EditorId::DTMF, "DTMF"},
    {EditorId::Alarms_Remote, "Logic Alarms/R Base"},
    {EditorId::SpecialCodes, "Special Codes/Autopatch"},
    {EditorId::PortSwitches, "Port Switches"},
}};
static_assert(EachEditorOnce(TabCaptions, [](const TabCaption& t) { return t.editor; }),
              "every editor of KVX_EDITORS needs its tab caption, once");

const char* captionOf(EditorId editor) {
    for (const TabCaption& t : TabCaptions)
        if (t.editor == editor) return t.caption;
    return nullptr;
}

// Editor windows in the order they are closed and in the order they are shown.
constexpr std::array<EditorId, TabCount> UnloadOrder{
    EditorId::Analog,        EditorId::ID,
    EditorId::Alarms_Remote, EditorId::Timers,
    EditorId::Macros,        EditorId::Scheduler,
    EditorId::Courtesy,      EditorId::MessageMacros,
    EditorId::PortSwitches,  EditorId::SpecialCodes,
    EditorId::DTMF};
constexpr std::array<EditorId, TabCount> ShowOrder{
    EditorId::Analog,    EditorId::ID,           EditorId::Alarms_Remote, EditorId::Macros,
    EditorId::Scheduler, EditorId::Courtesy,     EditorId::MessageMacros, EditorId::DTMF,
    EditorId::Timers,    EditorId::PortSwitches, EditorId::SpecialCodes};
static_assert(EachEditorOnce(UnloadOrder), "every editor of KVX_EDITORS is closed, once");
static_assert(EachEditorOnce(ShowOrder), "every editor of KVX_EDITORS is shown, once");

} // namespace

const EditorTab& editorTab(int tab) {
    static const std::array<EditorTab, TabCount> tabs = [] {
        std::array<EditorTab, TabCount> t{};
        for (int i = 0; i < TabCount; ++i) {
            const EditorInfo& e = *editorForTab(i);
            t[static_cast<size_t>(i)] = {captionOf(e.id), e.name, e.area, e.word};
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
    for (EditorId e : UnloadOrder) view_.closeEditor(editorInfo(e).tab);
    ClearAllData();
}

void MainWindowLogic::fShowForms() {
    for (EditorId e : ShowOrder) view_.showEditor(editorInfo(e).tab);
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
