/*
 * Turns settings into command lines for the controller. A table of rows describes the commands by
 * text templates; its first use compiles them into parts that point at settings and change flags,
 * and checks each row against the one before it. RenderCommand then walks a row's parts for one
 * element, reads the settings as they stand, and yields the serial body, the DTMF keys and the
 * values that went into them. UnsendableValue judges those values, not the settings. A fault in
 * the table throws at that first use, before any row is rendered.
 */
#include "link/command_set.h"

#include "link/converters.h"
#include "model/key_registry.h"
#include "model/seams/errors.h"
#include "model/seams/interaction.h"
#include "model/settings_model.h"
#include "model/tables/choice_tables.h"
#include "model/text.h"
#include "model/validators.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <functional>

namespace kvx {
namespace {

// Builds a row: the label, context and body first, then whatever the row adds.
struct Row {
    CommandRow r;
    constexpr Row(const char* label, CommandContext context, const char* serial, const char* flags)
        : r{label, context, serial, nullptr, flags, false, nullptr, nullptr, nullptr, false} {}
    // A row that leaves its keys null is keyed with its serial body. An empty string is something
    // else: the row then has no DTMF form at all.
    constexpr Row& keys(const char* dtmf) {
        r.dtmf = dtmf;
        return *this;
    }
    // The argument names the setting that fills {arg} when the caller of RenderCommand gives no
    // text for it. Rows without {arg}, such as the DVR lists, leave it null.
    constexpr Row& completeOnly(const char* arg = nullptr) {
        r.completeOnly = true;
        r.arg = arg;
        return *this;
    }
    // This body replaces both the serial bodies and the keys when an array setting of the row
    // holds "NONE STORED" at the element.
    constexpr Row& noneStored(const char* body) {
        r.noneStored = body;
        return *this;
    }
    // With this marker in an array setting of the row, RenderCommand yields an empty list for that
    // element.
    constexpr Row& notSentWhen(const char* marker) {
        r.notSentWhen = marker;
        return *this;
    }
    constexpr Row& arg(const char* form) {
        r.arg = form;
        return *this;
    }
    // Read by BlankNoneStored; rendering itself takes no notice of it.
    constexpr Row& blanksNoneStored() {
        r.blanksNoneStored = true;
        return *this;
    }
    // The row's place in the upload (UploadPlace).
    constexpr Row& withPrevious() {
        r.upload.loop = UploadPlace::WithPrevious;
        return *this;
    }
    // Binds tighter than withPrevious: a joining row may set no end, wait or progress of its own,
    // while a row added by withPrevious may, as the fourth courtesy tone segment does with its
    // wait and its lock.
    constexpr Row& joinsPrevious() {
        r.upload.loop = UploadPlace::JoinsPrevious;
        return *this;
    }
    // This and the next two calls write the same field, so a row has one kind of end and the last
    // call in a chain wins.
    constexpr Row& lockAfterEach() {
        r.upload.end = UploadPlace::LockAfterEach;
        return *this;
    }
    constexpr Row& lockAfterLast() {
        r.upload.end = UploadPlace::LockAfterLast;
        return *this;
    }
    constexpr Row& reopenAfterLast() {
        r.upload.end = UploadPlace::ReopenAfterLast;
        return *this;
    }
    // Shares its field with flagClearedAfterLast, so a row can have one of the two and not both.
    constexpr Row& flagsClearedByLaterRow() {
        r.upload.clears = UploadPlace::ByLaterRow;
        return *this;
    }
    constexpr Row& flagClearedAfterLast() {
        r.upload.clears = UploadPlace::AfterLast;
        return *this;
    }
    constexpr Row& interruptAlways() {
        r.upload.interruptAlways = true;
        return *this;
    }
    // A row that does not call this keeps the steps a default UploadPlace has. That is why
    // progress(0) is written out where no step is wanted for an item.
    constexpr Row& progress(std::uint8_t perItem, std::uint8_t afterLast = 0) {
        r.upload.progress = perItem;
        r.upload.progressAfterLast = afterLast;
        return *this;
    }
    constexpr Row& waitAfter(std::uint16_t ms) {
        r.upload.waitAfterMs = ms;
        return *this;
    }
    constexpr Row& serialWaitAfter(std::uint16_t ms) {
        r.upload.serialWaitAfterMs = ms;
        return *this;
    }
    // Stores the address of the flag and not its value, so a change made after the table was built
    // is still seen. The flag has to outlive the table, and rows sent together must name the very
    // same flag.
    constexpr Row& onlyWhile(const bool& flag) {
        r.upload.onlyWhile = &flag;
        return *this;
    }
    // Also marks the row as one for complete uploads, through completeOnly. In "NewLock|Lock" the
    // second setting is read while the first is empty.
    constexpr Row& accessCode(TakeOver takeOver, const char* arg) {
        r.upload.takeOver = takeOver;
        return completeOnly(arg);
    }
    constexpr Row& named(NamedCommand name) {
        r.named = name;
        return *this;
    }
    // A row marked so cannot be sent with a neighbour, on either side: checkPlace refuses it as
    // the row before and as the row that follows.
    constexpr Row& outsideUpload() {
        r.upload.outside = true;
        return *this;
    }
    // Lets a finished chain stand directly in the initializer list of the table. The copy takes
    // over the character pointers, so the strings given to a row must be literals or live as long
    // as the table.
    operator CommandRow() const { return r; }
};

constexpr auto One = CommandContext::One;
constexpr auto Port = CommandContext::Port;
constexpr auto Line = CommandContext::Line;

// The upload's rows in upload order, each with its place in it (UploadPlace), then the rows sent
// elsewhere. Where the keys differ from the body, .keys() says how.
const std::vector<CommandRow> catalogue = {
    Row("DTMFSendTerminator", One, "*9020{arg}", "")
        .accessCode(TakeOver::TakeTerminator, "NewTerminator|Terminator")
        .named(NamedCommand::Terminator),
    // Each port's timers.
    Row("DTMFSendHangTime1", Port, "*10001{HangTime1}", "HangTimeChanged"),
    Row("DTMFSendHangTime2", Port, "*10002{HangTime2}", "HangTimeChanged").joinsPrevious(),
    Row("DTMFSendHangTime3", Port, "*10003{HangTime3}", "HangTimeChanged").joinsPrevious(),
    Row("DTMFSendTimeOut", Port, "*1001{TimeOut}", "TimeOutChanged"),
    Row("DTMFSendTOTReset", Port, "*2122{TOTReset}", "TOTResetChanged"),
    Row("DTMFSendTOTResetTimer", Port, "*1009{TOTResetTimer}", "TOTResetTimerChanged"),
    Row("DTMFSendIIDTime", Port, "*1002{IIDTime}", "IIDTimeChanged"),
    Row("DTMFSendPIDTime", Port, "*1003{PIDTime}", "PIDTimeChanged"),
    Row("DTMFSendInActiveTime", Port, "*1005{InActiveTime}", "InActiveTimeChanged"),
    Row("DTMFSendInActivityMacro", Port, "*2114{InActivityMacro}", "InActivityMacroChanged"),
    Row("DTMFSendDTMFTime", Port, "*1006{DTMFTime}", "DTMFTimeChanged"),
    Row("DTMFSendCTCSSTime", Port, "*1007{CTCSSTime}", "CTCSSTimeChanged"),
    Row("DTMFSendIDSpeakTime", Port, "*1019{IDSpeakTime}", "IDSpeakTimeChanged"),
    Row("DTMFSendAnnounceTime", Port, "*1020{AnnounceTime}", "AnnounceTimeChanged").lockAfterEach(),
    Row("DTMFSendAuxTime", One, "*101{n+2}{AuxTime}", "AuxTimeChanged").lockAfterEach(),
    Row("DTMFSendGeneralTimer", One, "*1017{n}{GeneralTimer}", "GeneralTimerChanged"),
    Row("DTMFSendGeneralTimerMacro", One, "*2092{n}{GeneralTimerMacro}", "GeneralTimerChanged")
        .joinsPrevious(),
    Row("DTMFSendFanTime", One, "*1004{FanTime}", "FanTimeChanged"),
    Row("DTMFSendFanSelect", One, "*2119{FanSelect}", "FanSelectChanged"),
    Row("DTMFSendXmtDelay", One, "*1022{XmtDelay}", "XmtDelayChanged"),
    Row("DTMFSendTimeoutLink", One, "*2051{TimeoutLink}", "TimeoutLinkChanged").lockAfterLast(),
    // Courtesy tones, tone by tone.
    Row("DTMFSendCTSegment1", One, "*31{n:2}{Delay1}*{Dur1}*{Tone1}*{Tone2}*", "CTSegment1Changed")
        .waitAfter(50),
    Row("DTMFSendCTSegment2", One, "*32{n:2}{Delay2}*{Dur2}*{Tone3}*{Tone4}*", "CTSegment2Changed")
        .withPrevious()
        .waitAfter(50),
    Row("DTMFSendCTSegment3", One, "*33{n:2}{Delay3}*{Dur3}*{Tone5}*{Tone6}*", "CTSegment3Changed")
        .withPrevious()
        .waitAfter(50),
    Row("DTMFSendCTSegment4", One, "*34{n:2}{Delay4}*{Dur4}*{Tone7}*{Tone8}*", "CTSegment4Changed")
        .withPrevious()
        .waitAfter(50)
        .lockAfterLast(),
    Row("DTMFSendShortMacro", One, "*4002{n+40:2}{nospace:ShortMacro}", "ShortMacroChanged")
        .noneStored("*4003{n+40:2}")
        .lockAfterLast(),
    Row("DTMFSendVoiceID1", Port, "*8004{words:VoiceID1}", "VoiceID1Changed"),
    Row("DTMFSendVoiceID2", Port, "*8005{words:VoiceID2}", "VoiceID2Changed"),
    Row("DTMFSendVoiceID3", Port, "*8006{words:VoiceID3}", "VoiceID3Changed"),
    Row("DTMFSendCWSpeed", Port, "*8000{CWSpeed}", "CWSpeedChanged"),
    Row("DTMFSendCWTones", Port, "*8001{cwtones}", "CWTone1Changed|CWTone2Changed").lockAfterEach(),
    Row("DTMFSendSetpoint", One, "*4001{n:2}{day}{hour}{Minutes}{MacroToRun}", "SetpointChanged"),
    Row("DTMFSendSayYear", One, "*5102{SayYear}", "SayYearChanged"),
    Row("DTMFSendTwentyFour", One, "*5103{TwentyFour}", "TwentyFourChanged"),
    Row("DTMFSendSayHour", One, "*5104{SayHour}", "SayHourChanged"),
    Row("DTMFSendClockCorrection", One, "*5105{ClockCorrection}", "ClockCorrectionChanged")
        .lockAfterLast(),
    Row("DTMFSendMeter", One, "*2064{n}*{Meter}*{RealLow}*{MeterLow}*{RealHigh}*{MeterHigh}*",
        "MeterChanged"),
    Row("DTMFSendVref", One, "*2065{Vref}", "MeterChanged[9]"),
    Row("DTMFSendMeterAlarm", One,
        "*2066{n}*{MeterNum}*{MeterAlarmType}*{MeterSetPoint}*{MeterMacro}*", "MeterAlarmChanged")
        .flagsClearedByLaterRow(), // by its enable line, sent after all eight alarms
    Row("DTMFSendMeterAlarmEnable", One, "1600{n}{enable}", "MeterAlarmChanged").lockAfterLast(),
    Row("DTMFSendRadioType", One, "*2083{RadioType}", "RadioTypeChanged"),
    Row("DTMFSendYaesuType", One, "*2084{YaesuType}", "RadioTypeChanged")
        .keys("*2084{yaesu:YaesuType}")
        .joinsPrevious(),
    Row("DTMFSendRemoteBasePrefix", One, "*2060{RemoteBasePrefix}", "RemoteBasePrefixChanged")
        .keys("*2060{trim:RemoteBasePrefix}"),
    // The memories share one flag: all of them go when it is set, and it is cleared once.
    Row("DTMFSendRemoteMemory", One,
        "**{RemoteBasePrefix}1{FreqString}|**{RemoteBasePrefix}2{CTCSS}{CTCSSMode}"
        "|**{RemoteBasePrefix}3{RadioMode}|*2086{n}",
        "RemoteMemoryChanged")
        .keys("{RemoteBasePrefix}1{FreqString}|{RemoteBasePrefix}2{CTCSS}{CTCSSMode}"
              "|{RemoteBasePrefix}3{RadioMode}|*2086{n}")
        .notSentWhen("NONE")
        .flagClearedAfterLast()
        .interruptAlways(),
    Row("DTMFSendMacro", One, "*4002{n:2}{nospace:Macro}", "MacroChanged").noneStored("*4003{n:2}"),
    Row("DTMFSendMacroCode", One, "*2050{n:2}{MacroCode}", "MacroCodeChanged"),
    Row("DTMFSendPortToAllow", One, "*4005{n:2}{PortToAllow}", "PortToAllowChanged")
        .reopenAfterLast(),
    Row("DTMFSendRcvMacros", Port, "*21131{RcvMacroActive}|*21130{RcvMacroInactive}",
        "RcvMacroActiveChanged|RcvMacroInactiveChanged")
        .lockAfterEach()
        .named(NamedCommand::RcvMacros),
    Row("DTMFSendAlarmLowMacroNum", One, "*2101{n}{AlarmLowMacroNum}", "AlarmLowMacroNumChanged")
        .notSentWhen("0"),
    Row("DTMFSendAlarmHighMacroNum", One, "*2102{n}{AlarmHighMacroNum}", "AlarmHighMacroNumChanged")
        .notSentWhen("0")
        .withPrevious()
        .lockAfterLast(),
    Row("DTMFSendID1Extras", Port, "*80071{ID1Extras}", "ID1ExtrasChanged")
        .keys("*8007{n}{ID1Extras}"),
    Row("DTMFSendID2Extras", Port, "*80072{ID2Extras}", "ID2ExtrasChanged")
        .keys("*8007{n+3}{ID2Extras}"),
    Row("DTMFSendID3Extras", Port, "*80073{ID3Extras}", "ID3ExtrasChanged")
        .keys("*8007{n+6}{ID3Extras}"),
    Row("DTMFSendSpeechEnable", Port, "*8008{SpeechEnable}", "SpeechEnableChanged").lockAfterEach(),
    Row("DTMFSendConstantID", Port, "*8009{ConstantID}", "ConstantIDChanged").lockAfterEach(),
    Row("DTMFSendMessageMacro", One, "*2103{n:2}{words:MessageMacro}", "MessageMacroChanged")
        .blanksNoneStored()
        .lockAfterLast(),
    Row("DTMFSendShortMacroCode", One, "*2050{n+40:2}{ShortMacroCode}", "ShortMacroCodeChanged")
        .lockAfterLast(),
    Row("DTMFSendDTMFMemory", One, "*2105{n:2}{nospace:DTMFMemory}", "DTMFChanged")
        .notSentWhen("NONE STORED"),
    Row("DTMFSendDTMFDuration", One, "*2106{DTMFDur}", "DTMFDurChanged"),
    Row("DTMFSendDTMFDelaySetting", One, "*2107{DTMFDelay}", "DTMFDelayChanged").lockAfterLast(),
    Row("DTMFSendPortUnlock", Port, "*9000{arg}", "")
        .accessCode(TakeOver::TakePortUnlock, "NewPortUnlock|CurrentPortUnlock")
        .named(NamedCommand::PortUnlock),
    Row("DTMFSendLock", One, "*9010{arg}", "")
        .accessCode(TakeOver::TakeLock, "NewLock|Lock")
        .named(NamedCommand::Lock),
    Row("DTMFSendDTMFRegenPrefix", One, "*2104{DTMFRegenPrefix}", "DTMFRegenChanged"),
    Row("DTMFSendDTMFPort", One, "*2117{DTMFPort}", "DTMFRegenChanged").joinsPrevious(),
    Row("DTMFSendDTMFSpeech", One, "*2118{DTMFSpeech}", "DTMFRegenChanged").joinsPrevious(),
    Row("DTMFSendAPPrefix", One, "*2061{APPrefix}", "APPrefixChanged"),
    Row("DTMFSendAnswerCode", One, "*2063{AnswerCode}", "AnswerCodeChanged"),
    Row("DTMFSendAutoDial", One, "*2115{n:3}{zero:AutoDial}", "AutoDialChanged")
        .keys("*2115{n:3}{zerotrim:AutoDial}"),
    Row("DTMFSendTollRestrict", One, "*2062{n:3}{zero:TollRestrict}", "TollRestrictChanged")
        .keys("*2062{n:3}{zerotrim:TollRestrict}")
        .serialWaitAfter(100),
    Row("DTMFSendRingNumber", One, "*1025{RingNumber}", "RingNumberChanged"),
    Row("DTMFSendAPTimeOut", One, "*1024{APTimeOut}", "APTimeOutChanged"),
    Row("DTMFSendEnablePatch", One, "*2116{EnablePatch}", "EnablePatchChanged"),
    Row("DTMFSendPatchMute", One, "270{PatchMute}", "PatchMuteChanged"),
    Row("DTMFSendDTMFTestPrefix", One, "*2093{DTMFTestPrefix}", "DTMFTestPrefixChanged"),
    Row("DTMFSendPreAccessPrefix", One, "*2108{PreAccessPrefix}", "PreAccessPrefixChanged"),
    Row("DTMFSendPreProgramPrefix", One, "*2109{PreProgramPrefix}", "PreProgramPrefixChanged"),
    Row("DTMFSendMacroSubset", One, "*4009{MacroSubset}", "MacroSubsetChanged"),
    Row("DTMFSendMacroSubsetEnable", One, "280{MacroSubsetEnable}", "MacroSubsetEnableChanged"),
    Row("DTMFSendDTMFMuteDigitSelect", One, "*2090{DTMFMuteDigitSelect}",
        "DTMFMuteDigitSelectChanged"),
    // The controller takes these two codes the other way round by radio.
    Row("DTMFSendWindDirectionSelect", One, "*2123{WindDirectionSelect}",
        "WindDirectionSelectChanged")
        .keys("*2124{WindDirectionSelect}"),
    Row("DTMFSendDR1Select", One, "*2124{DR1Select}", "DR1SelectChanged")
        .keys("*2123{DR1Select}")
        .lockAfterLast(),
    Row("DTMFSendKerchunkTime", Port, "*1018{KerchunkTime}", "KerchunkTimeChanged"),
    Row("DTMFSendKerchunkTimeout", Port, "*1008{KerchunkTimeout}", "KerchunkTimeoutChanged"),
    // Port switches: the port digit and the switch's function code, no star.
    Row("DTMFSendTxEnable", Port, "{n}11{TxEnable}", "TxEnableChanged"),
    Row("DTMFSendRxEnable", Port, "{n}10{RxEnable}", "RxEnableChanged"),
    Row("DTMFSendFDup", Port, "{n}14{FDup}", "FDupChanged"),
    Row("DTMFSendPLAccess", Port, "{n}12{PLAccess}", "PLAccessChanged"),
    Row("DTMFSendDTMFEnable", Port, "{n}16{DTMFEnable}", "DTMFEnableChanged"),
    Row("DTMFSendDTMFNeedPL", Port, "{n}17{DTMFNeedPL}", "DTMFNeedPLChanged"),
    Row("DTMFSendDTMFCovertone", Port, "{n}13{DTMFCovertone}", "DTMFCovertoneChanged"),
    Row("DTMFSendMonMix", Port, "{n}19{MonMix}", "MonMixChanged"),
    Row("DTMFSendKerchunk", Port, "{n}15{Kerchunk}", "KerchunkChanged"),
    Row("DTMFSendSpeechOverride", Port, "{n}20{SpeechOverride}", "SpeechOverrideChanged"),
    Row("DTMFSendSpeechIDOverride", Port, "{n}18{SpeechIDOverride}", "SpeechIDOverrideChanged"),
    Row("DTMFSendCTCSSCT", Port, "*2088{CTCSSCT}", "CTCSSCTChanged"),
    Row("DTMFSendCTCSSID", Port, "*2089{CTCSSID}", "CTCSSIDChanged"),
    Row("DTMFSendDTMFMute", Port, "{n}21{DTMFMute}", "DTMFMuteChanged"),
    Row("DTMFSendTailMessageNum", Port, "*2111{TailMessageNum}", "TailMessageNumChanged"),
    Row("DTMFSendMessageNums", Port, "*21101{tail1}|*21102{tail2}|*21103{tail3}",
        "MessageNumChanged"),
    Row("DTMFSendTailCounter", Port, "*2112{TailCounter}", "TailCounterChanged"),
    Row("DTMFSendPLEncodePolarity", Port, "*1021{PLEncodePolarity}", "PLEncodePolarityChanged"),
    Row("DTMFSendCOSClose", Port, "{n}22{COSClose}", "COSCloseChanged"),
    Row("DTMFSendIDStartSelect", Port, "*2121{IDStartSelect}", "IDStartSelectChanged")
        .progress(0)
        .lockAfterEach(),
    // The logic alarms stay unlocked into the CW identifiers: port 1's go under the same unlock.
    Row("DTMFSendAlarmEnable", One, "{n}91{Alarm}", "AlarmChanged").keys("19{n}{Alarm}"),
    Row("DTMFSendAllowTerminatorSpeech", One, "*2091{AllowTerminatorSpeech}",
        "AllowTerminatorSpeechChanged")
        .progress(2),
    // DVR track information: serial only, one progress step after each list.
    Row("DVRSeconds", One, "*9091{n:2}{DVRSeconds}", "")
        .keys("")
        .completeOnly()
        .onlyWhile(M.DVRWrite)
        .progress(0, 1),
    Row("DVRTracks", One, "*9092{n:2}{DVRTracks}", "")
        .keys("")
        .completeOnly()
        .onlyWhile(M.DVRWrite)
        .progress(0, 1),
    Row("DVRRowsUsed", One, "*9093{n:2}{DVRRowsUsed}", "")
        .keys("")
        .completeOnly()
        .onlyWhile(M.DVRWrite)
        .progress(0, 1),
    // Each port's CW identifiers under that port's own unlock code.
    Row("DTMFSendCWID1", Port, "*8002{cw:CWID1}", "CWID1Changed"),
    Row("DTMFSendCWID2", Port, "*8003{cw:CWID2}", "CWID2Changed").lockAfterEach(),

    // Sent outside the upload.
    Row("DTMFSendReset", Line, "8*95420", "")
        .keys("*21999")
        .outsideUpload()
        .named(NamedCommand::Reset),
    Row("GetVersion", One, "GetVersion", "")
        .keys("")
        .outsideUpload()
        .named(NamedCommand::GetVersion),
    Row("ClockDate", One, "*5101{arg}", "").outsideUpload().named(NamedCommand::ClockDate),
    Row("ClockTime", One, "*5100{arg}", "").outsideUpload().named(NamedCommand::ClockTime),
    Row("DTMFSendEraseAllMacros", One, "*400499", "")
        .outsideUpload()
        .named(NamedCommand::EraseAllMacros),
    Row("DTMFSendEraseAll4006", One, "*400699", "")
        .outsideUpload()
        .named(NamedCommand::EraseAll4006),
};

// ---- templates, compiled once ----

enum class Conv { None, Words, CW, NoSpace, Zero, ZeroTrim, Trim, Yaesu };
// A new value here needs an entry in the table in field(), which gives its name and the settings
// it reads, and a case in computed(), which works it out.
enum class Derived { None, CWTones, Day, Hour, Enable, Tail1, Tail2, Tail3 };

// One piece of a template. "*1017{n}{GeneralTimer}" becomes the literal *1017, an Index and a
// Setting.
struct Part {
    enum Kind { Literal, Index, Setting, Computed, Arg } kind = Literal;
    QString text; // literal
    // Added to the element number: {n+40:2} at element 3 gives 43.
    int offset = 0;
    // The number is filled up to this many digits with leading zeros; 0 leaves it as it is. A
    // longer number is not cut.
    int width = 0;
    // Stays null for a computed value that does not give the row its elements, such as cwtones;
    // its settings are then found in reads alone.
    const DatabaseKey* key = nullptr;      // a setting, or the one a computed value reads
    // Takes the place of key at an element where key's value is empty.
    const DatabaseKey* fallback = nullptr; // "A|B"
    Conv conv = Conv::None;
    Derived derived = Derived::None;
    QList<const DatabaseKey*> reads{}; // every setting a computed value reads
};
using Template = QList<Part>;

// A change flag of the row: element `element` of it, or the row's element when 0.
struct FlagUse {
    const ChangeFlagInfo* info;
    int element = 0;
};

// What compileRow makes of a row. It holds pointers to settings and flags but no values, so it
// stays right while the settings change and needs compiling only once.
struct Compiled {
    // One template for each command the row yields: the receive macro row has two, one for active
    // and one for inactive.
    QList<Template> serial;
    QList<Template> keys; // empty: no DTMF form
    QList<Template> noneStored;
    Template arg;                      // default of {arg}
    // Taken from the serial bodies. Outside Port rows the first of them sets the number of
    // elements, and the markers "NONE" and "NONE STORED" are looked for in all of them.
    QList<const DatabaseKey*> indexed; // array settings of the row (for the markers)
    QList<const DatabaseKey*> sends;   // every setting the row's commands carry
    QList<FlagUse> flags;
};

// Thrown with the template's text; compileRow catches it and throws it again with the row's label
// in front, so that the row can be found.
[[noreturn]] void badTemplate(const char* t) {
    throw KvxError(err::SubscriptOutOfRange,
                   QStringLiteral("Command template not understood: ") + QLatin1String(t));
}

// A setting without text is refused, because settingAt hands out a QString for whatever key it is
// given.
const DatabaseKey* settingNamed(const QString& name, const char* t) {
    const DatabaseKey& k = RequireSetting(name);
    if (!k.text) badTemplate(t);
    return &k;
}

// A value derived from several settings: the settings `computed` reads for it, the first of
// them giving the row its elements where `elements` says so.
struct DerivedValue {
    Derived derived;
    // Places that are not filled stay null and are passed over in field().
    std::array<const char*, 3> reads;
    bool elements = false;
};

// Compiles what stands between one pair of braces. The forms are tried in order: arg, the index,
// the derived names, and last a setting with an optional conversion before ":" and a fallback
// after "|". A setting called "day" or "hour" could thus not be reached, as the derived name would
// be taken first.
Part field(const QString& f, const char* t) {
    Part p;
    // The entries marked true take their element count from their first setting, as day does from
    // DOW. The tones and tails need no mark: they stand in Port rows, which have three elements in
    // any case.
    static const QHash<QString, DerivedValue> derived = {
        {QStringLiteral("cwtones"), {Derived::CWTones, {"CWTone1", "CWTone2"}}},
        {QStringLiteral("day"), {Derived::Day, {"DOW", "Monthly", "Week"}, true}},
        {QStringLiteral("hour"), {Derived::Hour, {"Hours"}, true}},
        {QStringLiteral("enable"), {Derived::Enable, {"MeterAlarmType"}, true}},
        {QStringLiteral("tail1"), {Derived::Tail1, {"P1MessageNum"}}},
        {QStringLiteral("tail2"), {Derived::Tail2, {"P2MessageNum"}}},
        {QStringLiteral("tail3"), {Derived::Tail3, {"P3MessageNum"}}}};
    static const QHash<QString, Conv> convs = {
        {QStringLiteral("words"), Conv::Words},       {QStringLiteral("cw"), Conv::CW},
        {QStringLiteral("nospace"), Conv::NoSpace},   {QStringLiteral("zero"), Conv::Zero},
        {QStringLiteral("zerotrim"), Conv::ZeroTrim}, {QStringLiteral("trim"), Conv::Trim},
        {QStringLiteral("yaesu"), Conv::Yaesu}};
    if (f == QLatin1String("arg")) {
        p.kind = Part::Arg;
    } else if (f == QLatin1String("n") || f.startsWith(QLatin1String("n:")) ||
               f.startsWith(QLatin1String("n+"))) {
        p.kind = Part::Index;
        QString rest = f.mid(1);
        // The width is cut off before the offset is read, so that "+40:2" leaves "+40" and a width
        // of 2.
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            p.width = rest.mid(colon + 1).toInt();
            rest = rest.left(colon);
        }
        if (rest.startsWith(QLatin1Char('+'))) p.offset = rest.mid(1).toInt();
    } else if (derived.contains(f)) {
        const DerivedValue& d = *derived.find(f);
        p.kind = Part::Computed;
        p.derived = d.derived;
        for (const char* name : d.reads)
            if (name) p.reads.append(settingNamed(QLatin1String(name), t));
        // With a key, the value counts as an array setting in compileRow, which gives the
        // setpoint's day a say in the row's elements and markers.
        if (d.elements) p.key = p.reads.first();
    } else {
        p.kind = Part::Setting;
        QString name = f;
        const qsizetype colon = f.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            // Without this test a misspelt conversion would pass silently, since value() gives
            // Conv::None for a key it does not have.
            if (!convs.contains(f.left(colon))) badTemplate(t);
            p.conv = convs.value(f.left(colon));
            name = f.mid(colon + 1);
        }
        // The bar is looked for after the conversion has been taken off, so one conversion serves
        // both settings, whichever is read.
        const qsizetype bar = name.indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            p.fallback = settingNamed(name.mid(bar + 1), t);
            name = name.left(bar);
        }
        p.key = settingNamed(name, t);
    }
    return p;
}

