/*
 * Describes the keys of kvx.ini in one table and reads and writes them through it. A setting's
 * number picks its row, and the row gives the section, key name, index count, kind of value and
 * defaults. Text from the file is converted or checked by that kind, and unusable text gives way
 * to a default or, for window placement, to an unset field. Placement is stored in twips and
 * turned into pixels only when applied. Writes are gathered in a change object and saved together,
 * and a failed save is shown to the user.
 */
#include "storage/program_settings.h"

#include "model/regular_file.h"
#include "model/seams/interaction.h"
#include "model/seams/programfolder.h"
#include "model/settings_model.h"
#include "model/text.h"
#include "model/validators.h"
#include "storage/ini.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kvx {

namespace {

// Sizes and positions beyond a million pixels are no window's.
constexpr double LargestTwips = 1e6 * TwipsPerPixel;

// For mistakes in the table or in a call, which are programming errors. Bad text in the file does
// not come here; the readers answer it with a default or an empty optional.
[[noreturn]] void misuse(const ProgramSettingRow& row, const char* what) {
    throw std::logic_error("kvx.ini key " + row.key.toStdString() + ": " + what);
}

// Divides as double so that lround sees the fraction. Halves go away from zero: half a pixel
// becomes 1, minus half a pixel becomes -1.
int twipsToPixels(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / TwipsPerPixel));
}

// Each row as its setting's number says, with sections and defaults that fit its indices.
void checkRows(const std::vector<ProgramSettingRow>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const ProgramSettingRow& row = rows[i];
        // ProgramSettingOf uses the setting's number as the position in the table, so a row out of
        // order would silently read and write another setting's key.
        if (static_cast<size_t>(row.setting) != i) misuse(row, "out of its place in the table");
        // A list holds either one entry shared by all indices or one entry per index. Window Width
        // has three sections for its count of 3; COM%1 has one section for its count of 8.
        const auto fits = [&](qsizetype n) { return n == 1 || n == row.count; };
        if (row.count < 1 || !fits(row.sections.size())) misuse(row, "sections and count differ");
        if (!row.defaults.isEmpty() && !fits(row.defaults.size()))
            misuse(row, "defaults and count differ");
        // With a single section only the key name can tell the indices apart; without %1 they
        // would all share one key. Rows with a section per index may repeat the name.
        if (row.count > 1 && row.sections.size() == 1 && !row.key.contains(QLatin1String("%1")))
            misuse(row, "indexed key without %1");
        if ((row.value == ProgramValue::AccessCode) != (row.keys.max > 0))
            misuse(row, "a code's length is for codes only");
    }
}

} // namespace

QString ProgramSettingsFile() {
    return programFile(QStringLiteral("kvx.ini"));
}

// ---- the table

const std::vector<ProgramSettingRow>& ProgramSettings() {
    // Built and checked on the first call and then kept, so references to its rows stay valid. If
    // the check throws, the table is not kept and the next call builds and checks it again.
    static const std::vector<ProgramSettingRow> rows = [] {
        using S = ProgramSetting;
        using V = ProgramValue;
        const QStringList main{QStringLiteral("Main")};
        // The order matters: a PlacedWindow's number is the index, counted from 1, so 1 is Main, 2
        // is Update and 3 is Manualsend.
        const QStringList windows{QStringLiteral("Main"), QStringLiteral("Update"),
                                  QStringLiteral("Manualsend")};
        const QStringList ports{QStringLiteral("Ports")};
        const QStringList factory{QStringLiteral("FactoryCodes")};
        std::vector<ProgramSettingRow> t = {
            {S::LastKDFile, main, "LastKDFile(%1)", 10, V::Text, {""}},
            {S::WindowWidth, windows, "Window Width", 3, V::Twips, {}},
            {S::WindowHeight, windows, "Window Height", 3, V::Twips, {}},
            {S::WindowTop, windows, "Window Top", 3, V::Twips, {}},
            {S::WindowLeft, windows, "Window Left", 3, V::Twips, {}},
            {S::WindowState, windows, "Window State", 3, V::WindowState, {}},
            {S::DTMFDelay, main, "DTMFDelay", 1, V::Delay, {"0"}},
            {S::TxTemp, main, "TxTemp", 1, V::Delay, {"0"}},
            {S::WhichSend, main, "WhichSend", 1, V::Port, {"0"}},
            {S::ComPort, main, "ComPort", 1, V::Port, {"0"}},
            {S::DTMFComPort, main, "DTMFComPort", 1, V::Port, {"0"}},
            {S::SerialDelay, main, "SerialDelay", 1, V::Delay, {"0"}},
            {S::MemFile, main, "MemFile", 1, V::Text, {""}},
            // The usual USB adapters first, the motherboard's ports last.
            {S::ComDevice,
             ports,
             "COM%1",
             8,
             V::Device,
             {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyACM1", "/dev/ttyS0",
              "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"}},
            // The codes the controller leaves the factory with.
            {S::FactoryUnlock,
             factory,
             "Unlock%1",
             3,
             V::AccessCode,
             {"17406", "27406", "37406"},
             range::CurrentPortUnlock},
            {S::FactoryLock, factory, "Lock", 1, V::AccessCode, {"D"}, range::Lock},
            {S::FactoryTerminator,
             factory,
             "Terminator",
             1,
             V::AccessCode,
             {"#"},
             range::Terminator},
            {S::FactoryAnswerCode,
             factory,
             "AnswerCode",
             1,
             V::AccessCode,
             {"7259"},
             range::AnswerCode},
        };
        checkRows(t);
        return t;
    }();
    return rows;
}

