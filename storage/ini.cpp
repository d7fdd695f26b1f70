#include "storage/ini.h"

#include "model/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace kvx {

namespace {

const QByteArray CrLf = QByteArrayLiteral("\r\n");
const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArray trimmedBytes(const QByteArray& b) {
    qsizetype from = 0, to = b.size();
    while (from < to && isBlank(b[from])) ++from;
    while (to > from && isBlank(b[to - 1])) --to;
    return b.mid(from, to - from);
}

QString trimmedText(const QString& s) {
    qsizetype from = 0, to = s.size();
    while (from < to && (s[from] == u' ' || s[from] == u'\t')) ++from;
    while (to > from && (s[to - 1] == u' ' || s[to - 1] == u'\t')) --to;
    return s.mid(from, to - from);
}

// Names compare without regard to the case of ASCII letters (names are ASCII).
QByteArray foldCase(QByteArray b) {
    for (char& c : b)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return b;
}

bool holdsLineBreak(const QString& s) {
    return s.contains(u'\r') || s.contains(u'\n');
}

// Name inside "[...]": up to the closing bracket (or the end of the line), trimmed.
QByteArray sectionName(const QByteArray& trimmedHeader) {
    const qsizetype close = trimmedHeader.indexOf(']');
    const QByteArray inner = close < 0 ? trimmedHeader.mid(1) : trimmedHeader.mid(1, close - 1);
    return trimmedBytes(inner);
}

} // namespace

void IniDocument::Section::reindex() {
    keyIndex.clear();
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (!lines[i].key.isEmpty() && !keyIndex.contains(lines[i].key))
            keyIndex.insert(lines[i].key, i);
}

// After the section's last line that is not blank, so that the blank lines separating it from
// the next section stay where they are.
int IniDocument::Section::insertPosition() const {
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i)
        if (!trimmedBytes(lines[i].text).isEmpty()) return i + 1;
    return 0;
}

IniDocument::IniDocument(IniKind kind) : kind_(kind) {
    sections_.emplace_back();
}

IniDocument IniDocument::parse(const QByteArray& input, IniKind kind) {
    IniDocument doc(kind);
    QByteArray bytes = input;
    if (kind == IniKind::ProgramSettings && bytes.startsWith(Utf8Bom)) {
        doc.bom_ = Utf8Bom;
        bytes.remove(0, Utf8Bom.size());
    }
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', pos);
        Line line;
        if (nl < 0) {
            line.text = bytes.mid(pos);
            pos = bytes.size();
        } else {
            line.text = bytes.mid(pos, nl - pos);
            line.eol = QByteArrayLiteral("\n");
            if (line.text.endsWith('\r')) {
                line.text.chop(1);
                line.eol = CrLf;
            }
            pos = nl + 1;
        }
        const QByteArray trimmed = trimmedBytes(line.text);
        if (trimmed.startsWith('[')) {
            Section section;
            section.header = line.text;
            section.headerEol = line.eol;
            doc.sections_.push_back(std::move(section));
            const QByteArray name = foldCase(sectionName(trimmed));
            if (!doc.sectionIndex_.contains(name))
                doc.sectionIndex_.insert(name, static_cast<int>(doc.sections_.size()) - 1);
            continue;
        }
        const qsizetype eq = line.text.indexOf('=');
        if (eq >= 0) {
            line.key = foldCase(trimmedBytes(line.text.left(eq)));
            line.valueStart = static_cast<int>(eq) + 1;
        }
        doc.sections_.back().lines.push_back(std::move(line));
    }
    for (Section& s : doc.sections_) s.reindex();
    return doc;
}