// Cuts one body into literals and fields from left to right: "{n}11{TxEnable}" gives an index, the
// literal 11 and a setting. A brace left open is refused; a body without braces becomes a single
// literal.
Template compileOne(const QString& s, const char* t) {
    Template out;
    qsizetype at = 0;
    while (at < s.size()) {
        const qsizetype open = s.indexOf(QLatin1Char('{'), at);
        if (open < 0) {
            out.append(Part{Part::Literal, s.mid(at)});
            break;
        }
        if (open > at) out.append(Part{Part::Literal, s.mid(at, open - at)});
        const qsizetype close = s.indexOf(QLatin1Char('}'), open);
        if (close < 0) badTemplate(t);
        out.append(field(s.mid(open + 1, close - open - 1), t));
        at = close + 1;
    }
    return out;
}

// Splits at "|" outside braces.
QList<Template> compile(const char* t) {
    QList<Template> out;
    // Null and empty give the same result here. Where the difference counts, for the keys,
    // compileRow tells them apart before calling.
    if (!t || !*t) return out;
    const QString s = QLatin1String(t);
    int depth = 0;
    qsizetype start = 0;
    // Runs one step past the end, where an assumed "|" closes the last body. A brace still open
    // there would keep depth above 0 and lose the body, which the count check in compileRow can
    // notice for the keys.
    for (qsizetype i = 0; i <= s.size(); ++i) {
        const QChar c = i < s.size() ? s[i] : QLatin1Char('|');
        if (c == QLatin1Char('{')) ++depth;
        if (c == QLatin1Char('}')) --depth;
        if (c == QLatin1Char('|') && depth == 0) {
            out.append(compileOne(s.mid(start, i - start), t));
            start = i + 1;
        }
    }
    return out;
}

