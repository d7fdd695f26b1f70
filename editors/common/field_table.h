#pragma once
// How an editor describes its fields: one row per control (or control array) naming the
// setting it edits, how the element is found, how typed text is stored, what an empty box
// becomes, how the value is checked, the warning's message and title, and the upload change
// flag Apply sets. The editor base runs every row the same way; editors add hooks only where
// they depart from the convention.
//
//     {.name = TimersNames::HangTimer1, .setting = KVX_SETTING(HangTime1), .code = HangTimer1Code,
//      .emptyDefault = "0", .digitsOnly = true, .range = range::HangTime1,
//      .message = "Invalid Hang Timer, must be whole number between ",
//      .title = portTitle(": Hang Timer"), .flag = flagOf(&ChangeFlags::HangTimeChanged)},

#include "model/settings_model.h"

#include <QString>
#include <functional>
#include <optional>

namespace kvx {

class EditorLogic;

// One setting, reachable in the model and in a working copy (both are ControllerSettings).
struct SettingRef {
    QString key;  // database key stem, also the setting's identity
    int size = 1; // elements; 1 for a single value
    bool single = true;
    std::function<QString&(ControllerSettings&, int element)> at;
    // Elements in use (the RTC option shrinks some collections); empty: all `size`.
    std::function<int()> used;
    // The editor writes the model itself after the copy-back (a value edited in parts); the
    // base checks its elements but copies none of them.
    bool editorCopies = false;

