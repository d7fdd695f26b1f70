#pragma once
// The per-key check of the database load, as one mechanism driven by rows of data.
//
// Each key is read, stored, changed by its silent pre-steps, checked, defaulted and logged
// when it fails, flagged, and finished by its post-step. A section's keys are KeyCheck rows
// grouped in KeyBlocks (one block per loop over an index: ports, setpoints, memories); what a
// row cannot say is a CustomStep, a named function run at its place in the block.
//
// Log entry of a failed check, three lines joined by CR LF:
//   item text + connector + key            "Timers: Port 2: Hang Timer 1 not valid -- DAT item:
//   HangTime1(2)" wording.received with %1 = the value   "Value received was '300'"
//   wording.defaulted with %1 = default    "Defaulted to 50"

#include "model/regular_file.h"
#include "model/settings_model.h"
#include "storage/ini.h"

#include <QString>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace kvx {

struct DatabaseKey;

namespace load {

// Lines 2 and 3 of a log entry; "%1" stands for the value as stored after the pre-steps
// (line 2) and for the stored default (line 3). A line without "%1" is written as it stands.
struct Wording {
    const char* received;
    const char* defaulted;
};
inline constexpr Wording WasForm{"Value received was '%1'", "Defaulted to %1"};
inline constexpr Wording IsForm{"Value received is '%1'", "Value has been defaulted to %1"};

// A text built from the element index: a pattern where "%1" stands for the index, or a
// function of the index.
class IndexedText {
public:
    IndexedText() = default;
    IndexedText(const char* pattern) : pattern_(pattern) {}
    IndexedText(std::function<QString(int index)> make) : make_(std::move(make)) {}
    QString operator()(int index) const;

private:
    const char* pattern_ = nullptr;
    std::function<QString(int)> make_;
};

// A silent change of the stored value before the check.
using ValueStep = std::function<void(QString& value, int index)>;

// What a check holds the value to beyond itself: nothing, or what its setting declares
// (model/settings.def), its range of numbers or its count of DTMF keys.
enum class Declared { Nothing, Range, Keys };

// The check of a stored value: true when it fails. A check by a range or key count takes it
// from the setting the row reads, as the list of settings declares it (Number(), Dtmf(), ...):
// no row names a range of its own, so the loader checks each setting against the one range
// the list gives it. Any other check is a function of the value and the element index.
class Check {
public:
    using Test = std::function<bool(const QString& value, int index)>;
    using RangeTest = std::function<bool(const QString& value, Range range)>;
    using KeysTest = std::function<bool(const QString& value, KeyCount keys)>;

    Check() = default;
    template <typename F>
    requires std::is_constructible_v<Test, F> Check(F test) : test_(std::move(test)) {}
    // A check against the range the setting declares, or its key count.
    static Check ofRange(RangeTest test);
    static Check ofKeys(KeysTest test);

