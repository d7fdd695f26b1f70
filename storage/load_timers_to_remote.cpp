// Key checks of the timer, tail-message, general-timer, logic-alarm, scheduler, clock, analog and
// remote-base settings, and of the port switches (read later in the load).

#include "model/error_log.h"
#include "model/tables/choice_tables.h"
#include "model/text.h"
#include "model/validators.h"
#include "storage/load_sections.h"

namespace kvx::load {

namespace {

// "Timers: public: Aux Audio Timers 2" quotes its default with an opening apostrophe only.
constexpr Wording AuxTimeForm{"Value received was '%1'", "Defaulted to '%1"};
// The %1 of the second text receives the computed fallback, already in seconds: a pending ID time
// of 10 minutes is reported as 600.
constexpr Wording IDSpeakTimeForm{"Value received was '%1'",
                                  "Defaulted to value of Pending ID Timer (in SECONDS) = %1"};

// Memories above the first ten may be left unset.
constexpr int CompleteMemories = 10;

// Returns a step for the remote memory rows. An empty value of memory 10 stays empty and goes on
// to the row's test, while the same value of memory 11 becomes "NONE", which the later steps and
// the test know as not set.
ValueStep EmptyAboveTenBecomesNone() {
    return [](QString& v, int m) {
        if (v.isEmpty() && m > CompleteMemories) v = QStringLiteral("NONE");
    };
}

// The lower limit of 0 keeps a text that is already wide enough unchanged: "123" at width 2 gives
// a count of -1, which becomes 0. "7" at width 2 gives "07". The type is spelled out because the
// literal 0 and the size difference have different types, and std::max needs one.
QString PadLeftZeros(const QString& v, int width) {
    return QString(std::max<qsizetype>(0, width - v.size()), u'0') + v;
}

// Matches the exact upper-case text, so a row has to run UpperCase before a step that asks this.
// An empty value does not count as unset.
bool Unset(const QString& v) {
    return v == QLatin1String("NONE");
}

// PIDTime has to stay above IDSpeakTime in this list, because both the test and the fallback of
// the speech timer read the port's pending ID time from the model. Placed below it, they would
// work with a value that had not been checked. The tail message rows at the end log under the Port
// Switches heading, although they are loaded here with the timers.
const KeyBlock PortTimers{
    Times(3),
    {
        KeyCheck{.stem = "HangTime1",
                 .fails = Number(),
                 .fallback = "50",
                 .item = "Timers: Port %1: Hang Timer 1",
                 .wording = WasForm},
        KeyCheck{.stem = "HangTime2",
                 .fails = Number(),
                 .fallback = "50",
                 .item = "Timers: Port %1: Hang Timer 2",
                 .wording = WasForm},
        KeyCheck{.stem = "HangTime3",
                 .fails = Number(),
                 .fallback = "50",
                 .item = "Timers: Port %1: Hang Timer 3",
                 .wording = WasForm},
        KeyCheck{.stem = "TimeOut",
                 .fails = Number(),
                 .fallback = "180",
                 .item = "Timers: Port %1: Timeout Timer",
                 .wording = WasForm},
        KeyCheck{.stem = "TOTReset",
                 .fails = Number(),
                 .fallback = "0",
                 .item = "Timers: Port %1: TOT Reset Point",
                 .wording = WasForm},
        KeyCheck{.stem = "TOTResetTimer",
                 .fails = Number(),
                 .fallback = "10",
                 .item = "Timers: Port %1: TOT Reset Timer",
                 .wording = WasForm},
        KeyCheck{.stem = "IIDTime",
                 .fails = Number(),
                 .fallback = "10",
                 .item = "Timers: Port %1: Initial ID Timer",
                 .wording = WasForm},
        KeyCheck{.stem = "PIDTime",
                 .fails = Number(),
                 .fallback = "10",
                 .item = "Timers: Port %1: Pending ID Timer",
                 .wording = WasForm},
        KeyCheck{.stem = "InActiveTime",
                 .fails = Number(),
                 .fallback = "20",
                 .item = "Timers: Port %1: Inactivity Timer",
                 .wording = WasForm},
        KeyCheck{.stem = "InActivityMacro",
                 .fails = Number(),
                 .fallback = "90",
                 .item = "Timers: Port %1: Inactivity Timer Macro",
                 .wording = WasForm,
                 .post = Post::TwoDigits},
        KeyCheck{.stem = "DTMFTime",
                 .fails = Number(),
                 .fallback = "7",
                 .item = "Timers: Port %1: DTMF Mute Timer",
                 .wording = WasForm},
        KeyCheck{.stem = "CTCSSTime",
                 .fails = Number(),
                 .fallback = "50",
                 .item = "Timers: Port %1: Encode Timer",
                 .wording = WasForm},
        KeyCheck{.stem = "KerchunkTime",
                 .fails = Number(),
                 .fallback = "1000",
                 .item = "Timers: Port %1: Kerchunk Timer",
                 .wording = WasForm},
        KeyCheck{.stem = "KerchunkTimeout",
                 .fails = Number(),
                 .fallback = "60",
                 .item = "Timers: Port %1: Kerchunk Timeout",
                 .wording = WasForm},
        // Seconds, no longer than the port's pending ID time (minutes), read just before.
        KeyCheck{.stem = "IDSpeakTime",
                 .fails = [](const QString& v,
                             int p) { return IsInvalidIDSpeakTime(v, M.PIDTime[p]) != 0; },
                 .fallback = IndexedText([](int p) {
                     // Minutes become seconds: "10" gives "600". If the pending ID time is not a
                     // plain number, value_or supplies 0 and the fallback is "0", so the row still
                     // ends with a number.
                     return QString::number(AsciiDigitsValue(M.PIDTime[p]).value_or(0) * 60);
                 }),
                 .item = "Timers: Port %1: Pending ID Speech Timer",
                 .wording = IDSpeakTimeForm},
        KeyCheck{.stem = "AnnounceTime",
                 .fails = Number(),
                 .fallback = "0",
                 .item = "Timers: Port %1: TailMessage Timer",
                 .wording = WasForm},
        KeyCheck{.stem = "TailMessageNum",
                 .fails = Lookup(FindTailMessageCode),
                 .fallback = "0",
                 .item = "Port Switches: Port %1: Tail Message: Msg Nbr"},
        KeyCheck{.stem = "TailCounter",
                 .fails = Number(),
                 .fallback = "0",
                 .item = "Port Switches: Port %1: Tail Message: Tail Counter:"},
    }};

// Builds the row for one port. The stem carries the port, which leaves the index free for the
// message number.
KeyCheck TailMessageMacro(const char* stem, const char* item) {
    // The fallback "90" has two digits as it stands, so the two-digit form is asked for only when
    // the stored value passed the test.
    return KeyCheck{.stem = stem,
                    .fails = Number(),
                    .fallback = "90",
                    .item = item,
                    .post = Post::TwoDigitsWhenValid};
}

// Index and port change places here compared with the port timers: the block repeats over messages
// 1 to 3, each port has a row of its own, and %1 in the item is the message number. A further port
// would need a new row, a further message a higher count.
const KeyBlock TailMessageMacros{
    Times(3),
    {
        TailMessageMacro("P1MessageNum",
                         "Port Switches: Port 1: Tail Message: Msg Nbr: %1: Macro To Use"),
        TailMessageMacro("P2MessageNum",
                         "Port Switches: Port 2: Tail Message: Msg Nbr: %1: Macro To Use"),
        TailMessageMacro("P3MessageNum",
                         "Port Switches: Port 3: Tail Message: Msg Nbr: %1: Macro To Use"),
    }};

// The three timers share one stem, so the index in %1 is what tells them apart in the log.
const KeyBlock AuxTimers{Times(3),
                         {KeyCheck{.stem = "AuxTime",
                                   .fails = Number(),
                                   .fallback = "50",
                                   .item = "Timers: public: Aux Audio Timers %1",
                                   .wording = AuxTimeForm,
                                   .post = Post::PlainWhenValid}}};

// A timer and its macro use the same index but are checked independently: a bad time becomes "0"
// and leaves the macro as it is, and a bad macro becomes "90" and leaves the time as it is.
const KeyBlock GeneralTimers{Times(6),
                             {
                                 KeyCheck{.stem = "GeneralTimer",
                                          .fails = Number(),
                                          .fallback = "0",
                                          .item = "Timers: public: General Timers: Timer %1",
                                          .wording = WasForm},
                                 KeyCheck{.stem = "GeneralTimerMacro",
                                          .fails = Number(),
                                          .fallback = "90",
                                          .item = "Timers: public: General Timers %1: Macro To Use",
                                          .wording = WasForm,
                                          .post = Post::TwoDigits},
                             }};

// The empty count marks settings that exist once, so no item here has a %1 to fill. On/off
// settings are tested with IsFlag, while the times are tested against their declared range.
const KeyBlock PublicTimers{
    {},
    {
        KeyCheck{.stem = "FanTime",
                 .fails = Number(),
                 .fallback = "1",
                 .item = "Timers: public: Fan",
                 .wording = WasForm},
        KeyCheck{.stem = "FanSelect",
                 .fails = IsFlag(),
                 .fallback = "0",
                 .item = "Timers: public: Fan: All Xmt Activity",
                 .wording = WasForm},
        KeyCheck{.stem = "XmtDelay",
                 .fails = Number(),
                 .fallback = "1000",
                 .item = "Timers: public: Speech/CW Delay Before Transmit",
                 .wording = WasForm},
        KeyCheck{.stem = "TimeoutLink",
                 .fails = IsFlag(),
                 .fallback = "0",
                 .item = "Timers: public: Timeout Timer Control: Enable Linking Control",
                 .wording = WasForm},
    }};

// A macro number of "0" is turned into "90" before the test, so it is replaced without a log
// entry. A value that fails the test ends at the same "90", but with an entry.
const KeyBlock LogicAlarms{
    Times(5),
    {
        KeyCheck{.stem = "AlarmLowMacroNum",
                 .pre = {Becomes("0", "90")},
                 .fails = Number(),
                 .fallback = "90",
                 .item = "LgcAlrms/RBase/AuxAudio: Logic Alarm Setup: Alarm Number %1 "
                         "Low-to-High Macro To Use",
                 .wording = WasForm,
                 .post = Post::TwoDigits},
        KeyCheck{.stem = "AlarmHighMacroNum",
                 .pre = {Becomes("0", "90")},
                 .fails = Number(),
                 .fallback = "90",
                 .item = "LgcAlrms/RBase/AuxAudio: Logic Alarm Setup: Alarm Number %1 "
                         "Alarm High-to-Low Macro",
                 .wording = WasForm,
                 .post = Post::TwoDigits},
        KeyCheck{.stem = "Alarm",
                 .fails = IsFlag(),
                 .fallback = "1",
                 .item = "LgcAlrms/RBase/AuxAudio: Logic Alarm Setup"},
    }};

// The steps in front of the tests decide what goes unreported: an empty Monthly becomes "0" and an
// empty Week "1" without an entry, while an empty day, month or minute goes to its test as it is.
// Both stored forms of the every-hour code have to be translated first, since the test and the
// two-digit form work on "99". An hour that fails becomes "25", which is no hour of the day.
const KeyBlock SchedulerSetpoints{
    Times(20),
    {
        KeyCheck{.stem = "DOW",
                 .fails = Validator(IsInvalidScheduleDay),
                 .fallback = "0",
                 .item = "Scheduler/Clock: Scheduler: Setpoint %1: Day Of The Week"},
        KeyCheck{.stem = "MonthToRun",
                 .fails = Validator(IsInvalidScheduleMonth),
                 .fallback = "0",
                 .item = "Scheduler/Clock: Scheduler: Setpoint %1: Month To Run"},
        KeyCheck{.stem = "Monthly",
                 .pre = {EmptyBecomes("0")},
                 .fails = IsFlag(),
                 .fallback = "0",
                 .item = "Scheduler/Clock: Scheduler: Setpoint %1: Monthly"},
        KeyCheck{.stem = "Week",
                 .pre = {EmptyBecomes("1")},
                 .fails = Validator(IsInvalidScheduleWeek),
                 .fallback = "1",
                 .item = "Scheduler/Clock: Scheduler: Setpoint %1: Week Of The Month"},
        // "0A" is how the writer stores the every-hour code "99".
        KeyCheck{.stem = "Hours",
                 .pre = {Becomes("0A", "99"), Becomes("254", "99")},
                 .fails = Validator(IsInvalidScheduleHour),
                 .fallback = "25",
                 .item = "Scheduler/Clock: Scheduler: Setpoint %1: Start Hours",
                 .post = Post::TwoDigits},
        KeyCheck{.stem = "Minutes",
                 .fails = Number(),
                 .fallback = "00",
                 .item = "Scheduler/Clock: Scheduler: Setpoint %1: Start Minutes",
                 .post = Post::TwoDigits},
        KeyCheck{.stem = "MacroToRun",
                 .fails = Number(),
                 .fallback = "90",
                 .item = "Scheduler/Clock: Scheduler: Setpoint %1: Macro To Run",
                 .post = Post::TwoDigits},
    }};

// Seconds with an optional leading "A" for a negative correction: "a07" is stored as "A7".
QString CorrectionDigits(const QString& v) {
    // Takes off one letter at most. "AA5" leaves "A5" and a lone "A" leaves an empty text, and
    // both are then left to the number test.
    return v.startsWith(u'A', Qt::CaseInsensitive) ? v.mid(1) : v;
}

// Kept outside the Clock block because LoadClockCorrection runs it and needs to know whether the
// value passed.
const KeyCheck ClockCorrectionRow{.stem = "ClockCorrection",
                                  .fails = Check::ofRange([](const QString& v, Range r) {
                                      // The declared range is applied to the digits without their
                                      // sign letter, so a negative correction has the same limits
                                      // as a positive one. IsInvalidNumber returns 0 for a valid
                                      // number.
                                      return IsInvalidNumber(CorrectionDigits(v), r) != 0;
                                  }),
                                  .fallback = "0",
                                  .item = "Scheduler/Clock: Real Time Clock: Clock Correction"};

void LoadClockCorrection(LoadContext& load, int) {
    // A correction that failed has been replaced by "0" already, which needs no rewriting. The
    // index is a plain 1 because the setting exists once.
    if (!load.check(ClockCorrectionRow, 1)) return;
    // A reference to the very setting that is assigned below. This works because the right-hand
    // side is built completely, from the old text, before the assignment takes place.
    const QString& v = M.ClockCorrection;
    const bool negative = v.startsWith(u'A', Qt::CaseInsensitive);
    // The sign is put back as a capital "A" and leading zeros go: "007" becomes "7" and "a12"
    // becomes "A12".
    M.ClockCorrection =
        (negative ? QStringLiteral("A") : QString()) + PlainNumber(CorrectionDigits(v));
}

// The correction goes through a custom step because its sign letter has to be taken off and put
// back around the number handling; the three flags are plain rows.
const KeyBlock Clock{{},
                     {
                         KeyCheck{.stem = "TwentyFour",
                                  .fails = IsFlag(),
                                  .fallback = "0",
                                  .item = "Scheduler/Clock: Real Time Clock: 24 Hour Readback"},
                         KeyCheck{.stem = "SayHour",
                                  .fails = IsFlag(),
                                  .fallback = "1",
                                  .item = "Scheduler/Clock: Real Time Clock: Say Hours"},
                         KeyCheck{.stem = "SayYear",
                                  .fails = IsFlag(),
                                  .fallback = "1",
                                  .item = "Scheduler/Clock: Real Time Clock: Say Year"},
                         CustomStep{"ClockCorrection", LoadClockCorrection, "ClockCorrection"},
                     }};

// Two pairs describe a channel, RealLow with MeterLow and RealHigh with MeterHigh. Each value is
// checked by itself, so one that fails becomes "0" while the other half of its pair keeps what was
// stored.
const KeyBlock AnalogChannels{Times(8),
                              {
                                  KeyCheck{.stem = "Meter",
                                           .fails = Lookup(FindMeterTypeCode),
                                           .fallback = "0",
                                           .item = "Analog: Ch %1: Meter Type"},
                                  KeyCheck{.stem = "RealLow",
                                           .fails = Long(),
                                           .fallback = "0",
                                           .item = "Analog: Ch %1: Actual Low Value"},
                                  KeyCheck{.stem = "MeterLow",
                                           .fails = Long(),
                                           .fallback = "0",
                                           .item = "Analog: Ch %1: Meter Low Value"},
                                  KeyCheck{.stem = "RealHigh",
                                           .fails = Long(),
                                           .fallback = "0",
                                           .item = "Analog: Ch %1: Actual High Value"},
                                  KeyCheck{.stem = "MeterHigh",
                                           .fails = Long(),
                                           .fallback = "0",
                                           .item = "Analog: Ch %1: Meter High Value"},
                              }};

const KeyBlock Reference{{},
                         {KeyCheck{.stem = "Vref",
                                   .fails = Number(),
                                   .fallback = "500",
                                   .item = "Analog: Reference / Meter Alarms: Reference Voltage"}}};

// Meter number "0" switches the alarm off and points it at meter 1, without an entry.
void MeterZeroDisablesAlarm(QString& v, int a) {
    // Only a written "0" gets here as zero. An empty meter number has become "1" in the step
    // before, so it leaves the alarm type alone.
    if (v == QLatin1String("0")) {
        v = QStringLiteral("1");
        // Writes to a different key than the one being checked. The alarm type's row comes first
        // in the block, so its test is over by now; "0" is also that row's fallback, so the value
        // is one the row itself may leave behind.
        M.MeterAlarmType[a] = QStringLiteral("0");
    }
}

// MeterAlarmType has to stay ahead of MeterNum, whose step may overwrite it. A trip value stores
// its minus sign as "A": both "-12" and "a12" reach the test as "A12". Each row fills an empty
// value first, so a missing key gets its default without a log entry.
const KeyBlock MeterAlarms{
    Times(8),
    {
        KeyCheck{.stem = "MeterAlarmType",
                 .pre = {EmptyBecomes("0")},
                 .fails = Lookup(FindAnalogAlarmTypeCode),
                 .fallback = "0",
                 .item = "Analog: Reference / Meter Alarms: Alarm Number: %1: Alarm Type"},
        KeyCheck{.stem = "MeterNum",
                 .pre = {EmptyBecomes("1"), MeterZeroDisablesAlarm},
                 .fails = Number(),
                 .fallback = "1",
                 .item = "Analog: Reference / Meter Alarms: Alarm Number: %1: Meter Number"},
        KeyCheck{.stem = "MeterSetPoint",
                 .pre = {EmptyBecomes("0"), ReplaceAll("-", "A"), UpperCase()},
                 .fails = Validator(IsInvalidTripValue),
                 .fallback = "0",
                 .item = "Analog: Reference / Meter Alarms: Alarm Number: %1: Trip Value",
                 .connector = " is not valid -- DAT item: "},
        KeyCheck{.stem = "MeterMacro",
                 .pre = {EmptyBecomes("90")},
                 .fails = Number(),
                 .fallback = "90",
                 .item = "Analog: Reference / Meter Alarms: Alarm Number: %1: Macro To Call",
                 .post = Post::TwoDigits},
    }};

// Not listed in RemoteSetup, because it applies to one radio type only. Its fallback "1" keeps a
// Yaesu radio apart from the "0" that LoadYaesuType stores for the others.
const KeyCheck YaesuTypeRow{.stem = "YaesuType",
                            .fails = Lookup(FindYaesuTypeCode),
                            .fallback = "1",
                            .item = "Logic Alarms/R Base: Remote Base Setup: Yaesu Type",
                            .post = Post::Plain};

// Checked only for the Yaesu radio type; any other radio has none.
void LoadYaesuType(LoadContext& load, int) {
    // Relies on RadioType having been checked, which its place at the head of RemoteSetup ensures.
    // If the stored radio type was bad, it is "2" by now, and the Yaesu type becomes "0" whatever
    // the database held, with no entry for it.
    if (M.RadioType == QLatin1String("3"))
        load.check(YaesuTypeRow, 1);
    else
        M.YaesuType = QStringLiteral("0");
}

// RadioType has to come before the Yaesu step, which reads it. The prefix is put in upper case
// before its test, so "a7" is judged as "A7".
const KeyBlock RemoteSetup{
    {},
    {
        KeyCheck{.stem = "RadioType",
                 .fails = Lookup(FindRadioTypeCode),
                 .fallback = "2",
                 .item = "Logic Alarms/R Base: Remote Base Setup: Radio Type"},
        CustomStep{"YaesuType", LoadYaesuType, "YaesuType"},
        KeyCheck{.stem = "RemoteBasePrefix",
                 .pre = {UpperCase()},
                 .fails = Dtmf(),
                 .fallback = "A7",
                 .item = "Logic Alarms/R Base: Remote Base Setup: Remote Base Prefix"},
    }};

// A frequency shorter than its seven digits is padded in front, with a warning. An empty one
// is not: it fails the check and gets the default frequency rather than "0000002".
void PadFrequency(QString& v, int m) {
    // "NONE" has only four characters, so without the first condition it would be padded to
    // "000NONE" and no longer be recognised as unset.
    if (Unset(v) || v.isEmpty() || v.size() >= 7) return;
    const QString padded = PadLeftZeros(v, 7);
    // One call of arg fills both places marked %1 with the memory number. The received text is
    // appended after that, so a percent sign in it is not taken for another marker.
    WriteErrorLog(QStringLiteral("Logic Alarms/R Base: Remote Base Memories: Memory Number %1: "
                                 "Frequency less than required number of digits -- DAT item: "
                                 "FreqString(%1)\r\nValue received is '")
                          .arg(m) +
                      v + QStringLiteral("'\r\nValue has been padded to ") + padded,
                  LogWarning);
    // Assigned last, because the warning quotes the value as it was received: "465202" is reported
    // and "0465202" is stored.
    v = padded;
}

// Digits, or from memory 11 on the frequency digits of a memory whose offset is not chosen yet.
int IsInvalidStoredFrequency(const QString& v, int m) {
    // A null result, as distinct from an empty one, says that the text is not a frequency with its
    // offset still open.
    const QString digits = FrequencyWithoutOffset(v);
    // Memories up to RemoteMemoryWithoutRTC do not get this allowance: their whole text goes to
    // the check below, the open offset included.
    if (!digits.isNull() && m > RemoteMemoryWithoutRTC) return IsInvalidRBFrequency(digits, m);
    return IsInvalidRBFrequency(v, m);
}

// The order of the steps counts. Blanks go first, so that a text made only of blanks is treated as
// empty; upper case comes before the comparison with "NONE"; and padding comes last, once empty
// values above memory 10 have been marked. The fallback is a complete entry, frequency digits
// 146520 followed by offset 2.
const KeyCheck FrequencyRow{
    .stem = "FreqString",
    .pre = {RemoveBlanks(), UpperCase(), EmptyAboveTenBecomesNone(), PadFrequency},
    .fails = IndexedValidator(IsInvalidStoredFrequency),
    .fallback = "1465202",
    .item = "Logic Alarms/R Base: Remote Base Memories: Memory Number %1: Frequency"};

// Six frequency digits, then the offset digit 1 to 3 (or "NONE" while it is not chosen).
void LoadFrequency(LoadContext& load, int m) {
    // The result is not used, as a value that has just been defaulted can go through the offset
    // test too: "1465202" ends in 2 and passes.
    load.check(FrequencyRow, m);
    QString& v = M.FreqString[m];
    // These three forms have no offset digit at the end. Without this line the last letter of
    // "NONE" would be taken for a bad offset and replaced.
    if (Unset(v) || v.isEmpty() || !FrequencyWithoutOffset(v).isNull()) return;
    // The last character stands alone for the offset, so one that is out of range can be corrected
    // without giving up the frequency in front of it.
    const QString offset = v.right(1);
    if (IsInvalidNumber(offset, 1, 3) == 0) return;
    // Logged by hand because only one digit is replaced; a row's own entry would report the whole
    // value as defaulted.
    LogFinding(QStringLiteral("Logic Alarms/R Base: Remote Base Memories: Memory Number %1: "
                              "Offset")
                       .arg(m) +
                   QLatin1String(NotValid) + QStringLiteral("FreqString(%1)").arg(m),
               QStringLiteral("Value received is '") + offset + u'\'',
               QStringLiteral("Value has been defaulted to 2"));
    // Only the last character changes: "1465207" becomes "1465202".
    v = v.chopped(1) + u'2';
}

// Some fields of a memory set and others not: the memory cannot be uploaded as it is.
void WarnPartlyFilled(LoadContext&, int m) {
    // The order of this array is fixed by the messages below, which pick the fields by position.
    // The values are those left by the rows before, so this step has to stay last in the block.
    const QString fields[] = {M.FreqString[m], M.CTCSS[m], M.CTCSSMode[m], M.RadioMode[m]};
    const auto unset = std::count_if(std::begin(fields), std::end(fields), Unset);
    // A frequency whose offset is open is not equal to "NONE", so the count misses it and it needs
    // a test of its own.
    const bool withoutOffset = !FrequencyWithoutOffset(fields[0]).isNull();
    // Silent in two cases: all four fields are set and the offset is chosen, or all four are
    // "NONE". With "1465202" and a CTCSS of "NONE" the count is 1 and the warning is written; it
    // is also written at a count of 0 if the offset is open.
    if ((unset == 0 && !withoutOffset) || unset == 4) return;
    const QStringList lines = {
        QStringLiteral("Logic Alarms/R Base: Memory Number %1").arg(m),
        QStringLiteral("Some of the parameters for the Remote Base Memory have been entered and "
                       "some have not been entered (value of 'NONE')"),
        QStringLiteral("  FreqString = '") + fields[0] + u'\'',
        QStringLiteral("  CTCSS = '") + fields[1] + u'\'',
        QStringLiteral("  CTCSS Mode = '") + fields[2] + u'\'',
        QStringLiteral("  Radio Mode = '") + fields[3] + u'\'',
        QStringLiteral("This Remote Base Memory will not be uploaded to the controller as is"),
    };
    // Warns and changes nothing, so the fields that were filled in stay in the model for the user
    // to complete.
    WriteErrorLog(JoinLines(lines), LogWarning);
}

void PadCTCSSCode(QString& v, int) {
    // "5" becomes "05". An empty code of memories 1 to 10 is padded as well and is tested as "00",
    // whereas one above memory 10 is "NONE" by now and is left alone.
    if (!Unset(v) && v.size() < 2) v = PadLeftZeros(v, 2);
}

// The number of memories depends on the RTC option, so the count is not a fixed Times. The
// validators here take the memory number along with the value, because what is accepted can depend
// on the memory. A radio mode of "0" becomes "4" before its test and so leaves no log entry.
const KeyBlock RemoteMemories{
    RemoteMemoryCount,
    {
        CustomStep{"FreqString", LoadFrequency, "FreqString"},
        KeyCheck{.stem = "CTCSS",
                 .pre = {UpperCase(), EmptyAboveTenBecomesNone(), PadCTCSSCode},
                 .fails = IndexedValidator(IsInvalidRBCTCSSCode),
                 .fallback = "10",
                 .item = "Logic Alarms/R Base: Remote Base Memories: Memory Number %1: CTCSS "
                         "Code"},
        KeyCheck{.stem = "CTCSSMode",
                 .pre = {UpperCase(), EmptyAboveTenBecomesNone()},
                 .fails = IndexedValidator(IsInvalidRBCTCSSMode),
                 .fallback = "0",
                 .item = "Logic Alarms/R Base: Remote Base Memories: Memory Number %1: CTCSS "
                         "Off/En/Dec"},
        KeyCheck{.stem = "RadioMode",
                 .pre = {UpperCase(), EmptyAboveTenBecomesNone(), Becomes("0", "4")},
                 .fails = IndexedValidator(IsInvalidRBMode),
                 .fallback = "4",
                 .item = "Logic Alarms/R Base: Memory Number %1: Mode"},
        CustomStep{"PartlyFilledMemory", WarnPartlyFilled},
    }};

// Builds an on/off row with an entry in the log's default wording. The optional steps are for
// switches with a stored form that has to be translated first; without them an empty value goes
// straight to the flag test.
KeyCheck PortSwitch(const char* stem, const char* default_, const char* item,
                    std::vector<ValueStep> pre = {}) {
    // The designated initialisers have to follow the order in which KeyCheck declares its members,
    // so a new one cannot be added at just any place.
    return KeyCheck{
        .stem = stem, .pre = std::move(pre), .fails = IsFlag(), .fallback = default_, .item = item};
}

} // namespace

// The blocks are copied into the list on the first call, which therefore has to come after they
// are initialised. The static list then lasts until the program ends, as the pointers in
// LoadSections require.
const std::vector<KeyBlock>& TimersToRemoteBlocks() {
    static const std::vector<KeyBlock> blocks = {
        PortTimers,  TailMessageMacros,  AuxTimers,      GeneralTimers,  PublicTimers,
        LogicAlarms, SchedulerSetpoints, Clock,          AnalogChannels, Reference,
        MeterAlarms, RemoteSetup,        RemoteMemories,
    };
    return blocks;
}

// Kept apart from the list above because these keys are read fourth, after the macros. PLAccess is
// looked up in a table of codes and so cannot use the flag row. A speech override of "208" is
// taken as "1" before its test, and AllowTerminatorSpeech has a block to itself because it does
// not repeat for each port.
const std::vector<KeyBlock>& PortSwitchBlocks() {
    static const std::vector<KeyBlock> blocks = {
        KeyBlock{
            Times(3),
            {
                PortSwitch("TxEnable", "1", "Port Switches: Port %1: Transmitter Enable"),
                PortSwitch("RxEnable", "1", "Port Switches: Port %1: Receiver Enable",
                           {EmptyBecomes("1")}),
                PortSwitch("FDup", "1", "Port Switches: Port %1: Repeater Mode"),
                PortSwitch("SpeechOverride", "1", "Port Switches: Port %1: Speech Override",
                           {Becomes("208", "1")}),
                PortSwitch("SpeechIDOverride", "1", "Port Switches: Port %1: Speech ID Override"),
                KeyCheck{.stem = "PLAccess",
                         .fails = Lookup(FindPortAccessModeCode),
                         .fallback = "0",
                         .item = "Port Switches: Port %1: Access Mode"},
                PortSwitch("DTMFEnable", "1", "Port Switches: Port %1: DTMF Enable"),
                PortSwitch("DTMFNeedPL", "1", "Port Switches: Port %1: DTMF Require Tone"),
                PortSwitch("DTMFMute", "1", "Port Switches: Port %1: DTMF Mute"),
                PortSwitch("DTMFCovertone", "1", "Port Switches: Port %1: DTMF Covertone",
                           {EmptyBecomes("1")}),
                PortSwitch("MonMix", "1", "Port Switches: Port %1: Monitor Mix"),
                PortSwitch("Kerchunk", "1", "Port Switches: Port %1: Kerchunk Filter"),
                PortSwitch("CTCSSID", "0",
                           "Port Switches: Port %1: Tone Encode Control: ON During ID/Speech"),
                PortSwitch("CTCSSCT", "1",
                           "Port Switches: Port %1: Tone Encode Control: Timer Starts After"),
                PortSwitch("PLEncodePolarity", "0", "Port Switches: Tone Encode Polarity: Port %1"),
                PortSwitch("COSClose", "0", "Port Switches: DTMF Evaluate On Closure: Port %1",
                           {EmptyBecomes("0")}),
                PortSwitch("IDStartSelect", "0", "Port Switches: ID Start Select:  Port %1"),
            }},
        KeyBlock{{},
                 {PortSwitch("AllowTerminatorSpeech", "0",
                             "Port Switches: Allow Speech w/ Terminator")}},
    };
    return blocks;
}

// The order is part of the contract: the macro section reads the Converted version, which the
// section before it loads. The pointers lead to static lists, so callers may keep them but must
// not delete them.
std::vector<const std::vector<KeyBlock>*> LoadSections() {
    return {&TimersToRemoteBlocks(), &IdToSpecialCodeBlocks(), &MacrosToDtmfBlocks(),
            &PortSwitchBlocks(), &DvrBlocks()};
}

} // namespace kvx::load