    int usedCount() const { return used ? used() : size; }
    QString& operator()(ControllerSettings& s, int element) const { return at(s, element); }
    const QString& operator()(const ControllerSettings& s, int element) const {
        return at(const_cast<ControllerSettings&>(s), element);
    }
};

template <int N>
SettingRef settingOf(TextArray<N> ControllerSettings::*member, const char* key,
                     std::function<int()> used = {}) {
    return {QString::fromLatin1(key), N, false,
            [member](ControllerSettings& s, int i) -> QString& { return (s.*member)[i]; },
            std::move(used)};
}
inline SettingRef settingOf(QString ControllerSettings::*member, const char* key) {
    return {QString::fromLatin1(key),
            1,
            true,
            [member](ControllerSettings& s, int) -> QString& { return s.*member; },
            {}};
}
// KVX_SETTING(HangTime1): the setting named by its key stem.
#define KVX_SETTING(stem) ::kvx::settingOf(&::kvx::ControllerSettings::stem, #stem)

// The upload change flag a changed element sets. Empty: the setting has none.
struct FlagRef {
    std::function<bool&(ChangeFlags&, int element)> at;
    explicit operator bool() const { return static_cast<bool>(at); }
};
// Element i of the setting sets element i of the flag.
template <int N> FlagRef flagOf(FlagArray<N> ChangeFlags::*member) {
    return {[member](ChangeFlags& f, int i) -> bool& { return (f.*member)[i]; }};
}
inline FlagRef flagOf(bool ChangeFlags::*member) {
    return {[member](ChangeFlags& f, int) -> bool& { return f.*member; }};
}
// Every element of the setting sets one fixed element of the flag.
template <int N> FlagRef flagAt(FlagArray<N> ChangeFlags::*member, int index) {
    return {[member, index](ChangeFlags& f, int) -> bool& { return (f.*member)[index]; }};
}

enum class FieldKind {
    Text,   // text box: Change, Validate
    Combo,  // combo box or list: Click stores the entry's item number
    Check,  // check box: Click stores "0" or "1"
    Option, // option buttons: Click stores the chosen button's code
    Value,  // no control of its own: loaded and applied only (hooks edit it)
};

enum class IndexMode {
    Single,     // one control, element 1 (or a single value)
    PerControl, // a control array: control index - controlOffset is the element
    OnShow,     // one control showing the element the editor has on show
};

// The name of a row of an editor's field table, or of a control whose enabled state the
// editor governs, as the editor and its window use it. Each editor declares its names once,
// beside its table (`TimersNames::HangTimer1`), and binds, governs and looks up controls
// through them: a misspelt or undeclared name does not compile, and a field name's kind picks
// its bind call (a text name binds a text box only, a choice name a combo box, and so on).
// The window names its controls by them, as tests and tab order expect.
//
// Every kind of name is an EditorName; none converts to a name of another kind, so a control
// cannot be looked up or bound by a name of another kind, not even with the kind spelt out
// (`requireControl<QComboBox, ControlName>(TimersNames::HangTimer1)` does not compile). What
// takes a name of any kind (governs) takes an EditorName. Nor does a name become a QString
// unasked (`str()`), so what takes a control's text (`control(const QString&)`, for tests)
// takes no typed name.
struct EditorName {
    const char* text;
    QString str() const { return QString::fromLatin1(text); }
    explicit operator QString() const { return str(); }

protected:
    constexpr explicit EditorName(const char* name) : text(name) {}
};
// A control that is no field: a label, a frame, a list.
struct ControlName : EditorName {
    constexpr explicit ControlName(const char* name) : EditorName(name) {}
};
template <FieldKind K> struct FieldName : EditorName {
    constexpr explicit FieldName(const char* name) : EditorName(name) {}
};
using TextName = FieldName<FieldKind::Text>;
using ComboName = FieldName<FieldKind::Combo>;
using CheckName = FieldName<FieldKind::Check>;
using OptionName = FieldName<FieldKind::Option>;
using ValueName = FieldName<FieldKind::Value>;

// What the program checks as it starts: a declared name, and the kind of its rows (none for
// a control that is no field: a label, a frame, a list).
struct DeclaredName {
    const char* text;
    std::optional<FieldKind> kind;
};
constexpr DeclaredName declaredName(ControlName name) {
    return {name.text, std::nullopt};
}
template <FieldKind K> constexpr DeclaredName declaredName(FieldName<K> name) {
    return {name.text, K};
}

// An editor lists its names once, as a list macro of X(kind, name) entries:
//
//     #define KVX_TIMERS_NAMES(X) X(TextName, HangTimer1) X(ControlName, TailCounterLabel)
//     namespace TimersNames {
//     KVX_DECLARE_NAMES(KVX_TIMERS_NAMES)
//     }
//
// which declares `TimersNames::HangTimer1` (naming "HangTimer1") and so on, and
// `TimersNames::All`, every name with its kind, that the start check holds against the
// editor's field table (EditorLogic::checkDeclaredNames).
#define KVX_NAME(Kind, name) inline constexpr ::kvx::Kind name{#name};
#define KVX_NAME_LISTED(Kind, name) ::kvx::declaredName(name),
#define KVX_DECLARE_NAMES(list)                                                                    \
    list(KVX_NAME) inline constexpr ::kvx::DeclaredName All[] = {list(KVX_NAME_LISTED)};

// How a combo box shows its value.
enum class ComboDisplay {
    ByItemNumber, // the first entry whose item number equals the value; else left as it was
    ByIndex,      // entry value - 1 (combos of the numbers 1..n)
};

// How a choice is stored.
enum class ChoiceFormat {
    Decimal,   // "7"
    TwoDigits, // "07" (macro numbers)
};

// 0 valid, 8 invalid, like every validator of the program.
using FieldValidator =
    std::function<int(const EditorLogic& editor, const QString& working, int element)>;
using ElementText = std::function<QString(int element)>;
using TextTransform = QString (*)(const QString&);

struct Field {
    QString name{}; // control name ("HangTimer1"); rows may share it with other offsets
    FieldKind kind = FieldKind::Text;
    SettingRef setting{};
    IndexMode index = IndexMode::PerControl;
    int controlOffset = 0; // control k shows element k - controlOffset (PerControl)
    int code = 0;          // pending-edit code of a text field (> 0)

    // Text fields
    TextTransform transform = nullptr; // what Change stores; nullptr: blanks trimmed
    QString emptyDefault{};            // what an empty box becomes on Validate; null: nothing
    bool digitsOnly = false;           // the box accepts only "0" to "9"
    // An entry box: its text becomes a value only when the editor takes it (a number waiting
    // for Add). Its Change keeps the text alone (no working value, colour or pending-edit
    // word); the editor checks the text (validateElement) when the box is left.
    bool entry = false;
    std::optional<Range> range{}; // checked with IsInvalidNumber unless `validator` is set
    FieldValidator validator{};
    QString message{};        // warning text; with a range, followed by "min and max"
    ElementText messageFor{}; // replaces `message` when the text depends on the element
    ElementText title{};      // warning title

    FlagRef flag{};

    // Choice fields
    ChoiceFormat format = ChoiceFormat::Decimal;
    ComboDisplay display = ComboDisplay::ByItemNumber;
};

// Titles: "Fan Timer"; "Port 2: Hang Timer" from ": Hang Timer"; "General Timer 3".
ElementText fixedTitle(const QString& title);
ElementText portTitle(const QString& suffix);
ElementText numberedTitle(const QString& prefix);

// Transforms for `Field::transform`.
QString storeAsTyped(const QString& text);
QString storeTrimmed(const QString& text);

} // namespace kvx
