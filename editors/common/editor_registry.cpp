/*
 * Keeps one constant table with an entry for each editor and answers look-ups by id or by tab with
 * plain indexing. A compile-time check that entry i carries id i and tab i is what lets the
 * look-ups do without a search. For the pending-edit word an entry holds a member pointer and not
 * an address, and PendingEditWord joins it to M at the time of the call. A second list, built on
 * first use, gives the settings that are edited elsewhere or not at all.
 */
#include "editors/common/editor_registry.h"

namespace kvx {

namespace {

// A macro and not a constant, because only neighbouring string literals are joined by the
// compiler. The tail so becomes part of each question's own literal and the table can stay
// constexpr.
#define KVX_CANCEL_TAIL "\r\n\r\nYes to proceed, No to return to editing without cancelling"

// The array is sized by EditorCount, so an entry too many does not compile. A missing one leaves a
// value-initialised entry at the end, with id Timers and tab 0 at position 10, which inListOrder
// rejects.
constexpr std::array<EditorInfo, EditorCount> editors{{
    {EditorId::Timers, 0, "Timers", "Timers", &PendingEditWords::TimersPendingEdit, "Timer",
     "This will cancel all Timer changes made since your last Timer 'Apply' or Timer "
     "'Cancel'" KVX_CANCEL_TAIL,
     "TIMER CANCEL CHANGES"},
    {EditorId::Courtesy, 1, "Courtesy", "Courtesy Tones", &PendingEditWords::CourtesyPendingEdit,
     "Courtesy Tone",
     "This will cancel all Courtesy Tone changes made since your last Courtesy Tone 'Apply' or "
     "Courtesy Tone 'Cancel Changes'" KVX_CANCEL_TAIL,
     "COURTESY TONE CANCEL CHANGES"},
    {EditorId::Macros, 2, "Macros", "Macros", &PendingEditWords::MacrosPendingEdit, "Macro",
     "This will cancel all Macro changes made since your last Macro 'Apply' or Macro "
     "'Cancel'" KVX_CANCEL_TAIL,
     "MACRO CANCEL CHANGES"},
    {EditorId::Scheduler, 3, "Scheduler", "Scheduler/Clock Configuration",
     &PendingEditWords::SchedulerPendingEdit, "Scheduler",
     "This will cancel all Scheduler changes made since your last Scehduler 'Apply' or "
     "Scheduler 'Cancel'\r\n\r\nIt does not cancel any 'Set Clock' or 'Date Format' changes "
     "because those were processed immediately upon your input" KVX_CANCEL_TAIL,
     "SCHEDULER CANCEL CHANGES"},
    {EditorId::Analog, 4, "Analog", "Analog Channels Configuration",
     &PendingEditWords::AnalogPendingEdit, "Analog",
     "This will cancel all Analog changes made since your last Analog 'Apply' or Analog "
     "'Cancel Changes'" KVX_CANCEL_TAIL,
     "ANALOG CANCEL CHANGES"},
    {EditorId::ID, 5, "ID", "ID Messages", &PendingEditWords::IDPendingEdit, "ID",
     "This will cancel all ID changes made to all ports since your last ID 'Apply' or "
     "'Cancel'" KVX_CANCEL_TAIL,
     "ID CANCEL CHANGES"},
    {EditorId::MessageMacros, 6, "MessageMacros", "Message Macros",
     &PendingEditWords::MessageMacrosPendingEdit, "Messages",
     "This will cancel all Message Macro changes made since your last Message Macro 'Apply' or "
     "Message Macro 'Cancel'" KVX_CANCEL_TAIL,
     "MESSAGE MACRO CANCEL CHANGES"},
    {EditorId::DTMF, 7, "DTMF", "DTMF", &PendingEditWords::DTMFPendingEdit, "DTMF",
     "This will cancel all DTMF changes made since your last DTMF 'Apply' or DTMF 'Cancel "
     "Changes'" KVX_CANCEL_TAIL,
     "DTMF CANCEL CHANGES"},
    {EditorId::Alarms_Remote, 8, "Alarms_Remote", "Alarms",
     &PendingEditWords::AlarmsRemotePendingEdit, "Alarm/Remote Base",
     "This will cancel all Alarm/RemoteBase changes made since your last Alarm/Remote Base "
     "'Apply' or Alarm/Remote Base 'Cancel Changes'" KVX_CANCEL_TAIL,
     "ALARM/REMOTE BASE CANCEL CHANGES"},
    {EditorId::SpecialCodes, 9, "SpecialCodes", "Special Codes",
     &PendingEditWords::SpecialCodesPendingEdit, "Special Codes/Autopatch",
     "This will cancel all Special Codes/Autopatch changes made since your last Special "
     "Codes/Autopatch 'Apply' or Special Codes/Autopatch 'Cancel Changes'" KVX_CANCEL_TAIL,
     "SPECIAL CODES/AUTOPATCH CANCEL CHANGES"},
    {EditorId::PortSwitches, 10, "PortSwitches", "Port Switches",
     &PendingEditWords::PortSwitchesPendingEdit, "Port Switch",
     "This will cancel all Port Switch changes made since your last Port Switch 'Apply' or "
     "Port Switch 'Cancel Changes'" KVX_CANCEL_TAIL,
     "PORT SWITCH CANCEL CHANGES"},
}};

#undef KVX_CANCEL_TAIL

// The table follows the list of editors: entry i is editor i, on tab i.
constexpr bool inListOrder() {
    // Id and tab are both held against the position, since editorInfo indexes by the one and
    // editorForTab by the other.
    for (std::size_t i = 0; i < editors.size(); ++i)
        if (editors[i].id != static_cast<EditorId>(i) || editors[i].tab != static_cast<int>(i))
            return false;
    return true;
}
// Stops the build before a look-up could land on the wrong entry: with Courtesy and Macros
// swapped, editorInfo(EditorId::Courtesy) would give the texts and the word of Macros.
static_assert(inListOrder(), "the editors' table must follow KVX_EDITORS");

} // namespace

const std::array<EditorInfo, EditorCount>& Editors() {
    return editors;
}

// The id must be one of the enumerators, as the index is not checked here. The entry has static
// storage, so the reference stays valid for the whole run.
const EditorInfo& editorInfo(EditorId id) {
    return editors[static_cast<std::size_t>(id)];
}

const EditorInfo* editorForTab(int tab) {
    // Tested while tab is still signed, so -1 gives nullptr and is not cast to a huge index. Tab 3
    // gives the Scheduler entry.
    if (tab < 0 || tab >= EditorCount) return nullptr;
    return &editors[static_cast<std::size_t>(tab)];
}

// Gives the word itself and not a copy: for EditorId::DTMF this is M.DTMFPendingEdit, and
// assigning to the result changes what every other reader of that word sees.
int& PendingEditWord(EditorId id) {
    return M.*(editorInfo(id).word);
}

const std::vector<SettingReason>& SettingsEditedOtherwise() {
    // These reasons are named because several entries share them; a reason that belongs to one
    // setting stands in its entry.
    static constexpr const char* readOnly = "read from the controller: nobody edits it";
    static constexpr const char* newCode = "the access-code dialog edits it";
    static constexpr const char* currentCode = "the access-code dialog shows it, and a new code "
                                               "the controller takes replaces it";
    // Built on the first call and kept until the program ends, so a caller may hold on to the
    // returned reference, and later calls build nothing.
    static const std::vector<SettingReason> settings = {
        {"FirmwareVersion", readOnly},
        {"FreqString", "the Alarms editor edits it in parts: a memory's frequency box and its "
                       "offset buttons"},
        {"MacroSubset", "the Special Codes editor edits it in parts: its first and last macro "
                        "boxes"},
        {"DVRSeconds", readOnly},
        {"DVRTracks", readOnly},
        {"DVRRowsUsed", readOnly},
        {"CurrentPortUnlock", currentCode},
        {"NewPortUnlock", newCode},
        {"Lock", currentCode},
        {"NewLock", newCode},
        {"Terminator", currentCode},
        {"NewTerminator", newCode},
    };
    return settings;
}

} // namespace kvx