// Elements a row can have under either setting of the RTC option.
int mostElements(const CommandRow& row, const Compiled& c) {
    // Works from the full dimension, not from the elements in use, so that a table found
    // consistent stays so when the used count changes. The first array setting speaks for the row.
    if (row.context == CommandContext::Port) return 3;
    return c.indexed.isEmpty() ? 1 : c.indexed.first()->dimension;
}

// "Name" guards the row's element (or is a single flag), "Name[k]" element k whatever the
// row's element; "|" between flags.
QList<FlagUse> compileFlags(const CommandRow& row, const Compiled& c) {
    QList<FlagUse> out;
    const QString list = QLatin1String(row.flags);
    if (list.isEmpty()) return out;
    for (const QString& f : list.split(QLatin1Char('|'))) {
        const qsizetype open = f.indexOf(QLatin1Char('['));
        // The name ends at the bracket: "MeterChanged[9]" looks up MeterChanged and then guards
        // its element 9, although the Vref row has just one element.
        FlagUse use{&RequireChangeFlag(open < 0 ? f : f.left(open))};
        if (open >= 0) {
            bool number = false;
            // chopped(1) drops the last character unseen, so the test that follows also checks
            // that it was the closing bracket.
            use.element = f.mid(open + 1).chopped(1).toInt(&number);
            if (!number || !f.endsWith(QLatin1Char(']')) || use.element < 1 ||
                use.element > use.info->dimension)
                throw UnknownName(u"change flag element", f);
        } else if (use.info->dimension != 1 && mostElements(row, c) > use.info->dimension) {
            // CommandFlags uses the row's element as the flag's, so a flag array shorter than the
            // row would be indexed past its end. A flag of dimension 1 is exempt, since it serves
            // all the elements.
            throw UnknownName(u"change flag element",
                              f + QStringLiteral("[%1]").arg(mostElements(row, c)));
        }
        out.append(use);
    }
    return out;
}

