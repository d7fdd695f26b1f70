#include "datastore/datafile.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

namespace moxvale {

namespace {
const QString BeginMarker = QStringLiteral("<BEGINVALUEDECLARE>");
const QString EndMarker = QStringLiteral("<ENDVALUEDECLARE>");
const QString EmptyNameList = QStringLiteral("(NULL)");

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// One "name (value)" entry of the data text, as positions in it.
struct DataEntry {
    qsizetype start = 0;
    qsizetype nameEnd = 0;
    qsizetype open = 0;
    qsizetype close = 0;
};

// Walks the entries of a data text in order, once. Entries are "name (value)" one after the
// other; earlier rewrites leave blanks between them, and the first entry of a new file is
// followed directly by the next.
class DataTextScanner {
public:
    explicit DataTextScanner(const QString& text) : text_(text) {}

    bool next(DataEntry* e) {
        skipBlanks();
        const qsizetype open = text_.indexOf(QLatin1Char('('), pos_);
        if (open < 0) return false;
        const qsizetype close = text_.indexOf(QLatin1Char(')'), open);
        if (close < 0) return false;
        qsizetype nameEnd = open;
        if (nameEnd > pos_ && text_[nameEnd - 1] == QLatin1Char(' ')) --nameEnd;
        *e = {pos_, nameEnd, open, close};
        pos_ = close + 1;
        return true;
    }
    // Once next() has found no more entries: whether only blanks were left.
    bool restIsBlank() {
        skipBlanks();
        return pos_ >= text_.size();
    }
    QStringView name(const DataEntry& e) const {
        return QStringView(text_).mid(e.start, e.nameEnd - e.start);
    }
    QString value(const DataEntry& e) const { return text_.mid(e.open + 1, e.close - e.open - 1); }

private:
    void skipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == QLatin1Char(' ')) ++pos_;
    }

    const QString& text_;
    qsizetype pos_ = 0;
};

// The first entry of the data text that carries exactly this name (not one whose name or value
// merely contains it).
bool findDataEntry(const QString& dataText, const QString& name, DataEntry* found) {
    DataTextScanner scan(dataText);
    for (DataEntry e; scan.next(&e);)
        if (scan.name(e) == name) {
            *found = e;
            return true;
        }
    return false;
}

// Why a name or value cannot go into the file, "" when it can.
QString whyRefused(const QString& text) {
    // The name-list marker would make the data line read back as the name list.
    if (text.contains(BeginMarker))
        return QStringLiteral("it holds \"") + BeginMarker + QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('(') || c == QLatin1Char(')'))
            return QStringLiteral("it holds a parenthesis, which ends a name or value early");
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return QStringLiteral("it holds a line break, which splits the file's lines");
        // The file is Latin-1: anything beyond it would be stored as something else.
        if (c.unicode() > 0xFF)
            return QStringLiteral("it holds \"") + c +
                   QStringLiteral("\", which the data file (Latin-1 text) cannot hold");
    }
    return {};
}

// The line's text without its quotes and markers. Only what is there is cut, so a line shorter
// than the markers keeps what it holds.
QString cutNameLine(QStringView line) {
    if (line.startsWith(QLatin1Char('"'))) line = line.mid(1);
    if (line.startsWith(BeginMarker)) line = line.mid(BeginMarker.size());
    if (line.endsWith(QLatin1Char('"'))) line.chop(1);
    if (line.endsWith(EndMarker)) line.chop(EndMarker.size());
    return line.toString();
}
QString cutDataLine(QStringView line) {
    return line.size() >= 2 ? line.mid(1, line.size() - 2).toString() : QString();
}

} // namespace

const QString DataStore::EmptyNameListLine = BeginMarker + EmptyNameList + EndMarker;
const QString DataStore::EmptyDataTextLine = QStringLiteral("NULL (0)");

DataStore::DataStore() : dataFile(QStringLiteral("*.txt")) {}

DataStore::~DataStore() = default;

