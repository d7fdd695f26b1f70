#pragma once
// The one list of database keys, in the order the database writer writes them.
//
// Each DatabaseKey is one setting (all its elements): its section, key stem, dimension, the
// count used without the RTC option, the writing pass it belongs to, and accessors to its
// text and to the upload change flag (and send flag) that guard each element. It is built
// from the list of settings (model/settings.def), which also declares the model's members and
// flags. The writer, the loader, the command set and the tests read it; nobody repeats it.
//
// Writer order: passes 1 to 34 in turn; within a pass over an index range, index by index,
// and for each index the pass's settings in list order. KeysInWriteOrder() spells it out.

#include "model/settings_model.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kvx {

enum class KeyKind {
    Setting,        // a controller setting of the model, blanked by ClearAllData
    ProgramVersion, // KVXVersion: written from ProgramVersion, never read back
    Converted,      // written as the current numbering marker; kept by ClearAllData
    HasRTC,         // the Boolean HasRTC, "1" or "0" in the file; no text accessor
};

using TextAccessor = QString& (*)(SettingsModel&, int index);
using FlagAccessor = bool& (*)(SettingsModel&, int index);

struct DatabaseKey {
    const char* section;
    const char* stem;    // key stem: "HangTime1", "P1Delay1", "DTMF"
    const char* name;    // model member: "HangTime1", "Delay1", "DTMFMemory"
    bool array;          // keys carry "(index)"
    int dimension;       // 1 for a single value
    int countWithoutRTC; // elements used when HasRTC is False (= dimension unless RTC-dependent)
    int pass;            // writing pass, 1 to 34
    KeyKind kind;
    TextAccessor text;          // element index (1 for a single value); nullptr for HasRTC
    FlagAccessor changeFlag;    // the upload change flag guarding element index; nullptr if none
    const char* changeFlagName; // "" when none
    FlagAccessor sendFlag;      // NewPortUnlock, NewLock, NewTerminator only; else nullptr
    // What the list declares the setting's values to be (range::member): the whole numbers it
    // takes, or how many DTMF keys it holds; at most one of them, none for most settings.
    std::optional<Range> range;
    std::optional<KeyCount> keys;

    bool rtcDependent() const { return countWithoutRTC != dimension; }
    int usedCount(bool hasRTC) const { return hasRTC ? dimension : countWithoutRTC; }
    // Elements used under the model's current HasRTC.
    int usedCount() const { return usedCount(M.HasRTC); }
    // "HangTime1(2)" for an array element, "FanTime" for a single value.
    QString keyName(int index = 1) const;
    // The text of element index of the given model (the process model by default). An
    // index outside 1..dimension, or a key without text (HasRTC), throws KvxError.
    QString& value(int index = 1, SettingsModel& model = M) const;
    bool hasChangeFlag() const { return changeFlag != nullptr; }
    // The change flag of element index; throws KvxError for a key without one.
    bool& flag(int index = 1, SettingsModel& model = M) const;
    // The declared range or key count; a setting that declares none is a KvxError naming it.
    Range declaredRange() const;
    KeyCount declaredKeys() const;
};

// Every setting of the database, passes in order, settings of a pass in writing order.
const std::vector<DatabaseKey>& DatabaseKeys();

// The setting with this key stem (exact, case-sensitive), or nullptr.
const DatabaseKey* FindKey(QAnyStringView stem);
// The setting whose model member has this name, or nullptr.
const DatabaseKey* FindSetting(QAnyStringView name);
// As FindKey and FindSetting, for names the program's own tables give: an unknown name is a
// KvxError that names it.
const DatabaseKey& RequireKey(QAnyStringView stem);
const DatabaseKey& RequireSetting(QAnyStringView name);

struct KeyElement {
    const DatabaseKey* key;
    int index; // 1 for a single value
    QString keyName() const { return key->keyName(index); }
    QString& value(SettingsModel& model = M) const { return key->value(index, model); }
};

// Every key of a database written with or without the RTC option, in writer order
// (1,561 keys with the option, 1,381 without).
std::vector<KeyElement> KeysInWriteOrder(bool hasRTC);

// The 23 sections in the order a new database file receives them.
const QStringList& DatabaseSections();

// The upload change flags, one entry per flag (99), in the order of the settings they guard.
struct ChangeFlagInfo {
    const char* name; // "HangTimeChanged"
    int dimension;    // 1 for a single flag
    FlagAccessor element;
    bool& flag(int index = 1, SettingsModel& model = M) const { return element(model, index); }
};
const std::vector<ChangeFlagInfo>& ChangeFlagList();
const ChangeFlagInfo* FindChangeFlag(QAnyStringView name);
const ChangeFlagInfo& RequireChangeFlag(QAnyStringView name);

// A setting a place of the program leaves out on purpose, and why: a setting no command sends,
// one the memory image does not carry, one no editor's control edits. The setting is named by
// its model member ("HangTime1"); `from` leaves out only the elements from that one on (the
// memories only the RTC option holds), 1 the whole setting.
struct SettingReason {
    const char* setting;
    const char* reason;
    int from = 1;
};

// The error of a name in one of the program's tables that names nothing it should:
// UnknownName("database key", "HangTme1") says `Unknown database key "HangTme1"`.
KvxError UnknownName(QAnyStringView what, QAnyStringView name);

} // namespace kvx
