/*
 * Applies one write or delete to an INI document and checks it against a small model of the rules
 * kept here: trimming, the length limit, the word Default and how names match. An unchanged or
 * refused document must give back its exact bytes, a change must leave the other key alone, and
 * the saved bytes must parse to the same answers. CheckIni runs this for both kinds of file and
 * stops at the first finding.
 */
#include "fuzz/checks.h"
#include "fuzz/fuzz_input.h"

#include "storage/ini.h"

#include <QList>

namespace kvx::fuzz {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Strips spaces and tabs only; QString::trimmed would also remove other white space and make the
// model too lenient.
QString trimBlanks(const QString& s) {
    qsizetype from = 0, to = s.size();
    while (from < to && isBlank(s[from])) ++from;
    while (to > from && isBlank(s[to - 1])) --to;
    return s.mid(from, to - from);
}

// What a read must return after the value was written.
QString expectedRead(const QString& written) {
    // Trimmed before the cut and again after it, because the cut can fall just behind a blank
    // inside the value: "a b" cut to two characters is "a ", which must read as "a".
    const QString cut = trimBlanks(written).left(IniValueLimit);
    return cut == QLatin1String("Default") ? QString() : trimBlanks(cut);
}

// Names match after trimming, without regard to the case of ASCII letters.
QString nameKey(const QString& name) {
    // Done by hand because toLower would also fold letters outside ASCII, and names differing only
    // in those must stay distinct.
    QString n = trimBlanks(name);
    for (QChar& c : n)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() - u'A' + u'a');
    return n;
}

// Holds for whatever the file contains, so it is applied before any change is made.
QString readRules(const IniDocument& doc, const QString& section, const QString& key) {
    const QString v = doc.read(section, key);
    if (v.size() > IniValueLimit) return QStringLiteral("read longer than the limit");
    if (!v.isEmpty() && (isBlank(v.front()) || isBlank(v.back())))
        return QStringLiteral("read not trimmed");
    if (v == QLatin1String("Default")) return QStringLiteral("read gave the word Default");
    return {};
}

QString checkKind(const QByteArray& file, const QList<QByteArray>& fields, IniKind kind) {
    // The fallback is for an absent field only; a field that is present but empty stays empty. The
    // bytes are decoded as Latin-1 for a database and as UTF-8 for program settings.
    auto field = [&](int i, const char* fallback) {
        if (i >= fields.size()) return QString::fromLatin1(fallback);
        return kind == IniKind::Database ? QString::fromLatin1(fields[i])
                                         : QString::fromUtf8(fields[i]);
    };
    const QString s1 = field(0, "KVX"), k1 = field(1, "Key"), value = field(2, "Value");
    const QString s2 = field(3, "KVX"), k2 = field(4, "Other");
    const bool removing = field(5, "") == QLatin1String("r");

    IniDocument doc = IniDocument::parse(file, kind);
    if (doc.toBytes() != file) return QStringLiteral("an unchanged document lost bytes");
    for (const auto& [s, k] : {std::pair{s1, k1}, std::pair{s2, k2}})
        if (QString e = readRules(doc, s, k); !e.isEmpty()) return e;

    // Presence is recorded apart from the value, since a missing key and an empty one may read
    // alike.
    const QString otherBefore = doc.read(s2, k2);
    const bool otherThere = doc.contains(s2, k2);
    // The two names can mean one key, for example "KVX" and " kvx "; the change then rightly
    // affects both, and the comparison of the other key is skipped.
    const bool sameKey = nameKey(s1) == nameKey(s2) && nameKey(k1) == nameKey(k2);

    const bool done = removing ? doc.remove(s1, k1) : doc.write(s1, k1, value);
    // Refusing is allowed, but only without a trace in the bytes.
    if (!done) {
        if (doc.toBytes() != file) return QStringLiteral("a refused change altered the file");
        return {};
    }
    if (removing && doc.contains(s1, k1)) return QStringLiteral("a deleted key is still there");
    if (!removing) {
        if (!doc.contains(s1, k1)) return QStringLiteral("a written key is missing");
        if (doc.read(s1, k1) != expectedRead(value))
            return QStringLiteral("a written value reads back as something else");
    }
    if (!sameKey && (doc.read(s2, k2) != otherBefore || doc.contains(s2, k2) != otherThere))
        return QStringLiteral("a change altered another key");

    // What is saved must load as the document that was saved.
    const QByteArray saved = doc.toBytes();
    // Compared with the changed document rather than with the input, so this tests the saving and
    // parsing alone.
    const IniDocument again = IniDocument::parse(saved, kind);
    if (again.toBytes() != saved) return QStringLiteral("a saved document lost bytes");
    for (const auto& [s, k] : {std::pair{s1, k1}, std::pair{s2, k2}})
        if (again.read(s, k) != doc.read(s, k) || again.contains(s, k) != doc.contains(s, k))
            return QStringLiteral("a saved document reads differently");
    return {};
}

} // namespace

QString CheckIni(const QByteArray& input) {
    const auto [file, fields] = fuzzinput::split(input);
    // The same bytes go through both kinds, each from a fresh parse, and the prefix tells which
    // one failed.
    for (IniKind kind : {IniKind::Database, IniKind::ProgramSettings}) {
        const QString e = checkKind(file, fields, kind);
        if (!e.isEmpty())
            return (kind == IniKind::Database ? QStringLiteral("database: ")
                                              : QStringLiteral("settings: ")) +
                   e;
    }
    return {};
}

} // namespace kvx::fuzz
