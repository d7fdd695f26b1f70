#pragma once
// The window side of the editor convention. A concrete editor window builds its controls,
// binds each one to its row of the field table (bindText, bindCombo, ...), and leaves the
// rest here: events go to the EditorLogic, the controls show what it says, changed values
// are red, and a text box is validated when the focus leaves it for a control of the same
// window that causes validation (every control does, except the Cancel Changes button and
// controls marked with setCausesValidation(w, false)). A click on such a control is
// swallowed while the field it leaves is invalid, so Apply cannot run past a bad field.
//
// Life: construct, then Form_Load() (the factory does both). Numeric boxes (Field::digitsOnly)
// accept digits only.

#include "editors/common/editor_logic.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kvx {

class EditorWindow : public QWidget {
    Q_OBJECT
public:
    explicit EditorWindow(std::unique_ptr<EditorLogic> logic, QWidget* parent = nullptr);
    ~EditorWindow() override;

    EditorLogic& logic() const { return *logic_; }
    EditorId id() const { return logic_->id(); }

    // Fills the lists, loads the working copy, shows it, all black, first tabs forward,
    // pending-edit word -1. A step that fails is shown in the system error box and skipped.
    void Form_Load();
    void Apply_Click();
    void DoApply();
    void CancelChanges_Click();

    // The control bound (or named) as `name`(index); nullptr when there is none.
    QWidget* control(const QString& name, int index = 0) const;

    // Marks a control (and everything inside it) as causing validation or not.
    static void setCausesValidation(QWidget* widget, bool causes);
    // Red (255) or the normal text colour.
    static void setHighlight(QWidget* widget, bool red);

protected:
    // Form_Load step 1: fill every list and combo box from its table.
    virtual void fillLists();

    // Bind a control to the field row `field`(control); returns the control. Each sets the
    // control's object name to the field name (with the index for a control array).
    QLineEdit* bindText(QLineEdit* box, const QString& field, int control = 0);
    QComboBox* bindCombo(QComboBox* box, const QString& field, int control = 0);
    QCheckBox* bindCheck(QCheckBox* box, const QString& field, int control = 0);
    QRadioButton* bindOption(QRadioButton* button, const QString& field, int control, int code);
    // Any other control whose enabled state the logic governs (labels, frames).
    QWidget* bindControl(QWidget* widget, const QString& name, int index = 0);

    // "&Apply" and the Cancel Changes button (which does not cause validation).
    QPushButton* makeApplyButton();
    QPushButton* makeCancelButton(const QString& caption = QStringLiteral("Cancel Changes"),
                                  const QString& name = QStringLiteral("CancelChanges"));

    // Brings every tab page holding `widget` forward.
    void bringForward(QWidget* widget);

private:
    struct Binding {
        int field = -1;
        int control = 0;
        QWidget* widget = nullptr;
        int code = 0; // option buttons
    };
    class Guard;

    int bind(QWidget* widget, const QString& field, int control, int code = 0);
    void showBinding(const Binding& b);
    void showAll();
    void showControl(int field, int control);
    void applyStates();
    void focusControl(int field, int control);
    // The bound text box `w` is, or lies in; nullptr otherwise.
    const Binding* textBindingOf(QWidget* w) const;
    bool validateBox(const Binding& b);

    std::unique_ptr<EditorLogic> logic_;
    QList<Binding> bindings_;
    QHash<QWidget*, int> bindingOf_;
    QMultiHash<QString, QWidget*> named_; // "name#index"
    std::unique_ptr<Guard> guard_;
    bool quiet_ = false; // the window itself moves the focus: no validation
};

} // namespace kvx