    explicit operator bool() const { return test_ || rangeTest_ || keysTest_; }
    Declared declared() const;
    // Whether the value of element `index` of `key` fails; a declared range or key count the
    // setting does not declare is a KvxError naming the setting.
    bool fails(const DatabaseKey& key, const QString& value, int index) const;

private:
    Test test_;
    RangeTest rangeTest_;
    KeysTest keysTest_;
};
// The flag a failed check sets True.
using FlagRef = std::function<bool&(int index)>;

enum class Post {
    None,
    TwoDigits,          // the number with at least two digits ("7" -> "07"), passed or not
    TwoDigitsWhenValid, // the same, only when the check passed
    Plain,              // the number without leading zeros ("007" -> "7"), passed or not
    PlainWhenValid,
};

inline constexpr const char* NotValid = " not valid -- DAT item: ";

// A key of the registry named by its stem ("HangTime1", "P1Delay1", "DTMF"), looked up when
// the row that names it is built. A stem the registry does not know is kept by its name:
// CheckKeyStems, which the program runs as it starts, and key() refuse it with a KvxError
// naming it, so a misspelt row stops the program at once instead of failing at some later load.
class KeyStem {
public:
    KeyStem(const char* stem); // implicit: rows write .stem = "HangTime1"
    const DatabaseKey& key() const;
    const char* name() const { return name_; }

private:
    const char* name_;
    const DatabaseKey* key_;
};

// Throws the KvxError of the first stem built so far that names no key of the registry.
void CheckKeyStems();

struct KeyCheck {
    KeyStem stem;                    // the key the row reads
    std::vector<ValueStep> pre = {}; // silent, in order
    Check fails = {};                // empty: stored as read, never logged
    IndexedText fallback = {};       // the default
    IndexedText item = {};           // line 1 up to the connector
    Wording wording = IsForm;
    FlagRef flag = {}; // set True when the check fails
    Post post = Post::None;
    const char* connector = NotValid;
    std::function<void(int index)> afterFailure = {}; // after the entry and the flag (a box)
    const char* section = nullptr;                    // read elsewhere than the registry's section
    bool masked = false; // an access code: the log shows its value and default masked
};

class LoadContext;

// A named step of its own, for what a row cannot say (a field that depends on another, a
// warning, a migration of an old key). A step that reads and checks a key no row of its block
// reads names it in `loads`, so that the start check finds the key's load.
struct CustomStep {
    const char* name;
    std::function<void(LoadContext& load, int index)> run;
    std::optional<KeyStem> loads = std::nullopt;
};

using Step = std::variant<KeyCheck, CustomStep>;

struct KeyBlock {
    // How many times the steps run (index 1..count, in order); none: once, for single keys.
    std::function<int()> count = {};
    std::vector<Step> steps = {};
};

// Block counts.
std::function<int()> Times(int n);

// The state of one load: the database read once into memory, and the load's own flags.
class LoadContext {
public:
    // The database read for the load; a missing file reads as empty. Write-backs go to `file`.
    explicit LoadContext(const QString& file);

    // How the database could be opened: Opened or Missing load; NotRegular, TooLarge (over
    // LargestIniFile, not read) and Failed (it exists but cannot be read) are refused by the
    // loader.
    FileOpen opened() const { return opened_; }
    const QString& file() const { return file_; }
    // A key as ReadSetting reads it.
    QString read(const QString& section, const QString& key) const;
    // Writes one key into the database at once (nullopt deletes it). When the file cannot be
    // written the value holds for this load only: the first such failure of the load is told
    // to the user once, and the load goes on.
    void writeBack(const QString& section, const QString& key, const std::optional<QString>& value);

    // Runs the per-key check of one row for one element; true when the check passed (or the
    // row has none).
    bool check(const KeyCheck& row, int index);
    void run(const std::vector<KeyBlock>& blocks);

    // Set once the macro renumbering notice has been shown in this load.
    bool renumberingShown = false;

private:
    QString file_;
    IniDocument doc_;
    FileOpen opened_ = FileOpen::Missing;
    bool notUpdatedShown_ = false;
};

// The three lines of a log entry joined by CR LF, written as an error.
void LogFinding(const QString& line1, const QString& line2, const QString& line3);

// Checks.
Check Number(); // IsInvalidNumber, in the setting's declared range
Check Long();   // IsInvalidNumberLong, in the setting's declared range
Check Dtmf();   // IsInvalidDTMFString, of the setting's declared key count
Check IsFlag(); // "0" or "1"
Check Lookup(int (*find)(const QString& code));          // fails on -1
Check Validator(int (*isInvalid)(const QString& value)); // fails on non-zero
Check IndexedValidator(int (*isInvalid)(const QString& value, int index));

// Pre-steps.
ValueStep EmptyBecomes(const char* value);
ValueStep Becomes(const char* from, const char* to);
ValueStep UpperCase();
ValueStep ReplaceAll(const char* from, const char* to);
ValueStep RemoveBlanks();
ValueStep Apply(QString (*change)(const QString& value));

// Flags.
FlagRef FlagOf(bool SettingsModel::*flag);
template <typename Base, int N> FlagRef FlagOf(FlagArray<N> Base::*flags) {
    return [flags](int index) -> bool& { return (M.*flags)[index]; };
}

// Number forms of the post-steps; a text that is not all digits is left as it is.
QString TwoDigits(const QString& value);
QString PlainNumber(const QString& value);

} // namespace load
} // namespace kvx
