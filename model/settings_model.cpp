/*
 * Defines the shared configuration, its HasRTC-dependent element counts and its reset. The counts
 * read HasRTC at each call, so they follow it without resizing an array.
 */
#include "model/settings_model.h"

namespace kvx {

SettingsModel M;

int RemoteMemoryCount() {
    return M.HasRTC ? RemoteMemoryMax : RemoteMemoryWithoutRTC;
}
int MessageMacroCount() {
    return M.HasRTC ? MessageMacroMax : MessageMacroWithoutRTC;
}
int DTMFMemoryCount() {
    return M.HasRTC ? DTMFMemoryMax : DTMFMemoryWithoutRTC;
}

void ClearAllData() {
    PendingEditWords& words = M;
    // Set word by word, because a fresh PendingEditWords holds 0, which would mean a click edit
    // waits for Apply.
    words.TimersPendingEdit = -1;
    words.CourtesyPendingEdit = -1;
    words.MacrosPendingEdit = -1;
    words.AnalogPendingEdit = -1;
    words.IDPendingEdit = -1;
    words.MessageMacrosPendingEdit = -1;
    words.SchedulerPendingEdit = -1;
    words.DTMFPendingEdit = -1;
    words.AlarmsRemotePendingEdit = -1;
    words.SpecialCodesPendingEdit = -1;
    words.PortSwitchesPendingEdit = -1;

    // Whole groups, every element whatever HasRTC says, so no member can be missed.
    static_cast<ControllerSettings&>(M) = ControllerSettings{};
    // Assigning through the base reference replaces this group alone.
    static_cast<ChangeFlags&>(M) = ChangeFlags{};
    static_cast<SendFlags&>(M) = SendFlags{};

    M.DataSaved = true;
    M.DatFileLoaded = false;
}

} // namespace kvx
