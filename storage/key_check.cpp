/*
 * Turns rows of data into the load of a database: run() walks the blocks, and check() takes one
 * key through its pre-steps, test, default and post-step. The result lands directly in the model,
 * through the reference the key's registry entry hands out. A LoadContext parses the file once, at
 * construction; reads come from that copy, and a write-back changes it before trying to save the
 * file. Rows are mostly built before main(), so a bad stem is only noted then, and CheckKeyStems()
 * or the first use of the key throws. The factories at the end just build the closures that rows
 * carry.
 */
#include "storage/key_check.h"

#include "model/error_log.h"
#include "model/key_registry.h"
#include "model/seams/interaction.h"
#include "model/text.h"
#include "model/validators.h"
#include "storage/factory_codes.h"
#include "storage/load_sections.h"

#include <QFile>

namespace kvx::load {

namespace {

// Replaces "%1" in a pattern; the inserted text is never scanned again.
QString Fill(const char* pattern, const QString& text) {
    const QString p = QString::fromLatin1(pattern);
    const qsizetype at = p.indexOf(QLatin1String("%1"));
    if (at < 0) return p;
    // The offset found in p also fits the raw pattern, because Latin-1 gives one character per
    // byte. Only the rest of the pattern is searched again, so a received value of "%1" is quoted
    // as it stands.
    return p.left(at) + text + Fill(pattern + at + 2, text);
}

} // namespace

namespace {

// Stems built without a key, in the order they were built (mostly before main()).
std::vector<const char*>& unknownStems() {
    // Local to the function so that it exists on first use, whichever source file's rows are built
    // first.
    static std::vector<const char*> stems;
    return stems;
}

KvxError unknownStem(const char* stem) {
    return UnknownName(u"database key", QLatin1StringView(stem));
}

} // namespace

KeyStem::KeyStem(const char* stem) : name_(stem), key_(FindKey(QLatin1StringView(stem))) {
    // Throwing here could happen while globals are being built, where no handler can catch it and
    // the program would simply terminate.
    if (!key_) unknownStems().push_back(stem);
}

const DatabaseKey& KeyStem::key() const {
    if (!key_) throw unknownStem(name_);
    return *key_;
}

void CheckKeyStems() {
    // The list is not emptied, so a repeated call throws again for the same first stem.
    if (!unknownStems().empty()) throw unknownStem(unknownStems().front());
}

void CheckDeclaredBounds(const std::vector<const std::vector<KeyBlock>*>& sections) {
    for (const std::vector<KeyBlock>* section : sections)
        for (const KeyBlock& block : *section)
            for (const Step& step : block.steps) {
                const auto* row = std::get_if<KeyCheck>(&step);
                // A CustomStep carries no Check, so it has no declared bounds to ask for.
                if (!row) continue;
                try {
                    switch (row->fails.declared()) {
                    case Declared::Nothing:
                        break;
                    case Declared::Range:
                        // Called for its exception alone; the range itself is not used.
                        row->stem.key().declaredRange();
                        break;
                    case Declared::Keys:
                        row->stem.key().declaredKeys();
                        break;
                    }
                } catch (const KvxError& e) {
                    // Keeps the error number and puts the row's stem in front, so that the message
                    // leads to the row.
                    throw KvxError(e.number(),
                                   QStringLiteral("Load check of \"%1\": %2")
                                       .arg(QLatin1String(row->stem.name()), e.description()));
                }
            }
}

QString IndexedText::operator()(int index) const {
    // A function wins over a pattern. With neither, the text is empty, which makes "" the default
    // of a row that names no fallback.
    if (make_) return make_(index);
    return pattern_ ? Fill(pattern_, QString::number(index)) : QString();
}

std::function<int()> Times(int n) {
    return [n] { return n; };
}

LoadContext::LoadContext(const QString& file) : file_(file), doc_(IniKind::Database) {
    QFile database;
    opened_ = OpenRegularForReading(database, file, LargestIniFile);
    // doc_ is still the empty document here, so reads give "" and opened_ tells the caller why.
    if (opened_ != FileOpen::Opened) return;
    const QByteArray bytes = database.readAll();
    // The bytes of a read that broke off are not parsed, so doc_ holds either the whole file or
    // nothing.
    if (database.error() != QFileDevice::NoError)
        opened_ = FileOpen::Failed;
    else
        doc_ = IniDocument::parse(bytes, IniKind::Database);
}

QString LoadContext::read(const QString& section, const QString& key) const {
    return doc_.read(section, key);
}

void LoadContext::writeBack(const QString& section, const QString& key,
                            const std::optional<QString>& value) {
    // The copy in memory changes first and keeps the change even if the save fails, so later reads
    // in this load see the new value.
    const bool stored = value ? doc_.write(section, key, *value) : doc_.remove(section, key);
    // Only a file the load could read is replaced: never by what little the load knows of it.
    const bool readable = opened_ == FileOpen::Opened || opened_ == FileOpen::Missing;
    if (stored && readable && doc_.save(file_)) return;
    if (notUpdatedShown_) return;
    notUpdatedShown_ = true;
    MsgBox(QStringLiteral("The dat file could not be updated:") + CrLf + file_ + CrLf + CrLf +
               QStringLiteral("Your answers hold for this session only; they are not stored in "
                              "the file.") +
               CrLf + CrLf +
               QStringLiteral("Saving to this file will fail until it can be written (it may be "
                              "read-only, or its folder may not allow writing)."),
           Buttons::OK, Icon::Exclamation, QStringLiteral("DAT File Not Updated"));
}

void LogFinding(const QString& line1, const QString& line2, const QString& line3) {
    WriteErrorLog(line1 + CrLf + line2 + CrLf + line3, LogError);
}

bool LoadContext::check(const KeyCheck& row, int index) {
    const DatabaseKey& key = row.stem.key();
    // A key that is no array has just element 1, while the pre-steps, test, texts and flag still
    // get the block's index.
    const int element = key.array ? index : 1;
    const QString keyName = key.keyName(element);
    // A reference into the model: the steps below change the setting itself.
    QString& stored = key.value(element);
    stored = read(QLatin1String(row.section ? row.section : key.section), keyName);
    for (const ValueStep& step : row.pre) step(stored, index);

    bool passed = true;
    if (row.fails && row.fails.fails(key, stored, index)) {
        passed = false;
        const QString line1 = row.item(index) + QLatin1String(row.connector) + keyName;
        const auto shown = [&row](const QString& v) { return row.masked ? MaskedCode(v) : v; };
        // Built before the next line overwrites the value it quotes.
        const QString line2 = Fill(row.wording.received, shown(stored));
        stored = row.fallback(index);
        LogFinding(line1, line2, Fill(row.wording.defaulted, shown(stored)));
        if (row.flag) row.flag(index) = true;
        if (row.afterFailure) row.afterFailure(index);
    }

    switch (row.post) {
    case Post::None:
        break;
    case Post::TwoDigitsWhenValid:
        if (!passed) break;
        // A valid "7" becomes "07"; after a failure the break above keeps the default exactly as
        // the row wrote it.
        [[fallthrough]];
    case Post::TwoDigits:
        stored = TwoDigits(stored);
        break;
    case Post::PlainWhenValid:
        if (!passed) break;
        [[fallthrough]];
    case Post::Plain:
        stored = PlainNumber(stored);
        break;
    }
    return passed;
}

void LoadContext::run(const std::vector<KeyBlock>& blocks) {
    for (const KeyBlock& block : blocks) {
        // Asked once per block, before its first step. All steps finish for index 1 before index 2
        // begins, so a CustomStep finds the earlier rows of its own element already loaded.
        const int count = block.count ? block.count() : 1;
        for (int index = 1; index <= count; ++index)
            for (const Step& step : block.steps) {
                if (const auto* row = std::get_if<KeyCheck>(&step))
                    check(*row, index);
                else
                    std::get<CustomStep>(step).run(*this, index);
            }
    }
}

Check Check::ofRange(RangeTest test) {
    Check c;
    // Kept apart from test_ because its second argument is a Range, not the index; fails() picks
    // the argument by which field is set.
    c.rangeTest_ = std::move(test);
    return c;
}

Check Check::ofKeys(KeysTest test) {
    Check c;
    c.keysTest_ = std::move(test);
    return c;
}

Declared Check::declared() const {
    return rangeTest_ ? Declared::Range : keysTest_ ? Declared::Keys : Declared::Nothing;
}

bool Check::fails(const DatabaseKey& key, const QString& value, int index) const {
    if (rangeTest_) return rangeTest_(value, key.declaredRange());
    if (keysTest_) return keysTest_(value, key.declaredKeys());
    // An empty Check fails nothing.
    return test_ && test_(value, index);
}

Check Number() {
    return Check::ofRange([](const QString& v, Range r) { return IsInvalidNumber(v, r) != 0; });
}

Check Long() {
    return Check::ofRange(
        [](const QString& v, Range r) { return IsInvalidNumberLong(v, r.min, r.max) != 0; });
}

Check Dtmf() {
    return Check::ofKeys(
        [](const QString& v, KeyCount k) { return IsInvalidDTMFString(v, k) != 0; });
}

Check IsFlag() {
    return [](const QString& v, int) { return IsInvalidFlag(v) != 0; };
}

Check Lookup(int (*find)(const QString&)) {
    return [find](const QString& v, int) { return find(v) == -1; };
}

Check Validator(int (*isInvalid)(const QString&)) {
    return [isInvalid](const QString& v, int) { return isInvalid(v) != 0; };
}

Check IndexedValidator(int (*isInvalid)(const QString&, int)) {
    return [isInvalid](const QString& v, int index) { return isInvalid(v, index) != 0; };
}

ValueStep EmptyBecomes(const char* value) {
    // Only the pointer is kept, so the text must outlive the row, as a string literal does.
    return [value](QString& v, int) {
        if (v.isEmpty()) v = QLatin1String(value);
    };
}

ValueStep Becomes(const char* from, const char* to) {
    return [from, to](QString& v, int) {
        if (v == QLatin1String(from)) v = QLatin1String(to);
    };
}

ValueStep UpperCase() {
    return [](QString& v, int) { v = AsciiUpper(v); };
}

ValueStep ReplaceAll(const char* from, const char* to) {
    return [from, to](QString& v, int) { v.replace(QLatin1String(from), QLatin1String(to)); };
}

ValueStep RemoveBlanks() {
    return [](QString& v, int) { v.remove(u' '); };
}

ValueStep Apply(QString (*change)(const QString&)) {
    return [change](QString& v, int) { v = change(v); };
}

FlagRef FlagOf(bool SettingsModel::*flag) {
    // The index is ignored: every element of a block shares the one flag.
    return [flag](int) -> bool& { return M.*flag; };
}

QString TwoDigits(const QString& value) {
    const std::optional<qint64> n = AsciiDigitsValue(value);
    // Two is a minimum width: "7" and "007" both give "07", while "123" stays "123".
    return n ? QStringLiteral("%1").arg(*n, 2, 10, QLatin1Char('0')) : value;
}

QString PlainNumber(const QString& value) {
    const std::optional<qint64> n = AsciiDigitsValue(value);
    return n ? QString::number(*n) : value;
}

} // namespace kvx::load