// Order matters: the templates come before the flags, because compileFlags asks how many elements
// the row can have and that is read from indexed. An error from any step keeps its number and
// gains the row's label.
Compiled compileRow(const CommandRow& row) {
    try {
        Compiled c;
        c.serial = compile(row.serial);
        c.keys = row.dtmf ? compile(row.dtmf) : c.serial;
        c.noneStored = compile(row.noneStored);
        // The default is written without braces, so they are put round it here: NewLock|Lock
        // compiles as {NewLock|Lock}, a setting with a fallback.
        if (row.arg)
            c.arg = compileOne(QStringLiteral("{%1}").arg(QLatin1String(row.arg)), row.arg);
        // RenderCommand pairs bodies and keys by position, so their numbers must agree unless
        // there are no keys. The remote memory row has four of each.
        if (!c.keys.isEmpty() && c.keys.size() != c.serial.size()) badTemplate(row.label);
        // An array setting that stood in the keys alone would give the row neither elements nor
        // markers, and neither does a fallback.
        for (const Template& t : c.serial)
            for (const Part& p : t)
                if (p.key && p.key->array && !c.indexed.contains(p.key)) c.indexed.append(p.key);
        const auto sends = [&c](const DatabaseKey* key) {
            if (key && !c.sends.contains(key)) c.sends.append(key);
        };
        // All forms are searched, because a setting counts as sent even if just one of them
        // carries it.
        for (const QList<Template>* forms : {&c.serial, &c.keys, &c.noneStored})
            for (const Template& t : *forms)
                for (const Part& p : t) {
                    sends(p.key);
                    sends(p.fallback);
                    for (const DatabaseKey* k : p.reads) sends(k);
                }
        for (const Part& p : c.arg) {
            sends(p.key);
            sends(p.fallback);
        }
        c.flags = compileFlags(row, c);
        return c;
    } catch (const KvxError& e) {
        throw KvxError(
            e.number(),
            QStringLiteral("Command %1: %2").arg(QLatin1String(row.label), e.description()));
    }
}

