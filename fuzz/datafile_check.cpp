/*
 * Runs one call on a DataStore loaded from a hostile file and compares the file before and after
 * it. If the bytes changed, they must be exactly the store's own buffers, a second store must read
 * the same buffers back, and entries other than the named one must keep their values. The expected
 * outcome of the call itself is not judged, apart from clearing.
 */
#include "fuzz/datafile_check.h"
#include "fuzz/fuzz_input.h"

#include "datastore/datafile.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QTemporaryDir>

namespace moxvale::fuzz {

namespace {

// A file that is missing or cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The one form in which the store writes its two buffers.
QByteArray written(const DataStore& s) {
    return (QStringLiteral("\"<BEGINVALUEDECLARE>") + s.nameList() +
            QStringLiteral("<ENDVALUEDECLARE>\"\r\n\"") + s.dataText() + QStringLiteral("\"\r\n"))
        .toLatin1();
}

// Compares the two collections by count, then looks up each listed name among the values.
QString collectionsAgree(const DataStore& s) {
    if (s.allData()->Count() != s.valueList()->Count())
        return QStringLiteral("the values and the names differ in number");
    // An empty name (only a hostile file has one) is listed but can be no key.
    for (const auto& e : *s.valueList())
        if (!e.item.toString().isEmpty() && !s.allData()->Contains(e.item.toString()))
            return QStringLiteral("a listed name has no value");
    return {};
}

// Entries without a key are skipped, since they cannot be matched by name afterwards.
QHash<QString, QString> valuesByName(const DataStore& s) {
    QHash<QString, QString> out;
    for (const auto& e : *s.allData())
        if (!e.key.isEmpty()) out.insert(e.key, e.item.toString());
    return out;
}

} // namespace

QString CheckDataFile(const QByteArray& input) {
    // One directory serves the whole process and the path is the same for each input, so checks
    // must not run in parallel within it.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("values.txt"));

    const auto [file, fields] = fuzzinput::split(input);
    const QByteArray call = fields.value(0, "g").left(1);
    const QString name = QString::fromLatin1(fields.value(1, "alpha"));
    const QString value = QString::fromLatin1(fields.value(2, "1"));

    // An empty first field, as in an input that ends with the NUL, counts as a plain read.
    const char op = call.isEmpty() ? 'g' : call[0];
    // Without this, an upper-case call would find the file of the previous input.
    QFile::remove(path);
    if (!(op >= 'A' && op <= 'Z')) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size())
            return QStringLiteral("test file not written");
    }

    DataStore store;
    store.setDataFile(path);
    store.automaticRewrite = fields.value(3) == "1";
    store.newValueData = value;
    store.getDataValues();
    if (QString e = collectionsAgree(store); !e.isEmpty()) return e;

    // Taken after the first load, so only what the call below writes counts as a change.
    const QByteArray before = fileBytes(path);
    const QHash<QString, QString> heldBefore = valuesByName(store);
    // Lowers the letter by its offset: 'D' is 3 past 'A' and becomes 'd'.
    switch (op >= 'A' && op <= 'Z' ? op - 'A' + 'a' : op) {
    case 'a':
        store.addDataValue(name);
        break;
    case 'w':
        store.rewriteDataValue(name);
        break;
    case 'd':
        store.removeDataValue(name);
        break;
    case 'c':
        store.clearAll();
        break;
    default:
        store.getDataValues();
        break;
    }
    const QByteArray after = fileBytes(path);
    // Nothing was written, so there is nothing to compare; a call on a missing file that creates
    // none also ends here, with both arrays empty.
    if (after == before) return {};

    // Clearing leaves the empty file; any other call that wrote leaves exactly its buffers,
    // and another instance reading the file sees the same buffers and values.
    if (op == 'c' || op == 'C') {
        if (after != "\"<BEGINVALUEDECLARE>(NULL)<ENDVALUEDECLARE>\"\r\n\"NULL (0)\"\r\n")
            return QStringLiteral("clearing did not leave the empty file");
        return {};
    }
    if (after != written(store)) return QStringLiteral("the file does not hold the buffers");
    DataStore reader;
    reader.setDataFile(path);
    reader.getDataValues();
    if (reader.nameList() != store.nameList() || reader.dataText() != store.dataText())
        return QStringLiteral("the file written reads back differently");
    if (QString e = collectionsAgree(reader); !e.isEmpty()) return e;
    // A call that wrote keeps every entry it did not name.
    const QHash<QString, QString> heldAfter = valuesByName(reader);
    // Goes through the old entries only, so an added name is no finding. The named entry is exempt
    // because the call may change or remove it.
    for (auto it = heldBefore.cbegin(); it != heldBefore.cend(); ++it)
        if (it.key() != name && heldAfter.value(it.key()) != it.value())
            return QStringLiteral("writing lost or changed an entry it did not name");
    return {};
}

} // namespace moxvale::fuzz
