/*
 * Builds a database file from a known good one plus small edits, loads it, and reads back what the
 * load left in the log, the saved file and the global model M. A test object is constructed first,
 * then load() runs, and findings(), value() and expect() are read afterwards. The model is shared
 * by the whole program, so the constructor resets some of its flags, while the saved file and the
 * log live in the object's own home folder.
 */
#include "tests/storage/sections_support.h"

#include "model/key_registry.h"
#include "model/settings_model.h"
#include "model/tables/program_init.h"
#include "storage/file_load.h"
#include "storage/ini.h"

#include <QRegularExpression>
#include <QTest>

namespace kvx::test {

namespace {

const QString Remove = QStringLiteral("<remove>");

// Lines are applied in order, so a later line for the same key wins. "Key=" passes an empty value
// to write(); only the exact remove marker deletes a key.
void ApplyOverlay(IniDocument& doc, const QByteArray& overlay) {
    QString section;
    for (const QByteArray& raw : overlay.split('\n')) {
        // With CR LF line ends a CR would stay on the value, and the remove marker would no longer
        // compare equal.
        const QString line = QString::fromLatin1(raw).remove(u'\r');
        if (line.trimmed().isEmpty() || line.startsWith(u';')) continue;
        if (line.startsWith(u'[')) {
            section = line.mid(1, line.indexOf(u']') - 1);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        QVERIFY2(eq > 0, qPrintable(QStringLiteral("overlay line without '=': ") + line));
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("*") && value == Remove) {
            // "*" removes the keys the registry lists for this section; any other key in it stays.
            for (const KeyElement& e : KeysInWriteOrder(true))
                if (section == QLatin1String(e.key->section)) doc.remove(section, e.keyName());
        } else if (value == Remove) {
            doc.remove(section, key);
        } else {
            QVERIFY(doc.write(section, key, value));
        }
    }
}

} // namespace

// "Name(3)" gives stem "Name", index 3 and true; a plain "Name" gives index 1 and false.
KeyRef ParseKeyRef(const QString& name) {
    static const QRegularExpression indexed(QStringLiteral("^(\\w+)\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = indexed.match(name);
    if (m.hasMatch()) return {m.captured(1), m.captured(2).toInt(), true};
    return {name, 1, false};
}

SectionLoad::SectionLoad() {
    InitProgram();
    setProgramEnd([this] { programEnded = true; });
    // Flags that outlive a load belong to the run, not to one test.
    M.AutopatchEdited = false;
    M.LockEqualsTerminator = false;
    M.DownloadMode = false;
    datPath = home.file(QStringLiteral("test.dat"));
}

SectionLoad::~SectionLoad() {
    // The callback set in the constructor captures this object, so it must not outlive it.
    setProgramEnd({});
}

QString SectionLoad::fixturePath(const QString& name) {
    return fixture(QStringLiteral("storage/sections/") + name);
}

void SectionLoad::load(const QByteArray& overlay) {
    IniDocument doc =
        IniDocument::parse(readBytes(fixturePath(QStringLiteral("good.dat"))), IniKind::Database);
    ApplyOverlay(doc, overlay);
    QVERIFY(doc.save(datPath));
    // FileLoad() takes no argument, so the path has to be in the model before the call.
    M.DatFileName = datPath;
    FileLoad();
    QVERIFY(!programEnded);
}

QByteArray SectionLoad::log() const {
    return readBytes(home.file(QStringLiteral("error.log")));
}

// The time is read anew at each call, so this matches the log only while the clock shows the
// minute of the load.
QByteArray SectionLoad::header() const {
    return "RESULTS OF dat EDIT/VALIDATION\r\nLoad of file: " + datPath.toLatin1() +
           "\r\nInitiated at: " + clock.now().toString(QStringLiteral("yyyyMMdd HHmm")).toLatin1() +
           "\r\n";
}

QStringList SectionLoad::findings() const {
    const QByteArray all = log();
    if (!all.startsWith(header())) return {QStringLiteral("<log without its header>")};
    const QString stars = QStringLiteral("\r\n") + QString(42, u'*') + QStringLiteral("\r\n");
    // The separator precedes each block: separator, "A", CR LF, separator, "B", CR LF splits into
    // "", "A" and "B", the last two still with their CR LF. A log of the header alone gives an
    // empty list.
    QStringList blocks = QString::fromLatin1(all.mid(header().size())).split(stars);
    blocks.removeFirst();                // the text before the first block is empty
    for (QString& b : blocks) b.chop(2); // each block ends in CR LF
    return blocks;
}

QString SectionLoad::fileValue(const QString& section, const QString& key) const {
    return ReadSetting(section, key, datPath);
}

std::optional<QString> SectionLoad::modelValue(const QString& name) {
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    if (name == QLatin1String("AutopatchEdited")) return flag(M.AutopatchEdited);
    if (name == QLatin1String("LockEqualsTerminator")) return flag(M.LockEqualsTerminator);
    if (name == QLatin1String("DatFileLoaded")) return flag(M.DatFileLoaded);
    const KeyRef ref = ParseKeyRef(name);
    // A registry key without a text form falls through to the change flags.
    if (const DatabaseKey* key = FindKey(ref.stem); key && key->text) return key->value(ref.index);
    if (const ChangeFlagInfo* f = FindChangeFlag(ref.stem)) return flag(f->flag(ref.index));
    return std::nullopt;
}

std::optional<QString> SectionLoad::value(const QString& name) const {
    if (!name.startsWith(QLatin1String("file:"))) return modelValue(name);
    const QString where = name.mid(5);
    // Only the first slash divides: "file:Sec/A/B" reads key "A/B" of section "Sec".
    return fileValue(where.section(u'/', 0, 0), where.section(u'/', 1));
}

void SectionLoad::expect(const QStringList& expectations) const {
    for (const QString& e : expectations) {
        // The first "=" ends the name, so the expected value may itself contain "=". The first
        // mismatch ends the run through the list.
        const qsizetype eq = e.indexOf(u'=');
        const QString name = e.left(eq);
        const std::optional<QString> got = value(name);
        QVERIFY2(got.has_value(), qPrintable(QStringLiteral("unknown name ") + name));
        QVERIFY2(*got == e.mid(eq + 1),
                 qPrintable(name + QStringLiteral(": got '") + *got + QStringLiteral("', want '") +
                            e.mid(eq + 1) + u'\''));
    }
}

} // namespace kvx::test
