#pragma once
// The Alarms window: the logic alarm chosen by its number, the remote base radio, and the
// remote base memory chosen by its number with its offset, PL and mode options.

#include "editors/alarms/alarms_logic.h"
#include "editors/common/widgets/editor_window.h"

class QComboBox;
class QGroupBox;
class QRadioButton;

namespace kvx {

class AlarmsWindow final : public EditorWindow {
    Q_OBJECT
public:
    explicit AlarmsWindow(QWidget* parent = nullptr);

    AlarmsRemoteLogic& alarms() const { return static_cast<AlarmsRemoteLogic&>(logic()); }
    QComboBox* AlarmNumSet() const { return alarmNumber_; }
    QComboBox* OtherMemoryNum() const { return memoryNumber_; }

protected:
    void fillLists() override;

private:
    struct OptionGroup {
        AlarmsRemoteLogic::Frame frame;
        QGroupBox* box = nullptr;
        OptionName field;
        QList<QRadioButton*> buttons;
        QList<int> codes;
    };
    QWidget* makeAlarmFrame();
    QWidget* makeRemoteSetupFrame();
    QWidget* makeMemoryFrame();
    OptionGroup& makeOptions(AlarmsRemoteLogic::Frame frame, const char* name, const char* caption,
                             OptionName field, QList<std::pair<const char*, const char*>> options,
                             int firstCode, QWidget* parent);
    // Each group shows the option of its working value, or none for an unset value, and its
    // frame's colour.
    void showOptions();

    QComboBox* alarmNumber_ = nullptr;
    QComboBox* memoryNumber_ = nullptr;
    QList<OptionGroup> groups_;
};

} // namespace kvx