[[noreturn]] void badPlace(const CommandRow& row, const QString& fault) {
    throw KvxError(err::SubscriptOutOfRange,
                   QStringLiteral("Command %1: %2").arg(QLatin1String(row.label), fault));
}

// A row without a DTMF form: the upload sends it on the serial link only.
bool serialOnly(const CommandRow& row) {
    // Null does not count, since such a row is keyed with its serial body.
    return row.dtmf && !*row.dtmf;
}

// What a row joining the item before it sets of its own, which only the item's first row gives
// (UploadPlan reads the item's place, whether only a complete upload sends it, whether it goes
// by radio and when it is not sent there): "" when nothing.
QString ownPlaceOfJoiningRow(const CommandRow& row, const CommandRow& before) {
    // Covers what a joining row may not set. The flag of onlyWhile is missing from this list
    // because checkPlace compares it for both kinds of placement.
    const UploadPlace& p = row.upload;
    // A default object stands for "nothing set", so a row that sets a field to its default value
    // passes unnoticed.
    const UploadPlace plain;
    QStringList set;
    if (row.completeOnly) set << QStringLiteral("that only a complete upload sends it");
    // Tested both ways round: a serial-only row cannot join an item that has keys, nor a row with
    // keys an item that is serial only.
    if (serialOnly(row) && !serialOnly(before)) set << QStringLiteral("serial-only sending");
    if (!serialOnly(row) && serialOnly(before)) set << QStringLiteral("DTMF keys of its own");
    if (row.notSentWhen) set << QStringLiteral("when it is not sent");
    if (p.end != plain.end) set << QStringLiteral("the group's end");
    if (p.clears != plain.clears) set << QStringLiteral("when the flags are cleared");
    if (p.takeOver != plain.takeOver) set << QStringLiteral("an access code to take over");
    if (p.interruptAlways != plain.interruptAlways) set << QStringLiteral("the interrupt test");
    if (p.progress != plain.progress || p.progressAfterLast != plain.progressAfterLast)
        set << QStringLiteral("progress steps");
    if (p.waitAfterMs != plain.waitAfterMs || p.serialWaitAfterMs != plain.serialWaitAfterMs)
        set << QStringLiteral("a wait after it");
    return set.join(QStringLiteral(", "));
}

