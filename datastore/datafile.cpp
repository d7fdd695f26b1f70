#include "datastore/datafile.h"
#include "datastore/filetarget.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>

namespace moxvale {

namespace {
const QString BeginMarker = QStringLiteral("<BEGINVALUEDECLARE>");
const QString EndMarker = QStringLiteral("<ENDVALUEDECLARE>");
const QString EmptyNameList = QStringLiteral("(NULL)");
const QByteArray BeginMarkerBytes = BeginMarker.toLatin1();
const QByteArray EndMarkerBytes = EndMarker.toLatin1();
const QByteArray Utf8Bom = QByteArrayLiteral("\xef\xbb\xbf");
// The path the control starts with, which names no file.
const QString DefaultDataFile = QStringLiteral("*.txt");

QString quoted(const QString& text) {
    return FileTarget::quoted(text);
}

// One "name (value)" entry of the data text, as positions in it.
struct DataEntry {
    qsizetype start = 0;
    qsizetype nameEnd = 0;
    qsizetype open = 0;
    qsizetype close = 0;
};

// The first c at or after from, -1 when there is none. Names and values are short: a plain loop
// reaches their ends sooner than a call into the string library does.
qsizetype findChar(QStringView text, char16_t c, qsizetype from) {
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    const char16_t* const at = std::find(begin + from, end, c);
    return at == end ? -1 : at - begin;
}

// Walks the entries of a data text in order, once. Entries are "name (value)" one after the
// other; earlier rewrites leave blanks between them, and the first entry of a new file is
// followed directly by the next.
class DataTextScanner {
public:
    explicit DataTextScanner(const QString& text) : text_(text) {}

    bool next(DataEntry* e) {
        skipBlanks();
        const qsizetype open = findChar(text_, u'(', pos_);
        if (open < 0) return false;
        const qsizetype close = findChar(text_, u')', open);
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
    QStringView value(const DataEntry& e) const {
        return QStringView(text_).mid(e.open + 1, e.close - e.open - 1);
    }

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

bool isLatin1(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// The character at i, quoted, and its code ("U+20AC"): a surrogate pair is one character.
QString characterAt(QStringView text, qsizetype i) {
    char32_t code = text[i].unicode();
    qsizetype length = 1;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text[i], text[i + 1]);
        length = 2;
    }
    const QString number = QStringLiteral("U+") +
                           QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    // A surrogate without its other half is no character and can only be named by its code.
    if (QChar::isSurrogate(code)) return number + QStringLiteral(" (half of a surrogate pair)");
    return quoted(text.mid(i, length).toString()) + QStringLiteral(" (") + number +
           QLatin1Char(')');
}

// Why a name or value cannot go into the file, "" when it can.
QString whyRefused(const QString& text) {
    // The name-list marker would make the data line read back as the name list.
    if (text.contains(BeginMarker))
        return QStringLiteral("it holds \"") + BeginMarker + QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('(') || c == QLatin1Char(')'))
            return QStringLiteral("it holds a parenthesis, which ends a name or value early");
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return QStringLiteral("it holds a line break, which splits the file's lines");
        // The file is Latin-1: anything beyond it would be stored as something else.
        if (c.unicode() > 0xFF)
            return QStringLiteral("it holds ") + characterAt(text, i) +
                   QStringLiteral(", which the data file (Latin-1 text) cannot hold");
    }
    return {};
}

// The file's bytes for its two lines, built in the room *content has (see fileBytes_).
void fileContent(QByteArray* content, const QString& nameListText, const QString& dataTextText) {
    content->truncate(0);
    content->append('"').append(BeginMarkerBytes).append(nameListText.toLatin1());
    content->append(EndMarkerBytes).append("\"\r\n\"").append(dataTextText.toLatin1());
    content->append("\"\r\n");
}

// The line's text in the room the buffer has (see fileBytes_).
void setText(QString* text, QByteArrayView line, bool utf8) {
    if (utf8) {
        *text = QString::fromUtf8(line);
        return;
    }
    text->resize(line.size());
    QStringDecoder(QStringDecoder::Latin1).appendToBuffer(text->data(), line);
}

// Why a call on the file failed: what the path names when that is no regular file, else what
// the call could not do and the system's reason.
QString reason(const FileTarget& target, const QString& couldNot) {
    if (target.state() == FileTarget::State::Refused) return target.why();
    return couldNot + QStringLiteral(": ") + target.why();
}

// The line's text without its quotes and markers. Only what is there is cut, so a line shorter
// than the markers keeps what it holds.
QByteArrayView cutNameLine(QByteArrayView line) {
    if (line.startsWith('"')) line = line.sliced(1);
    if (line.startsWith(BeginMarkerBytes)) line = line.sliced(BeginMarkerBytes.size());
    if (line.endsWith('"')) line.chop(1);
    if (line.endsWith(EndMarkerBytes)) line.chop(EndMarkerBytes.size());
    return line;
}
QByteArrayView cutDataLine(QByteArrayView line) {
    return line.size() >= 2 ? line.sliced(1, line.size() - 2) : QByteArrayView();
}

// The file's lines, each ended by CR LF, LF or CR (the last may be unended).
QList<QByteArrayView> splitLines(QByteArrayView text) {
    QList<QByteArrayView> lines;
    qsizetype pos = 0;
    qsizetype lf = -1;
    while (pos < text.size()) {
        if (lf < pos) {
            lf = text.indexOf('\n', pos);
            if (lf < 0) lf = text.size();
        }
        const qsizetype cr = text.sliced(pos, lf - pos).indexOf('\r');
        const qsizetype end = cr < 0 ? lf : pos + cr;
        lines.append(text.sliced(pos, end - pos));
        pos = end + 1;
        if (cr >= 0 && pos == lf) ++pos; // CR LF
    }
    return lines;
}

} // namespace

