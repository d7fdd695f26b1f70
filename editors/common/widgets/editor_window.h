#pragma once
// The window side of the editor convention. A concrete editor window builds its controls,
// binds each one to its row of the field table (bindText, bindCombo, ...), and leaves the
// rest here: events go to the EditorLogic, the controls show what it says, changed values
// are red, and a text box is validated when the focus leaves it for a control of the same
// window that causes validation (every control does, except the Cancel Changes button and
// controls marked with setCausesValidation(w, false)). A click on such a control is
// swallowed while the field it leaves is invalid, so Apply cannot run past a bad field.
//
// No control changes a value or what the window shows before that check has run:
// - the wheel never moves the focus, and a control that chooses (combo box, spin box, slider,
//   tab bar) takes the wheel only while it has the focus, which it got by a click or Tab that
//   checked the field left; over any other, the wheel goes on to the page beneath;
// - a choice made in a bound combo box, check box, option button or selector runs only once
//   the field being left has passed; a refused one is undone.
//
// Life: construct, then Form_Load() (the factory does both). Numeric boxes (Field::digitsOnly)
// accept digits only.
//
// One filter for the whole application serves every editor window: it hands each event to the
// window it concerns and, inside a frame (EditorFrame), keeps every editor but the one in front
// from acting while that one holds an unapplied edit.

#include "editors/common/editor_logic.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <concepts>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kvx {

// The control a name's kind stands for: a text name a line edit, a combo name a combo box, a
// check name a check box, an option name an option button, a name that is no field any
// widget. A value name has no control.
template <typename Name> struct ControlOfName;
template <> struct ControlOfName<ControlName> { using type = QWidget; };
template <> struct ControlOfName<TextName> { using type = QLineEdit; };
template <> struct ControlOfName<ComboName> { using type = QComboBox; };
template <> struct ControlOfName<CheckName> { using type = QCheckBox; };
template <> struct ControlOfName<OptionName> { using type = QRadioButton; };
// `W` is a control of the kind `Name` stands for, so a name looks up or binds nothing else.
template <typename W, typename Name>
concept ControlNamedBy = std::derived_from<W, typename ControlOfName<Name>::type>;

class EditorWindow;

// The frame the editor windows live in (the main window): which editor is in front, and what
// becomes of a reach for another one while the one in front holds an unapplied edit. Such a
// reach (a press, double-click, wheel or drop anywhere on the other editor's window, its frame
// and title bar included; a key or shortcut aimed at it; the mnemonic of one of its controls)
// goes nowhere: the frame is told once per gesture, after the event, and asks the guard's
// question. A drop there while the one in front holds nothing unapplied is a click too: the
// frame is told at once, brings that editor forward, and the drop lands in it.
class EditorFrame {
public:
    virtual ~EditorFrame() = default;
    virtual EditorWindow* frontEditor() const = 0;
    // Another editor than the one in front is reached for, as by a click on its tab.
    virtual void reachedFor(EditorWindow* other) = 0;
};

class EditorWindow : public QWidget {
    Q_OBJECT
public:
    explicit EditorWindow(std::unique_ptr<EditorLogic> logic, QWidget* parent = nullptr);
    ~EditorWindow() override;

    EditorLogic& logic() const { return *logic_; }
    EditorId id() const { return logic_->id(); }

    // Fills the lists, loads the working copy, shows it, all black, first tabs forward,
    // pending-edit word -1. A step that fails is shown in the system error box and skipped.
    // First, every control whose enabled state the editor governs must be one the window
    // has, and every row of the editor's table that has controls (all but value rows) must
    // have a control of the window bound to each of them, every index of a control array
    // (firstControl to lastControl): else a KvxError naming it, and nothing is loaded.
    void Form_Load();
    void Apply_Click();
    void DoApply();
    void CancelChanges_Click();

    // Brings the window forward in its frame (restored when minimised, its child window active
    // and on top, the main window active) and places the focus: where the press that brought
    // it forward put it, else back in the control the user left it in, else in the first
    // control that takes typing. A box the focus is placed in has its text selected and is not
    // entered: the first key or click enters it.
    void comeForward();

    // The frame around the editor windows (without one, each window stands on its own); a
    // frame going away leaves, unless another has taken its place.
    static void setFrame(EditorFrame* frame);
    static void leaveFrame(const EditorFrame* frame);

    // The control the window has as `name`(index), of the kind the name stands for (a text
    // name a line edit, ...; a wrong pairing does not compile). A name the window does not
    // have is a KvxError naming it.
    template <typename W, typename Name>
    requires ControlNamedBy<W, Name> W* requireControl(Name name, int index = 0) const {
        if (auto* w = qobject_cast<W*>(named(name.str(), index))) return w;
        throw unknownControl(name.str(), index);
    }

