/*
 * Runs one editor against a private working copy of the settings, so that what the user types or
 * picks stays out of the model M until Apply succeeds. change and click write the working copy,
 * colour the control by comparing it with M and set the pending-edit word; validateElement and
 * refuse decide whether a value may stand. Apply_Click runs the checks, then copyBack, then
 * reloadAndShow, which brings copy, boxes, colours and word back in step. controls_ runs parallel
 * to fields_, row by row, and holds the text and colour of each control. load has to come before
 * the first edit, since until then the working copy has not been filled from M.
 */
#include "editors/common/editor_logic.h"

#include "model/key_registry.h"
#include "model/seams/interaction.h"
#include "model/text.h"
#include "model/validators.h"

#include <QSet>

namespace kvx {

// The loops read fields_ and not the parameter, which has been moved from by then. A bad table
// throws here, so no editor object comes into being with one.
EditorLogic::EditorLogic(EditorId id, QList<Field> fields, QObject* parent)
    : QObject(parent), id_(id), fields_(std::move(fields)) {
    controls_.resize(static_cast<std::size_t>(fields_.size()));
    for (int f = 0; f < fields_.size(); ++f) {
        const Field& row = fields_.at(f);
        // Tables are checked as they are built, in every build: a row without its setting, or
        // a text box without a code of its own (the pending-edit word names the box by it),
        // would fail only when the user reaches it.
        if (!row.setting.at || (row.kind == FieldKind::Text && row.code <= 0))
            throw KvxError(err::SubscriptOutOfRange,
                           QStringLiteral("%1 control \"%2\" lacks its %3")
                               .arg(QLatin1String(info().name), row.name,
                                    row.setting.at ? QStringLiteral("pending-edit code")
                                                   : QStringLiteral("setting")));
        // A code must be unique among the text rows, because revalidatePending takes the first row
        // that matches. Comparing each row only with those before it covers every pair once, and
        // the kind test in the loop condition skips rows of other kinds.
        for (int g = 0; row.kind == FieldKind::Text && g < f; ++g)
            if (fields_.at(g).kind == FieldKind::Text && fields_.at(g).code == row.code)
                throw KvxError(err::SubscriptOutOfRange,
                               QStringLiteral("%1 controls \"%2\" and \"%3\" share pending-edit "
                                              "code %4")
                                   .arg(QLatin1String(info().name), fields_.at(g).name, row.name)
                                   .arg(row.code));
        // A control array needs a state for each element. Any other row gets one state however
        // many elements its setting has, since a single control shows them in turn: with a size of
        // 5, PerControl gives 5 states and OnShow gives 1.
        const int n = row.index == IndexMode::PerControl ? row.setting.size : 1;
        controls_[static_cast<std::size_t>(f)].resize(static_cast<std::size_t>(n));
    }
}

EditorLogic::~EditorLogic() = default;

// Rows may share a name when their control ranges differ, so the name alone does not settle the
// row. With two PerControl rows of size 3 at offsets 0 and 3, index 5 falls to the second, whose
// controls are 4 to 6.
int EditorLogic::findField(const QString& name, int control) const {
    for (int f = 0; f < fields_.size(); ++f) {
        if (fields_.at(f).name != name) continue;
        if (control >= firstControl(f) && control <= lastControl(f)) return f;
    }
    // Index 0 stands for a single control, so the message gives the index only when it is not 0.
    throw UnknownName(QString::fromLatin1(info().name) + QStringLiteral(" control"),
                      control ? name + QStringLiteral("(%1)").arg(control) : name);
}

namespace {

// Value leaves the switch and shares the last return, so a number outside the enum also gets a
// word.
QString kindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Text:
        return QStringLiteral("text");
    case FieldKind::Combo:
        return QStringLiteral("combo");
    case FieldKind::Check:
        return QStringLiteral("check");
    case FieldKind::Option:
        return QStringLiteral("option");
    case FieldKind::Value:
        break;
    }
    return QStringLiteral("value");
}

} // namespace

