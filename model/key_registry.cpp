#include "model/key_registry.h"

#include <type_traits>

namespace kvx {

namespace {

// One accessor shape for single values and arrays. A single value has only element 1; a
// single flag guards every element of the settings it covers, so it takes any index.
QString& elem(QString& s, int i) {
    if (i != 1) throw KvxError(err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return s;
}
template <int N> QString& elem(TextArray<N>& a, int i) {
    return a[i];
}
bool& elem(bool& b, int) {
    return b;
}
template <int N> bool& elem(FlagArray<N>& a, int i) {
    return a[i];
}

template <typename T> struct Shape {
    static constexpr bool array = false;
    static constexpr int size = 1;
};
template <typename T, int N> struct Shape<OneBased<T, N>> {
    static constexpr bool array = true;
    static constexpr int size = N;
};
template <typename T> using ShapeOf = Shape<std::remove_cvref_t<T>>;

// Flag of a setting element: the same index, a fixed element, or a single flag.
#define FLAG(f) [](SettingsModel& m, int i) -> bool& { return elem(m.f, i); }, #f
#define FLAG_AT(f, e) [](SettingsModel& m, int) -> bool& { return m.f[e]; }, #f
#define NO_FLAG nullptr, ""

// A setting whose key stem is its name, one with a stem of its own, and one whose used
// count depends on the RTC option. The flag comes last (FLAG, FLAG_AT or NO_FLAG).
#define KEY_AS(section, member, stem, withoutRTC, pass, ...)                                       \
    DatabaseKey {                                                                                  \
        section, stem, #member, ShapeOf<decltype(SettingsModel::member)>::array,                   \
            ShapeOf<decltype(SettingsModel::member)>::size, withoutRTC, pass, KeyKind::Setting,    \
            [](SettingsModel& m, int i) -> QString& { return elem(m.member, i); }, __VA_ARGS__,    \
            nullptr                                                                                \
    }
#define KEY(section, member, pass, ...)                                                            \
    KEY_AS(section, member, #member, ShapeOf<decltype(SettingsModel::member)>::size, pass,         \
           __VA_ARGS__)
#define KEY_STEM(section, member, stem, pass, ...)                                                 \
    KEY_AS(section, member, stem, ShapeOf<decltype(SettingsModel::member)>::size, pass, __VA_ARGS__)
#define KEY_RTC(section, member, stem, withoutRTC, pass, ...)                                      \
    KEY_AS(section, member, stem, withoutRTC, pass, __VA_ARGS__)

std::vector<DatabaseKey> buildKeys() {
    std::vector<DatabaseKey> k = {
        // 1: version
        {"Version", "KVXVersion", "ProgramVersion", false, 1, 1, 1, KeyKind::ProgramVersion,
         [](SettingsModel& m, int) -> QString& { return m.ProgramVersion; }, NO_FLAG, nullptr},
        KEY("Version", FirmwareVersion, 1, NO_FLAG),
        {"Version", "Converted", "Converted", false, 1, 1, 1, KeyKind::Converted,
         [](SettingsModel& m, int) -> QString& { return m.Converted; }, NO_FLAG, nullptr},
        {"Version", "HasRTC", "HasRTC", false, 1, 1, 1, KeyKind::HasRTC, nullptr, NO_FLAG, nullptr},
        // 2: port timers
        KEY("Timers", HangTime1, 2, FLAG(HangTimeChanged)),
        KEY("Timers", HangTime2, 2, FLAG(HangTimeChanged)),
        KEY("Timers", HangTime3, 2, FLAG(HangTimeChanged)),
        KEY("Timers", TimeOut, 2, FLAG(TimeOutChanged)),
        KEY("Timers", TOTReset, 2, FLAG(TOTResetChanged)),
        KEY("Timers", TOTResetTimer, 2, FLAG(TOTResetTimerChanged)),
        KEY("Timers", IIDTime, 2, FLAG(IIDTimeChanged)),
        KEY("Timers", PIDTime, 2, FLAG(PIDTimeChanged)),
        KEY("Timers", InActiveTime, 2, FLAG(InActiveTimeChanged)),
        KEY("Timers", InActivityMacro, 2, FLAG(InActivityMacroChanged)),
        KEY("Timers", DTMFTime, 2, FLAG(DTMFTimeChanged)),
        KEY("Timers", CTCSSTime, 2, FLAG(CTCSSTimeChanged)),
        KEY("Timers", KerchunkTime, 2, FLAG(KerchunkTimeChanged)),
        KEY("Timers", KerchunkTimeout, 2, FLAG(KerchunkTimeoutChanged)),
        KEY("Timers", IDSpeakTime, 2, FLAG(IDSpeakTimeChanged)),
        KEY("PortSwitches", TailMessageNum, 2, FLAG(TailMessageNumChanged)),
        KEY("Timers", AnnounceTime, 2, FLAG(AnnounceTimeChanged)),
        KEY("PortSwitches", TailCounter, 2, FLAG(TailCounterChanged)),
        // 3: tail messages, one flag per port
        KEY("PortSwitches", P1MessageNum, 3, FLAG_AT(MessageNumChanged, 1)),
        KEY("PortSwitches", P2MessageNum, 3, FLAG_AT(MessageNumChanged, 2)),
        KEY("PortSwitches", P3MessageNum, 3, FLAG_AT(MessageNumChanged, 3)),
        // 4 to 6: aux, general timers, fan, transmit delay
        KEY("Timers", AuxTime, 4, FLAG(AuxTimeChanged)),
        KEY("Alarms", GeneralTimer, 5, FLAG(GeneralTimerChanged)),
        KEY("Alarms", GeneralTimerMacro, 5, FLAG(GeneralTimerChanged)),
        KEY("Timers", FanTime, 6, FLAG(FanTimeChanged)),
        KEY("Timers", FanSelect, 6, FLAG(FanSelectChanged)),
        KEY("Timers", XmtDelay, 6, FLAG(XmtDelayChanged)),
        KEY("Timers", TimeoutLink, 6, FLAG(TimeoutLinkChanged)),
        // 7: logic alarms
        KEY("Alarms", AlarmLowMacroNum, 7, FLAG(AlarmLowMacroNumChanged)),
        KEY("Alarms", AlarmHighMacroNum, 7, FLAG(AlarmHighMacroNumChanged)),
        KEY("PortSwitches", Alarm, 7, FLAG(AlarmChanged)),
        // 8, 9: scheduler
        KEY("Scheduler", DOW, 8, FLAG(SetpointChanged)),
        KEY("Scheduler", MonthToRun, 8, FLAG(SetpointChanged)),
        KEY("Scheduler", Monthly, 8, FLAG(SetpointChanged)),
        KEY("Scheduler", Week, 8, FLAG(SetpointChanged)),
        KEY("Scheduler", Hours, 8, FLAG(SetpointChanged)),
        KEY("Scheduler", Minutes, 8, FLAG(SetpointChanged)),
        KEY("Scheduler", MacroToRun, 8, FLAG(SetpointChanged)),
        KEY("Scheduler", TwentyFour, 9, FLAG(TwentyFourChanged)),
        KEY("Scheduler", SayHour, 9, FLAG(SayHourChanged)),
        KEY("Scheduler", SayYear, 9, FLAG(SayYearChanged)),
        KEY("Scheduler", ClockCorrection, 9, FLAG(ClockCorrectionChanged)),
        // 10 to 12: analog
        KEY("Analog", Meter, 10, FLAG(MeterChanged)),
        KEY("Analog", RealLow, 10, FLAG(MeterChanged)),
        KEY("Analog", MeterLow, 10, FLAG(MeterChanged)),
        KEY("Analog", RealHigh, 10, FLAG(MeterChanged)),
        KEY("Analog", MeterHigh, 10, FLAG(MeterChanged)),
        KEY("Analog", Vref, 11, FLAG_AT(MeterChanged, 9)),
        KEY("Analog", MeterAlarmType, 12, FLAG(MeterAlarmChanged)),
        KEY("Analog", MeterNum, 12, FLAG(MeterAlarmChanged)),
        KEY("Analog", MeterSetPoint, 12, FLAG(MeterAlarmChanged)),
        KEY("Analog", MeterMacro, 12, FLAG(MeterAlarmChanged)),
        // 13, 14: remote base
        KEY("Remote", RadioType, 13, FLAG(RadioTypeChanged)),
        KEY("Remote", YaesuType, 13, FLAG(RadioTypeChanged)),
        KEY("Remote", RemoteBasePrefix, 13, FLAG(RemoteBasePrefixChanged)),
        KEY_RTC("Remote", FreqString, "FreqString", RemoteMemoryWithoutRTC, 14,
                FLAG(RemoteMemoryChanged)),
        KEY_RTC("Remote", CTCSS, "CTCSS", RemoteMemoryWithoutRTC, 14, FLAG(RemoteMemoryChanged)),
        KEY_RTC("Remote", CTCSSMode, "CTCSSMode", RemoteMemoryWithoutRTC, 14,
                FLAG(RemoteMemoryChanged)),
        KEY_RTC("Remote", RadioMode, "RadioMode", RemoteMemoryWithoutRTC, 14,
                FLAG(RemoteMemoryChanged)),
        // 15: identification
        KEY("ID", VoiceID1, 15, FLAG(VoiceID1Changed)),
        KEY("ID", VoiceID2, 15, FLAG(VoiceID2Changed)),
        KEY("ID", VoiceID3, 15, FLAG(VoiceID3Changed)),
        KEY("ID", CWID1, 15, FLAG(CWID1Changed)),
        KEY("ID", CWID2, 15, FLAG(CWID2Changed)),
        KEY("ID", CWSpeed, 15, FLAG(CWSpeedChanged)),
        KEY("ID", CWTone1, 15, FLAG(CWTone1Changed)),
        KEY("ID", CWTone2, 15, FLAG(CWTone2Changed)),
        KEY("ID", SpeechEnable, 15, FLAG(SpeechEnableChanged)),
        KEY("ID", ConstantID, 15, FLAG(ConstantIDChanged)),
        KEY("IDExtras", ID1Extras, 15, FLAG(ID1ExtrasChanged)),
        KEY("IDExtras", ID2Extras, 15, FLAG(ID2ExtrasChanged)),
        KEY("IDExtras", ID3Extras, 15, FLAG(ID3ExtrasChanged)),
        // 16 to 19: special codes and autopatch
        KEY("Unlock", DTMFRegenPrefix, 16, FLAG(DTMFRegenChanged)),
        KEY("Unlock", DTMFPort, 16, FLAG(DTMFRegenChanged)),
        KEY("Unlock", DTMFSpeech, 16, FLAG(DTMFRegenChanged)),
        KEY("Autopatch", APPrefix, 16, FLAG(APPrefixChanged)),
        KEY("Autopatch", AnswerCode, 16, FLAG(AnswerCodeChanged)),
        KEY("Autopatch", AutoDial, 17, FLAG(AutoDialChanged)),
        KEY("Autopatch", TollRestrict, 18, FLAG(TollRestrictChanged)),
        KEY("Autopatch", RingNumber, 19, FLAG(RingNumberChanged)),
        KEY("Autopatch", APTimeOut, 19, FLAG(APTimeOutChanged)),
        KEY("Autopatch", EnablePatch, 19, FLAG(EnablePatchChanged)),
        KEY("Autopatch", PatchMute, 19, FLAG(PatchMuteChanged)),
        KEY("PadTest", DTMFTestPrefix, 19, FLAG(DTMFTestPrefixChanged)),
        KEY("PreAccess", PreAccessPrefix, 19, FLAG(PreAccessPrefixChanged)),
        KEY("PreProgram", PreProgramPrefix, 19, FLAG(PreProgramPrefixChanged)),
        KEY("MacroSubset", MacroSubset, 19, FLAG(MacroSubsetChanged)),
        KEY("MacroSubset", MacroSubsetEnable, 19, FLAG(MacroSubsetEnableChanged)),
        KEY("DTMFMuteDigitSelect", DTMFMuteDigitSelect, 19, FLAG(DTMFMuteDigitSelectChanged)),
        KEY("WindDirectionSelect", WindDirectionSelect, 19, FLAG(WindDirectionSelectChanged)),
        KEY("DR1Select", DR1Select, 19, FLAG(DR1SelectChanged)),
        // 20 to 22: macros
        KEY("Macros", Macro, 20, FLAG(MacroChanged)),
        KEY("Macros", MacroCode, 20, FLAG(MacroCodeChanged)),
        KEY("Macros", ShortMacro, 21, FLAG(ShortMacroChanged)),
        KEY("Macros", ShortMacroCode, 21, FLAG(ShortMacroCodeChanged)),
        KEY("Macros", PortToAllow, 22, FLAG(PortToAllowChanged)),
        // 23: message macros
        KEY_RTC("MessageMacros", MessageMacro, "MessageMacro", MessageMacroWithoutRTC, 23,
                FLAG(MessageMacroChanged)),
        // 24: receiver macros
        KEY("Macros", RcvMacroActive, 24, FLAG(RcvMacroActiveChanged)),
        KEY("Macros", RcvMacroInactive, 24, FLAG(RcvMacroInactiveChanged)),
        // 25: courtesy tones; segment s is Delay s, Dur s and Tone 2s-1, 2s
        KEY_STEM("Courtesy", Delay1, "P1Delay1", 25, FLAG(CTSegment1Changed)),
        KEY_STEM("Courtesy", Delay2, "P1Delay2", 25, FLAG(CTSegment2Changed)),
        KEY_STEM("Courtesy", Delay3, "P1Delay3", 25, FLAG(CTSegment3Changed)),
        KEY_STEM("Courtesy", Delay4, "P1Delay4", 25, FLAG(CTSegment4Changed)),
        KEY_STEM("Courtesy", Dur1, "P1Dur1", 25, FLAG(CTSegment1Changed)),
        KEY_STEM("Courtesy", Dur2, "P1Dur2", 25, FLAG(CTSegment2Changed)),
        KEY_STEM("Courtesy", Dur3, "P1Dur3", 25, FLAG(CTSegment3Changed)),
        KEY_STEM("Courtesy", Dur4, "P1Dur4", 25, FLAG(CTSegment4Changed)),
        KEY_STEM("Courtesy", Tone1, "P1Tone1", 25, FLAG(CTSegment1Changed)),
        KEY_STEM("Courtesy", Tone2, "P1Tone2", 25, FLAG(CTSegment1Changed)),
        KEY_STEM("Courtesy", Tone3, "P1Tone3", 25, FLAG(CTSegment2Changed)),
        KEY_STEM("Courtesy", Tone4, "P1Tone4", 25, FLAG(CTSegment2Changed)),
        KEY_STEM("Courtesy", Tone5, "P1Tone5", 25, FLAG(CTSegment3Changed)),
        KEY_STEM("Courtesy", Tone6, "P1Tone6", 25, FLAG(CTSegment3Changed)),
        KEY_STEM("Courtesy", Tone7, "P1Tone7", 25, FLAG(CTSegment4Changed)),
        KEY_STEM("Courtesy", Tone8, "P1Tone8", 25, FLAG(CTSegment4Changed)),
        // 26, 27: DTMF memories and timing
        KEY_RTC("DTMF", DTMFMemory, "DTMF", DTMFMemoryWithoutRTC, 26, FLAG(DTMFChanged)),
        KEY("DTMF", DTMFDur, 27, FLAG(DTMFDurChanged)),
        KEY("DTMF", DTMFDelay, 27, FLAG(DTMFDelayChanged)),
        // 28, 29: port switches
        KEY("PortSwitches", TxEnable, 28, FLAG(TxEnableChanged)),
        KEY("PortSwitches", RxEnable, 28, FLAG(RxEnableChanged)),
        KEY("PortSwitches", FDup, 28, FLAG(FDupChanged)),
        KEY("PortSwitches", SpeechOverride, 28, FLAG(SpeechOverrideChanged)),
        KEY("PortSwitches", SpeechIDOverride, 28, FLAG(SpeechIDOverrideChanged)),
        KEY("PortSwitches", PLAccess, 28, FLAG(PLAccessChanged)),
        KEY("PortSwitches", DTMFEnable, 28, FLAG(DTMFEnableChanged)),
        KEY("PortSwitches", DTMFNeedPL, 28, FLAG(DTMFNeedPLChanged)),
        KEY("PortSwitches", DTMFMute, 28, FLAG(DTMFMuteChanged)),
        KEY("PortSwitches", DTMFCovertone, 28, FLAG(DTMFCovertoneChanged)),
        KEY("PortSwitches", MonMix, 28, FLAG(MonMixChanged)),
        KEY("PortSwitches", Kerchunk, 28, FLAG(KerchunkChanged)),
        KEY("PortSwitches", CTCSSID, 28, FLAG(CTCSSIDChanged)),
        KEY("PortSwitches", CTCSSCT, 28, FLAG(CTCSSCTChanged)),
        KEY("PortSwitches", PLEncodePolarity, 28, FLAG(PLEncodePolarityChanged)),
        KEY("PortSwitches", COSClose, 28, FLAG(COSCloseChanged)),
        KEY("PortSwitches", IDStartSelect, 28, FLAG(IDStartSelectChanged)),
        KEY("PortSwitches", AllowTerminatorSpeech, 29, FLAG(AllowTerminatorSpeechChanged)),
        // 30 to 32: DVR track information (never uploaded by change)
        KEY("DVR", DVRSeconds, 30, NO_FLAG),
        KEY("DVR", DVRTracks, 31, NO_FLAG),
        KEY("DVR", DVRRowsUsed, 32, NO_FLAG),
        // 33, 34: access codes
        KEY("Unlock", CurrentPortUnlock, 33, NO_FLAG),
        KEY("Unlock", NewPortUnlock, 33, NO_FLAG),
        KEY("Unlock", Lock, 34, NO_FLAG),
        KEY("Unlock", NewLock, 34, NO_FLAG),
        KEY("Unlock", Terminator, 34, NO_FLAG),
        KEY("Unlock", NewTerminator, 34, NO_FLAG),
    };
    for (DatabaseKey& key : k) {
        const QLatin1StringView stem(key.stem);
        if (stem == QLatin1StringView("NewPortUnlock"))
            key.sendFlag = [](SettingsModel& m, int i) -> bool& { return m.SendPortUnlock[i]; };
        else if (stem == QLatin1StringView("NewLock"))
            key.sendFlag = [](SettingsModel& m, int) -> bool& { return m.SendLock; };
        else if (stem == QLatin1StringView("NewTerminator"))
            key.sendFlag = [](SettingsModel& m, int) -> bool& { return m.SendTerminator; };
    }
    return k;
}

#define CHANGE_FLAG(f)                                                                             \
    ChangeFlagInfo {                                                                               \
#f, ShapeOf < decltype(SettingsModel::f)> ::size,                                          \
            [](SettingsModel & m, int i) -> bool& { return elem(m.f, i); }                         \
    }

std::vector<ChangeFlagInfo> buildFlags() {
    return {
        CHANGE_FLAG(HangTimeChanged),
        CHANGE_FLAG(TimeOutChanged),
        CHANGE_FLAG(TOTResetChanged),
        CHANGE_FLAG(TOTResetTimerChanged),
        CHANGE_FLAG(IIDTimeChanged),
        CHANGE_FLAG(PIDTimeChanged),
        CHANGE_FLAG(InActiveTimeChanged),
        CHANGE_FLAG(InActivityMacroChanged),
        CHANGE_FLAG(DTMFTimeChanged),
        CHANGE_FLAG(CTCSSTimeChanged),
        CHANGE_FLAG(KerchunkTimeChanged),
        CHANGE_FLAG(KerchunkTimeoutChanged),
        CHANGE_FLAG(IDSpeakTimeChanged),
        CHANGE_FLAG(TailMessageNumChanged),
        CHANGE_FLAG(AnnounceTimeChanged),
        CHANGE_FLAG(TailCounterChanged),
        CHANGE_FLAG(MessageNumChanged),
        CHANGE_FLAG(AuxTimeChanged),
        CHANGE_FLAG(GeneralTimerChanged),
        CHANGE_FLAG(FanTimeChanged),
        CHANGE_FLAG(FanSelectChanged),
        CHANGE_FLAG(XmtDelayChanged),
        CHANGE_FLAG(TimeoutLinkChanged),
        CHANGE_FLAG(AlarmLowMacroNumChanged),
        CHANGE_FLAG(AlarmHighMacroNumChanged),
        CHANGE_FLAG(AlarmChanged),
        CHANGE_FLAG(SetpointChanged),
        CHANGE_FLAG(TwentyFourChanged),
        CHANGE_FLAG(SayHourChanged),
        CHANGE_FLAG(SayYearChanged),
        CHANGE_FLAG(ClockCorrectionChanged),
        CHANGE_FLAG(MeterChanged),
        CHANGE_FLAG(MeterAlarmChanged),
        CHANGE_FLAG(RadioTypeChanged),
        CHANGE_FLAG(RemoteBasePrefixChanged),
        CHANGE_FLAG(RemoteMemoryChanged),
        CHANGE_FLAG(VoiceID1Changed),
        CHANGE_FLAG(VoiceID2Changed),
        CHANGE_FLAG(VoiceID3Changed),
        CHANGE_FLAG(CWID1Changed),
        CHANGE_FLAG(CWID2Changed),
        CHANGE_FLAG(CWSpeedChanged),
        CHANGE_FLAG(CWTone1Changed),
        CHANGE_FLAG(CWTone2Changed),
        CHANGE_FLAG(SpeechEnableChanged),
        CHANGE_FLAG(ConstantIDChanged),
        CHANGE_FLAG(ID1ExtrasChanged),
        CHANGE_FLAG(ID2ExtrasChanged),
        CHANGE_FLAG(ID3ExtrasChanged),
        CHANGE_FLAG(DTMFRegenChanged),
        CHANGE_FLAG(APPrefixChanged),
        CHANGE_FLAG(AnswerCodeChanged),
        CHANGE_FLAG(AutoDialChanged),
        CHANGE_FLAG(TollRestrictChanged),
        CHANGE_FLAG(RingNumberChanged),
        CHANGE_FLAG(APTimeOutChanged),
        CHANGE_FLAG(EnablePatchChanged),
        CHANGE_FLAG(PatchMuteChanged),
        CHANGE_FLAG(DTMFTestPrefixChanged),
        CHANGE_FLAG(PreAccessPrefixChanged),
        CHANGE_FLAG(PreProgramPrefixChanged),
        CHANGE_FLAG(MacroSubsetChanged),
        CHANGE_FLAG(MacroSubsetEnableChanged),
        CHANGE_FLAG(DTMFMuteDigitSelectChanged),
        CHANGE_FLAG(WindDirectionSelectChanged),
        CHANGE_FLAG(DR1SelectChanged),
        CHANGE_FLAG(MacroChanged),
        CHANGE_FLAG(MacroCodeChanged),
        CHANGE_FLAG(ShortMacroChanged),
        CHANGE_FLAG(ShortMacroCodeChanged),
        CHANGE_FLAG(PortToAllowChanged),
        CHANGE_FLAG(MessageMacroChanged),
        CHANGE_FLAG(RcvMacroActiveChanged),
        CHANGE_FLAG(RcvMacroInactiveChanged),
        CHANGE_FLAG(CTSegment1Changed),
        CHANGE_FLAG(CTSegment2Changed),
        CHANGE_FLAG(CTSegment3Changed),
        CHANGE_FLAG(CTSegment4Changed),
        CHANGE_FLAG(DTMFChanged),
        CHANGE_FLAG(DTMFDurChanged),
        CHANGE_FLAG(DTMFDelayChanged),
        CHANGE_FLAG(TxEnableChanged),
        CHANGE_FLAG(RxEnableChanged),
        CHANGE_FLAG(FDupChanged),
        CHANGE_FLAG(SpeechOverrideChanged),
        CHANGE_FLAG(SpeechIDOverrideChanged),
        CHANGE_FLAG(PLAccessChanged),
        CHANGE_FLAG(DTMFEnableChanged),
        CHANGE_FLAG(DTMFNeedPLChanged),
        CHANGE_FLAG(DTMFMuteChanged),
        CHANGE_FLAG(DTMFCovertoneChanged),
        CHANGE_FLAG(MonMixChanged),
        CHANGE_FLAG(KerchunkChanged),
        CHANGE_FLAG(CTCSSIDChanged),
        CHANGE_FLAG(CTCSSCTChanged),
        CHANGE_FLAG(PLEncodePolarityChanged),
        CHANGE_FLAG(COSCloseChanged),
        CHANGE_FLAG(IDStartSelectChanged),
        CHANGE_FLAG(AllowTerminatorSpeechChanged),
    };
}

// Exact, case-sensitive look-up of a row by one of its name fields.
template <typename Row>
const Row* findByName(const std::vector<Row>& rows, const char* Row::*field, QAnyStringView name) {
    for (const Row& r : rows)
        if (QAnyStringView::equal(name, QLatin1StringView(r.*field))) return &r;
    return nullptr;
}

} // namespace

QString DatabaseKey::keyName(int index) const {
    QString k = QLatin1StringView(stem);
    if (array) k += u'(' + QString::number(index) + u')';
    return k;
}

QString& DatabaseKey::value(int index, SettingsModel& model) const {
    if (!text) throw KvxError(5, QStringLiteral("Invalid procedure call or argument"));
    return text(model, index);
}

bool& DatabaseKey::flag(int index, SettingsModel& model) const {
    if (!changeFlag) throw KvxError(5, QStringLiteral("Invalid procedure call or argument"));
    return changeFlag(model, index);
}

const std::vector<DatabaseKey>& DatabaseKeys() {
    static const std::vector<DatabaseKey> keys = buildKeys();
    return keys;
}

const DatabaseKey* FindKey(QAnyStringView stem) {
    return findByName(DatabaseKeys(), &DatabaseKey::stem, stem);
}

const DatabaseKey* FindSetting(QAnyStringView name) {
    return findByName(DatabaseKeys(), &DatabaseKey::name, name);
}

const DatabaseKey& RequireKey(QAnyStringView stem) {
    if (const DatabaseKey* key = FindKey(stem)) return *key;
    throw UnknownName(u"database key", stem);
}

const DatabaseKey& RequireSetting(QAnyStringView name) {
    if (const DatabaseKey* key = FindSetting(name)) return *key;
    throw UnknownName(u"setting", name);
}

std::vector<KeyElement> KeysInWriteOrder(bool hasRTC) {
    const auto& keys = DatabaseKeys();
    std::vector<KeyElement> out;
    out.reserve(1600);
    for (std::size_t first = 0; first < keys.size();) {
        std::size_t last = first;
        while (last < keys.size() && keys[last].pass == keys[first].pass) ++last;
        // Every setting of a pass shares its index range.
        const int count = keys[first].usedCount(hasRTC);
        for (int i = 1; i <= count; ++i)
            for (std::size_t s = first; s < last; ++s) out.push_back({&keys[s], i});
        first = last;
    }
    return out;
}

const QStringList& DatabaseSections() {
    static const QStringList sections = [] {
        QStringList s;
        for (const KeyElement& e : KeysInWriteOrder(true)) {
            const QString name = QLatin1StringView(e.key->section);
            if (!s.contains(name)) s.append(name);
        }
        return s;
    }();
    return sections;
}

const std::vector<ChangeFlagInfo>& ChangeFlagList() {
    static const std::vector<ChangeFlagInfo> flags = buildFlags();
    return flags;
}

const ChangeFlagInfo* FindChangeFlag(QAnyStringView name) {
    return findByName(ChangeFlagList(), &ChangeFlagInfo::name, name);
}

const ChangeFlagInfo& RequireChangeFlag(QAnyStringView name) {
    if (const ChangeFlagInfo* flag = FindChangeFlag(name)) return *flag;
    throw UnknownName(u"change flag", name);
}

KvxError UnknownName(QAnyStringView what, QAnyStringView name) {
    return KvxError(err::SubscriptOutOfRange,
                    QStringLiteral("Unknown %1 \"%2\"").arg(what.toString(), name.toString()));
}

} // namespace kvx
