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
#include <QHash>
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
    struct Line {
        QByteArray text; // without its line end
        QByteArray eol;  // "\r\n", "\n" or "" (last line without an end)
        QByteArray key;  // lower-case key name; empty when the line is not a key
        int valueStart = -1;
    };
    struct Section {
        QByteArray header; // "[Name]" line as found; empty for the lines before any section
        QByteArray headerEol;
        std::vector<Line> lines;
        QHash<QByteArray, int> keyIndex; // first line of each key
        void reindex();
        int insertPosition() const;
    };

    const Section* findSection(const QByteArray& name) const;
    const Line* findLine(const QString& section, const QString& key) const;
    bool encodeName(const QString& name, QByteArray& out) const;
    bool encodeValue(const QString& value, QByteArray& out) const;
    QString decode(const QByteArray& bytes) const;
    void endLastLine();

    IniKind kind_;
    QByteArray bom_;                // kept in front of a UTF-8 file that had one
    std::vector<Section> sections_; // sections_[0]: the lines before the first section
    QHash<QByteArray, int> sectionIndex_;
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