void EditorLogic::checkDeclaredNames(std::span<const DeclaredName> declared) const {
    const QString editor = QString::fromLatin1(info().name);
    QSet<QString> names;
    for (const DeclaredName& d : declared) {
        const QString name = QString::fromLatin1(d.text);
        names.insert(name);
        // A name declared without a kind needs no row; it is only collected for the test of the
        // governed controls below.
        if (!d.kind) continue;
        bool found = false;
        // The loop goes on after a match, because every row that shares the name must be of the
        // declared kind.
        for (const Field& row : fields_) {
            if (row.name != name) continue;
            found = true;
            if (row.kind != *d.kind)
                throw KvxError(err::SubscriptOutOfRange,
                               QStringLiteral("%1 control \"%2\" is declared a %3 field but its "
                                              "row is a %4 field")
                                   .arg(editor, name, kindName(*d.kind), kindName(row.kind)));
        }
        if (!found) throw UnknownName(editor + QStringLiteral(" control"), name);
    }
    // This waits until all names are collected, as a governed control may stand anywhere in the
    // declared list.
    for (const QString& governed : governedControls())
        if (!names.contains(governed))
            throw UnknownName(editor + QStringLiteral(" control"), governed);
}

// Elements start at 1, so an offset of 8 makes the first control 9, and with a size of 4
// lastControl gives 12. For other rows both give 0, so a loop from first to last runs exactly
// once.
int EditorLogic::firstControl(int f) const {
    const Field& row = fields_.at(f);
    return row.index == IndexMode::PerControl ? row.controlOffset + 1 : 0;
}

int EditorLogic::lastControl(int f) const {
    const Field& row = fields_.at(f);
    return row.index == IndexMode::PerControl ? row.controlOffset + row.setting.size : 0;
}

// For a PerControl row this undoes controlFor: with an offset of 8, control 11 is element 3. An
// OnShow row ignores the control index and asks the hook, so its answer changes when another
// element is chosen.
int EditorLogic::element(int f, int control) const {
    const Field& row = fields_.at(f);
    switch (row.index) {
    case IndexMode::Single:
        return 1;
    case IndexMode::PerControl:
        return control - row.controlOffset;
    case IndexMode::OnShow:
        return elementOnShow(row);
    }
    return 1;
}

// Gives -1 when an OnShow row has another element on show; validateElement and refuse branch on
// that. The element is not held against the setting's size here.
int EditorLogic::controlFor(int f, int element) const {
    const Field& row = fields_.at(f);
    switch (row.index) {
    case IndexMode::Single:
        return 0;
    case IndexMode::PerControl:
        return element + row.controlOffset;
    case IndexMode::OnShow:
        return elementOnShow(row) == element ? 0 : -1;
    }
    return -1;
}

// The word lives in M and not in this object, which is why a const method can hand out a reference
// that writes to it.
int& EditorLogic::pendingEdit() const {
    return PendingEditWord(id_);
}

QString EditorLogic::working(int f, int element) const {
    return fields_.at(f).setting(work_, element);
}

// Assigning through this reference changes the working copy alone. Colour, pending-edit word and
// signals are left to the caller, as change and click do.
QString& EditorLogic::work(int f, int element) {
    return fields_.at(f).setting(work_, element);
}

// M is passed as const, so that this look-up can only read the model.
QString EditorLogic::modelValue(int f, int element) const {
    return fields_.at(f).setting(static_cast<const ControllerSettings&>(M), element);
}

// Goes through the const overload so that both share one range check. Dropping const from the
// result is sound, because this object is not const here.
EditorLogic::ControlState& EditorLogic::slot(int f, int control) {
    return const_cast<ControlState&>(std::as_const(*this).slot(f, control));
}

