#pragma once
// The Port Switches window: one frame per port with its switches, access mode, tone encode
// control and ID timer start; the DTMF evaluation and tone encode polarity choices of the
// three ports in frames of their own; "Allow Speech w/Terminator"; Apply and Cancel Changes.

#include "editors/common/widgets/editor_window.h"
#include "editors/portswitches/portswitches_logic.h"

class QButtonGroup;
class QGroupBox;

namespace kvx {

class PortSwitchesWindow final : public EditorWindow {
    Q_OBJECT
public:
    explicit PortSwitchesWindow(QWidget* parent = nullptr);

protected:
    void fillLists() override;

private:
    QGroupBox* makePortFrame(int port);
    // The two option buttons of a row for one port, exclusive between themselves only.
    QList<QWidget*> makePair(ControlName control0, int port, QWidget* parent);
};

} // namespace kvx
