#pragma once
// The program's own settings file, kvx.ini in the program folder. ProgramSettings() is the one
// list of what it holds: each key's section, name, kind of value and default; every read and
// write of the file names a row of it. Each read opens the file (nothing is cached); a change
// replaces the file once, and a change that cannot be written is told in a box, never lost
// silently. The file holds the factory access codes: a new one is readable by its owner only.
// Its text is UTF-8 (it holds paths).
//
// Window sizes and positions are kept in twips, TwipsPerPixel to a pixel, each window's in a
// section of its own.

#include "model/validators.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kvx {

// kvx.ini in the program folder.
QString ProgramSettingsFile();

// What a key holds, and so how its text reads. Port and Delay take the leading decimal number
// of the text, a fraction to the nearest whole number (halves to even).
enum class ProgramValue {
    Text,        // as stored: a path, or a delay as the user typed it
    Port,        // 16-bit signed
    Delay,       // milliseconds, 0 to 2147483647
    Twips,       // a decimal number of twips: a window's size or position
    WindowState, // a decimal number: 0 normal, 1 minimised, 2 maximised
    Device,      // a device path; empty reads as the default
    AccessCode,  // DTMF keys, upper-cased, as many as `keys` allows
};

// The rows of ProgramSettings(), in its order; named after their keys.
enum class ProgramSetting {
    LastKDFile, // the recent databases, 1 the most recent
    WindowWidth,
    WindowHeight,
    WindowTop,
    WindowLeft,
    WindowState, // the five indexed by PlacedWindow
    DTMFDelay,   // the link's inter-digit delay (DTMFDigitDelay), not the database setting
    TxTemp,
    WhichSend,
    ComPort,
    DTMFComPort,
    SerialDelay,
    MemFile,   // the last main-memory dump: written, never read
    ComDevice, // the device behind COM n
    FactoryUnlock,
    FactoryLock,
    FactoryTerminator,
    FactoryAnswerCode,
};

// The windows that keep their placement in kvx.ini: the index of the five placement keys.
enum class PlacedWindow { Main = 1, Update = 2, ManualSend = 3 };

// One key of kvx.ini, or a family of keys told apart by an index from 1 to count: the index
// picks the section where the row names one per index, and stands for "%1" in the key.
struct ProgramSettingRow {
    ProgramSetting setting;
    QStringList sections; // one, or one per index
    QString key;
    int count;
    ProgramValue value;
    // What reads where the key is missing or holds no value of its kind: one default for
    // every index, one per index, or none, where the caller keeps what it has.
    QStringList defaults;
    KeyCount keys{}; // an AccessCode's fewest and most keys: those of the code it stands in for

    // Each throws std::out_of_range naming the key for an index outside 1 to count.
    QString section(int index = 1) const;
    QString keyName(int index = 1) const;
    std::optional<QString> defaultValue(int index = 1) const;
};

// Every key of kvx.ini, one row per ProgramSetting in its order.
const std::vector<ProgramSettingRow>& ProgramSettings();
const ProgramSettingRow& ProgramSettingOf(ProgramSetting setting);

// The value a text gives a key of a numeric kind (Port, Delay, Twips, WindowState); nullopt
// where it gives none (a number out of the kind's range; for Twips and WindowState also text
// that is not a number). Port and Delay take the leading number, so text without one gives 0.
std::optional<int> ProgramNumber(const QString& text, ProgramValue kind);

// The key's text as stored, trimmed; "" when it, its section or the file is missing.
QString ReadProgramSettingText(ProgramSetting setting, int index = 1);
// A key of kind Text, Device or AccessCode as its kind reads it, else its default.
QString ReadProgramString(ProgramSetting setting, int index = 1);
// A key of kind Port or Delay as its kind reads it, else its default.
int ReadProgramNumber(ProgramSetting setting, int index = 1);
// Reading a key as a kind it does not hold throws std::logic_error naming the key.

// A window's size and position in twips and its state, as kvx.ini keeps them. A value that is
// missing leaves the window's own.
inline constexpr int TwipsPerPixel = 15;
struct WindowPlacement {
    std::optional<int> width, height, top, left; // twips
    std::optional<int> state;                    // 0 normal, 1 minimised, 2 maximised

    // A window at `geometry` (pixels) in `states` (minimised wins over maximised).
    static WindowPlacement ofPixels(const QRect& geometry, Qt::WindowStates states);
    // `geometry` (pixels) with the size and position this placement holds put in.
    QRect pixelsOver(const QRect& geometry) const;
    // These values, and `base`'s where these are missing.
    WindowPlacement orElse(const WindowPlacement& base) const;
};

// A missing key, or one that is not a number (or is a size under a pixel, or a state other
// than 0 to 2), is missing from the placement.
WindowPlacement ReadWindowPlacement(PlacedWindow window);

// Where a window of `size` opens while kvx.ini holds no place for it: centred over its
// owner's rectangle (the work area's when there is no owner), moved back onto the work area
// where it would stick out.
QPoint CentredPlace(const QSize& size, const QRect& owner, const QRect& workArea);

// A change of several keys, written in one replacement of the file.
class ProgramSettingsChange {
public:
    ProgramSettingsChange& set(ProgramSetting setting, const QString& value, int index = 1);
    // The values the placement holds; a missing one is left as the file has it.
    ProgramSettingsChange& set(PlacedWindow window, const WindowPlacement& placement);
    // false, after a box naming the file, when it could not be written.
    bool write() const;

private:
    struct Key {
        QString section, key, value;
    };
    std::vector<Key> keys_;
};

// One key; false, after the box, when it could not be written.
bool WriteProgramSetting(ProgramSetting setting, const QString& value, int index = 1);
bool WriteWindowPlacement(PlacedWindow window, const WindowPlacement& placement);

// Called once at start-up: when something other than a regular file stands where kvx.ini
// belongs, or a file too large to read, says so in a box and returns false. Every read then gives
// "" and every write fails with its box; the file is never opened, so nothing waits on a pipe.
bool CheckProgramSettingsFile();

// The "File Write Error" box for a file that could not be written (kvx.ini, a database,
// error.log, or one a command must write before it starts), with the reason as a sentence (the
// system's words, such as "Read-only file system."); without one it says what to check. `after`,
// when given, ends the box in a paragraph of its own.
void ReportUnwritableFile(const QString& file, const QString& reason = {},
                          const QString& after = {});

} // namespace kvx
