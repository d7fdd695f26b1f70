#pragma once
// The Analog window: tabs "Ch 1" to "Ch 8" with one channel each, and a "Reference / Meter
// Alarms" tab with the reference voltage and the meter alarm chosen by its number.

#include "editors/analog/analog_logic.h"
#include "editors/common/widgets/editor_window.h"

class QComboBox;
class QTabWidget;

namespace kvx {

class AnalogWindow final : public EditorWindow {
    Q_OBJECT
public:
    explicit AnalogWindow(QWidget* parent = nullptr);

    AnalogLogic& analog() const { return static_cast<AnalogLogic&>(logic()); }
    QTabWidget* SSTab1() const { return tabs_; }
    QComboBox* MeterAlarmNumSet() const { return alarmNumber_; }

protected:
    void fillLists() override;

private:
    QWidget* makeChannelPage(int channel);
    QWidget* makeAlarmPage();

    QTabWidget* tabs_ = nullptr;
    QComboBox* alarmNumber_ = nullptr;
};

} // namespace kvx
