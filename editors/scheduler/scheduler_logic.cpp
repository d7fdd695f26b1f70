/*
 * Edits the setpoints and clock options through a table of fields that the base editor works on,
 * and runs the clock setting as a separate static operation. The combo table is shared:
 * schedulerFields turns its rows into fields, and SetSetpointDisplay walks the same rows to put
 * stored text into each combo's form. CurrentSetpoint selects the element that the per-setpoint
 * fields show, so it must be set before anything is displayed. The clock setting touches none of
 * that state; it works with the link flags in M and a running flag common to the whole program.
 */
#include "editors/scheduler/scheduler_logic.h"

#include "link/clock_setting.h"
#include "link/dtmf.h"
#include "link/serial.h"
#include "link/tone.h"
#include "model/seams/clock.h"
#include "model/seams/errors.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/tables/choice_tables.h"
#include "model/tables/init_macros.h"
#include "model/text.h"
#include "model/validators.h"

#include <QScopedValueRollback>

namespace kvx {

namespace {

using C = ChangeFlags;

// The combos of the setpoint on show, in the order the display selects them, with their
// entries and the form each stores.
struct SetpointCombo {
    ComboName control;
    SettingRef setting;
    ListItems (*items)();
    ChoiceFormat format;
};

// Built on the first call, so the table does not depend on the order in which static objects of
// other source files are set up.
const QList<SetpointCombo>& setpointCombos() {
    static const QList<SetpointCombo> combos = {
        {SchedulerNames::HoursSet, KVX_SETTING(Hours), ScheduleHourComboItems,
         ChoiceFormat::TwoDigits},
        {SchedulerNames::MinutesSet, KVX_SETTING(Minutes), MinuteComboItems,
         ChoiceFormat::TwoDigits},
        {SchedulerNames::DOWSet, KVX_SETTING(DOW), ScheduleDayComboItems, ChoiceFormat::Decimal},
        {SchedulerNames::MonthToRunSet, KVX_SETTING(MonthToRun), ScheduleMonthComboItems,
         ChoiceFormat::Decimal},
        {SchedulerNames::WeekSet, KVX_SETTING(Week), ScheduleWeekComboItems, ChoiceFormat::Decimal},
        {SchedulerNames::MacroSet, KVX_SETTING(MacroToRun), MacroNumberComboItems,
         ChoiceFormat::TwoDigits},
    };
    return combos;
}

// The width of two is a minimum: with TwoDigits 7 becomes "07" and 12 stays "12", while Decimal
// leaves 7 as "7".
QString stored(int itemNumber, ChoiceFormat format) {
    return format == ChoiceFormat::TwoDigits
               ? QStringLiteral("%1").arg(itemNumber, 2, 10, QLatin1Char('0'))
               : QString::number(itemNumber);
}

Field checkBox(CheckName name, SettingRef setting, FlagRef flag, IndexMode index) {
    return {.name = name.str(),
            .kind = FieldKind::Check,
            .setting = std::move(setting),
            .index = index,
            .flag = std::move(flag)};
}

// One flag for the program rather than one per editor, because ClockSet_Click is static and can
// run with no editor at all.
bool clockSetRunning = false;

} // namespace

// Static because it runs while the base class is being constructed, before this object's own
// members exist. The six combos and Monthly belong to a setpoint and share its SetpointChanged
// flag; the clock options have one value and one flag each.
QList<Field> SchedulerLogic::schedulerFields() {
    QList<Field> fields;
    for (const SetpointCombo& c : setpointCombos())
        fields.append({.name = c.control.str(),
                       .kind = FieldKind::Combo,
                       .setting = c.setting,
                       .index = IndexMode::OnShow,
                       .flag = flagOf(&C::SetpointChanged),
                       .format = c.format});
    fields.append(checkBox(SchedulerNames::DOMEnable, KVX_SETTING(Monthly),
                           flagOf(&C::SetpointChanged), IndexMode::OnShow));
    fields.append(checkBox(SchedulerNames::TwentyFourSet, KVX_SETTING(TwentyFour),
                           flagOf(&C::TwentyFourChanged), IndexMode::Single));
    fields.append(checkBox(SchedulerNames::HoursSelect, KVX_SETTING(SayHour),
                           flagOf(&C::SayHourChanged), IndexMode::Single));
    fields.append(checkBox(SchedulerNames::SayYearSet, KVX_SETTING(SayYear),
                           flagOf(&C::SayYearChanged), IndexMode::Single));
    // Not digits-only: a leading "A" marks a negative correction.
    fields.append(
        {.name = SchedulerNames::ClockCorrectionSet.str(),
         .setting = KVX_SETTING(ClockCorrection),
         .index = IndexMode::Single,
         .code = ClockCorrectionCode,
         .validator =
             [](const EditorLogic&, const QString& value, int) {
                 // front() needs a non-empty string, hence the isEmpty test before it.
                 const bool negative = !value.isEmpty() && (value.front() == QLatin1Char('A') ||
                                                            value.front() == QLatin1Char('a'));
                 // The sign letter is cut off and the rest checked as an ordinary number: "A3" is
                 // checked as "3", and "75" fails with or without the letter.
                 return IsInvalidNumber(negative ? QStringView(value).mid(1) : QStringView(value),
                                        range::ClockCorrection);
             },
         .message = QStringLiteral("Clock correction must be an integer between 0 and 59, with a "
                                   "leading 'A' allowed to indicate negative correction"),
         .title = fixedTitle(QStringLiteral("Clock Corrections")),
         .flag = flagOf(&C::ClockCorrectionChanged)});
    return fields;
}

// The field indices are looked up once, after the base has taken the table. The rules capture
// `this` and read the working copy when they are evaluated, so they follow the setpoint then on
// show.
SchedulerLogic::SchedulerLogic(QObject* parent)
    : EditorLogic(EditorId::Scheduler, schedulerFields(), parent),
      monthly_(findField(SchedulerNames::DOMEnable)),
      twentyFour_(findField(SchedulerNames::TwentyFourSet)),
      clockCorrection_(findField(SchedulerNames::ClockCorrectionSet)) {
    // WeekSet and WOMLabel follow Monthly of the setpoint on show; HoursSelect follows
    // TwentyFour.
    const EnabledRule monthly = [this](int) -> std::optional<bool> {
        // Anything but "0" enables the week controls, whereas the rule for HoursSelect demands
        // exactly "1".
        return working(monthly_, CurrentSetpoint) != QLatin1String("0");
    };
    governs(SchedulerNames::WeekSet, monthly);
    governs(SchedulerNames::WOMLabel, monthly);
    governs(SchedulerNames::HoursSelect, [this](int) -> std::optional<bool> {
        return working(twentyFour_, 1) == QLatin1String("1");
    });
}

// The base call comes first because it fills the copy trimmed here. Just the per-setpoint fields
// are trimmed, each over its elements from 1 to its size.
void SchedulerLogic::loadWorkingCopy() {
    EditorLogic::loadWorkingCopy();
    for (int f = 0; f < fields().size(); ++f) {
        if (field(f).index != IndexMode::OnShow) continue;
        for (int i = 1; i <= field(f).setting.size; ++i) work(f, i) = TrimBlanks(working(f, i));
    }
}

// SetSetpointDisplay comes last so that its stored forms and colours are the ones that remain.
void SchedulerLogic::display() {
    EditorLogic::display();
    SetSetpointDisplay();
}

bool SchedulerLogic::validateElement(int f, int element) {
    // An empty correction counts as "0" once the box is left, while the box stays empty.
    if (f == clockCorrection_ && working(f, element).isEmpty()) {
        // Returning here skips the validator; non-empty corrections and the other fields take the
        // base check with the rules from the table.
        work(f, element) = QStringLiteral("0");
        return true;
    }
    return EditorLogic::validateElement(f, element);
}

// The field does not matter, since every per-setpoint field follows the same setpoint number.
int SchedulerLogic::elementOnShow(const Field&) const {
    return CurrentSetpoint;
}

// Works on the current setpoint alone; the others keep their loaded text until they are shown.
void SchedulerLogic::SetSetpointDisplay() {
    for (const SetpointCombo& c : setpointCombos()) {
        const int f = findField(c.control);
        QList<int> numbers;
        for (const ListItem& item : c.items()) numbers.append(item.itemNumber);
        const int index = FindItemByNumber(numbers, working(f, CurrentSetpoint));
        if (index < 0) continue;
        // The stored form goes in before the comparison, which is between texts: if the model
        // holds "7" for the hours, the copy becomes "07" and the combo is marked as changed.
        work(f, CurrentSetpoint) = stored(numbers.at(index), c.format);
        setRed(f, 0, working(f, CurrentSetpoint) != modelValue(f, CurrentSetpoint));
    }
    // Monthly is a check box and not in the combo table, so it is coloured separately.
    setRed(monthly_, 0,
           working(monthly_, CurrentSetpoint) != modelValue(monthly_, CurrentSetpoint));
}

void SchedulerLogic::SetPointNumSet_Click(int setpoint) {
    if (setpoint < 1 || setpoint > 20) return;
    // Taken by value, as pendingEdit() gives access to the live word, and put back once the new
    // setpoint has been displayed.
    const int savedPendingEdit = pendingEdit();
    CurrentSetpoint = setpoint;
    SetSetpointDisplay();
    pendingEdit() = savedPendingEdit;
    // The enabled states are announced as well as the values, because Monthly may differ between
    // the two setpoints and WeekSet depends on it.
    Q_EMIT redisplayed();
    Q_EMIT statesChanged();
}

// Can clear DataSaved but never sets it, so an unsaved state with another cause survives.
void SchedulerLogic::afterCopyBack() {
    bool waiting =
        M.TwentyFourChanged || M.SayHourChanged || M.SayYearChanged || M.ClockCorrectionChanged;
    for (int i = 1; i <= 20; ++i) waiting = waiting || M.SetpointChanged[i];
    if (waiting) M.DataSaved = false;
}

bool SchedulerLogic::ClockSetRunning() {
    return clockSetRunning;
}

// Opens the serial port, or keys the transmitter and sends the unlock code, then sets the clock,
// reports, and releases the link. Failures are gathered in flags instead of returning early, so
// every run that starts reaches the clean-up at the end.
void SchedulerLogic::ClockSet_Click() {
    if (clockSetRunning) return;
    // Puts the flag back to false however the function is left.
    const QScopedValueRollback<bool> running(clockSetRunning, true);
    const bool serial = M.ComPort != 0;
    // A failure left over from an earlier operation would silently stop the clock setting.
    M.CommError = false;

    bool linkFailed = false;
    // Created before the first tones, so that a refusal during the unlock code is already seen by
    // the test below.
    const ToneWatch tones;
    if (serial) {
        OpenSerialPort();
        linkFailed = M.PortError;
    } else {
        KeyTransmitter(true);
        linkFailed = M.PortError; // unkeying later clears it: take it from the keying itself
        if (!linkFailed) {
            // The wait lies between keying and the first tones, so that the code does not start on
            // a transmitter still coming up.
            Sleep(M.TxTemp);
            SendUnlockCode(QStringLiteral("1"));
        }
    }
    // Nothing goes out over a port that could not be opened, unkeyed, or after the sound
    // output refused the unlock code.
    bool soundFailed = tones.refused();
    if (!linkFailed && !soundFailed)
        soundFailed = SetControllerClock() != Success || tones.refused(); // off the air now
    linkFailed = linkFailed || soundFailed || M.PortError || M.CommError;

    if (soundFailed) {
        KeyTransmitter(false); // before the box waits for the user
        ShowSoundOutputFailure(QStringLiteral("Scheduler"), QStringLiteral("ClockSet_Click"));
    }
    if (!linkFailed)
        MsgBox(QStringLiteral("Clock and Calendar have been successfully set"), Buttons::OK,
               Icon::None, QStringLiteral("Done"));
    // Cleared only after both have been read into linkFailed, so that the next operation does not
    // inherit them.
    M.PortError = false;
    M.CommError = false;
    if (!serial) KeyTransmitter(false);
    if (serialPort().isOpen()) serialPort().close();
}

} // namespace kvx
