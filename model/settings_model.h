#pragma once
// The one in-memory controller configuration and the program-wide state beside it.
//
// Every setting is text named exactly as its database key stem; arrays are 1-based and
// always dimensioned to their largest size (the RTC option only changes how many elements
// are used). The settings and the flags that guard them are declared once, in the list
// model/settings.def; the key registry is built from the same list. The members are grouped into
// plain structs so that ClearAllData can reset a whole group at once and can never miss a member
// added later; the groups are merged into SettingsModel, so code reads and writes them as
// M.HangTime1[2], M.MacroChanged[7] and so on.

#include "model/seams/onebased.h"
#include "model/validators.h"

#include <QString>

namespace kvx {

template <int N> using TextArray = OneBased<QString, N>;
template <int N> using FlagArray = OneBased<bool, N>;

// Sizes of the RTC-dependent collections: the larger when the controller has the RTC option.
inline constexpr int RemoteMemoryMax = 40;
inline constexpr int RemoteMemoryWithoutRTC = 10;
inline constexpr int MessageMacroMax = 70;
inline constexpr int MessageMacroWithoutRTC = 40;
inline constexpr int DTMFMemoryMax = 50;
inline constexpr int DTMFMemoryWithoutRTC = 20;

// Elements of a setting or flag: N for an array, 1 for a single value.
template <typename T> inline constexpr int ElementsOf = 1;
template <typename T, int N> inline constexpr int ElementsOf<OneBased<T, N>> = N;

// Every controller setting (blanked by ClearAllData), plus the decoder's scratch counters.
// Nothing but QString and TextArray members belong here: the key registry's tests rely on it.
// The settings themselves are declared in the list model/settings.def.
struct ControllerSettings {
#define KVX_KEY_RTC(section, member, type, stem, withoutRTC, guard, ...) type member{};
#include "model/settings.def"

    // Scratch counters of the memory decoder (not database keys)
    TextArray<3> VoiceID1Length, VoiceID2Length, VoiceID3Length, CWID1Length, CWID2Length;
};

// The 99 upload change flags (model/settings.def), in the order of the settings they guard;
// element i guards element i of its setting unless the list says otherwise. Nothing but bool
// and FlagArray members belong here.
struct ChangeFlags {
#define KVX_FLAG(name, type) type name{};
#include "model/settings.def"
};

// New access codes waiting to be sent.
struct SendFlags {
#define KVX_SEND_FLAG(name, type) type name{};
#include "model/settings.def"
};

// One word per editor window: -1 nothing unapplied, 0 a click edit waits for Apply, a
// positive code names the text field that Apply must validate first.
struct PendingEditWords {
    int TimersPendingEdit = 0;
    int CourtesyPendingEdit = 0;
    int MacrosPendingEdit = 0;
    int AnalogPendingEdit = 0;
    int IDPendingEdit = 0;
    int MessageMacrosPendingEdit = 0;
    int SchedulerPendingEdit = 0;
    int DTMFPendingEdit = 0;
    int AlarmsRemotePendingEdit = 0;
    int SpecialCodesPendingEdit = 0;
    int PortSwitchesPendingEdit = 0;
};

struct DocumentState {
    QString DatFileName;        // full path of the current database
    bool DatFileLoaded = false; // a load has completed
    bool DataSaved = false;     // the model holds no unsaved change
    bool DownloadMode = false;  // the current load comes from a download or an import
};

struct LinkState {
    bool CommError = false; // the last serial command got "-" or no reply
    bool PortError = false; // the last port open failed
    QString LastCommand;    // shown in the communications error box
    bool UpdateInterrupted = false;
    bool CancelDownload = false;
    int SerialTimerTicks = 0;  // advanced by the main window's first 1000 ms timer
    int SerialTimer2Ticks = 0; // and by its second
};

// Kept in kvx.ini, not in the database.
struct LinkSettings {
    int ComPort = 0;        // 1-8 serial link on that port, 0 DTMF mode
    int DTMFComPort = 0;    // port whose DTR or RTS keys the transmitter, 0 none
    int WhichSend = 0;      // 1 DTR, anything else RTS
    int SerialDelay = 0;    // ms after each serial line
    int DTMFDigitDelay = 0; // ms before each DTMF digit (kvx.ini key "DTMFDelay")
    int TxTemp = 0;         // ms between keying the transmitter and the first tone
};

struct VersionState {
    QString ProgramVersion;          // "7.02", set at start-up
    QString SupportedFirmwarePrefix; // "70", set at start-up
    QString Converted;               // marker read from the database; kept by ClearAllData
    bool HasRTC = false;             // the controller has the real-time-clock option
    bool DVRWrite = false;           // a complete upload also sends the DVR track information
};

struct ErrorLogState {
    QString ErrorLogPath; // error.log in the program folder, set by the loader
    bool ErrorFound = false;
    bool WarningFound = false;
};

// Flags that outlive ClearAllData.
struct LoadFindings {
    bool AutopatchEdited = false;      // once set, stays set for the rest of the run
    bool LockEqualsTerminator = false; // cleared by the flows that show the access-code dialog
};

struct SettingsModel : ControllerSettings,
                       ChangeFlags,
                       SendFlags,
                       PendingEditWords,
                       DocumentState,
                       LinkState,
                       LinkSettings,
                       VersionState,
                       ErrorLogState,
                       LoadFindings {};

// The one configuration of the process.
extern SettingsModel M;

// The range a setting declares (model/settings.def), which its load check takes and its editor
// checks a typed value against: range::HangTime1 is the Range 0 to 255, range::APPrefix the
// KeyCount 1 to 8.
namespace range {
#define RANGE(min, max) (Range{min, max})
#define KEYS(min, max) (KeyCount{min, max})
#define KVX_KEY_RTC(section, member, type, stem, withoutRTC, guard, ...)                           \
    __VA_OPT__(inline constexpr auto member = __VA_ARGS__;)
#include "model/settings.def"
#undef RANGE
#undef KEYS
} // namespace range

// Used element counts of the RTC-dependent collections, as HasRTC selects them.
int RemoteMemoryCount();
int MessageMacroCount();
int DTMFMemoryCount();

// Blanks every setting, clears every upload change flag and send flag, sets every pending-edit
// word to -1, DataSaved True and DatFileLoaded False. Leaves HasRTC, Converted, DVRWrite,
// AutopatchEdited, LockEqualsTerminator, the document path, DownloadMode, the link state and
// settings, the version state and the error log state as they are.
void ClearAllData();

} // namespace kvx