const ProgramSettingRow& ProgramSettingOf(ProgramSetting setting) {
    // A negative number becomes a huge size_t here, so the one comparison below catches both ends.
    const auto i = static_cast<size_t>(setting);
    const std::vector<ProgramSettingRow>& rows = ProgramSettings();
    if (i >= rows.size()) throw std::out_of_range("no kvx.ini key " + std::to_string(i));
    return rows[i];
}

// Indices count from 1. Index 2 of Window Width gives Update, while index 2 of COM%1 gives Ports,
// the one section its indices share.
QString ProgramSettingRow::section(int index) const {
    if (index < 1 || index > count)
        throw std::out_of_range("kvx.ini key " + key.toStdString() + " has no index " +
                                std::to_string(index));
    return sections.size() == 1 ? sections[0] : sections[index - 1];
}

QString ProgramSettingRow::keyName(int index) const {
    section(index); // checks the index
    // Index 3 of COM%1 gives COM3. A key without the marker is returned as it is, because arg()
    // warns when there is nothing to replace.
    return key.contains(QLatin1String("%1")) ? key.arg(index) : key;
}

// An empty optional means the row has no default, which differs from a default of empty text.
// Index 5 of COM%1 gives /dev/ttyS0.
std::optional<QString> ProgramSettingRow::defaultValue(int index) const {
    section(index);
    if (defaults.isEmpty()) return std::nullopt;
    return defaults.size() == 1 ? defaults[0] : defaults[index - 1];
}

// ---- reading

std::optional<int> ProgramNumber(const QString& text, ProgramValue kind) {
    double lo = 0, hi = 0, v = 0;
    switch (kind) {
    case ProgramValue::Port:
    case ProgramValue::Delay:
        // Val reports no failure here, so for these two kinds only the range check below can
        // refuse a text.
        v = RoundHalfEven(Val(text));
        // A port must fit 16 signed bits, so 32768 is refused and not wrapped. A delay runs from 0
        // to the largest 32-bit int.
        lo = kind == ProgramValue::Port ? std::numeric_limits<qint16>::min() : 0.0;
        hi = kind == ProgramValue::Port ? std::numeric_limits<qint16>::max()
                                        : std::numeric_limits<qint32>::max();
        break;
    case ProgramValue::Twips:
    case ProgramValue::WindowState: {
        bool ok = false;
        v = text.toDouble(&ok); // C locale: "1234.5", "-150", "1e3"
        // The whole text must be a number: "150px" is refused, not read as 150.
        if (!ok) return std::nullopt;
        v = RoundHalfEven(v);
        lo = kind == ProgramValue::Twips ? -LargestTwips : 0;
        hi = kind == ProgramValue::Twips ? LargestTwips : 2;
        break;
    }
    default:
        throw std::logic_error("not a numeric kind of kvx.ini value");
    }
    // Must come before the cast, since casting a double that does not fit an int is undefined. The
    // test is negated because comparisons with NaN are false, so v < lo || v > hi would let NaN
    // through.
    if (!(v >= lo && v <= hi)) return std::nullopt; // NaN too
    return static_cast<int>(v);
}

// Gives the text as ReadSetting returns it, with no default from the table; the callers apply the
// fallback that suits the kind.
QString ReadProgramSettingText(ProgramSetting setting, int index) {
    const ProgramSettingRow& row = ProgramSettingOf(setting);
    return ReadSetting(row.section(index), row.keyName(index), ProgramSettingsFile(),
                       IniKind::ProgramSettings);
}