// A row sent with the row before it (UploadPlace) needs that row in the upload beside it, with
// as many elements; a row that joins that row's item takes its place from it and carries none.
void checkPlace(const CommandRow& row, const Compiled& c, const CommandRow* before,
                const Compiled* b) {
    if (row.upload.loop == UploadPlace::Alone) return;
    // The flags are compared by address. Two rows hanging on different flags could otherwise be
    // split, with one of them due and the other not.
    if (!before || before->upload.outside || row.upload.outside ||
        before->upload.onlyWhile != row.upload.onlyWhile)
        badPlace(row, QStringLiteral("no upload row before it to be sent with"));
    if (row.upload.loop == UploadPlace::JoinsPrevious) {
        const QString own = ownPlaceOfJoiningRow(row, *before);
        if (!own.isEmpty())
            badPlace(row, QStringLiteral("joins the item of the row before it, which alone "
                                         "gives the item's place: it cannot set %1")
                              .arg(own));
    }
    // Two Port rows agree at 3 whatever they carry. For other rows it is the dimension of the
    // first array setting that has to match.
    if (mostElements(row, c) != mostElements(*before, *b))
        badPlace(row, QStringLiteral("%1 elements, the row before it %2")
                          .arg(mostElements(row, c))
                          .arg(mostElements(*before, *b)));
}

using NamedRows = std::array<const CommandRow*, std::size_t(NamedCommand::Count)>;

// Every row of the catalogue with the names it gives resolved and its place in the upload
// checked, once, the first time the catalogue is used; a label given twice is refused too, as
// the second row could never be found by it, and so is a name of the program's given to no row
// or to two.
struct CompiledCatalogue {
    // Runs parallel to the table: rows[i] belongs to catalogue[i], and compiled() depends on that.
    std::vector<Compiled> rows;
    NamedRows named{};
};

// The initializer of a local static runs once, even when several threads arrive together. If it
// throws, the static stays unset, so each later call builds the table again and reports the same
// fault instead of handing out half a table.
const CompiledCatalogue& compiledCatalogue() {
    static const CompiledCatalogue all = [] {
        CompiledCatalogue c;
        QSet<QLatin1StringView> labels;
        for (const CommandRow& r : catalogue) {
            const QLatin1StringView label(r.label);
            if (labels.contains(label))
                throw KvxError(err::SubscriptOutOfRange,
                               QStringLiteral("Command label given twice: \"%1\"").arg(label));
            labels.insert(label);
            std::vector<Compiled>& v = c.rows;
            v.push_back(compileRow(r));
            // The pointers taken from here on are good until the next push_back, which may move
            // the elements; checkPlace uses them at once and keeps none.
            const std::size_t at = v.size() - 1;
            // The first row has nothing before it, and checkPlace then refuses a placement that
            // needs a neighbour.
            checkPlace(r, v.back(), at ? &catalogue[at - 1] : nullptr, at ? &v[at - 1] : nullptr);
            const CommandRow*& named = c.named[std::size_t(r.named)];
            if (r.named != NamedCommand::None && named)
                badPlace(r,
                         QStringLiteral("its name is %1's too").arg(QLatin1String(named->label)));
            named = &r;
        }
        // A name added to the enumeration without a row to carry it fails here, at the first use
        // of the table, and not at the moment its command is wanted.
        for (std::size_t n = 1; n < c.named.size(); ++n)
            if (!c.named[n])
                throw KvxError(
                    err::SubscriptOutOfRange,
                    QStringLiteral("No command row has the program's name number %1").arg(n));
        return c;
    }();
    return all;
}

// Finds the compiled form by the row's address. The argument must therefore be a row of the table
// itself, as FindCommand and CommandNamed return it; a copy is refused even if its contents are
// the same.
const Compiled& compiled(const CommandRow& row) {
    const std::vector<Compiled>& all = compiledCatalogue().rows;
    const CommandRow* first = catalogue.data();
    // std::less orders any two pointers, while the built-in comparison leaves the result open when
    // they do not point into the same array.
    if (std::less<>()(&row, first) || !std::less<>()(&row, first + catalogue.size()))
        throw KvxError(
            err::SubscriptOutOfRange,
            QStringLiteral("Command %1 is not in the catalogue").arg(QLatin1String(row.label)));
    return all[static_cast<std::size_t>(&row - first)];
}

// ---- rendering ----

QString& settingAt(const DatabaseKey* key, int n) {
    // A single setting is read at element 1 whatever n is. The reference leads to the live value,
    // so writing through it would change the setting.
    return key->value(key->array ? n : 1);
}

QString converted(Conv conv, const QString& v) {
    switch (conv) {
    case Conv::None:
        return v;
    case Conv::Words:
        return WordsToVocabularyCodes(v);
    case Conv::CW:
        return TextToCWCodes(v);
    case Conv::NoSpace:
        // A macro kept as "012 034" goes out as 012034.
        return QString(v).remove(QLatin1Char(' '));
    case Conv::Zero:
        return v.isEmpty() ? QStringLiteral("0") : v;
    case Conv::ZeroTrim:
        // Blanks count as empty here, unlike under Zero, but a value with anything else in it goes
        // out untrimmed.
        return TrimBlanks(v).isEmpty() ? QStringLiteral("0") : v;
    case Conv::Trim:
        return TrimBlanks(v);
    case Conv::Yaesu:
        // Compared as text: "3" goes out as 2, while "1" stays. Only the keys of the row use this;
        // its serial body sends the value as stored.
        return v > QLatin1String("2") ? QStringLiteral("2") : v;
    }
    return v;
}

QString fourDigits(const QString& v) {
    // Halves go to the even number, so 440.5 gives 0440. A value of more than four digits is
    // padded no further and not cut.
    return QString::number(qint64(RoundHalfEven(Val(v)))).rightJustified(4, QLatin1Char('0'));
}

