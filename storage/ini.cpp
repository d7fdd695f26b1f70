/*
 * Parses INI text into sections and lines, finds keys through two hash tables and puts the bytes
 * back together with untouched lines exactly as they were. A line is a range into either the
 * loaded bytes or a second buffer for new text, so changing a value redirects one line. Sections
 * must be indexed before keys, since keys are indexed just for the section that a name finds. Key
 * slots hold line positions, so a change that moves key lines must rebuild them. Plain reading
 * takes an unreadable file as empty, while updating refuses it, so that a save cannot wipe it.
 */
#include "storage/ini.h"

#include "model/regular_file.h"
#include "model/text.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstring>

namespace kvx {

namespace {

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Strips blanks and tabs but no CR. Text of blanks alone gives an empty result, because the second
// loop stops where the first one ended.
QByteArray trimmedBytes(const QByteArray& b) {
    qsizetype from = 0, to = b.size();
    while (from < to && isBlank(b[from])) ++from;
    while (to > from && isBlank(b[to - 1])) --to;
    return b.mid(from, to - from);
}

// QString::trimmed() would also take other white space, such as a no-break space, which may belong
// to a value.
QString trimmedText(const QString& s) {
    qsizetype from = 0, to = s.size();
    while (from < to && (s[from] == u' ' || s[from] == u'\t')) ++from;
    while (to > from && (s[to - 1] == u' ' || s[to - 1] == u'\t')) --to;
    return s.mid(from, to - from);
}

// Names compare without regard to the case of ASCII letters (names are ASCII).
QByteArray foldCase(QByteArray b) {
    // Bytes above 0x7F pass unchanged, so the letters of a UTF-8 sequence are not damaged.
    for (char& c : b)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return b;
}

bool holdsLineBreak(const QString& s) {
    return s.contains(u'\r') || s.contains(u'\n');
}

// Name inside "[...]": up to the closing bracket (or the end of the line), trimmed.
QByteArray sectionName(const QByteArray& trimmedHeader) {
    // "[ Main ] x" has its bracket at 7, so mid(1, 6) gives " Main ", trimmed to "Main"; what
    // follows the bracket is ignored.
    const qsizetype close = trimmedHeader.indexOf(']');
    const QByteArray inner = close < 0 ? trimmedHeader.mid(1) : trimmedHeader.mid(1, close - 1);
    return trimmedBytes(inner);
}

} // namespace

bool FitsDatabaseValue(QChar c) {
    // Latin-1 ends at 0xFF, and a line break would split the value into two lines of the file.
    return c != u'\r' && c != u'\n' && c.unicode() <= 0xFF;
}

namespace {

// FNV-1a over the bytes with ASCII letters folded, mixed with a section number for keys.
quint64 foldedHash(QByteArrayView bytes, quint64 seed = 0) {
    // Sections hash with seed 0 and keys with their section number plus one, so the same key name
    // in two sections usually starts at different slots.
    quint64 h = 1469598103934665603ull ^ (seed * 0x9E3779B97F4A7C15ull);
    for (char c : bytes) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

// Slots for n entries at most three quarters full: a power of two.
size_t slotsFor(size_t n) {
    // The extra 4 leaves room for one more entry: 11 entries fit 16 slots (48 < 48 is false), 12
    // need 32 (48 < 52). The size must be a power of two, as the lookups use size - 1 as a mask.
    size_t slots = 16;
    while (slots * 3 < n * 4 + 4) slots *= 2;
    return slots;
}

QByteArrayView trimmedView(QByteArrayView b) {
    qsizetype from = 0, to = b.size();
    while (from < to && isBlank(b[from])) ++from;
    while (to > from && isBlank(b[to - 1])) --to;
    return b.sliced(from, to - from);
}

} // namespace

IniDocument::IniDocument(IniKind kind) : kind_(kind) {
    // Section 0 has no header and holds the lines that stand before the first "[...]" line, so
    // sections_ is not empty and back() can be used.
    sections_.emplace_back();
    sectionSlots_.assign(slotsFor(1), 0);
    keySlots_.assign(slotsFor(0), KeySlot{});
}

// The view points into one of the two buffers. addText may move added_, so a view of an added line
// must not be kept across that call.
QByteArrayView IniDocument::text(const Line& line) const {
    const QByteArray& buffer = line.added ? added_ : source_;
    return QByteArrayView(buffer.constData() + line.start, line.length);
}

QByteArray IniDocument::name(const Section& section) const {
    // A header of length 0 marks the nameless first section; a real header holds at least "[".
    if (section.header.length == 0) return {};
    return foldCase(sectionName(trimmedView(text(section.header)).toByteArray()));
}

QByteArray IniDocument::keyName(const Line& line) const {
    // valueStart is the place just after the '=', and is negative for a line without one. For
    // "Name=5" it is 5, and the name is the first 4 bytes. There is no comment syntax: ";A=1" is a
    // key named ";a".
    if (line.valueStart < 0) return {};
    return foldCase(trimmedView(text(line).first(line.valueStart - 1)).toByteArray());
}

IniDocument::Line IniDocument::addText(const QByteArray& bytes, Eol eol, qint32 valueStart) {
    Line line;
    // Text is only appended. The old text of a replaced value stays in its buffer, but no line
    // refers to it and toBytes leaves it out.
    line.start = static_cast<quint32>(added_.size());
    line.length = static_cast<quint32>(bytes.size());
    line.added = 1;
    line.eol = eol;
    line.valueStart = valueStart;
    added_ += bytes;
    return line;
}

int IniDocument::findSection(const QByteArray& foldedName) const {
    const size_t mask = sectionSlots_.size() - 1;
    // Linear probing: a search ends at the name or at the first empty slot, so the table must keep
    // at least one slot empty.
    for (size_t i = foldedHash(foldedName) & mask;; i = (i + 1) & mask) {
        const quint32 slot = sectionSlots_[i];
        if (slot == 0) return -1;
        if (name(sections_[slot - 1]) == foldedName) return static_cast<int>(slot - 1);
    }
}

// The first section of each name is the one found; later ones of the same name are kept as
// they are but never read or written.
void IniDocument::indexSection(int section) {
    const QByteArray folded = name(sections_[section]);
    // A name already in the table keeps its first section; this also stops the same section from
    // entering twice.
    if (findSection(folded) >= 0) return;
    // Doubles the table above three quarters full: with 16 slots the 13th section makes 52 > 48
    // and the table grows to 32.
    if (++sectionCount_ * 4 > sectionSlots_.size() * 3) {
        std::vector<quint32> old = std::move(sectionSlots_);
        sectionSlots_.assign(old.size() * 2, 0);
        for (quint32 s : old)
            if (s != 0) {
                // The start slot depends on the table size, so each entry has to be placed anew.
                // The names are distinct, so finding a free slot is enough.
                const size_t mask = sectionSlots_.size() - 1;
                size_t i = foldedHash(name(sections_[s - 1])) & mask;
                while (sectionSlots_[i] != 0) i = (i + 1) & mask;
                sectionSlots_[i] = s;
            }
    }
    const size_t mask = sectionSlots_.size() - 1;
    size_t i = foldedHash(folded) & mask;
    while (sectionSlots_[i] != 0) i = (i + 1) & mask;
    // Stored plus one, because 0 marks an empty slot.
    sectionSlots_[i] = static_cast<quint32>(section + 1);
}

int IniDocument::findKey(int section, const QByteArray& foldedKey) const {
    const size_t mask = keySlots_.size() - 1;
    for (size_t i = foldedHash(foldedKey, section + 1) & mask;; i = (i + 1) & mask) {
        const KeySlot& slot = keySlots_[i];
        if (slot.section == 0) return -1;
        // The section is compared first, so slot.line is used only with the list it belongs to. It
        // must still be the key's current place in that list.
        if (slot.section == static_cast<quint32>(section + 1) &&
            keyName(sections_[section].lines[slot.line]) == foldedKey)
            return static_cast<int>(slot.line);
    }
}

void IniDocument::growKeySlots(size_t keys) {
    // Called with the count that includes the new key, so there is room before it is placed.
    if (keys * 4 <= keySlots_.size() * 3) return;
    std::vector<KeySlot> old = std::move(keySlots_);
    keySlots_.assign(slotsFor(keys), KeySlot{});
    const size_t mask = keySlots_.size() - 1;
    for (const KeySlot& slot : old) {
        if (slot.section == 0) continue;
        const Line& line = sections_[slot.section - 1].lines[slot.line];
        size_t i = foldedHash(keyName(line), slot.section) & mask;
        while (keySlots_[i].section != 0) i = (i + 1) & mask;
        keySlots_[i] = slot;
    }
}

void IniDocument::indexKey(int section, int line) {
    const QByteArray folded = keyName(sections_[section].lines[line]);
    // Lines without a name or without '=' are not indexed. Of several lines with the same key the
    // first is the one found; the later ones stay in the file.
    if (folded.isEmpty() || findKey(section, folded) >= 0) return;
    growKeySlots(++keyCount_);
    const size_t mask = keySlots_.size() - 1;
    size_t i = foldedHash(folded, section + 1) & mask;
    while (keySlots_[i].section != 0) i = (i + 1) & mask;
    keySlots_[i] = KeySlot{static_cast<quint32>(section + 1), static_cast<quint32>(line)};
}

void IniDocument::indexKeys(int section) {
    // Only the section a name finds is ever read or written.
    if (findSection(name(sections_[section])) != section) return;
    // Goes from the top down, which is what makes the first of several equal keys win.
    for (int i = 0; i < static_cast<int>(sections_[section].lines.size()); ++i)
        indexKey(section, i);
}

void IniDocument::reindexKeys() {
    // Sections keep their numbers when lines are removed, so their own table needs no rebuild.
    keyCount_ = 0;
    keySlots_.assign(slotsFor(0), KeySlot{});
    for (int s = 0; s < static_cast<int>(sections_.size()); ++s) indexKeys(s);
}

// After the section's last line that is not blank, so that the blank lines separating it from
// the next section stay where they are. Lines after that place hold no key, so inserting there
// moves no key that the table knows.
int IniDocument::insertPosition(const Section& s) const {
    for (int i = static_cast<int>(s.lines.size()) - 1; i >= 0; --i)
        if (!trimmedView(text(s.lines[i])).isEmpty()) return i + 1;
    // A section with no lines, or with blank ones alone, takes the new key directly under its
    // header.
    return 0;
}

IniDocument IniDocument::parse(const QByteArray& input, IniKind kind) {
    IniDocument doc(kind);
    doc.source_ = input; // shared, not copied
    qsizetype begin = 0;
    // A database gets no such check: there these three bytes stay part of the first line's text.
    if (kind == IniKind::ProgramSettings && input.startsWith(Utf8Bom)) {
        doc.bom_ = true;
        begin = Utf8Bom.size();
    }
    const char* data = input.constData();
    const qsizetype size = input.size();
    // Two passes over the lines: the first counts what each section holds, so that every
    // list is made at its size once; the second fills them.
    const auto eachLine = [&](const auto& visit) {
        qsizetype pos = begin;
        while (pos < size) {
            const char* nl = static_cast<const char*>(std::memchr(data + pos, '\n', size - pos));
            const qsizetype end = nl ? nl - data : size;
            qsizetype textEnd = end;
            Eol eol = NoEol;
            if (nl) {
                eol = EndsLf;
                // "A=1\r\n" has its '\n' at 4 and a CR at 3, so the text is the 3 bytes "A=1". The
                // test end > pos keeps an empty line from looking at the byte before it.
                if (end > pos && data[end - 1] == '\r') {
                    --textEnd;
                    eol = EndsCrLf;
                }
            }
            visit(pos, textEnd, eol);
            // A last line without '\n' is still visited, with NoEol; a file that ends in '\n' gets
            // no extra empty line.
            pos = nl ? end + 1 : size;
        }
    };
    const auto isHeader = [&](qsizetype from, qsizetype to) {
        // Trimmed first, so an indented "[" opens a section too, and a line like "[a=b" is a
        // header, not a key.
        const QByteArrayView t = trimmedView(QByteArrayView(data + from, to - from));
        return t.startsWith('[');
    };
    // Starts with one count, for the lines before the first header.
    std::vector<quint32> counts{0};
    size_t keys = 0;
    eachLine([&](qsizetype from, qsizetype to, Eol) {
        if (isHeader(from, to)) {
            counts.push_back(0);
            return;
        }
        ++counts.back();
        // Counts lines holding '=', duplicates and nameless ones included, so the key table is at
        // least large enough.
        keys += std::memchr(data + from, '=', to - from) != nullptr;
    });
    // Room for the sections a save adds (a database has 23), so that adding them does not
    // copy every section the file holds.
    doc.sections_.reserve(counts.size() + 32);
    doc.sections_.resize(counts.size());
    for (size_t i = 0; i < counts.size(); ++i) doc.sections_[i].lines.reserve(counts[i]);
    doc.sectionSlots_.assign(slotsFor(counts.size()), 0);
    doc.keySlots_.assign(slotsFor(keys), KeySlot{});

    size_t section = 0;
    eachLine([&](qsizetype from, qsizetype to, Eol eol) {
        Line line;
        line.start = static_cast<quint32>(from);
        line.length = static_cast<quint32>(to - from);
        line.eol = eol;
        if (isHeader(from, to)) {
            // Both passes use the same header test, so the number of headers met here matches the
            // sections made above.
            doc.sections_[++section].header = line;
            return;
        }
        // The first '=' divides name and value, so a value may hold further ones: "A=b=c" has
        // valueStart 2 and the value "b=c".
        if (const void* eq = std::memchr(data + from, '=', to - from))
            line.valueStart = static_cast<qint32>(static_cast<const char*>(eq) - (data + from)) + 1;
        doc.sections_[section].lines.push_back(line);
    });
    // Two loops, because indexKeys asks findSection whether this section is the first of its name,
    // which needs the section table filled.
    for (int s = 0; s < static_cast<int>(doc.sections_.size()); ++s) doc.indexSection(s);
    for (int s = 0; s < static_cast<int>(doc.sections_.size()); ++s) doc.indexKeys(s);
    return doc;
}

QString TooLargeWords() {
    return QStringLiteral("It is larger than 4 MB, the most KVX reads from a database or kvx.ini "
                          "(a database is about 30 KB).");
}

// Gives an empty document when there is nothing to keep, and nullopt when something is there that
// could not be read. The caller must not save after nullopt, or the old content would be lost.
std::optional<IniDocument> IniDocument::loadForUpdate(const QString& path, IniKind kind,
                                                      QString* why) {
    const auto refuse = [why](const QString& reason) -> std::optional<IniDocument> {
        if (why) *why = reason;
        return std::nullopt;
    };
    QFile file;
    QString systemReason;
    switch (OpenRegularForReading(file, path, LargestIniFile, &systemReason)) {
    case FileOpen::Missing:
        return IniDocument(kind);
    case FileOpen::Opened:
        break;
    case FileOpen::NotRegular:
        // A link in place of one of the program's own files, to a folder, device or pipe:
        // nothing of it is kept, the write puts a new file there.
        if (!IsNonRegularFile(path)) return IniDocument(kind);
        return refuse(QStringLiteral("It is ") + NotRegularFileWords() + QLatin1Char('.'));
    case FileOpen::TooLarge:
        return refuse(TooLargeWords());
    case FileOpen::Failed:
        return refuse(QStringLiteral("It could not be read: ") + systemReason + QLatin1Char('.'));
    }
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before an error, so the error state has to be checked before the
    // bytes are taken for the whole file.
    if (file.error() != QFileDevice::NoError)
        return refuse(QStringLiteral("It could not be read: ") + file.errorString() +
                      QLatin1Char('.'));
    return parse(bytes, kind);
}

// For reading alone: a refused file looks like an empty one here, so saving this document could
// replace content that was not read.
IniDocument IniDocument::load(const QString& path, IniKind kind) {
    if (path.isEmpty()) return IniDocument(kind);
    return loadForUpdate(path, kind).value_or(IniDocument(kind));
}

QString IniDocument::decode(const QByteArray& bytes) const {
    // Latin-1 gives each byte one character, so a database value goes back to the same bytes.
    if (kind_ == IniKind::Database) return QString::fromLatin1(bytes);
    // fromUtf8 would drop a value's leading U+FEFF as if it were a byte order mark.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(bytes);
}

// Writes to out only when it returns true.
bool IniDocument::encodeValue(const QString& value, QByteArray& out) const {
    if (holdsLineBreak(value)) return false;
    if (kind_ == IniKind::ProgramSettings) {
        out = value.toUtf8();
        return true;
    }
    // Checked before toLatin1, which would silently replace a character it cannot hold.
    for (QChar c : value)
        if (!FitsDatabaseValue(c)) return false;
    out = value.toLatin1();
    return true;
}

bool IniDocument::encodeName(const QString& name, QByteArray& out) const {
    QByteArray bytes;
    if (!encodeValue(name, bytes)) return false;
    out = trimmedBytes(bytes);
    // An empty or blank name is refused, so the nameless first section cannot be reached by read
    // or write.
    return !out.isEmpty();
}

// The pointer leads into the section's line list and holds only until the next write or remove.
const IniDocument::Line* IniDocument::findLine(const QString& section, const QString& key) const {
    QByteArray sectionBytes, keyBytes;
    if (!encodeName(section, sectionBytes) || !encodeName(key, keyBytes)) return nullptr;
    const int s = findSection(foldCase(sectionBytes));
    if (s < 0) return nullptr;
    const int line = findKey(s, foldCase(keyBytes));
    return line < 0 ? nullptr : &sections_[s].lines[line];
}

QString IniDocument::read(const QString& section, const QString& key) const {
    const Line* line = findLine(section, key);
    // A missing key and an empty value both read as empty text; contains tells them apart.
    if (!line) return {};
    QByteArrayView raw = text(*line).sliced(line->valueStart);
    // A CR ends the value (a file cut after the CR of its last line, or a stray one): no value
    // holds one, and what is read must be writable again.
    if (const qsizetype cr = raw.indexOf('\r'); cr >= 0) raw.truncate(cr);
    QString value = decode(trimmedView(raw).toByteArray()).left(IniValueLimit);
    if (value == QLatin1String("Default")) // the word a missing key used to read as
        return {};
    // Trimmed again because the cut at IniValueLimit can leave a blank at the end.
    return trimmedText(value);
}

bool IniDocument::contains(const QString& section, const QString& key) const {
    return findLine(section, key) != nullptr;
}

bool IniDocument::containsSection(const QString& section) const {
    QByteArray bytes;
    // True for a section without keys as well, since its header is enough.
    return encodeName(section, bytes) && findSection(foldCase(bytes)) >= 0;
}

// Gives the document's last line a line end before anything is added after it.
void IniDocument::endLastLine() {
    Section& last = sections_.back();
    if (!last.lines.empty()) {
        // If the section holds no lines, its header is the document's last line and gets the line
        // end instead.
        if (last.lines.back().eol == NoEol) last.lines.back().eol = EndsCrLf;
    } else if (last.header.length != 0 && last.header.eol == NoEol) {
        last.header.eol = EndsCrLf;
    }
}

bool IniDocument::write(const QString& section, const QString& key, const QString& value) {
    QByteArray sectionBytes, keyBytes, valueBytes;
    // Refuses names that would not read back: ']' would end the section name early, '=' would
    // split the key name, and a leading '[' would turn the line into a header. All checks come
    // before the first change, so a refusal leaves the document as it was.
    if (!encodeName(section, sectionBytes) || sectionBytes.contains(']') ||
        !encodeName(key, keyBytes) || keyBytes.contains('=') || keyBytes.startsWith('[') ||
        !encodeValue(value, valueBytes))
        return false;

    const QByteArray folded = foldCase(keyBytes);
    const qint32 valueStart = static_cast<qint32>(keyBytes.size()) + 1;
    const int found = findSection(foldCase(sectionBytes));
    if (found < 0) {
        // New section at the end of the file, after a blank line when the file has content.
        endLastLine();
        Section& last = sections_.back();
        const bool fileHasContent = sections_.size() > 1 || !last.lines.empty();
        // Adds the separating blank line unless the last one is already blank. A last section with
        // just a header counts as content and gets one too.
        if (fileHasContent &&
            (last.lines.empty() || !trimmedView(text(last.lines.back())).isEmpty()))
            last.lines.push_back(addText({}, EndsCrLf, -1));
        Section added;
        added.header = addText('[' + sectionBytes + ']', EndsCrLf, -1);
        added.lines.push_back(addText(keyBytes + '=' + valueBytes, EndsCrLf, valueStart));
        // May move the whole section list, so the reference last must not be used after this.
        sections_.push_back(std::move(added));
        const int s = static_cast<int>(sections_.size()) - 1;
        indexSection(s);
        indexKey(s, 0);
        return true;
    }

    Section& s = sections_[found];
    if (const int existing = findKey(found, folded); existing >= 0) {
        Line& old = s.lines[existing];
        // The name keeps its spelling.
        const QByteArray replaced = text(old).first(old.valueStart).toByteArray() + valueBytes;
        // The line keeps its place, name and line end, so the key table stays right. Blanks after
        // '=' go: "Name = 5" has valueStart 6, and writing 7 gives "Name =7".
        old = addText(replaced, static_cast<Eol>(old.eol), old.valueStart);
        return true;
    }
    const int at = insertPosition(s);
    if (at == static_cast<int>(s.lines.size()) && &s == &sections_.back())
        endLastLine();
    else if (at == 0 && s.header.length != 0 && s.header.eol == NoEol)
        s.header.eol = EndsCrLf;
    s.lines.insert(s.lines.begin() + at,
                   addText(keyBytes + '=' + valueBytes, EndsCrLf, valueStart));
    // Indexed after the insert, when the new line stands at its place.
    indexKey(found, at);
    return true;
}

bool IniDocument::remove(const QString& section, const QString& key) {
    QByteArray sectionBytes, keyBytes;
    // False means an unusable name; a section or key that is not there counts as removed.
    if (!encodeName(section, sectionBytes) || !encodeName(key, keyBytes)) return false;
    const int found = findSection(foldCase(sectionBytes));
    if (found < 0) return true;
    Section& s = sections_[found];
    const QByteArray folded = foldCase(keyBytes);
    const auto before = s.lines.size();
    // Takes out each line with this key, not just the first; otherwise the next duplicate would
    // become the value that is read. Lines without '=' have an empty name and do not match, as
    // folded is not empty.
    std::erase_if(s.lines, [&](const Line& l) { return keyName(l) == folded; });
    // The lines below a removed one have moved up, so the positions in the key table no longer
    // fit.
    if (s.lines.size() != before) reindexKeys();
    return true;
}

QByteArray IniDocument::toBytes() const {
    const auto eolBytes = [](quint32 eol) -> QByteArrayView {
        return eol == EndsCrLf ? QByteArrayView(CrLf.data(), CrLf.size())
               : eol == EndsLf ? QByteArrayView("\n", 1)
                               : QByteArrayView();
    };
    // Adds up the size first, so that the output buffer is allocated once.
    qsizetype size = bom_ ? Utf8Bom.size() : 0;
    const auto measure = [&](const Line& l) { size += l.length + eolBytes(l.eol).size(); };
    for (const Section& s : sections_) {
        if (s.header.length != 0) measure(s.header);
        for (const Line& l : s.lines) measure(l);
    }
    QByteArray out;
    out.reserve(size);
    if (bom_) out += Utf8Bom;
    const auto put = [&](const Line& l) {
        out += text(l);
        out += eolBytes(l.eol);
    };
    for (const Section& s : sections_) {
        if (s.header.length != 0) put(s.header);
        for (const Line& l : s.lines) put(l);
    }
    return out;
}

// On failure the reason is handed on with a closing full stop, added only if the system's words
// lack one.
bool IniDocument::save(const QString& path, QString* why) const {
    // Databases hold the access codes and kvx.ini the factory codes: a new file is readable by
    // its owner only.
    QString reason;
    if (ReplaceFileContent(path, toBytes(), &reason)) return true;
    if (why) *why = reason.endsWith(QLatin1Char('.')) ? reason : reason + QLatin1Char('.');
    return false;
}

QString ReadSetting(const QString& section, const QString& key, const QString& file, IniKind kind) {
    // Loads and parses the whole file for this one value; a caller that needs many should keep an
    // IniDocument.
    return IniDocument::load(file, kind).read(section, key);
}

namespace {
// The common path of both WriteSetting forms: load, change in memory, save. The file is replaced
// only after the load and the change have succeeded.
int update(const QString& file, IniKind kind, QString* why, const auto& change) {
    if (file.isEmpty()) return Failure;
    std::optional<IniDocument> doc = IniDocument::loadForUpdate(file, kind, why);
    if (!doc) return Failure;
    if (!change(*doc)) {
        if (why) *why = QStringLiteral("The value cannot be stored in the file.");
        return Failure;
    }
    return doc->save(file, why) ? Success : Failure;
}
} // namespace

int WriteSetting(const QString& section, const QString& key, const QString& value,
                 const QString& file, IniKind kind, QString* why) {
    return update(file, kind, why, [&](IniDocument& d) { return d.write(section, key, value); });
}

// Passing nullopt for the value deletes the key instead of storing an empty one.
int WriteSetting(const QString& section, const QString& key, std::nullopt_t, const QString& file,
                 IniKind kind, QString* why) {
    if (!SomethingAt(file)) // nothing to delete; no file is created for it
        return file.isEmpty() ? Failure : Success;
    return update(file, kind, why, [&](IniDocument& d) { return d.remove(section, key); });
}

} // namespace kvx