QString ReadProgramString(ProgramSetting setting, int index) {
    const ProgramSettingRow& row = ProgramSettingOf(setting);
    const QString text = ReadProgramSettingText(setting, index);
    switch (row.value) {
    case ProgramValue::Text:
        return text;
    case ProgramValue::Device:
        // An emptied device key counts as unset: an empty COM3 gives /dev/ttyACM0.
        return text.isEmpty() ? row.defaultValue(index).value_or(QString()) : text;
    case ProgramValue::AccessCode: {
        // Upper-cased before the check, so a "d" typed in the file is checked and returned as "D".
        // A code that fails the check is replaced whole by its default; a bad Unlock2 gives 27406.
        const QString code = AsciiUpper(text);
        return IsInvalidDTMFString(code, row.keys) == 0
                   ? code
                   : row.defaultValue(index).value_or(QString());
    }
    default:
        misuse(row, "is a number, not a text");
    }
}

int ReadProgramNumber(ProgramSetting setting, int index) {
    const ProgramSettingRow& row = ProgramSettingOf(setting);
    if (row.value != ProgramValue::Port && row.value != ProgramValue::Delay &&
        row.value != ProgramValue::Twips && row.value != ProgramValue::WindowState)
        misuse(row, "is a text, not a number");
    const std::optional<QString> fallback = row.defaultValue(index);
    // The window rows are numbers but have no defaults, so they end here; ReadWindowPlacement
    // reads them instead and can leave a field unset.
    if (!fallback) misuse(row, "has no default number");
    return ProgramNumber(ReadProgramSettingText(setting, index), row.value)
        .value_or(fallback->toInt());
}

// ---- window placement

WindowPlacement WindowPlacement::ofPixels(const QRect& geometry, Qt::WindowStates states) {
    WindowPlacement p;
    p.width = geometry.width() * TwipsPerPixel;
    p.height = geometry.height() * TwipsPerPixel;
    p.top = geometry.y() * TwipsPerPixel;
    p.left = geometry.x() * TwipsPerPixel;
    // Minimized is tested first, so a window with both flags is stored as 1. Maximized alone is 2,
    // anything else 0.
    p.state = states & Qt::WindowMinimized ? 1 : states & Qt::WindowMaximized ? 2 : 0;
    return p;
}

QRect WindowPlacement::pixelsOver(const QRect& geometry) const {
    QRect g = geometry;
    // moveLeft and moveTop keep the size, where setLeft and setTop would shift one edge and change
    // it. An unset field leaves that part of the given geometry alone.
    if (left) g.moveLeft(twipsToPixels(*left));
    if (top) g.moveTop(twipsToPixels(*top));
    if (width) g.setWidth(twipsToPixels(*width));
    if (height) g.setHeight(twipsToPixels(*height));
    return g;
}

// Chooses field by field, so a placement holding only a width takes the rest from base. The test
// is for presence, not value: a stored left of 0 still wins.
WindowPlacement WindowPlacement::orElse(const WindowPlacement& base) const {
    WindowPlacement p;
    p.width = width ? width : base.width;
    p.height = height ? height : base.height;
    p.top = top ? top : base.top;
    p.left = left ? left : base.left;
    p.state = state ? state : base.state;
    return p;
}

WindowPlacement ReadWindowPlacement(PlacedWindow window) {
    const int i = static_cast<int>(window);
    const auto read = [i](ProgramSetting s) {
        return ProgramNumber(ReadProgramSettingText(s, i), ProgramSettingOf(s).value);
    };
    // A window under a pixel wide or high could not be found again.
    const auto size = [&](ProgramSetting s) {
        // Applies to sizes only, since positions may rightly be zero or negative. Half a pixel
        // rounds to 1 and is kept; anything smaller leaves the field unset.
        std::optional<int> v = read(s);
        return v && twipsToPixels(*v) >= 1 ? v : std::nullopt;
    };
    WindowPlacement p;
    p.width = size(ProgramSetting::WindowWidth);
    p.height = size(ProgramSetting::WindowHeight);
    p.top = read(ProgramSetting::WindowTop);
    p.left = read(ProgramSetting::WindowLeft);
    p.state = read(ProgramSetting::WindowState);
    return p;
}