std::optional<IniDocument> IniDocument::loadForUpdate(const QString& path, IniKind kind) {
    QFile file;
    switch (OpenRegularForReading(file, path)) {
    case FileOpen::Missing:
        return IniDocument(kind);
    case FileOpen::Opened:
        break;
    case FileOpen::NotRegular:
    case FileOpen::Failed:
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return parse(bytes, kind);
}

IniDocument IniDocument::load(const QString& path, IniKind kind) {
    if (path.isEmpty()) return IniDocument(kind);
    return loadForUpdate(path, kind).value_or(IniDocument(kind));
}

QString IniDocument::decode(const QByteArray& bytes) const {
    if (kind_ == IniKind::Database) return QString::fromLatin1(bytes);
    // fromUtf8 would drop a value's leading U+FEFF as if it were a byte order mark.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(bytes);
}

bool IniDocument::encodeValue(const QString& value, QByteArray& out) const {
    if (holdsLineBreak(value)) return false;
    if (kind_ == IniKind::ProgramSettings) {
        out = value.toUtf8();
        return true;
    }
    for (QChar c : value)
        if (c.unicode() > 0xFF) // would be written as something else
            return false;
    out = value.toLatin1();
    return true;
}

bool IniDocument::encodeName(const QString& name, QByteArray& out) const {
    QByteArray bytes;
    if (!encodeValue(name, bytes)) return false;
    out = trimmedBytes(bytes);
    return !out.isEmpty();
}

const IniDocument::Section* IniDocument::findSection(const QByteArray& name) const {
    const auto it = sectionIndex_.constFind(foldCase(name));
    return it == sectionIndex_.cend() ? nullptr : &sections_[*it];
}

const IniDocument::Line* IniDocument::findLine(const QString& section, const QString& key) const {
    QByteArray sectionBytes, keyBytes;
    if (!encodeName(section, sectionBytes) || !encodeName(key, keyBytes)) return nullptr;
    const Section* s = findSection(sectionBytes);
    if (!s) return nullptr;
    const auto it = s->keyIndex.constFind(foldCase(keyBytes));
    return it == s->keyIndex.cend() ? nullptr : &s->lines[*it];
}

QString IniDocument::read(const QString& section, const QString& key) const {
    const Line* line = findLine(section, key);
    if (!line) return {};
    QByteArray raw = line->text.mid(line->valueStart);
    // A CR ends the value (a file cut after the CR of its last line, or a stray one): no value
    // holds one, and what is read must be writable again.
    if (const qsizetype cr = raw.indexOf('\r'); cr >= 0) raw.truncate(cr);
    QString value = decode(trimmedBytes(raw)).left(IniValueLimit);
    if (value == QLatin1String("Default")) // the word a missing key used to read as
        return {};
    return trimmedText(value);
}

bool IniDocument::contains(const QString& section, const QString& key) const {
    return findLine(section, key) != nullptr;
}

bool IniDocument::containsSection(const QString& section) const {
    QByteArray bytes;
    return encodeName(section, bytes) && findSection(bytes) != nullptr;
}

// Gives the document's last line a line end before anything is added after it.
void IniDocument::endLastLine() {
    Section& last = sections_.back();
    if (!last.lines.empty()) {
        if (last.lines.back().eol.isEmpty()) last.lines.back().eol = CrLf;
    } else if (!last.header.isEmpty() && last.headerEol.isEmpty()) {
        last.headerEol = CrLf;
    }
}

bool IniDocument::write(const QString& section, const QString& key, const QString& value) {
    QByteArray sectionBytes, keyBytes, valueBytes;
    if (!encodeName(section, sectionBytes) || sectionBytes.contains(']') ||
        !encodeName(key, keyBytes) || keyBytes.contains('=') || keyBytes.startsWith('[') ||
        !encodeValue(value, valueBytes))
        return false;

    const QByteArray folded = foldCase(keyBytes);
    Line line;
    line.key = folded;
    line.valueStart = static_cast<int>(keyBytes.size()) + 1;
    line.text = keyBytes + '=' + valueBytes;
    line.eol = CrLf;

    const auto found = sectionIndex_.constFind(foldCase(sectionBytes));
    if (found == sectionIndex_.cend()) {
        // New section at the end of the file, after a blank line when the file has content.
        endLastLine();
        Section& last = sections_.back();
        const bool fileHasContent = sections_.size() > 1 || !last.lines.empty();
        if (fileHasContent &&
            (last.lines.empty() || !trimmedBytes(last.lines.back().text).isEmpty()))
            last.lines.push_back(Line{QByteArray(), CrLf, QByteArray(), -1});
        Section added;
        added.header = '[' + sectionBytes + ']';
        added.headerEol = CrLf;
        added.lines.push_back(std::move(line));
        added.reindex();
        sections_.push_back(std::move(added));
        sectionIndex_.insert(foldCase(sectionBytes), static_cast<int>(sections_.size()) - 1);
        return true;
    }

    Section& s = sections_[*found];
    const auto existing = s.keyIndex.constFind(folded);
    if (existing != s.keyIndex.cend()) {
        Line& old = s.lines[*existing];
        old.text = old.text.left(old.valueStart) + valueBytes; // the name keeps its spelling
        return true;
    }
    const int at = s.insertPosition();
    if (at == static_cast<int>(s.lines.size()) && &s == &sections_.back())
        endLastLine();
    else if (at == 0 && s.headerEol.isEmpty())
        s.headerEol = CrLf;
    s.lines.insert(s.lines.begin() + at, std::move(line));
    // Only the lines after the new one move: rebuilding the whole index here made saving into
    // a long section quadratic.
    if (at + 1 < static_cast<int>(s.lines.size()))
        for (int& i : s.keyIndex)
            if (i >= at) ++i;
    s.keyIndex.insert(folded, at);
    return true;
}

bool IniDocument::remove(const QString& section, const QString& key) {
    QByteArray sectionBytes, keyBytes;
    if (!encodeName(section, sectionBytes) || !encodeName(key, keyBytes)) return false;
    const auto found = sectionIndex_.constFind(foldCase(sectionBytes));
    if (found == sectionIndex_.cend()) return true;
    Section& s = sections_[*found];
    const QByteArray folded = foldCase(keyBytes);
    const auto before = s.lines.size();
    std::erase_if(s.lines, [&](const Line& l) { return l.key == folded; });
    if (s.lines.size() != before) s.reindex();
    return true;
}

QByteArray IniDocument::toBytes() const {
    QByteArray out = bom_;
    for (const Section& s : sections_) {
        if (!s.header.isEmpty()) out += s.header + s.headerEol;
        for (const Line& l : s.lines) out += l.text + l.eol;
    }
    return out;
}

bool IniDocument::save(const QString& path) const {
    // A folder, device or pipe at the path is never replaced by a file.
    if (path.isEmpty() || IsNonRegularFile(path)) return false;
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Databases hold the access codes and kvx.ini the factory codes.
    if (isNew) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = toBytes();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString ReadSetting(const QString& section, const QString& key, const QString& file, IniKind kind) {
    return IniDocument::load(file, kind).read(section, key);
}

namespace {
int update(const QString& file, IniKind kind, const auto& change) {
    if (file.isEmpty()) return Failure;
    std::optional<IniDocument> doc = IniDocument::loadForUpdate(file, kind);
    if (!doc || !change(*doc)) return Failure;
    return doc->save(file) ? Success : Failure;
}
} // namespace

int WriteSetting(const QString& section, const QString& key, const QString& value,
                 const QString& file, IniKind kind) {
    return update(file, kind, [&](IniDocument& d) { return d.write(section, key, value); });
}

int WriteSetting(const QString& section, const QString& key, std::nullopt_t, const QString& file,
                 IniKind kind) {
    if (!QFileInfo::exists(file)) // nothing to delete; no file is created for it
        return file.isEmpty() ? Failure : Success;
    return update(file, kind, [&](IniDocument& d) { return d.remove(section, key); });
}

} // namespace kvx