const QString DataStore::EmptyNameListLine = BeginMarker + EmptyNameList + EndMarker;
const QString DataStore::EmptyDataTextLine = QStringLiteral("NULL (0)");

DataStore::DataStore() : dataFile_(DefaultDataFile) {}

DataStore::~DataStore() = default;

DataCollection* DataStore::allData() const {
    return allData_ ? allData_.data() : const_cast<DataCollection*>(&ownedAllData_);
}
DataCollection* DataStore::valueList() const {
    return valueList_ ? valueList_.data() : const_cast<DataCollection*>(&ownedValueList_);
}

void DataStore::setDataFile(const QString& path) {
    dataFile_ = path;
}

QString DataStore::whyNoPath() const {
    if (FileTarget::namesNoFile(dataFile_)) return QStringLiteral("no data file has been set");
    return {};
}

void DataStore::fail(const QString& why) {
    lastError_ = QStringLiteral("The data file ") + quoted(dataFile_) + QLatin1Char(' ') + why;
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
    if (const QString why = whyNoPath(); !why.isEmpty()) {
        fail(QStringLiteral("could not be written: ") + why);
        return;
    }
    // Written whole to a temporary file that then takes the old one's place, so a failure part
    // way never destroys the data.
    FileTarget target(dataFile_);
    fileContent(&fileBytes_, nameListText, dataTextText);
    if (!target.replace(fileBytes_)) fail(reason(target, QStringLiteral("could not be written")));
}

bool DataStore::readFile() {
    // Nothing of an earlier file carries over: a line the file lacks leaves its buffer empty.
    // (Each keeps its room: see fileBytes_.)
    nameList_.truncate(0);
    dataText_.truncate(0);
    if (const QString why = whyNoPath(); !why.isEmpty()) {
        fail(QStringLiteral("can be neither opened nor created: ") + why);
        return false;
    }
    FileTarget target(dataFile_);
    if (target.state() == FileTarget::State::Missing) {
        fileContent(&fileBytes_, EmptyNameList, EmptyDataTextLine);
        if (!target.replace(fileBytes_))
            fail(reason(target, QStringLiteral("can be neither opened nor created")));
        return false;
    }
    QByteArray& bytes = fileBytes_;
    if (!target.read(&bytes)) {
        // What it holds is unknown: nothing may be written over it.
        fail(reason(target, QStringLiteral("cannot be read")));
        return false;
    }
    // A byte-order mark says an editor saved the file as UTF-8.
    const bool utf8 = bytes.startsWith(Utf8Bom);
    QList<QByteArrayView> lines =
        splitLines(utf8 ? QByteArrayView(bytes).sliced(Utf8Bom.size()) : QByteArrayView(bytes));
    // Empty lines after the last line of text are no line of values.
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();

    QByteArrayView nameLine, dataLine;
    int nameLines = 0, dataLines = 0;
    for (const QByteArrayView line : lines) {
        if (line.contains(BeginMarkerBytes)) {
            nameLine = line;
            ++nameLines;
        } else {
            dataLine = line;
            ++dataLines;
        }
    }
    if (nameLines) setText(&nameList_, cutNameLine(nameLine), utf8);
    if (dataLines) setText(&dataText_, cutDataLine(dataLine), utf8);
    // Only the last of several lines counts; writing would drop the others.
    if (nameLines > 1 || dataLines > 1)
        notReadWhole(QStringLiteral("it holds more than one line of names or of values"));
    else if (utf8 && (!isLatin1(nameList_) || !isLatin1(dataText_)))
        notReadWhole(QStringLiteral("it holds characters beyond Latin-1, or bytes that are not "
                                    "UTF-8"));
    return true;
}