QPoint CentredPlace(const QSize& size, const QRect& owner, const QRect& workArea) {
    const QRect over = owner.isValid() ? owner : workArea;
    QRect r(QPoint(0, 0), size);
    r.moveCenter(over.center());
    // The order of the moves decides who wins. With a work area from 0 to 1023 and a window 1200
    // wide, moveRight puts the left edge at -176 and moveLeft then brings it back to 0, so the
    // overhang is on the right.
    if (workArea.isValid()) {
        // The top-left corner wins where the window is larger than the work area.
        r.moveRight(std::min(r.right(), workArea.right()));
        r.moveBottom(std::min(r.bottom(), workArea.bottom()));
        r.moveLeft(std::max(r.left(), workArea.left()));
        r.moveTop(std::max(r.top(), workArea.top()));
    }
    return r.topLeft();
}

// ---- writing

ProgramSettingsChange& ProgramSettingsChange::set(ProgramSetting setting, const QString& value,
                                                  int index) {
    const ProgramSettingRow& row = ProgramSettingOf(setting);
    // Only queues the key; the file is untouched until write(). A bad index throws here, before
    // anything is saved, but the value is not checked against the row's kind.
    keys_.push_back({row.section(index), row.keyName(index), value});
    return *this;
}

ProgramSettingsChange& ProgramSettingsChange::set(PlacedWindow window,
                                                  const WindowPlacement& placement) {
    const int i = static_cast<int>(window);
    const std::pair<ProgramSetting, const std::optional<int>&> values[] = {
        {ProgramSetting::WindowWidth, placement.width},
        {ProgramSetting::WindowHeight, placement.height},
        {ProgramSetting::WindowTop, placement.top},
        {ProgramSetting::WindowLeft, placement.left},
        {ProgramSetting::WindowState, placement.state}};
    // An unset field queues nothing, so whatever the file holds for that key stays.
    for (const auto& [setting, value] : values)
        if (value) set(setting, QString::number(*value), i);
    return *this;
}

bool ProgramSettingsChange::write() const {
    if (keys_.empty()) return true;
    const QString file = ProgramSettingsFile();
    // A file that exists but cannot be read is not replaced by these keys alone.
    QString why;
    std::optional<IniDocument> doc =
        IniDocument::loadForUpdate(file, IniKind::ProgramSettings, &why);
    bool ok = doc.has_value();
    if (ok) {
        // The call stands before && ok so that each key is tried even after one was refused. One
        // refusal keeps ok false and prevents the save, so the file never receives just some of
        // the keys.
        for (const Key& k : keys_) ok = doc->write(k.section, k.key, k.value) && ok;
        if (!ok) why = QStringLiteral("A value cannot be stored in the file.");
    }
    if (ok && doc->save(file, &why)) return true;
    ReportUnwritableFile(file, why);
    return false;
}

bool WriteProgramSetting(ProgramSetting setting, const QString& value, int index) {
    // Loads and saves the file for this one key. To store several together, chain set() calls on
    // one ProgramSettingsChange.
    return ProgramSettingsChange().set(setting, value, index).write();
}

bool WriteWindowPlacement(PlacedWindow window, const WindowPlacement& placement) {
    return ProgramSettingsChange().set(window, placement).write();
}

bool CheckProgramSettingsFile() {
    const QString file = ProgramSettingsFile();
    QString reason;
    // The kind of file is tested first, so the size is judged only for what passes that test.
    // QFileInfo gives a missing file the size 0, which is within the limit.
    if (IsNonRegularFile(file))
        reason = QStringLiteral("It is ") + NotRegularFileWords() + QStringLiteral(".");
    else if (QFileInfo(file).size() > LargestIniFile)
        reason = TooLargeWords();
    else
        return true;
    MsgBox(QStringLiteral("The settings file is not used:") + CrLf + file + CrLf + CrLf + reason +
               CrLf + CrLf +
               QStringLiteral("KVX starts with its default settings and cannot keep your "
                              "settings until it is removed."),
           Buttons::OK, Icon::Exclamation, QStringLiteral("Settings File Error"));
    return false;
}

void ReportUnwritableFile(const QString& file, const QString& reason, const QString& after) {
    // An empty reason is replaced by a general hint, so the message always says something about
    // the cause.
    const QString why =
        !reason.isEmpty()
            ? reason
            : QStringLiteral("Check that the folder exists and that you may write to it.");
    MsgBox(QStringLiteral("The file could not be written:") + CrLf + file + CrLf + CrLf + why +
               (after.isEmpty() ? QString() : CrLf + CrLf + after),
           Buttons::OK, Icon::Exclamation, QStringLiteral("File Write Error"));
}

} // namespace kvx