// Returns the text together with the name of a setting, which UnsendableValue puts before the
// user. Where several settings are read, the name is that of one of them: the day reports DOW(n)
// even when the week is in it.
Command::Value computed(Derived d, int n) {
    const QString at = QStringLiteral("(%1)").arg(n);
    switch (d) {
    case Derived::CWTones: {
        QString v = fourDigits(M.CWTone1[n]);
        // The second tone is left out when it rounds to 0: tones 800 and 0 give 0800, tones 800
        // and 1000 give 08001000.
        if (RoundHalfEven(Val(M.CWTone2[n])) != 0) v += fourDigits(M.CWTone2[n]);
        return {QStringLiteral("CWTone1") + at, v};
    }
    case Derived::Day:
        // With Monthly at "1" the week stands before the day: week 2 and day 3 give 23. Otherwise
        // the day goes alone, as 3.
        return {QStringLiteral("DOW") + at,
                M.Monthly[n] == QLatin1String("1") ? M.Week[n] + M.DOW[n] : M.DOW[n]};
    case Derived::Hour: {
        const QString& h = M.Hours[n];
        // Three stored spellings mean the same hour code and all go out as 0A; any other hour goes
        // out as stored.
        const bool every =
            h == QLatin1String("99") || h == QLatin1String("0A") || h == QLatin1String("254");
        return {QStringLiteral("Hours") + at, every ? QStringLiteral("0A") : h};
    }
    case Derived::Enable:
        // Only the text "0" gives 0; each other alarm type gives 1.
        return {QStringLiteral("MeterAlarmType") + at, M.MeterAlarmType[n] == QLatin1String("0")
                                                           ? QStringLiteral("0")
                                                           : QStringLiteral("1")};
    case Derived::Tail1:
    case Derived::Tail2:
    case Derived::Tail3: {
        // Two numbers are at work: n is the port and picks the list, k is the tail and picks the
        // element in it. Tail 3 of port 2 reads P2MessageNum(3).
        const int k = d == Derived::Tail1 ? 1 : d == Derived::Tail2 ? 2 : 3;
        static const std::array<const DatabaseKey*, 3> lists = {&RequireSetting(u"P1MessageNum"),
                                                                &RequireSetting(u"P2MessageNum"),
                                                                &RequireSetting(u"P3MessageNum")};
        // Has to come before the lookup, because the array's operator[] does not check its index.
        if (n < 1 || n > 3)
            throw KvxError(err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        const DatabaseKey* key = lists[static_cast<std::size_t>(n - 1)];
        return {key->keyName(k), key->value(k)};
    }
    case Derived::None:
        break;
    }
    return {};
}

QString settingValue(const Part& p, int n, QString* name) {
    const DatabaseKey* key = p.key;
    // With NewLock empty, "NewLock|Lock" sends Lock. The name handed back is that of the setting
    // read, so a message points at the right one.
    if (p.fallback && settingAt(key, n).isEmpty()) key = p.fallback;
    *name = key->keyName(key->array ? n : 1);
    return converted(p.conv, settingAt(key, n));
}

// Renders one template; values are appended to `values` when given.
QString render(const Template& t, int n, const std::optional<QString>& arg, const Compiled& c,
               QList<Command::Value>* values) {
    // Settings are read at this moment, so two renderings of a row can differ if a value changed
    // between them. The values gathered on the way are a record of what this text holds.
    QString out;
    for (const Part& p : t) {
        switch (p.kind) {
        case Part::Literal:
            out += p.text;
            break;
        case Part::Index: {
            // The offset is added before the padding: {n+40:2} at element 2 gives 42, and {n:3} at
            // element 7 gives 007.
            const QString v = QString::number(n + p.offset);
            out += p.width ? v.rightJustified(p.width, QLatin1Char('0')) : v;
            break;
        }
        case Part::Setting: {
            Command::Value v;
            v.text = settingValue(p, n, &v.name);
            out += v.text;
            if (values) values->append(v);
            break;
        }
        case Part::Computed: {
            const Command::Value v = computed(p.derived, n);
            out += v.text;
            if (values) values->append(v);
            break;
        }
        case Part::Arg: {
            Command::Value v;
            // Text from the caller wins, even if it is empty, and is recorded as "code" because no
            // setting stands behind it. Without it the row's default is read; with neither, the
            // field stays empty and is recorded without a name.
            if (arg) {
                v = {QStringLiteral("code"), *arg};
            } else if (!c.arg.isEmpty()) {
                v.text = settingValue(c.arg.first(), n, &v.name);
            }
            out += v.text;
            if (values) values->append(v);
            break;
        }
        }
    }
    return out;
}

// "NONE" also stands in a remote-base frequency whose offset is not chosen yet.
bool anyIndexedHolds(const Compiled& c, int n, QLatin1String marker) {
    const bool none = marker == QLatin1String("NONE");
    for (const DatabaseKey* k : c.indexed) {
        // The equality covers the whole value, so it does not take "NONE STORED" for "NONE". One
        // setting that matches is enough for the row.
        const QString& value = k->value(n);
        if (value == marker || (none && !FrequencyWithoutOffset(value).isNull())) return true;
    }
    return false;
}

} // namespace

const std::vector<CommandRow>& CommandCatalogue() {
    // Called for its checks: the rows are handed out once the whole table has been compiled, and a
    // fault in any of them throws here.
    compiledCatalogue();
    return catalogue;
}

// Puts a row through the table's checks without its being in the table. The compiled forms are
// thrown away; a fault shows as an exception. Without a row before it the placement is not
// checked, even if the row asks for a neighbour.
void ResolveCommandRow(const CommandRow& row, const CommandRow* before) {
    const Compiled c = compileRow(row);
    if (!before) return;
    const Compiled b = compileRow(*before);
    checkPlace(row, c, before, &b);
}

// Searches from the front and compares exactly, letter case included. An unknown label gives
// nullptr here, where CommandNamed throws. The first match is the only one, as a repeated label is
// refused when the table is compiled.
const CommandRow* FindCommand(QAnyStringView label) {
    for (const CommandRow& r : CommandCatalogue())
        if (QAnyStringView(r.label) == label) return &r;
    return nullptr;
}

const CommandRow& CommandNamed(QAnyStringView label) {
    if (const CommandRow* r = FindCommand(label)) return *r;
    throw UnknownName(u"command", label);
}

const CommandRow& CommandNamed(NamedCommand name) {
    // at() throws for a number outside the array, such as NamedCommand::Count.
    const CommandRow* row = compiledCatalogue().named.at(std::size_t(name));
    if (!row) throw UnknownName(u"command", u"None");
    return *row;
}

// Answers from the templates alone: a setting counts as sent whatever its value or change flag is
// at the moment. The keys are compared by address, so the argument must be the registry's own
// entry and not a copy.
bool CommandsSend(const DatabaseKey& key) {
    for (const Compiled& c : compiledCatalogue().rows)
        if (c.sends.contains(&key)) return true;
    return false;
}

// Kept by hand and not compared with the rows here, so a setting that gains a command has to be
// taken off the list by whoever adds it.
const std::vector<SettingReason>& SettingsNotSent() {
    static const std::vector<SettingReason> settings = {
        {"FirmwareVersion", "the controller's own: the version query reads it"},
        {"MonthToRun", "the setpoint command carries no month"},
    };
    return settings;
}