qsizetype DataStore::parseIntoCollections() {
    // The store writes names and values in the same order, so each name is first looked for in
    // the next entry of the data text; only a file that differs has its entries indexed by name
    // (the first entry of a name counts). Either way each entry is visited once or twice.
    DataTextScanner inOrder(dataText_);
    QHash<QStringView, DataEntry> byName;
    qsizetype entryCount = -1; // known once the entries are indexed
    bool dataClean = true;
    const auto indexEntries = [&] {
        DataTextScanner scan(dataText_);
        QList<DataEntry> found;
        for (DataEntry e; scan.next(&e);) found.append(e);
        byName.reserve(found.size());
        for (auto it = found.crbegin(); it != found.crend(); ++it)
            byName.insert(scan.name(*it), *it);
        entryCount = found.size();
        dataClean = scan.restIsBlank();
    };

    DataCollection* values = allData();
    DataCollection* names = valueList();
    // Filled for the first time: room for every name at once.
    if (values->Count() == 0) {
        const qsizetype expected = nameList_.count(QLatin1Char('('));
        values->reserve(expected);
        names->reserve(expected);
    }
    QString problem;
    qsizetype listed = 0;
    qsizetype p = 0;
    while (p < nameList_.size()) {
        const qsizetype e = findChar(nameList_, u')', p);
        if (nameList_[p] != QLatin1Char('(') || e < 0) {
            problem = QStringLiteral("its list of names is damaged");
            break;
        }
        const QStringView name = QStringView(nameList_).mid(p + 1, e - p - 1);
        p = e + 1;
        DataEntry entry;
        if (entryCount < 0 && !(inOrder.next(&entry) && inOrder.name(entry) == name))
            indexEntries();
        if (entryCount >= 0) {
            const auto it = byName.constFind(name);
            if (it == byName.cend()) {
                problem = QStringLiteral("the name ") + quoted(name.toString()) +
                          QStringLiteral(" has no value");
                break;
            }
            entry = *it;
        }
        if (!values->putAt(listed, inOrder.value(entry), name)) {
            problem = QStringLiteral("the name ") + quoted(name.toString()) +
                      QStringLiteral(" is listed twice");
            break;
        }
        names->putAt(listed, name);
        ++listed;
    }
    if (problem.isEmpty()) {
        DataEntry more;
        const bool extra = entryCount < 0 ? inOrder.next(&more) || !inOrder.restIsBlank()
                                          : !dataClean || listed != entryCount;
        if (extra) problem = QStringLiteral("its line of values holds more than its list of names");
    }
    if (!problem.isEmpty() && lastError_.isEmpty()) notReadWhole(problem);
    return listed;
}

void DataStore::getDataValues() {
    lastError_.clear();
    // The collections are filled again in place and then cut to what was read: an entry the
    // file still holds at the same place is kept as it is, so reading a file again costs little
    // more than comparing it with what the last read found.
    const qsizetype read = readFile() ? parseIntoCollections() : 0;
    allData()->truncate(read);
    valueList()->truncate(read);
}

void DataStore::addDataValue(const QString& name) {
    lastError_.clear();
    if (refused(name)) return;
    getDataValues();
    if (!lastError_.isEmpty()) return;
    if (nameList_.contains(name)) {
        // With AutomaticRewrite an entry of exactly this name gets the new value; a name that
        // only occurs inside another is refused either way, as is any name without it.
        if (automaticRewrite && nameList_.contains(QLatin1Char('(') + name + QLatin1Char(')'))) {
            rewriteDataValue(name);
            return;
        }
        lastError_ = QStringLiteral("The value name ") + quoted(name) +
                     QStringLiteral(" is ambiguous: it is already in the data file, or part of a "
                                    "name there; nothing was written");
        if (!automaticRewrite && messageHook_)
            messageHook_(QStringLiteral("DataRet Object Error"),
                         QStringLiteral("Error, Ambiguous or Semi-Ambiguous Value Name"));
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