DataCollection* DataStore::allData() const {
    return allData_ ? allData_.data() : const_cast<DataCollection*>(&ownedAllData_);
}
DataCollection* DataStore::valueList() const {
    return valueList_ ? valueList_.data() : const_cast<DataCollection*>(&ownedValueList_);
}

bool DataStore::usablePath() const {
    // A pattern names no file: nothing is read, created, deleted or written through it.
    return !dataFile.isEmpty() && !dataFile.contains(QLatin1Char('*')) &&
           !dataFile.contains(QLatin1Char('?'));
}

void DataStore::fail(const QString& why) {
    lastError_ = QStringLiteral("The data file ") + quoted(dataFile) + QLatin1Char(' ') + why;
}

void DataStore::notReadWhole(const QString& problem) {
    // Writing such a file from the buffers could lose what it holds, so nothing does until the
    // host clears it.
    fail(QStringLiteral("cannot be read whole (") + problem +
         QStringLiteral("); it is left as it is"));
}

bool DataStore::refused(const QString& name) {
    QString why;
    if (name.isEmpty())
        why = QStringLiteral("it is empty");
    else if (name.startsWith(QLatin1Char(' ')))
        why = QStringLiteral("it starts with a blank");
    else
        why = whyRefused(name);
    if (!why.isEmpty()) {
        lastError_ = QStringLiteral("The value name ") + quoted(name) +
                     QStringLiteral(" cannot be stored: ") + why;
        return true;
    }
    why = whyRefused(newValueData);
    if (!why.isEmpty()) {
        lastError_ = QStringLiteral("The value ") + quoted(newValueData) +
                     QStringLiteral(" cannot be stored: ") + why;
        return true;
    }
    return false;
}

void DataStore::writeFile(const QString& nameListText, const QString& dataTextText) {
    if (!usablePath()) return;
    // Built once in its final size: a large file is not copied piece by piece.
    QByteArray content;
    content.reserve(nameListText.size() + dataTextText.size() + 48);
    content.append('"').append(BeginMarker.toLatin1()).append(nameListText.toLatin1());
    content.append(EndMarker.toLatin1()).append("\"\r\n\"").append(dataTextText.toLatin1());
    content.append("\"\r\n");
    // Written whole to a temporary file and renamed over the old one, so a failure part way
    // never destroys the data.
    QSaveFile f(dataFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit())
        fail(QStringLiteral("could not be written: ") + f.errorString());
}

bool DataStore::readFile() {
    if (!usablePath()) return false;
    QFile f(dataFile);
    if (!f.exists()) {
        writeFile(EmptyNameList, EmptyDataTextLine);
        // The file just created is the truth: nothing of an earlier file carries over.
        nameList_.clear();
        dataText_.clear();
        if (!QFile::exists(dataFile)) fail(QStringLiteral("can be neither opened nor created"));
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        // What it holds is unknown: nothing may be written over it.
        fail(QStringLiteral("cannot be read: ") + f.errorString());
        return false;
    }
    const QString all = QString::fromLatin1(f.readAll());
    f.close();

    QStringView nameLine, dataLine;
    int nameLines = 0, dataLines = 0;
    qsizetype pos = 0;
    while (pos < all.size()) {
        qsizetype end = pos;
        while (end < all.size() && all[end] != QLatin1Char('\r') && all[end] != QLatin1Char('\n'))
            ++end;
        const QStringView line = QStringView(all).mid(pos, end - pos);
        if (line.contains(BeginMarker)) {
            nameLine = line;
            ++nameLines;
        } else {
            dataLine = line;
            ++dataLines;
        }
        if (end < all.size() && all[end] == QLatin1Char('\r')) ++end;
        if (end < all.size() && all[end] == QLatin1Char('\n')) ++end;
        pos = end;
    }
    // A line that is missing leaves its buffer as it was.
    if (nameLines) nameList_ = cutNameLine(nameLine);
    if (dataLines) dataText_ = cutDataLine(dataLine);
    // Only the last of several lines counts; writing would drop the others.
    if (nameLines > 1 || dataLines > 1)
        notReadWhole(QStringLiteral("it holds more than one line of names or of values"));
    return true;
}

