#include "model/key_registry.h"

#include <type_traits>

namespace kvx {

namespace {

// One accessor shape for single values and arrays. A single value has only element 1; a
// single flag guards every element of the settings it covers, so it takes any index.
QString& elem(QString& s, int i) {
    if (i != 1) throw KvxError(err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return s;
}
template <int N> QString& elem(TextArray<N>& a, int i) {
    return a[i];
}
bool& elem(bool& b, int) {
    return b;
}
template <int N> bool& elem(FlagArray<N>& a, int i) {
    return a[i];
}

// Accessors of one member, made from its member pointer: the text of a setting element, and
// the element of a flag that guards (or sends) setting element i.
template <auto member> QString& textOf(SettingsModel& m, int i) {
    return elem(m.*member, i);
}
template <auto flag> bool& sameElement(SettingsModel& m, int i) {
    return elem(m.*flag, i);
}
template <auto flag, int e> bool& fixedElement(SettingsModel& m, int) {
    return (m.*flag)[e];
}

template <auto member> using MemberType = std::remove_cvref_t<decltype(M.*member)>;

// The flags of a setting as a row of the list names them, checked against the setting when
// the registry is compiled.
template <auto flag> struct ChangedBy { // element i by element i (a single flag: every element)
    const char* name;
};
template <auto flag, int e> struct ChangedAt { // every element by element e
    const char* name;
};
template <auto flag> struct SentBy {}; // no change flag; a send flag, element i by element i
struct Unguarded {};

struct Guard {
    FlagAccessor changeFlag = nullptr;
    const char* changeFlagName = "";
    FlagAccessor sendFlag = nullptr;
};

// A flag guarding element i of a setting by its own element i has at least as many.
template <auto flag, auto setting> constexpr bool covers() {
    using Flag = MemberType<flag>;
    return std::is_same_v<Flag, bool> || ElementsOf<Flag> >= ElementsOf<MemberType<setting>>;
}

template <auto setting, auto flag> Guard guardOf(ChangedBy<flag> f) {
    static_assert(covers<flag, setting>(), "the change flag has fewer elements than the setting");
    return {&sameElement<flag>, f.name, nullptr};
}
template <auto setting, auto flag, int e> Guard guardOf(ChangedAt<flag, e> f) {
    static_assert(e >= 1 && e <= ElementsOf<MemberType<flag>>, "no such flag element");
    return {&fixedElement<flag, e>, f.name, nullptr};
}
template <auto setting, auto flag> Guard guardOf(SentBy<flag>) {
    static_assert(covers<flag, setting>(), "the send flag has fewer elements than the setting");
    return {nullptr, "", &sameElement<flag>};
}
template <auto setting> Guard guardOf(Unguarded) {
    return {};
}

// The range or key count a row of the list declares, if any.
struct Bounds {
    std::optional<Range> range;
    std::optional<KeyCount> keys;
};
Bounds boundsOf() {
    return {};
}
Bounds boundsOf(Range range) {
    return {range, std::nullopt};
}
Bounds boundsOf(KeyCount keys) {
    return {std::nullopt, keys};
}

template <auto member, typename Flags>
DatabaseKey settingKey(const char* section, const char* stem, const char* name, int withoutRTC,
                       int pass, Flags flags, Bounds bounds) {
    using Type = MemberType<member>;
    const Guard guard = guardOf<member>(flags);
    return {section,
            stem,
            name,
            !std::is_same_v<Type, QString>,
            ElementsOf<Type>,
            withoutRTC,
            pass,
            KeyKind::Setting,
            &textOf<member>,
            guard.changeFlag,
            guard.changeFlagName,
            guard.sendFlag,
            bounds.range,
            bounds.keys};
}

template <auto member>
DatabaseKey versionKey(const char* stem, const char* name, KeyKind kind, int pass) {
    TextAccessor text = nullptr;
    if constexpr (std::is_same_v<MemberType<member>, QString>) text = &textOf<member>;
    return {"Version", stem, name,    false,        1,           1, pass, kind, text,
            nullptr,   "",   nullptr, std::nullopt, std::nullopt};
}

std::vector<DatabaseKey> buildKeys() {
    std::vector<DatabaseKey> keys;
    int pass = 0;
#define KVX_PASS(n) pass = n;
#define KVX_VERSION_KEY(stem, member, kind)                                                        \
    keys.push_back(versionKey<&SettingsModel::member>(#stem, #member, KeyKind::kind, pass));
#define KVX_KEY_RTC(section, member, type, stem, withoutRTC, guard, ...)                           \
    keys.push_back(settingKey<&SettingsModel::member>(section, stem, #member, withoutRTC, pass,    \
                                                      guard, boundsOf(__VA_ARGS__)));
// Each one expression (in parentheses: the list passes it on through its shorter forms).
#define FLAG(f) (ChangedBy<&SettingsModel::f>{#f})
#define FLAG_AT(f, e) (ChangedAt<&SettingsModel::f, e>{#f})
#define SEND_FLAG(f) (SentBy<&SettingsModel::f>{})
#define NO_FLAG (Unguarded{})
#define RANGE(min, max) (Range{min, max})
#define KEYS(min, max) (KeyCount{min, max})
#include "model/settings.def"
#undef FLAG
#undef FLAG_AT
#undef SEND_FLAG
#undef NO_FLAG
#undef RANGE
#undef KEYS
    return keys;
}

std::vector<ChangeFlagInfo> buildFlags() {
    std::vector<ChangeFlagInfo> flags;
#define KVX_FLAG(name, type)                                                                       \
    flags.push_back({#name, ElementsOf<type>, &sameElement<&SettingsModel::name>});
#include "model/settings.def"
    return flags;
}

// Exact, case-sensitive look-up of a row by one of its name fields.
template <typename Row>
const Row* findByName(const std::vector<Row>& rows, const char* Row::*field, QAnyStringView name) {
    for (const Row& r : rows)
        if (QAnyStringView::equal(name, QLatin1StringView(r.*field))) return &r;
    return nullptr;
}

} // namespace

QString DatabaseKey::keyName(int index) const {
    QString k = QLatin1StringView(stem);
    if (array) k += u'(' + QString::number(index) + u')';
    return k;
}

QString& DatabaseKey::value(int index, SettingsModel& model) const {
    if (!text) throw KvxError(5, QStringLiteral("Invalid procedure call or argument"));
    return text(model, index);
}

bool& DatabaseKey::flag(int index, SettingsModel& model) const {
    if (!changeFlag) throw KvxError(5, QStringLiteral("Invalid procedure call or argument"));
    return changeFlag(model, index);
}

Range DatabaseKey::declaredRange() const {
    if (!range)
        throw KvxError(err::SubscriptOutOfRange,
                       QStringLiteral("Setting \"%1\" declares no range").arg(QLatin1String(name)));
    return *range;
}

KeyCount DatabaseKey::declaredKeys() const {
    if (!keys)
        throw KvxError(
            err::SubscriptOutOfRange,
            QStringLiteral("Setting \"%1\" declares no key count").arg(QLatin1String(name)));
    return *keys;
}

const std::vector<DatabaseKey>& DatabaseKeys() {
    static const std::vector<DatabaseKey> keys = buildKeys();
    return keys;
}

const DatabaseKey* FindKey(QAnyStringView stem) {
    return findByName(DatabaseKeys(), &DatabaseKey::stem, stem);
}

const DatabaseKey* FindSetting(QAnyStringView name) {
    return findByName(DatabaseKeys(), &DatabaseKey::name, name);
}

const DatabaseKey& RequireKey(QAnyStringView stem) {
    if (const DatabaseKey* key = FindKey(stem)) return *key;
    throw UnknownName(u"database key", stem);
}

const DatabaseKey& RequireSetting(QAnyStringView name) {
    if (const DatabaseKey* key = FindSetting(name)) return *key;
    throw UnknownName(u"setting", name);
}

std::vector<KeyElement> KeysInWriteOrder(bool hasRTC) {
    const auto& keys = DatabaseKeys();
    std::vector<KeyElement> out;
    out.reserve(1600);
    for (std::size_t first = 0; first < keys.size();) {
        std::size_t last = first;
        while (last < keys.size() && keys[last].pass == keys[first].pass) ++last;
        // Every setting of a pass shares its index range.
        const int count = keys[first].usedCount(hasRTC);
        for (int i = 1; i <= count; ++i)
            for (std::size_t s = first; s < last; ++s) out.push_back({&keys[s], i});
        first = last;
    }
    return out;
}

const QStringList& DatabaseSections() {
    static const QStringList sections = [] {
        QStringList s;
        for (const KeyElement& e : KeysInWriteOrder(true)) {
            const QString name = QLatin1StringView(e.key->section);
            if (!s.contains(name)) s.append(name);
        }
        return s;
    }();
    return sections;
}

const std::vector<ChangeFlagInfo>& ChangeFlagList() {
    static const std::vector<ChangeFlagInfo> flags = buildFlags();
    return flags;
}

const ChangeFlagInfo* FindChangeFlag(QAnyStringView name) {
    return findByName(ChangeFlagList(), &ChangeFlagInfo::name, name);
}

const ChangeFlagInfo& RequireChangeFlag(QAnyStringView name) {
    if (const ChangeFlagInfo* flag = FindChangeFlag(name)) return *flag;
    throw UnknownName(u"change flag", name);
}

KvxError UnknownName(QAnyStringView what, QAnyStringView name) {
    return KvxError(err::SubscriptOutOfRange,
                    QStringLiteral("Unknown %1 \"%2\"").arg(what.toString(), name.toString()));
}

} // namespace kvx
