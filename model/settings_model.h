#pragma once
// The one in-memory controller configuration and the program-wide state beside it.
//
// Every setting is text named exactly as its database key stem; arrays are 1-based and
// always dimensioned to their largest size (the RTC option only changes how many elements
// are used). The members are grouped into plain structs so that ClearAllData can reset a
// whole group at once and can never miss a member added later; the groups are merged into
// SettingsModel, so code reads and writes them as M.HangTime1[2], M.MacroChanged[7] and so on.

#include "model/seams/onebased.h"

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

// Every controller setting (blanked by ClearAllData), plus the decoder's scratch counters.
// Nothing but QString and TextArray members belong here: the key registry's tests rely on it.
struct ControllerSettings {
    // Version (Converted and HasRTC live in VersionState: ClearAllData keeps them)
    QString FirmwareVersion;

    // Port timers and tail messages (ports 1-3)
    TextArray<3> HangTime1, HangTime2, HangTime3;
    TextArray<3> TimeOut, TOTReset, TOTResetTimer, IIDTime, PIDTime, InActiveTime;
    TextArray<3> InActivityMacro, DTMFTime, CTCSSTime, KerchunkTime, KerchunkTimeout;
    TextArray<3> IDSpeakTime, TailMessageNum, AnnounceTime, TailCounter;
    TextArray<3> P1MessageNum, P2MessageNum, P3MessageNum; // index = tail message 1-3

    // Aux and general timers, fan and transmit delay
    TextArray<3> AuxTime;
    TextArray<6> GeneralTimer, GeneralTimerMacro;
    QString FanTime, FanSelect, XmtDelay, TimeoutLink;

    // Logic alarms 1-5
    TextArray<5> AlarmLowMacroNum, AlarmHighMacroNum, Alarm;

    // Scheduler setpoints 1-20 and clock
    TextArray<20> DOW, MonthToRun, Monthly, Week, Hours, Minutes, MacroToRun;
    QString TwentyFour, SayHour, SayYear, ClockCorrection;

    // Analog channels 1-8 and meter alarms 1-8
    TextArray<8> Meter, RealLow, MeterLow, RealHigh, MeterHigh;
    QString Vref;
    TextArray<8> MeterAlarmType, MeterNum, MeterSetPoint, MeterMacro;

    // Remote base
    QString RadioType, YaesuType, RemoteBasePrefix;
    TextArray<RemoteMemoryMax> FreqString, CTCSS, CTCSSMode, RadioMode;

    // Identification (ports 1-3)
    TextArray<3> VoiceID1, VoiceID2, VoiceID3, CWID1, CWID2;
    TextArray<3> CWSpeed, CWTone1, CWTone2, SpeechEnable, ConstantID;
    TextArray<3> ID1Extras, ID2Extras, ID3Extras;

    // Special codes and autopatch
    QString DTMFRegenPrefix, DTMFPort, DTMFSpeech;
    QString APPrefix, AnswerCode;
    TextArray<200> AutoDial;
    TextArray<100> TollRestrict;
    QString RingNumber, APTimeOut, EnablePatch, PatchMute;
    QString DTMFTestPrefix, PreAccessPrefix, PreProgramPrefix;
    QString MacroSubset, MacroSubsetEnable, DTMFMuteDigitSelect;
    QString WindDirectionSelect, DR1Select;

    // Macros: Macro(i) is controller macro i, ShortMacro(i) controller macro 40 + i
    TextArray<40> Macro, MacroCode;
    TextArray<50> ShortMacro, ShortMacroCode;
    TextArray<90> PortToAllow;

    // Message macros
    TextArray<MessageMacroMax> MessageMacro;

    // Receiver macros (ports 1-3)
    TextArray<3> RcvMacroActive, RcvMacroInactive;

    // Courtesy tones 1-10 (key stems "P1Delay1" and so on)
    TextArray<10> Delay1, Delay2, Delay3, Delay4;
    TextArray<10> Dur1, Dur2, Dur3, Dur4;
    TextArray<10> Tone1, Tone2, Tone3, Tone4, Tone5, Tone6, Tone7, Tone8;

    // DTMF memories (key stem "DTMF") and the controller's DTMF timing
    TextArray<DTMFMemoryMax> DTMFMemory;
    QString DTMFDur, DTMFDelay;

    // Port switches (ports 1-3)
    TextArray<3> TxEnable, RxEnable, FDup, SpeechOverride, SpeechIDOverride, PLAccess;
    TextArray<3> DTMFEnable, DTMFNeedPL, DTMFMute, DTMFCovertone, MonMix, Kerchunk;
    TextArray<3> CTCSSID, CTCSSCT, PLEncodePolarity, COSClose, IDStartSelect;
    QString AllowTerminatorSpeech;

    // DVR track information, as read from the controller
    TextArray<64> DVRSeconds;
    TextArray<20> DVRTracks, DVRRowsUsed;

    // Access codes: the value in the controller and a new one waiting to be sent ("" = none)
    TextArray<3> CurrentPortUnlock, NewPortUnlock;
    QString Lock, NewLock, Terminator, NewTerminator;

