#pragma once
// Our own INI layer with the profile-string rules every caller relies on:
// - section and key names match without regard to case;
// - a read value is trimmed, cut at 254 characters, and the word "Default" (exact case) or a
//   missing key, section or file reads as "";
// - writing an existing key changes only its value, in place; every other byte of the file is
//   kept (its line ends too); a new key goes at the end of its section, a new section at the end
//   of the file; a deleted key leaves its section in place;
// - new lines end in CR LF; LF alone is accepted when reading;
// - a name or value holding CR or LF (or a name that would not read back) is refused;
// - every write replaces the whole file atomically (temporary file, then rename) and a write
//   that cannot be made is reported to the caller with the reason; a new file is readable by
//   its owner only; a link in place of one of the program's own files is replaced, a user's
//   database is written where its link points (model/regular_file.h);
// - only regular files are read or written: a folder, device or pipe at the path reads as an
//   empty file (without being opened) and is never written;
// - a file larger than LargestIniFile is never read: it reads as an empty file and is never
//   written, so that no file can make the program's memory grow without bound.
//
// The file's bytes are kept as they are; only names and values are converted, as Latin-1 for
// databases and UTF-8 for the program settings file.

#include "model/seams/errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kvx {

enum class IniKind {
    Database,        // *.dat: Latin-1
    ProgramSettings, // kvx.ini: UTF-8
};

// Longest value a read returns.
inline constexpr int IniValueLimit = 254;

// True when a database value can hold the character: a line break would end the value's line,
// and a character beyond Latin-1 would be written as another one.
bool FitsDatabaseValue(QChar c);

// The largest database or kvx.ini read: 4 MB, over a hundred times a real database (about
// 30 KB with every key).
inline constexpr qint64 LargestIniFile = 4 * 1024 * 1024;

// "It is larger than 4 MB, ...": why a file over LargestIniFile is refused, as a sentence.
QString TooLargeWords();

// A whole INI file in memory: parse once, read and change many keys, write once.
class IniDocument {
public:
    explicit IniDocument(IniKind kind = IniKind::Database);

    // The file's content; a missing or unreadable file, or one that is not a regular file,
    // gives an empty document.
    static IniDocument load(const QString& path, IniKind kind = IniKind::Database);
    // The file's content for a change: nullopt when the file exists but cannot be read, is
    // not a regular file or is too large, so that a write never replaces a file it could not
    // see; `why` then receives the reason as a sentence. A link in place of one of the
    // program's own files that leads to no regular file gives an empty document: the write
    // replaces the link.
    static std::optional<IniDocument>
    loadForUpdate(const QString& path, IniKind kind = IniKind::Database, QString* why = nullptr);
    static IniDocument parse(const QByteArray& bytes, IniKind kind = IniKind::Database);

    IniKind kind() const { return kind_; }

    // The value with the profile-string rules (trimmed, 254 characters, "Default" → "").
    QString read(const QString& section, const QString& key) const;
    bool contains(const QString& section, const QString& key) const;
    bool containsSection(const QString& section) const;

    // Sets the value; false (document unchanged) when a name or the value cannot be stored.
    bool write(const QString& section, const QString& key, const QString& value);
    // Deletes the key (its section stays); false only for a name that cannot be stored.
    bool remove(const QString& section, const QString& key);

    QByteArray toBytes() const;
    // Replaces the file atomically; false when it cannot be written or something other than
    // a regular file stands at the path (nothing is changed then), with the reason as a
    // sentence in `why`. A new file is readable and writable by its owner only.
    bool save(const QString& path, QString* why = nullptr) const;

private:
    // A line is a piece of one of the document's two buffers: the file as read, or the text
    // written since. Lines, sections and the two look-up tables hold offsets and numbers only,
    // so that the document takes a small multiple of the file's size whatever its shape.
    enum Eol : quint8 { NoEol, EndsLf, EndsCrLf };
    struct Line {
        quint32 start = 0;
        quint32 length : 29 = 0;
        quint32 added : 1 = 0; // in added_, else in source_
        quint32 eol : 2 = NoEol;
        qint32 valueStart = -1; // after the "="; -1 when the line is no key
    };
    struct Section {
        Line header; // "[Name]" as found; length 0 for the lines before any section
        std::vector<Line> lines;
    };
    // Open addressing: each slot holds a section's number + 1 (0: empty), or a key's section
    // number + 1 and its line; only the first section of a name, and the first key of a name in
    // it, are found.
    struct KeySlot {
        quint32 section = 0;
        quint32 line = 0;
    };

    QByteArrayView text(const Line& line) const;
    QByteArray name(const Section& section) const; // folded; "" for the lines before any
    QByteArray keyName(const Line& line) const;    // folded; "" when the line is no key
    Line addText(const QByteArray& text, Eol eol, qint32 valueStart);
    int findSection(const QByteArray& foldedName) const;
    const Line* findLine(const QString& section, const QString& key) const;
    int findKey(int section, const QByteArray& foldedKey) const; // line, or -1
    void indexSection(int section);
    void indexKey(int section, int line);
    void indexKeys(int section);
    void reindexKeys();
    void growKeySlots(size_t keys);
    bool encodeName(const QString& name, QByteArray& out) const;
    bool encodeValue(const QString& value, QByteArray& out) const;
    QString decode(const QByteArray& bytes) const;
    void endLastLine();
    int insertPosition(const Section& s) const;

    IniKind kind_;
    bool bom_ = false;              // a UTF-8 file that had a byte order mark keeps it
    QByteArray source_;             // the file as read
    QByteArray added_;              // the text of lines written since
    std::vector<Section> sections_; // sections_[0]: the lines before the first section
    std::vector<quint32> sectionSlots_;
    size_t sectionCount_ = 0;
    std::vector<KeySlot> keySlots_;
    size_t keyCount_ = 0;
};

// Reads one key from the file; "" when the key, its section or the file is missing.
QString ReadSetting(const QString& section, const QString& key, const QString& file,
                    IniKind kind = IniKind::Database);

// Writes one key (creating the file and section when needed); Success or Failure. Failure when
// the file cannot be written or the name or value cannot be stored; the caller reports it.
// `why` receives the reason as a sentence.
[[nodiscard]] int WriteSetting(const QString& section, const QString& key, const QString& value,
                               const QString& file, IniKind kind = IniKind::Database,
                               QString* why = nullptr);
// The null value: deletes the key.
[[nodiscard]] int WriteSetting(const QString& section, const QString& key, std::nullopt_t,
                               const QString& file, IniKind kind = IniKind::Database,
                               QString* why = nullptr);

} // namespace kvx
