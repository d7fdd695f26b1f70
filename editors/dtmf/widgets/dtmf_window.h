#pragma once
// The DTMF window: memories on three tabs ("1 - 20", "21 -40", "41-50"; the last two only
// with the RTC option), the key list that inserts into the memory last focused, its digit
// counter, and the tone duration and delay.

#include "editors/common/widgets/editor_window.h"
#include "editors/dtmf/dtmf_logic.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;

namespace kvx {

class DTMFWindow final : public EditorWindow {
    Q_OBJECT
public:
    explicit DTMFWindow(QWidget* parent = nullptr);

    DTMFLogic& dtmf() const { return static_cast<DTMFLogic&>(logic()); }
    QTabWidget* SSTab1() const { return tabs_; }
    QLineEdit* DTMFSet(int i) const;

    void DTMFList_DblClick(QListWidgetItem* item);

protected:
    void fillLists() override;
    void controlEntered(QWidget* control) override;

private:
    QWidget* makeMemoryPage(int first, int last);

    QTabWidget* tabs_ = nullptr;
    QListWidget* keys_ = nullptr;
    QLineEdit* counter_ = nullptr;
};

} // namespace kvx
