#pragma once
// The Analog editor: eight analog channels (meter type and a two-point calibration each), the
// reference voltage, and eight meter alarms of which one is on show at a time.

#include "editors/common/editor_logic.h"

namespace kvx {

// The Analog editor's field and control names (see ControlName).
#define KVX_ANALOG_NAMES(X)                                                                        \
    X(ComboName, MeterType)                                                                        \
    X(TextName, RealLowSetting)                                                                    \
    X(TextName, MeterLowSetting)                                                                   \
    X(TextName, RealHighSetting)                                                                   \
    X(TextName, MeterHighSetting)                                                                  \
    X(TextName, VrefSetting)                                                                       \
    X(ComboName, MeterAlarmTypeSet)                                                                \
    X(ComboName, MeterNumSet)                                                                      \
    X(TextName, MeterSetPointSet)                                                                  \
    X(ComboName, MeterMacroSet)
namespace AnalogNames {
KVX_DECLARE_NAMES(KVX_ANALOG_NAMES)
} // namespace AnalogNames

class AnalogLogic final : public EditorLogic {
    Q_OBJECT
public:
    explicit AnalogLogic(QObject* parent = nullptr);

    // Pending-edit codes of the text boxes.
    static constexpr int RealLowCode = 1;
    static constexpr int MeterLowCode = 2;
    static constexpr int RealHighCode = 3;
    static constexpr int MeterHighCode = 4;
    static constexpr int VrefCode = 5;
    static constexpr int TripValueCode = 6;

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