const EditorLogic::ControlState& EditorLogic::slot(int f, int control) const {
    const auto& list = controls_.at(static_cast<std::size_t>(f));
    // Turns the control index into a position counted from 0: with an offset of 8, control 9 is
    // position 0.
    const int i =
        fields_.at(f).index == IndexMode::PerControl ? control - firstControl(f) : control;
    // Tested while still signed, since a negative index cast to size_t would become a huge one.
    if (i < 0 || i >= static_cast<int>(list.size()))
        throw KvxError(err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return list[static_cast<std::size_t>(i)];
}

QString EditorLogic::controlText(int f, int control) const {
    return slot(f, control).text;
}

bool EditorLogic::isRed(int f, int control) const {
    return slot(f, control).red;
}

// The first rule with the name answers, even when its answer is nullopt, so a second rule added by
// governs for the same name is never asked.
std::optional<bool> EditorLogic::enabledState(const QString& control, int index) const {
    for (const auto& [name, state] : enabledRules_)
        if (name == control) return state(index);
    return std::nullopt;
}

QStringList EditorLogic::governedControls() const {
    QStringList names;
    for (const auto& rule : enabledRules_) names.append(rule.first);
    return names;
}

void EditorLogic::governs(EditorName control, EnabledRule state) {
    enabledRules_.append({control.str(), std::move(state)});
}

// Changes what the box shows and nothing else: the working copy, the colour and the pending-edit
// word stay as they were.
void EditorLogic::setControlText(int f, int control, const QString& text) {
    slot(f, control).text = text;
    Q_EMIT controlChanged(f, control);
}

void EditorLogic::setRed(int f, int control, bool red) {
    slot(f, control).red = red;
    Q_EMIT controlChanged(f, control);
}

// Emits no signal. reloadAndShow follows it with redisplayed, which covers every control at once;
// another caller has to see to the redraw itself.
void EditorLogic::clearHighlights() {
    for (auto& list : controls_)
        for (ControlState& c : list) c.red = false;
}

// Rows can share a setting, so the set of keys makes each one be copied once. The copy runs to the
// full size, while copyBack stops at usedCount.
void EditorLogic::loadWorkingCopy() {
    QSet<QString> done;
    for (const Field& row : fields_) {
        if (done.contains(row.setting.key)) continue;
        done.insert(row.setting.key);
        for (int i = 1; i <= row.setting.size; ++i)
            row.setting(work_, i) = row.setting(static_cast<const ControllerSettings&>(M), i);
    }
}

void EditorLogic::display() {
    for (int f = 0; f < fields_.size(); ++f) {
        // An entry box has no value in the working copy, as change keeps only its text, so there
        // is nothing to show it from.
        if (fields_.at(f).kind != FieldKind::Text || fields_.at(f).entry) continue;
        for (int c = firstControl(f); c <= lastControl(f); ++c) {
            const int e = element(f, c);
            QString& text = slot(f, c).text;
            // Boxes that already hold the right text are passed over, so shownAnew runs only for a
            // text that really changed.
            if (text == working(f, e)) continue;
            // Stored before the hook is called, so that a hook reading controlText gets the new
            // text.
            text = working(f, e);
            shownAnew(fields_.at(f), e);
        }
    }
}

int EditorLogic::elementOnShow(const Field&) const {
    return 1;
}

void EditorLogic::showElement(const Field&, int) {}

bool EditorLogic::storesChange(const Field&, int) const {
    return true;
}

void EditorLogic::changed(const Field&, int) {}

void EditorLogic::shownAnew(const Field&, int) {}

bool EditorLogic::checkBeforeApply() {
    return true;
}

bool EditorLogic::checkBeforeCopy() {
    return true;
}

void EditorLogic::afterCopyBack() {}

// The order counts. display reads the copy that loadWorkingCopy has just filled, and the shownAnew
// hooks run inside it, so colours and word are reset after them. The signals come last, when the
// window can read a settled state.
void EditorLogic::reloadAndShow() {
    loadWorkingCopy();
    display();
    clearHighlights();
    pendingEdit() = -1;
    Q_EMIT redisplayed();
    Q_EMIT statesChanged();
}

void EditorLogic::load() {
    reloadAndShow();
}

void EditorLogic::change(int f, int control, const QString& text) {
    const Field& row = fields_.at(f);
    ControlState& c = slot(f, control);
    c.text = text;
    // An entry box stops here: its text is kept, but nothing is stored or coloured, the
    // pending-edit word stays and no signal goes out.
    if (row.entry) return;
    const int el = element(f, control);
    if (storesChange(row, el)) {
        // The box keeps the text as typed while the working copy takes the transformed or trimmed
        // form. The colour is judged on that stored form, so a difference that the transform
        // removes does not turn the box red.
        work(f, el) = row.transform ? row.transform(text) : TrimBlanks(text);
        c.red = working(f, el) != modelValue(f, el);
    }
    // Set even when storesChange said no, so that Apply still checks this box again. The
    // constructor made sure that a text row's code is above 0, which keeps it apart from the 0 of
    // click and the -1 of reloadAndShow.
    pendingEdit() = row.code;
    editedField_ = f;
    editedElement_ = el;
    // The hook runs before the signals, so what it alters is in place when the window redraws.
    changed(row, el);
    Q_EMIT controlChanged(f, control);
    Q_EMIT statesChanged();
}

void EditorLogic::click(int f, int control, int value) {
    const Field& row = fields_.at(f);
    const int el = element(f, control);
    // TwoDigits stores 7 as "07" and 12 as "12". Values are compared with the model as text, so a
    // row whose format differs from the model's would turn red on an unchanged choice.
    work(f, el) = row.format == ChoiceFormat::TwoDigits
                      ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'))
                      : QString::number(value);
    slot(f, control).red = working(f, el) != modelValue(f, el);
    // 0 marks an unapplied change that names no text box. It replaces the code of an earlier text
    // edit, but checkChanged still finds that edit by comparing it with the model.
    pendingEdit() = 0;
    changed(row, el);
    Q_EMIT controlChanged(f, control);
    Q_EMIT statesChanged();
}

// Judges the working copy and not the text in the box. A validator takes precedence over a range,
// and a row with neither accepts any value.
int EditorLogic::check(int f, int element) const {
    const Field& row = fields_.at(f);
    const QString value = working(f, element);
    if (row.validator) return row.validator(*this, value, element);
    if (row.range) return IsInvalidNumber(value, row.range->min, row.range->max);
    return Success;
}

QString EditorLogic::messageFor(int f, int element) const {
    const Field& row = fields_.at(f);
    if (row.messageFor) return row.messageFor(element);
    // The limits are added only when the range is what decides in check. With a range of 1 to 20
    // the text ends in "1 and 20"; a row with a validator shows its message as it stands.
    if (row.range && !row.validator)
        return row.message + QString::number(row.range->min) + QStringLiteral(" and ") +
               QString::number(row.range->max);
    return row.message;
}

QString EditorLogic::titleFor(int f, int element) const {
    const Field& row = fields_.at(f);
    return row.title ? row.title(element) : QString::fromLatin1(info().caption);
}

bool EditorLogic::validate(int f, int control) {
    return validateElement(f, element(f, control));
}

bool EditorLogic::validateElement(int f, int element) {
    const Field& row = fields_.at(f);
    const int control = controlFor(f, element);
    // A null string means that the row has no default, and its empty values go to check as they
    // are.
    if (!row.emptyDefault.isNull()) {
        // A control on show goes through change, so that box, colour, word and signals follow the
        // default. An element out of sight has no box to update, so only its working value is
        // written.
        if (control >= 0 && TrimBlanks(controlText(f, control)).isEmpty())
            change(f, control, row.emptyDefault);
        else if (control < 0 && TrimBlanks(working(f, element)).isEmpty())
            work(f, element) = row.emptyDefault; // shown so when its element comes on show
    }
    if (check(f, element) == Success) return true;
    return refuse(f, element, messageFor(f, element), titleFor(f, element));
}

bool EditorLogic::refuse(int f, int element, const QString& text, const QString& title) {
    // The element is put on show before onShowChanged goes out, so that the window's selectors
    // read the new choice.
    if (controlFor(f, element) < 0) {
        showElement(fields_.at(f), element);
        Q_EMIT onShowChanged();
    }
    // Asked again because showElement may have changed the answer. If the element still has no
    // control, the row's first one is used, so the signals never carry -1.
    int control = controlFor(f, element);
    if (control < 0) control = firstControl(f);
    // In sight before the box, so the warning never speaks of a value out of sight; the focus
    // goes there again after it, as the box may have taken it away.
    Q_EMIT showRequested(f, control);
    MsgBox(text, Buttons::OK, Icon::Exclamation, title);
    Q_EMIT focusRequested(f, control);
    return false;
}

bool EditorLogic::revalidatePending() {
    const int code = pendingEdit();
    for (int f = 0; f < fields_.size(); ++f) {
        const Field& row = fields_.at(f);
        if (row.kind != FieldKind::Text || row.code != code) continue;
        // The recorded element counts only if it was recorded for this row. Otherwise the element
        // that the row's first control shows is taken.
        const int el = editedField_ == f ? editedElement_ : element(f, firstControl(f));
        return validateElement(f, el);
    }
    // No text row has this code, so there is nothing to check and Apply may go on.
    return true;
}

bool EditorLogic::applyFails() {
    MsgBox(QStringLiteral("Changes were NOT applied due to errors"), Buttons::OK, Icon::Exclamation,
           QStringLiteral("APPLY FAIL"));
    return false;
}

// Every text element that differs from the model is checked, not only the one the pending
// edit word names: a value can be left without its box's check having run (the focus went
// elsewhere, another element was put on show), and Apply is the last guard of the model.
bool EditorLogic::checkChanged() {
    // Checks the box edited last before the others, so its warning comes first, and checks it even
    // if its value equals the model's. The words -1 and 0 name no box and are passed over.
    if (pendingEdit() > 0 && !revalidatePending()) return false;
    for (int f = 0; f < fields_.size(); ++f) {
        const Field& row = fields_.at(f);
        if (row.kind != FieldKind::Text || row.entry) continue;
        // Covers the same elements that copyBack writes. A value equal to the model's is not
        // checked here, so one that was already in the model does not hold up Apply.
        for (int i = 1; i <= row.setting.usedCount(); ++i)
            if (working(f, i) != modelValue(f, i) && !validateElement(f, i)) return false;
    }
    return true;
}

void EditorLogic::copyBack() {
    QSet<QString> done;
    for (const Field& row : fields_) {
        // Settings marked editorCopies are not written here. Of several rows with one key only the
        // first is used, so its flag is the one raised.
        if (row.setting.editorCopies || done.contains(row.setting.key)) continue;
        done.insert(row.setting.key);
        for (int i = 1; i <= row.setting.usedCount(); ++i) {
            QString& model = row.setting(M, i);
            const QString& value = row.setting(work_, i);
            // Flag and DataSaved are touched only for an element that differs, so an Apply without
            // edits does not mark the model as unsaved.
            if (value == model) continue;
            if (row.flag) row.flag.at(M, i) = true;
            M.DataSaved = false;
            model = value;
        }
    }
}

bool EditorLogic::Apply_Click() {
    // The first failure ends the chain, so checkBeforeApply can count on every changed text
    // element having passed.
    if (!checkChanged() || !checkBeforeApply()) return applyFails();
    if (!checkBeforeCopy()) return false;
    // afterCopyBack finds the new values in M and the working copy still as edited; the reload
    // after it overwrites that copy.
    copyBack();
    afterCopyBack();
    reloadAndShow();
    return true;
}

bool EditorLogic::CancelChanges_Click() {
    const EditorInfo& i = info();
    if (MsgBox(QString::fromLatin1(i.cancelText), Buttons::YesNo, Icon::Question,
               QString::fromLatin1(i.cancelTitle)) != Answer::Yes)
        return false;
    // The edits made by change and click are in the working copy, so filling it from M again is
    // what drops them.
    reloadAndShow();
    return true;
}

} // namespace kvx
