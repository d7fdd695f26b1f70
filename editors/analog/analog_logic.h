#pragma once
// The Analog editor: eight analog channels (meter type and a two-point calibration each), the
// reference voltage, and eight meter alarms of which one is on show at a time.

#include "editors/common/editor_logic.h"

namespace kvx {

// The Analog editor's field and control names (see ControlName).
namespace AnalogNames {
KVX_NAME(ComboName, MeterType);
KVX_NAME(TextName, RealLowSetting);
KVX_NAME(TextName, MeterLowSetting);
KVX_NAME(TextName, RealHighSetting);
KVX_NAME(TextName, MeterHighSetting);
KVX_NAME(TextName, VrefSetting);
KVX_NAME(ComboName, MeterAlarmTypeSet);
KVX_NAME(ComboName, MeterNumSet);
KVX_NAME(TextName, MeterSetPointSet);
KVX_NAME(ComboName, MeterMacroSet);
} // namespace AnalogNames

class AnalogLogic final : public EditorLogic {
    Q_OBJECT
public:
    explicit AnalogLogic(QObject* parent = nullptr);

    // The meter alarm on show (1 after loading).
    int CurrentMeterAlarm = 1;
    // Shows another alarm; choosing what to show is no edit.
    void MeterAlarmNumSet_Click(int alarm);

protected:
    int elementOnShow(const Field& field) const override;
    void showElement(const Field& field, int alarm) override;
    // Trip values are applied in capitals, as the loader reads them: "a7" and "A7" are one
    // value to the controller before and after a reload.
    bool checkBeforeCopy() override;

private:
    int tripValue_ = -1;
};

} // namespace kvx
