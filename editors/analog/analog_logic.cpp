/*
 * Describes the Analog editor's fields as a table and adds the handling of the one meter alarm on
 * show. Each entry ties a control name to its setting, its check and warning, and the change flag
 * it raises; the table goes to the EditorLogic base at construction. Channel fields have a control
 * per channel, the reference voltage has one, and the alarm fields share one set of controls among
 * all alarms. Switching alarms redraws those controls from the working copy, so edits to an alarm
 * no longer on show are kept.
 */
#include "editors/analog/analog_logic.h"

#include "model/tables/choice_tables.h"
#include "model/text.h"

namespace kvx {

namespace {

// A calibration value of channel i; its warning is titled with its name.
Field calibration(TextName name, SettingRef setting, Range range, int code, const char* title) {
    // Used both as the warning's title and as the start of its message: "Real Low" gives "Real Low
    // invalid, must be between ", which leaves the limits to be added.
    const QString t = QString::fromLatin1(title);
    return {.name = name.str(),
            .setting = std::move(setting),
            .code = code,
            .emptyDefault = QStringLiteral("0"),
            .digitsOnly = true,
            .range = range,
            .message = t + QStringLiteral(" invalid, must be between "),
            .title = fixedTitle(t),
            .flag = flagOf(&ChangeFlags::MeterChanged)};
}

Field choice(ComboName name, SettingRef setting, IndexMode index, FlagRef flag,
             ChoiceFormat format = ChoiceFormat::Decimal) {
    // No pending-edit code is given, as those belong to the text boxes. The setting and flag are
    // parameters taken by value, so moving them leaves the caller's own copies usable.
    return {.name = name.str(),
            .kind = FieldKind::Combo,
            .setting = std::move(setting),
            .index = index,
            .flag = std::move(flag),
            .format = format,
            .display = ComboDisplay::ByItemNumber};
}

QList<Field> analogFields() {
    using C = ChangeFlags;
    // Shared by the four alarm fields, so a change to any of them counts as a meter alarm change.
    // The channel fields and the reference voltage raise MeterChanged instead, the latter at the
    // fixed index 9.
    const FlagRef alarmFlag = flagOf(&C::MeterAlarmChanged);
    return {
        choice(AnalogNames::MeterType, KVX_SETTING(Meter), IndexMode::PerControl,
               flagOf(&C::MeterChanged)),
        calibration(AnalogNames::RealLowSetting, KVX_SETTING(RealLow), range::RealLow,
                    AnalogLogic::RealLowCode, "Real Low"),
        calibration(AnalogNames::MeterLowSetting, KVX_SETTING(MeterLow), range::MeterLow,
                    AnalogLogic::MeterLowCode, "Meter Low"),
        calibration(AnalogNames::RealHighSetting, KVX_SETTING(RealHigh), range::RealHigh,
                    AnalogLogic::RealHighCode, "Real High"),
        calibration(AnalogNames::MeterHighSetting, KVX_SETTING(MeterHigh), range::MeterHigh,
                    AnalogLogic::MeterHighCode, "Meter High"),
        {.name = AnalogNames::VrefSetting.str(),
         .setting = KVX_SETTING(Vref),
         .index = IndexMode::Single,
         .code = AnalogLogic::VrefCode,
         .emptyDefault = QStringLiteral("0"),
         .digitsOnly = true,
         .range = range::Vref,
         .message = QStringLiteral("VREF invalid, must be between "),
         .title = fixedTitle(QStringLiteral("VREF")),
         .flag = flagAt(&C::MeterChanged, 9)},
        choice(AnalogNames::MeterAlarmTypeSet, KVX_SETTING(MeterAlarmType), IndexMode::OnShow,
               alarmFlag),
        choice(AnalogNames::MeterNumSet, KVX_SETTING(MeterNum), IndexMode::OnShow, alarmFlag),
        // Typed as is: the minus key gives the negative mark "A", a typed "a" stays.
        {.name = AnalogNames::MeterSetPointSet.str(),
         .setting = KVX_SETTING(MeterSetPoint),
         .index = IndexMode::OnShow,
         .code = AnalogLogic::TripValueCode,
         .emptyDefault = QStringLiteral("0"),
         .validator = [](const EditorLogic&, const QString& v,
                         int) { return IsInvalidTripValue(v); },
         .message = QStringLiteral("Trip Value invalid, must be between 0 and 35000 with a "
                                   "leading 'A' allowed to indicate negative"),
         .title = fixedTitle(QStringLiteral("Meter Trip Value")),
         .flag = alarmFlag},
        choice(AnalogNames::MeterMacroSet, KVX_SETTING(MeterMacro), IndexMode::OnShow, alarmFlag,
               ChoiceFormat::TwoDigits),
    };
}

} // namespace

// The base is constructed before the members, so the field table is already in place when
// findField looks up the trip value.
AnalogLogic::AnalogLogic(QObject* parent)
    : EditorLogic(EditorId::Analog, analogFields(), parent),
      tripValue_(findField(AnalogNames::MeterSetPointSet)) {}

bool AnalogLogic::checkBeforeCopy() {
    // Alarms count from 1, so the size itself is included. All of them are converted, not just the
    // one on show: "a120" becomes "A120", and text already in capitals stays as it is.
    for (int alarm = 1; alarm <= field(tripValue_).setting.size; ++alarm)
        work(tripValue_, alarm) = AsciiUpper(working(tripValue_, alarm));
    return true;
}

// The field does not matter, because all the alarm controls follow the same alarm number.
int AnalogLogic::elementOnShow(const Field&) const {
    return CurrentMeterAlarm;
}

// Goes through the selector's own handler, so the number on show, the texts and the red marks
// change together.
void AnalogLogic::showElement(const Field&, int alarm) {
    MeterAlarmNumSet_Click(alarm);
}

void AnalogLogic::MeterAlarmNumSet_Click(int alarm) {
    // Set first, so that anything asking elementOnShow during the updates below gets the new
    // alarm.
    CurrentMeterAlarm = alarm;
    for (int f = 0; f < fields().size(); ++f) {
        if (field(f).index != IndexMode::OnShow) continue;
        if (field(f).kind == FieldKind::Text) setControlText(f, 0, working(f, alarm));
        // Element 0 is the shared control. If alarm 1 was edited from 100 to 200, showing an
        // unedited alarm 2 clears the red, and going back shows 200 in red again.
        setRed(f, 0, working(f, alarm) != modelValue(f, alarm));
    }
}

} // namespace kvx