    // For tests only, which name controls by their text: the control bound (or named) as
    // `name`(index); nullptr when there is none. The windows use requireControl.
    QWidget* control(const QString& name, int index = 0) const { return named(name, index); }

    // Marks a control (and everything inside it) as causing validation or not.
    static void setCausesValidation(QWidget* widget, bool causes);
    // Red (255) or the normal text colour. A frame's colour is its caption's: the controls
    // inside it keep their own.
    static void setHighlight(QWidget* widget, bool red);

protected:
    // Form_Load step 1: fill every list and combo box from its table.
    virtual void fillLists();

    // Bind a control to the field row `field`(control); returns the control. Each sets the
    // control's object name to the field name (with the index for a control array). A name is
    // one the editor declares beside its table, of the control's kind; a row the table does
    // not have, or of another kind, is a KvxError naming it, in every build.
    QLineEdit* bindText(QLineEdit* box, TextName field, int control = 0);
    QComboBox* bindCombo(QComboBox* box, ComboName field, int control = 0);
    QCheckBox* bindCheck(QCheckBox* box, CheckName field, int control = 0);
    QRadioButton* bindOption(QRadioButton* button, OptionName field, int control, int code);
    // Any other control whose enabled state the logic governs (labels, frames), by a name
    // that is no field's: a field's control is bound by the call of its kind above.
    template <typename W, std::same_as<ControlName> Name>
    requires ControlNamedBy<W, Name> W* bindControl(W* widget, Name name, int index = 0) {
        nameControl(widget, name.str(), index);
        return widget;
    }
    // A combo box that chooses which element the window shows (an alarm, a memory, a tone):
    // `shown` is the item number on show, `choose` shows another. The choice runs once the
    // field being left has passed its check; a refused one is undone. The box follows when
    // the editor shows another element itself (Apply bringing a refused value on show).
    QComboBox* bindSelector(QComboBox* box, std::function<int()> shown,
                            std::function<void(int item)> choose);
    // The field's red or black goes to this frame's caption instead of its option buttons.
    void colourOnFrame(QGroupBox* frame, OptionName field);

    // The user entered `control` by a click, Tab or its shortcut, after the check of the
    // field left has passed. The focus moving in by itself (another page brought forward,
    // the window activated again, the window's own moves) does not count.
    virtual void controlEntered(QWidget* control);

    // "&Apply" and the Cancel Changes button (which does not cause validation).
    QPushButton* makeApplyButton();
    QPushButton* makeCancelButton(const QString& caption = QStringLiteral("Cancel Changes"),
                                  const QString& name = QStringLiteral("CancelChanges"));

    // The error of a control `name`(index) the window does not have.
    KvxError unknownControl(const QString& name, int index) const;
    // The control bound to row `field`(control) of the editor's table; nullptr when none is.
    QWidget* boundControl(int field, int control) const;

    // Brings every tab page holding `widget` forward.
    void bringForward(QWidget* widget);

private:
    struct Binding {
        int field = -1;
        int control = 0;
        QWidget* widget = nullptr;
        int code = 0; // option buttons
    };
    struct Selector {
        QComboBox* box;
        std::function<int()> shown;
    };
    class Guard;
    class Input;

    int bind(QWidget* widget, FieldKind kind, const QString& field, int control, int code = 0);
    QWidget* named(const QString& name, int index) const;
    void nameControl(QWidget* widget, const QString& name, int index);
    void checkBoundRows() const;
    void checkGovernedControls() const;
    // Whether the choice just made in a bound control may go on: the field being left has
    // passed. When not, the control shows its working value again.
    bool choiceAllowed(int binding);
    void showSelectors();
    void showBinding(const Binding& b);
    void showAll();
    void showControl(int field, int control);
    void applyStates();
    void focusControl(int field, int control);
    // The focus back into a refused box after its warning, its window active.
    void refocus(int field, int control);
    // Its child window the active one of the frame and on top, the window holding it active.
    void activateInFrame();
    // The bound text box `w` is, or lies in; nullptr otherwise.
    const Binding* textBindingOf(QWidget* w) const;
    bool validateBox(const Binding& b);

    std::unique_ptr<EditorLogic> logic_;
    QList<Binding> bindings_;
    QHash<QWidget*, int> bindingOf_;
    QMultiHash<QString, QWidget*> named_; // "name#index"
    QList<Selector> selectors_;
    QHash<int, QGroupBox*> frames_; // field -> the frame its colour goes to
    std::unique_ptr<Guard> guard_;
    bool quiet_ = false; // the window itself moves the focus: no validation
};

} // namespace kvx
