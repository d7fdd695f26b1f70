/*
 * Describes the controls of the timers editor as a table of Field records and adds the few rules
 * that tie one field to another. Small builders fill in what similar fields have in common, and
 * wrappers such as single() and anyText() take a finished record and change one member, so they
 * can be nested around a builder. The constructor hands the table to EditorLogic, then looks up
 * the fields that the rules need and registers which controls depend on them. Two overrides cover
 * the rest: storesChange() ties the tail counter to the tail message, and checkBeforeApply() tests
 * the pending ID speech timers again.
 */
#include "editors/timers/timers_logic.h"

#include "model/tables/choice_tables.h"

namespace kvx {

namespace {

// A numeric text box: digits only, empty becomes "0", checked against the range.
Field timer(TextName name, SettingRef setting, int code, Range range, const char* message,
            ElementText title, FlagRef flag) {
    // The messages passed in stop at "between " and name no limits; the limits are held in the
    // range alone, so changing a range needs no change to the text.
    return {.name = name.str(),
            .setting = std::move(setting),
            .code = code,
            .emptyDefault = QStringLiteral("0"),
            .digitsOnly = true,
            .range = range,
            .message = QString::fromLatin1(message),
            .title = std::move(title),
            .flag = std::move(flag)};
}

// The same on each port's tab; the warning names the port.
Field portTimer(TextName name, SettingRef setting, int code, Range range, const char* message,
                const char* title, FlagRef flag) {
    // The titles passed in start with a colon because portTitle() supplies the part that names the
    // port.
    return timer(name, std::move(setting), code, range, message,
                 portTitle(QString::fromLatin1(title)), std::move(flag));
}

// Marks a setting that has one value for the whole controller instead of one per port or slot. The
// record is taken by value and returned, as in the other wrappers, so the call can enclose timer()
// inside the table.
Field single(Field f) {
    f.index = IndexMode::Single;
    return f;
}

// Takes any characters while typing; its Validate refuses all but digits.
Field anyText(Field f) {
    f.digitsOnly = false;
    return f;
}

// Stores the text as typed, blanks included (Validate then refuses them).
Field keepsBlanks(Field f) {
    f.transform = storeAsTyped;
    return f;
}

// The offset is the distance between a setting's element and the number of its control, for cases
// where several settings share one row of controls. With an offset of 3, element 1 belongs to
// control 4.
Field combo(ComboName name, SettingRef setting, FlagRef flag, ChoiceFormat format,
            ComboDisplay display, int offset = 0) {
    return {.name = name.str(),
            .kind = FieldKind::Combo,
            .setting = std::move(setting),
            .controlOffset = offset,
            .flag = std::move(flag),
            .format = format,
            .display = display};
}

// Fixes the format and display that the macro boxes have in common, so a row of the table states
// only the control, the setting, the flag and any offset.
Field macroCombo(ComboName name, SettingRef setting, FlagRef flag, int offset = 0) {
    return combo(name, std::move(setting), std::move(flag), ChoiceFormat::TwoDigits,
                 ComboDisplay::ByIndex, offset);
}

// Already marked as a single value, so check boxes in the table need no single() around them.
Field check(CheckName name, SettingRef setting, FlagRef flag) {
    return {.name = name.str(),
            .kind = FieldKind::Check,
            .setting = std::move(setting),
            .index = IndexMode::Single,
            .flag = std::move(flag)};
}

QList<Field> timersFields() {
    using C = ChangeFlags;
    using T = TimersLogic;
    // Most rows come from the builders; the ID speech timer and the tail counter are written out
    // because timer() has no parameter for a validator or for a message made per port. Some rows
    // share a flag on purpose: the three hang timers use HangTimeChanged, and a general timer and
    // its macro use GeneralTimerChanged, so editing either kind marks the group. The constructor
    // finds rows by control name, not by position.
    return {
        portTimer(TimersNames::HangTimer1, KVX_SETTING(HangTime1), T::HangTimer1Code,
                  range::HangTime1, "Invalid Hang Timer, must be whole number between ",
                  ": Hang Timer", flagOf(&C::HangTimeChanged)),
        portTimer(TimersNames::HangTimer2, KVX_SETTING(HangTime2), T::HangTimer2Code,
                  range::HangTime2, "Invalid Hang Timer 2, must be whole number between ",
                  ": Hang Timer", flagOf(&C::HangTimeChanged)),
        portTimer(TimersNames::HangTimer3, KVX_SETTING(HangTime3), T::HangTimer3Code,
                  range::HangTime3, "Invalid Hang Timer 3, must be whole number between ",
                  ": Hang Timer", flagOf(&C::HangTimeChanged)),
        portTimer(TimersNames::TimeOutTimer, KVX_SETTING(TimeOut), T::TimeOutTimerCode,
                  range::TimeOut, "Invalid Timeout Timer, must be between ", ": Timeout Timer",
                  flagOf(&C::TimeOutChanged)),
        combo(TimersNames::TOTResetSet, KVX_SETTING(TOTReset), flagOf(&C::TOTResetChanged),
              ChoiceFormat::Decimal, ComboDisplay::ByItemNumber),
        anyText(portTimer(TimersNames::TOTResetTimerSet, KVX_SETTING(TOTResetTimer),
                          T::TOTResetTimerCode, range::TOTResetTimer,
                          "Invalid Timeout Reset Timer, must be between ", ": Timeout Reset Timer",
                          flagOf(&C::TOTResetTimerChanged))),
        portTimer(TimersNames::IIDTimer, KVX_SETTING(IIDTime), T::IIDTimerCode, range::IIDTime,
                  "Invalid IID Timer, must be between ", ": Initial ID Timer",
                  flagOf(&C::IIDTimeChanged)),
        portTimer(TimersNames::PIDTimer, KVX_SETTING(PIDTime), T::PIDTimerCode, range::PIDTime,
                  "Invalid PID Timer, must be between ", ": Pending ID Timer",
                  flagOf(&C::PIDTimeChanged)),
        portTimer(TimersNames::InactiveTimer, KVX_SETTING(InActiveTime), T::InactiveTimerCode,
                  range::InActiveTime, "Invalid Inactivity Timer, must be between ",
                  ": Inactivity Timer", flagOf(&C::InActiveTimeChanged)),
        macroCombo(TimersNames::InActivityMacroSet, KVX_SETTING(InActivityMacro),
                   flagOf(&C::InActivityMacroChanged)),
        portTimer(TimersNames::DTMFTimer, KVX_SETTING(DTMFTime), T::DTMFTimerCode, range::DTMFTime,
                  "Invalid DTMF Timer, must be between ", ": DTMF Mute Timer",
                  flagOf(&C::DTMFTimeChanged)),
        portTimer(TimersNames::CTCSSTimer, KVX_SETTING(CTCSSTime), T::CTCSSTimerCode,
                  range::CTCSSTime, "Invalid CTCSS Timer, must be between ", ": Encode Timer",
                  flagOf(&C::CTCSSTimeChanged)),
        portTimer(TimersNames::KerchunkTimer, KVX_SETTING(KerchunkTime), T::KerchunkTimerCode,
                  range::KerchunkTime, "Invalid Kerchunk Timer, must be between ",
                  ": Kerchunk Timer", flagOf(&C::KerchunkTimeChanged)),
        portTimer(TimersNames::KerchunkTimeoutSet, KVX_SETTING(KerchunkTimeout),
                  T::KerchunkTimeoutCode, range::KerchunkTimeout,
                  "Invalid Kerchunk Timeout Timer, must be between ", ": Kerchunk Timeout",
                  flagOf(&C::KerchunkTimeoutChanged)),
        {.name = TimersNames::IDSpeakTimer.str(),
         .setting = KVX_SETTING(IDSpeakTime),
         .code = T::IDSpeakTimerCode,
         .emptyDefault = QStringLiteral("0"),
         .digitsOnly = true,
         .validator =
             [](const EditorLogic& e, const QString& seconds, int port) {
                 // The limit is not a fixed range but the Pending ID Timer of the same port. It is
                 // read from the working copy, so an edit to that timer that has not been applied
                 // yet already moves the limit.
                 return IsInvalidIDSpeakTime(seconds, e.workingCopy().PIDTime[port]);
             },
         .message = QStringLiteral("Invalid Pending ID Speech Timer, cannot be more than value of "
                                   "Pending ID Timer"),
         .title = portTitle(QStringLiteral(": Pending ID Speech Timer")),
         .flag = flagOf(&C::IDSpeakTimeChanged)},
        portTimer(TimersNames::AnnounceTimer, KVX_SETTING(AnnounceTime), T::AnnounceTimerCode,
                  range::AnnounceTime, "TailMessage Timer invalid, must be between ",
                  ": TailMessage Timer", flagOf(&C::AnnounceTimeChanged)),
        {.name = TimersNames::TailCounterSet.str(),
         .setting = KVX_SETTING(TailCounter),
         .code = T::TailCounterCode,
         .emptyDefault = QStringLiteral("0"),
         .digitsOnly = true,
         .range = range::TailCounter,
         .messageFor =
             [](int port) {
                 // The text is made for each port because the number stands in the middle of it:
                 // port 2 gives "Tail Counter Port 2 invalid." and then the limits. These come
                 // from the same range constant that the check uses, so message and check cannot
                 // disagree.
                 return QStringLiteral("Tail Counter Port ") + QString::number(port) +
                        QStringLiteral(" invalid.  Must be between ") +
                        QString::number(range::TailCounter.min) + QStringLiteral(" and ") +
                        QString::number(range::TailCounter.max);
             },
         .title = fixedTitle(QStringLiteral("Tail Counter")),
         .flag = flagOf(&C::TailCounterChanged)},
        combo(TimersNames::TailMessageNumSet, KVX_SETTING(TailMessageNum),
              flagOf(&C::TailMessageNumChanged), ChoiceFormat::Decimal, ComboDisplay::ByItemNumber),
        // MessageNumSet(k): k = 1..3 port 1, 4..6 port 2, 7..9 port 3; any slot of a port
        // sets that port's flag.
        macroCombo(TimersNames::MessageNumSet, KVX_SETTING(P1MessageNum),
                   flagAt(&C::MessageNumChanged, 1), 0),
        macroCombo(TimersNames::MessageNumSet, KVX_SETTING(P2MessageNum),
                   flagAt(&C::MessageNumChanged, 2), 3),
        macroCombo(TimersNames::MessageNumSet, KVX_SETTING(P3MessageNum),
                   flagAt(&C::MessageNumChanged, 3), 6),
        timer(TimersNames::AuxTimer, KVX_SETTING(AuxTime), T::AuxTimerCode, range::AuxTime,
              "Aux Timer invalid, must be between ",
              numberedTitle(QStringLiteral("Aux Audio Timer ")), flagOf(&C::AuxTimeChanged)),
        keepsBlanks(timer(
            TimersNames::GeneralTimerSet, KVX_SETTING(GeneralTimer), T::GeneralTimerCode,
            range::GeneralTimer, "General Timer invalid, must be between ",
            numberedTitle(QStringLiteral("General Timer ")), flagOf(&C::GeneralTimerChanged))),
        macroCombo(TimersNames::GeneralTimerMacroSet, KVX_SETTING(GeneralTimerMacro),
                   flagOf(&C::GeneralTimerChanged)),
        single(timer(TimersNames::FanTimer, KVX_SETTING(FanTime), T::FanTimerCode, range::FanTime,
                     "Fan Timer invalid, must be between ", fixedTitle(QStringLiteral("Fan Timer")),
                     flagOf(&C::FanTimeChanged))),
        check(TimersNames::FanSelect, KVX_SETTING(FanSelect), flagOf(&C::FanSelectChanged)),
        single(timer(TimersNames::XmtDelaySet, KVX_SETTING(XmtDelay), T::XmtDelayCode,
                     range::XmtDelay, "Speech/CW Delay Before Transmit invalid, must be between ",
                     fixedTitle(QStringLiteral("Speech/CW Delay Before Transmit")),
                     flagOf(&C::XmtDelayChanged))),
        check(TimersNames::TimeoutLinkSet, KVX_SETTING(TimeoutLink),
              flagOf(&C::TimeoutLinkChanged)),
    };
}

} // namespace

// The base class receives the table before the members are initialised, which is what allows
// findField() to be used in the initialiser list. Element 1 serves only to find the field; the
// rules below pass the actual port along with the index.
TimersLogic::TimersLogic(QObject* parent)
    : EditorLogic(EditorId::Timers, timersFields(), parent),
      speechTimer_(findField(TimersNames::IDSpeakTimer, 1)),
      tailCounter_(findField(TimersNames::TailCounterSet, 1)),
      tailMessage_(findField(TimersNames::TailMessageNumSet, 1)),
      inactiveTimer_(findField(TimersNames::InactiveTimer, 1)) {
    // The inactivity macro follows the inactivity timer; the tail counter and tail timer, and
    // their labels, follow the tail message.
    const auto perPort = [this](int field) {
        // Returns a rule for one governing field. The index is captured by value because the rule
        // is called long after perPort() has returned. For port 2 and the inactivity timer, the
        // answer is false while that port's timer is "0" and true for another value.
        return [this, field](int port) -> std::optional<bool> {
            // An element outside ports 1 to 3 gets no answer instead of false, and the early
            // return keeps such a number from reaching working().
            if (port < 1 || port > 3) return std::nullopt;
            // Working values are text, so the comparison is with the string "0", which is also
            // what an emptied timer box stores as its default.
            return working(field, port) != QLatin1String("0");
        };
    };
    // perPort() copies the index at this moment, so the lookups in the initialiser list must
    // already have run.
    governs(TimersNames::InActivityMacroSet, perPort(inactiveTimer_));
    // Naming the element type turns each name into an EditorName, whatever kind it has. The two
    // labels have no row in the field table, yet they can be governed like the fields.
    for (EditorName control : std::initializer_list<EditorName>{
             TimersNames::TailCounterSet, TimersNames::AnnounceTimer, TimersNames::TailCounterLabel,
             TimersNames::TailTimerLabel})
        governs(control, perPort(tailMessage_));
}

void TimersLogic::SSTab1_Click(int tab) {
    // Tabs count from 0 and ports from 1, so tab 0 selects port 1 and tab 2 selects port 3. Any
    // other number, such as the -1 that Qt uses for no tab, leaves CurrentPort as it was.
    if (tab >= 0 && tab <= 2) CurrentPort = tab + 1;
}

// An edit of a port's tail counter is stored only while that port has a tail message other than
// "0"; changes to other fields are always stored. The field is recognised by its address, so
// callers must pass the entry of the table itself and not a copy. The parameter hides the method
// of the same name, hence the explicit this.
bool TimersLogic::storesChange(const Field& field, int element) const {
    if (&field == &this->field(tailCounter_))
        return working(tailMessage_, element) != QLatin1String("0");
    return true;
}

// A speech timer can become too long without being touched: 8 is accepted while the Pending ID
// Timer is 10, and then that timer is lowered to 5. For this reason the three ports are checked
// again here, whether or not they were edited. The first port that fails ends the loop, so later
// ports are not checked in that pass.
bool TimersLogic::checkBeforeApply() {
    for (int port = 1; port <= 3; ++port)
        if (!validateElement(speechTimer_, port)) return false;
    return true;
}

} // namespace kvx