// Gives pointers to the live flags, so the caller can clear through them what it has read. A row
// without flags, such as an access code, gives an empty list.
std::vector<bool*> CommandFlags(const CommandRow& row, int n) {
    std::vector<bool*> out;
    for (const FlagUse& f : compiled(row).flags) {
        // A fixed element comes first, then a single flag stands for the whole row, and otherwise
        // the row's own element picks the flag. The Vref row at n = 1 thus gives MeterChanged
        // element 9.
        const int element = f.element ? f.element : f.info->dimension == 1 ? 1 : n;
        bool* flag = &f.info->flag(element);
        if (std::find(out.begin(), out.end(), flag) == out.end()) out.push_back(flag);
    }
    return out;
}

// Counts the elements in use, which can be fewer than mostElements allows for; use this one to
// step through a row. Port rows have three, and a row without an array setting has one.
int CommandElementCount(const CommandRow& row) {
    if (row.context == CommandContext::Port) return 3;
    const Compiled& c = compiled(row);
    return c.indexed.isEmpty() ? 1 : c.indexed.first()->usedCount();
}

// Describes the serial lines a row can yield, without reading a setting.
// "*4002{n:2}{nospace:Macro}" becomes a literal, an element two digits wide and a value; its body
// for "NONE STORED" follows as a form of its own. The keys are not described.
QList<QList<LinePiece>> CommandLineForms(const CommandRow& row) {
    const Compiled& c = compiled(row);
    QList<QList<LinePiece>> forms;
    for (const QList<Template>* bodies : {&c.serial, &c.noneStored})
        for (const Template& t : *bodies) {
            QList<LinePiece> form;
            for (const Part& p : t) {
                LinePiece piece;
                if (p.kind == Part::Literal) {
                    piece.text = p.text;
                } else if (p.kind == Part::Index) {
                    piece.kind = LinePiece::Element;
                    piece.offset = p.offset;
                    piece.width = p.width;
                    // The highest element before the offset is added, so a reader of the piece has
                    // to add offset to get the highest number on the line.
                    piece.most = mostElements(row, c);
                } else {
                    // Settings, computed values and {arg} look alike from here, since their text
                    // is known only when the row is rendered.
                    piece.kind = LinePiece::Value;
                }
                form.append(piece);
            }
            forms.append(form);
        }
    return forms;
}

bool CommandNotSent(const CommandRow& row, int n) {
    return row.notSentWhen && anyIndexedHolds(compiled(row), n, QLatin1String(row.notSentWhen));
}

// Yields one Command for each body of the row, all under the same context: "1", the port's number,
// or empty for a Line row. The list is empty when the row's marker keeps the element back, so
// first() may be called only on rows that have no marker.
QList<Command> RenderCommand(const CommandRow& row, int n, const std::optional<QString>& arg) {
    const Compiled& c = compiled(row);
    if (CommandNotSent(row, n)) return {};
    // Macro 7 holding "NONE STORED" goes out as *400307 and not as *400207 with that text behind
    // it. The replacement body serves for the keys as well.
    const bool erase =
        !c.noneStored.isEmpty() && anyIndexedHolds(c, n, QLatin1String("NONE STORED"));
    const QList<Template>& bodies = erase ? c.noneStored : c.serial;
    const QList<Template>& keys = erase ? c.noneStored : c.keys;
    QString context;
    if (row.context == CommandContext::One) context = QStringLiteral("1");
    if (row.context == CommandContext::Port) {
        // The element is the port digit itself here, so a number that is no port is refused before
        // anything is rendered.
        if (n < 1 || n > 3)
            throw KvxError(err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        context = QString::number(n);
    }
    QList<Command> out;
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        Command cmd;
        cmd.context = context;
        cmd.body = render(bodies[i], n, arg, c, &cmd.values);
        // A row without a DTMF form has an empty list of keys, and hasKeys is then left as it was.
        if (i < keys.size()) {
            cmd.hasKeys = true;
            QList<Command::Value> keyValues;
            // Rendered apart from the body because the keys can have other digits or conversions.
            // Letters are raised to capitals, as the DTMF keys are A to D: a code 12a is keyed as
            // 12A.
            cmd.keys = AsciiUpper(render(keys[i], n, arg, c, &keyValues));
            // The keyed values join the serial ones under the same names, so UnsendableValue
            // covers both ways of sending in one pass. A value that is alike in both is listed
            // twice.
            for (const Command::Value& v : keyValues)
                cmd.values.append({v.name, AsciiUpper(v.text)});
        }
        out.append(cmd);
    }
    return out;
}

void BlankNoneStored(const CommandRow& row, int n) {
    // Changes the setting itself and not just the line, so it has to run before the row is
    // rendered for the command to go out without the marker.
    if (!row.blanksNoneStored) return;
    for (const DatabaseKey* k : compiled(row).indexed)
        if (k->value(n) == QLatin1String("NONE STORED")) k->value(n).clear();
}

QList<Command> RenderCommand(QAnyStringView label, int n, const std::optional<QString>& arg) {
    return RenderCommand(CommandNamed(label), n, arg);
}

QList<Command> RenderCommand(NamedCommand name, int n, const std::optional<QString>& arg) {
    return RenderCommand(CommandNamed(name), n, arg);
}

// Returns the first problem found as a sentence for the user, or a null string when there is none.
// The values of the Terminator row are spared the terminator test, since that command exists to
// carry the code.
QString UnsendableValue(const CommandRow& row, const QList<Command>& commands,
                        const QString& terminator) {
    const bool carriesTerminator = row.named == NamedCommand::Terminator;
    for (const Command& cmd : commands) {
        for (const Command::Value& v : cmd.values) {
            // A serial line ends with a carriage return, so one inside a value would cut the
            // command in two.
            if (v.text.contains(QLatin1Char('\r')) || v.text.contains(QLatin1Char('\n')))
                return QStringLiteral("%1 holds a line break.").arg(v.name);
            // Numbers the controller dials (a file may hold any text for them).
            const bool dialled = v.name.startsWith(QLatin1String("AutoDial(")) ||
                                 v.name.startsWith(QLatin1String("TollRestrict("));
            // An empty number passes, because all_of holds for no characters.
            if (dialled && !std::all_of(v.text.begin(), v.text.end(), IsDTMFKeyChar))
                return QStringLiteral("%1 holds a character that is no DTMF key (0-9, A-D, *, #), "
                                      "so the controller cannot dial it.")
                    .arg(v.name);
            // Both sides are raised to capitals, so the terminator D is found in 12d4. An empty
            // terminator is left out of the test, because it would be found in any text.
            if (!carriesTerminator && !terminator.isEmpty() &&
                AsciiUpper(v.text).contains(AsciiUpper(terminator)))
                return QStringLiteral("%1 holds the terminator key %2, which would end the "
                                      "command early.")
                    .arg(v.name, terminator);
        }
    }
    return {};
}

// The message says that nothing has been sent, so it belongs before the first command of a batch
// goes out.
void ShowUnsendableValue(const QString& reason) {
    MsgBox(
        JoinLines({QStringLiteral("A value cannot be sent to the controller:"), reason, QString(),
                   QStringLiteral("Nothing has been sent. Please correct the value and try "
                                  "again.")}),
        Buttons::OK, Icon::Exclamation, QLatin1String(UnsendableValueTitle));
}

} // namespace kvx