void DataStore::parseIntoCollections() {
    // Each data entry once, by name, so reading costs the same for every entry whatever the
    // file's size.
    DataTextScanner scan(dataText_);
    QList<DataEntry> found;
    for (DataEntry e; scan.next(&e);) found.append(e);
    const qsizetype entryCount = found.size();
    QHash<QStringView, DataEntry> entries;
    entries.reserve(entryCount);
    // Back to front, so that the first entry of a name is the one kept.
    for (auto it = found.crbegin(); it != found.crend(); ++it) entries.insert(scan.name(*it), *it);
    const bool dataClean = scan.restIsBlank();

    QString problem;
    qsizetype listed = 0;
    qsizetype p = 0;
    while (p < nameList_.size()) {
        const qsizetype e = nameList_.indexOf(QLatin1Char(')'), p);
        if (nameList_[p] != QLatin1Char('(') || e < 0) {
            problem = QStringLiteral("its list of names is damaged");
            break;
        }
        const QString name = nameList_.mid(p + 1, e - p - 1);
        p = e + 1;
        const auto it = entries.constFind(name);
        if (it == entries.cend()) {
            problem = QStringLiteral("the name ") + quoted(name) + QStringLiteral(" has no value");
            break;
        }
        if (!allData()->Add(scan.value(*it), name)) {
            problem =
                QStringLiteral("the name ") + quoted(name) + QStringLiteral(" is listed twice");
            break;
        }
        valueList()->Add(name);
        ++listed;
    }
    if (problem.isEmpty() && (!dataClean || listed != entryCount))
        problem = QStringLiteral("its line of values holds more than its list of names");
    if (!problem.isEmpty() && lastError_.isEmpty()) notReadWhole(problem);
}

void DataStore::getDataValues() {
    lastError_.clear();
    allData()->Clear();
    valueList()->Clear();
    if (readFile()) parseIntoCollections();
}

void DataStore::addDataValue(const QString& name) {
    lastError_.clear();
    if (refused(name)) return;
    getDataValues();
    if (!lastError_.isEmpty()) return;
    if (nameList_.contains(name)) {
        if (!automaticRewrite) {
            if (messageHook_)
                messageHook_(QStringLiteral("DataRet Object Error"),
                             QStringLiteral("Error, Ambiguous or Semi-Ambiguous Value Name"));
            return;
        }
        rewriteDataValue(name);
        return;
    }
    nameList_ += QLatin1Char('(') + name + QLatin1Char(')');
    dataText_ += name + QStringLiteral(" (") + newValueData + QStringLiteral(") ");
    writeBuffers();
}

void DataStore::rewriteDataValue(const QString& name) {
    lastError_.clear();
    if (refused(name)) return;
    getDataValues();
    if (!lastError_.isEmpty()) return;
    DataEntry e;
    if (!findDataEntry(dataText_, name, &e)) return;
    // The blank after the old ")" stays, so each rewrite leaves one more blank behind.
    dataText_.replace(e.start, e.close - e.start + 1,
                      name + QStringLiteral(" (") + newValueData + QStringLiteral(") "));
    writeBuffers();
}

void DataStore::removeDataValue(const QString& name) {
    lastError_.clear();
    getDataValues();
    if (!lastError_.isEmpty()) return;
    const QString listed = QLatin1Char('(') + name + QLatin1Char(')');
    const qsizetype p = nameList_.indexOf(listed);
    if (p < 0) return;
    DataEntry e;
    if (!findDataEntry(dataText_, name, &e)) return;
    nameList_.remove(p, listed.size());
    dataText_.remove(e.start, e.close - e.start + 1);
    writeBuffers();
    if (lastError_.isEmpty()) getDataValues();
}

void DataStore::clearAll() {
    lastError_.clear();
    nameList_.clear();
    dataText_.clear();
    writeFile(EmptyNameList, EmptyDataTextLine);
}

} // namespace moxvale
