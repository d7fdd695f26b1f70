#pragma once
// The Courtesy Tones window: the pool page with the courtesy tone selector and the four
// segment frames, the switched-off "Port 2" and "Port 3" tabs (the pool is shared by all
// ports), and Preview, Cancel Changes and Apply.

#include "editors/common/widgets/editor_window.h"
#include "editors/courtesy/courtesy_logic.h"

class QComboBox;
class QTabWidget;

namespace kvx {

class CourtesyWindow final : public EditorWindow {
    Q_OBJECT
public:
    explicit CourtesyWindow(QWidget* parent = nullptr);

    CourtesyLogic& courtesy() const { return static_cast<CourtesyLogic&>(logic()); }
    QTabWidget* SSTab1() const { return tabs_; }

    void Preview_Click();

protected:
    void fillLists() override;

private:
    QWidget* makePoolPage();

    QTabWidget* tabs_ = nullptr;
    QComboBox* tone_ = nullptr;
};

} // namespace kvx
