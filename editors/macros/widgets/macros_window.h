#pragma once
// The Macros window: one row per macro (its functions and its code) on six tabs, a seventh
// with macros 81-90, the port restriction of the chosen macro and the receiver macros of the
// chosen port; beside them the function list, its counter and Apply, Cancel Changes and
// Erase All Macros.

#include "editors/common/widgets/editor_window.h"
#include "editors/macros/macros_logic.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;

namespace kvx {

class MacrosWindow final : public EditorWindow {
    Q_OBJECT
public:
    explicit MacrosWindow(QWidget* parent = nullptr);

    MacrosLogic& macros() const { return static_cast<MacrosLogic&>(logic()); }
    QTabWidget* SSTab1() const { return tabs_; }
    QComboBox* MacroNum() const { return macroNumber_; }
    QComboBox* RcvMacroPortSet() const { return rcvPort_; }
    QListWidget* FunctionList() const { return functions_; }
    // The macro box or code box of controller macro n (1-90).
    QLineEdit* macroBox(int n) const;
    QLineEdit* codeBox(int n) const;

    void FunctionList_DblClick(QListWidgetItem* item);
    void Erase_Click();

protected:
    void fillLists() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void controlEntered(QWidget* control) override;

private:
    QWidget* makeMacroPage(int first, int last);
    QWidget* makeLastPage();
    QComboBox* bindChoice(ComboName field, QWidget* parent);

    QTabWidget* tabs_ = nullptr;
    QListWidget* functions_ = nullptr;
    QLineEdit* counter_ = nullptr;
    QComboBox* macroNumber_ = nullptr;
    QComboBox* rcvPort_ = nullptr;
    QHash<QWidget*, std::pair<int, int>> boxes_; // box -> field, element
};

} // namespace kvx
