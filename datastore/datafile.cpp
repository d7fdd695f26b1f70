#include "datastore/datafile.h"

#include <QFile>
#include <QSaveFile>

namespace moxvale {

namespace {
const QString BeginMarker = QStringLiteral("<BEGINVALUEDECLARE>");
const QString EndMarker = QStringLiteral("<ENDVALUEDECLARE>");
// The quote and the begin marker; the end marker and the quote.
constexpr qsizetype NameListHead = 20;
constexpr qsizetype NameListTail = 18;
} // namespace

const QString DataStore::EmptyNameListLine =
    QStringLiteral("<BEGINVALUEDECLARE>(NULL)<ENDVALUEDECLARE>");
const QString DataStore::EmptyDataTextLine = QStringLiteral("NULL (0)");

bool findDataEntry(const QString& dataText, const QString& name, qsizetype* start,
                   qsizetype* close) {
    // Entries are "name (value)" one after the other; earlier rewrites leave blanks between
    // them, and the first entry of a new file is followed directly by the next.
    qsizetype pos = 0;
    const qsizetype n = dataText.size();
    while (pos < n) {
        while (pos < n && dataText[pos] == QLatin1Char(' ')) ++pos;
        const qsizetype open = dataText.indexOf(QLatin1Char('('), pos);
        if (open < 0) return false;
        const qsizetype shut = dataText.indexOf(QLatin1Char(')'), open);
        if (shut < 0) return false;
        qsizetype nameEnd = open;
        if (nameEnd > pos && dataText[nameEnd - 1] == QLatin1Char(' ')) --nameEnd;
        if (QStringView(dataText).mid(pos, nameEnd - pos) == name) {
            if (start) *start = pos;
            if (close) *close = shut;
            return true;
        }
        pos = shut + 1;
    }
    return false;
}

DataStore::DataStore()
    : dataFile(QStringLiteral("*.txt")), allData_(&ownedAllData_), valueList_(&ownedValueList_) {}

DataStore::~DataStore() = default;

void DataStore::setAllData(DataCollection* c) {
    allData_ = c ? c : &ownedAllData_;
}
void DataStore::setValueList(DataCollection* c) {
    valueList_ = c ? c : &ownedValueList_;
}

bool DataStore::usablePath() const {
    // A pattern names no file: nothing is read, created, deleted or written through it.
    return !dataFile.isEmpty() && !dataFile.contains(QLatin1Char('*')) &&
           !dataFile.contains(QLatin1Char('?'));
}

bool DataStore::acceptable(const QString& text) const {
    // The name-list marker would make the data line read back as the name list.
    if (text.contains(BeginMarker)) return false;
    // These characters would end a name or value early or split the file's lines.
    for (const QChar c : text)
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('"') ||
            c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return false;
    return true;
}

void DataStore::writeFile(const QString& nameListText, const QString& dataTextText) {
    if (!usablePath()) return;
    const QString content = QLatin1Char('"') + BeginMarker + nameListText + EndMarker +
                            QStringLiteral("\"\r\n\"") + dataTextText + QStringLiteral("\"\r\n");
    // Written whole to a temporary file and renamed over the old one, so a failure part way
    // never destroys the data.
    QSaveFile f(dataFile);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(content.toLatin1());
    f.commit();
}

bool DataStore::readFile() {
    if (!usablePath()) return false;
    QFile f(dataFile);
    if (!f.exists()) {
        writeFile(QStringLiteral("(NULL)"), EmptyDataTextLine);
        // The file just created is the truth: nothing of an earlier file carries over.
        nameList_.clear();
        dataText_.clear();
        if (!QFile::exists(dataFile))
            lastError_ = QStringLiteral("The data file \"") + dataFile +
                         QStringLiteral("\" can be neither opened nor created");
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QString all = QString::fromLatin1(f.readAll());
    f.close();

    QString nameLine, dataLine;
    bool haveName = false, haveData = false;
    qsizetype pos = 0;
    while (pos < all.size()) {
        qsizetype end = pos;
        while (end < all.size() && all[end] != QLatin1Char('\r') && all[end] != QLatin1Char('\n'))
            ++end;
        const QString line = all.mid(pos, end - pos);
        if (line.contains(BeginMarker)) {
            nameLine = line;
            haveName = true;
        } else {
            dataLine = line;
            haveData = true;
        }
        if (end < all.size() && all[end] == QLatin1Char('\r')) ++end;
        if (end < all.size() && all[end] == QLatin1Char('\n')) ++end;
        pos = end;
    }
    // Only lines read now lose their quotes and markers; a buffer kept from an earlier read
    // was cut then.
    if (haveName) {
        if (nameLine.size() < NameListHead + NameListTail) {
            nameList_.clear();
            return true;
        }
        nameList_ = nameLine.mid(NameListHead, nameLine.size() - NameListHead - NameListTail);
    }
    if (haveData)
        dataText_ = dataLine.size() >= 2 ? dataLine.mid(1, dataLine.size() - 2) : QString();
    return true;
}

void DataStore::parseIntoCollections() {
    qsizetype p = 0;
    while (p < nameList_.size() - 2) {
        const qsizetype s = nameList_.indexOf(QLatin1Char('('), p);
        if (s < 0) return;
        const qsizetype e = nameList_.indexOf(QLatin1Char(')'), s);
        if (e < 0) return;
        const QString name = nameList_.mid(s + 1, e - s - 1);
        p = e;
        qsizetype start = 0, close = 0;
        if (!findDataEntry(dataText_, name, &start, &close)) return;
        const qsizetype open = dataText_.indexOf(QLatin1Char('('), start);
        const QString value = dataText_.mid(open + 1, close - open - 1);
        if (!allData_->Add(value, name)) return;
        valueList_->Add(name);
    }
}

void DataStore::getDataValues() {
    lastError_.clear();
    allData_->Clear();
    valueList_->Clear();
    if (readFile()) parseIntoCollections();
}

void DataStore::addDataValue(const QString& name) {
    lastError_.clear();
    if (name.isEmpty() || name.startsWith(QLatin1Char(' ')) || !acceptable(name) ||
        !acceptable(newValueData)) {
        lastError_ = QStringLiteral("A value name or value may not be empty, start with a blank "
                                    "or hold parentheses, double quotes, line breaks or "
                                    "\"<BEGINVALUEDECLARE>\"");
        return;
    }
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
    if (!acceptable(name) || !acceptable(newValueData)) {
        lastError_ = QStringLiteral("A value name or value may not hold parentheses, double "
                                    "quotes, line breaks or \"<BEGINVALUEDECLARE>\"");
        return;
    }
    getDataValues();
    if (!lastError_.isEmpty()) return;
    qsizetype start = 0, close = 0;
    if (!findDataEntry(dataText_, name, &start, &close)) return;
    // The blank after the old ")" stays, so each rewrite leaves one more blank behind.
    dataText_.replace(start, close - start + 1,
                      name + QStringLiteral(" (") + newValueData + QStringLiteral(") "));
    writeBuffers();
}

void DataStore::removeDataValue(const QString& name) {
    lastError_.clear();
    getDataValues();
    if (!lastError_.isEmpty()) return;
    const QString entry = QLatin1Char('(') + name + QLatin1Char(')');
    const qsizetype p = nameList_.indexOf(entry);
    if (p < 0) return;
    nameList_.remove(p, entry.size());
    qsizetype start = 0, close = 0;
    if (!findDataEntry(dataText_, name, &start, &close)) return;
    dataText_.remove(start, close - start + 1);
    writeBuffers();
    getDataValues();
}

void DataStore::clearAll() {
    lastError_.clear();
    nameList_.clear();
    dataText_.clear();
    writeFile(QStringLiteral("(NULL)"), EmptyDataTextLine);
}

} // namespace moxvale