    // Scratch counters of the memory decoder (not database keys)
    TextArray<3> VoiceID1Length, VoiceID2Length, VoiceID3Length, CWID1Length, CWID2Length;
};

// The 99 upload change flags; element i guards element i of its setting unless noted.
// Nothing but bool and FlagArray members belong here.
struct ChangeFlags {
    // Port timers and tail messages
    FlagArray<3> HangTimeChanged; // the three hang timers of port p
    FlagArray<3> TimeOutChanged, TOTResetChanged, TOTResetTimerChanged, IIDTimeChanged;
    FlagArray<3> PIDTimeChanged, InActiveTimeChanged, InActivityMacroChanged, DTMFTimeChanged;
    FlagArray<3> CTCSSTimeChanged, KerchunkTimeChanged, KerchunkTimeoutChanged;
    FlagArray<3> IDSpeakTimeChanged, TailMessageNumChanged, AnnounceTimeChanged;
    FlagArray<3> TailCounterChanged;
    FlagArray<3> MessageNumChanged; // by port: Pp MessageNum(1..3)

    // Aux and general timers, fan, transmit delay
    FlagArray<3> AuxTimeChanged;
    FlagArray<6> GeneralTimerChanged; // the timer and its macro
    bool FanTimeChanged = false, FanSelectChanged = false, XmtDelayChanged = false;
    bool TimeoutLinkChanged = false;

    // Logic alarms
    FlagArray<5> AlarmLowMacroNumChanged, AlarmHighMacroNumChanged, AlarmChanged;

    // Scheduler
    FlagArray<20> SetpointChanged; // the seven values of setpoint i
    bool TwentyFourChanged = false, SayHourChanged = false, SayYearChanged = false;
    bool ClockCorrectionChanged = false;

    // Analog
    FlagArray<9> MeterChanged; // 1-8 the five values of channel i, 9 Vref
    FlagArray<8> MeterAlarmChanged;

    // Remote base
    bool RadioTypeChanged = false; // RadioType and YaesuType
    bool RemoteBasePrefixChanged = false;
    bool RemoteMemoryChanged = false; // every field of every memory

    // Identification
    FlagArray<3> VoiceID1Changed, VoiceID2Changed, VoiceID3Changed, CWID1Changed;
    FlagArray<3> CWID2Changed, CWSpeedChanged, CWTone1Changed, CWTone2Changed;
    FlagArray<3> SpeechEnableChanged, ConstantIDChanged;
    FlagArray<3> ID1ExtrasChanged, ID2ExtrasChanged, ID3ExtrasChanged;

    // Special codes and autopatch
    bool DTMFRegenChanged = false; // DTMFRegenPrefix, DTMFPort, DTMFSpeech
    bool APPrefixChanged = false, AnswerCodeChanged = false;
    FlagArray<200> AutoDialChanged;
    FlagArray<100> TollRestrictChanged;
    bool RingNumberChanged = false, APTimeOutChanged = false, EnablePatchChanged = false;
    bool PatchMuteChanged = false, DTMFTestPrefixChanged = false;
    bool PreAccessPrefixChanged = false, PreProgramPrefixChanged = false;
    bool MacroSubsetChanged = false, MacroSubsetEnableChanged = false;
    bool DTMFMuteDigitSelectChanged = false, WindDirectionSelectChanged = false;
    bool DR1SelectChanged = false;

    // Macros
    FlagArray<40> MacroChanged, MacroCodeChanged;
    FlagArray<50> ShortMacroChanged, ShortMacroCodeChanged;
    FlagArray<90> PortToAllowChanged;

    // Message macros
    FlagArray<MessageMacroMax> MessageMacroChanged;

    // Receiver macros
    FlagArray<3> RcvMacroActiveChanged, RcvMacroInactiveChanged;

    // Courtesy tones: element i of segment s's flag guards the delay, duration and two tones
    FlagArray<10> CTSegment1Changed, CTSegment2Changed, CTSegment3Changed, CTSegment4Changed;

    // DTMF memories
    FlagArray<DTMFMemoryMax> DTMFChanged;
    bool DTMFDurChanged = false, DTMFDelayChanged = false;

    // Port switches
    FlagArray<3> TxEnableChanged, RxEnableChanged, FDupChanged, SpeechOverrideChanged;
    FlagArray<3> SpeechIDOverrideChanged, PLAccessChanged, DTMFEnableChanged;
    FlagArray<3> DTMFNeedPLChanged, DTMFMuteChanged, DTMFCovertoneChanged, MonMixChanged;
    FlagArray<3> KerchunkChanged, CTCSSIDChanged, CTCSSCTChanged, PLEncodePolarityChanged;
    FlagArray<3> COSCloseChanged, IDStartSelectChanged;
    bool AllowTerminatorSpeechChanged = false;
};

// New access codes waiting to be sent.
struct SendFlags {
    FlagArray<3> SendPortUnlock;
    bool SendLock = false;
    bool SendTerminator = false;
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
