#pragma once
// The editor convention, headless: working copy, comparison with the model, pending-edit
// word, Validate, Apply and Cancel Changes. An editor is an EditorLogic built from its field
// table (field_table.h) plus the few hooks where it departs; its window (EditorWindow) only
// forwards the controls' events here and shows what this object says.
//
// Controls are addressed as (field row, control index): the control index is the element for
// a control array (IndexMode::PerControl, offset by Field::controlOffset) and 0 for a single
// control. Elements are 1-based, as in the model.
//
// Window event          -> call
//   text box Change      -> change(field, control, text)
//   text box Validate    -> validate(field, control)     false: keep the focus there
//   combo/check Click    -> click(field, control, value) item number, 0/1 or option code
//   Apply                -> Apply_Click()                false: nothing was applied
//   Cancel Changes       -> CancelChanges_Click()        false: the user said No
// The window redraws on the signals below.
//
// Apply checks every element whose working value differs from the model before it copies
// anything, whatever the focus did on the way there. A refused value is brought on show (its
// element chosen, its page forward, the focus in its box) before its warning names it.

#include "editors/common/editor_registry.h"
#include "editors/common/field_table.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace kvx {

class EditorLogic : public QObject {
    Q_OBJECT
public:
    EditorLogic(EditorId id, QList<Field> fields, QObject* parent = nullptr);
    ~EditorLogic() override;

    EditorId id() const { return id_; }
    const EditorInfo& info() const { return editorInfo(id_); }
    const QList<Field>& fields() const { return fields_; }
    const Field& field(int f) const { return fields_.at(f); }
    // Row of the control `name`(control). A name (or index) the table does not have is a
    // KvxError naming it: every caller names a control of its own editor.
    int findField(const QString& name, int control = 0) const;
    int findField(EditorName name, int control = 0) const { return findField(name.str(), control); }
    // Control indices of a row: first..last (0..0 for a single control).
    int firstControl(int f) const;
    int lastControl(int f) const;
    // The element a control shows now.
    int element(int f, int control) const;

    // The editor's process-wide pending-edit word.
    int& pendingEdit() const;
    // The text field and element whose Change set the word last (-1 / 0 before any).
    int editedField() const { return editedField_; }
    int editedElement() const { return editedElement_; }

    const ControllerSettings& workingCopy() const { return work_; }
    QString working(int f, int element) const;
    QString modelValue(int f, int element) const;
    // The text a text box holds, as the window last reported or this object set it.
    QString controlText(int f, int control) const;
    // The control's colour: red while its working value differed from the model when it
    // was last coloured.
    bool isRed(int f, int control) const;
    // Whether a control (a field's or any other the window names) is enabled; nullopt when
    // the editor does not govern it.
    std::optional<bool> enabledState(const QString& control, int index) const;
    // The names of the controls whose enabled state the editor governs; its window must have
    // a control of each name.
    QStringList governedControls() const;
    // Holds the names the editor declares (its Names::All) against its table: each field name
    // has a row, each row of the name is of the name's kind, and each control the editor
    // governs is one it declares. Else a KvxError naming it. The program runs it for every
    // editor as it starts; whether the window has a control of each name its window checks as
    // it loads.
    void checkDeclaredNames(std::span<const DeclaredName> declared) const;

    // Window events.
    void load();
    void change(int f, int control, const QString& text);
    bool validate(int f, int control);
    void click(int f, int control, int value);
    bool Apply_Click();
    void DoApply() { Apply_Click(); }
    bool CancelChanges_Click();

Q_SIGNALS:
    // A control's text or colour changed (not by the user's own typing alone).
    void controlChanged(int field, int control);
    // Every control must show its value again (load, Apply, Cancel Changes).
    void redisplayed();
    // Enabled states may have changed.
    void statesChanged();
    // The control must get the focus (a failed Validate), its tab brought forward.
    void focusRequested(int field, int control);
    // The control must be in sight, its tab forward and the focus in it: a warning about to
    // be shown speaks of its value.
    void showRequested(int field, int control);
    // The editor itself chose another element to show; the window's selectors follow.
    void onShowChanged();

protected:
    // Hooks, each with the convention's behaviour by default.
    // Copies every setting of the table from the model into the working copy.
    virtual void loadWorkingCopy();
    // Puts the working values into the controls (text boxes; choices are read by the window).
    virtual void display();
    // The element an OnShow field has on show.
    virtual int elementOnShow(const Field& field) const;
    // Puts `element` of an OnShow field on show, as choosing it in its selector does; the
    // window's selector follows on onShowChanged. An editor with such fields overrides it.
    virtual void showElement(const Field& field, int element);
    // Whether a Change of this field stores its text (and colours the box) now.
    virtual bool storesChange(const Field& field, int element) const;
    // After a Change or Click has stored its value.
    virtual void changed(const Field& field, int element);
    // After the display put a new text into a box: for the counters that follow the box last
    // changed, this is that box's Change. Nothing is stored or coloured.
    virtual void shownAnew(const Field& field, int element);
    // Apply's first check: the field named by the pending-edit word again, at the element
    // recorded when it was edited. Every other changed element is checked after it.
    virtual bool revalidatePending();
    // Further checks of an editor before anything is copied; false stops Apply.
    virtual bool checkBeforeApply();
    // A check of the editor's own that shows its own box: false stops Apply with nothing
    // copied and without the "APPLY FAIL" box.
    virtual bool checkBeforeCopy();
    // After the copy-back and before the reload.
    virtual void afterCopyBack();

    // The editor governs the enabled state of the controls named `control`: `state` answers
    // for the index of each (nullopt: left as it is).
    using EnabledRule = std::function<std::optional<bool>(int index)>;
    void governs(EditorName control, EnabledRule state);

    // Helpers for hooks.
    QString& work(int f, int element);
    // Checks one element of a text field as Validate does: empty box default, validator,
    // warning box and focus request. Returns false when invalid. An editor whose check also
    // rewrites the box or has several messages overrides it for those fields.
    virtual bool validateElement(int f, int element);
    // The validator's verdict alone (0 valid, 8 invalid).
    int check(int f, int element) const;
    QString messageFor(int f, int element) const;
    QString titleFor(int f, int element) const;
    // A refused value: its element is brought on show, its page forward and the focus into
    // its box, then its warning is shown (and the focus put back there). Returns false.
    bool refuse(int f, int element, const QString& text, const QString& title);
    // The control that shows `element` now, or -1.
    int controlFor(int f, int element) const;
    void setControlText(int f, int control, const QString& text);
    void setRed(int f, int control, bool red);
    void clearHighlights();
    // Working copy, display, black controls, word -1: the end of load, Apply and Cancel.
    void reloadAndShow();

private:
    struct ControlState {
        QString text;
        bool red = false;
    };
    ControlState& slot(int f, int control);
    const ControlState& slot(int f, int control) const;
    void copyBack();
    bool checkChanged();
    bool applyFails();

    EditorId id_;
    QList<Field> fields_;
    QList<std::pair<QString, EnabledRule>> enabledRules_;
    ControllerSettings work_;
    std::vector<std::vector<ControlState>> controls_;
    int editedField_ = -1;
    int editedElement_ = 0;
};

} // namespace kvx
