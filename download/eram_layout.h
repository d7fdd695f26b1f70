#pragma once
// The order of the fields in a main memory image, section by section, EramLineCount lines in
// all (tests/download/test_eram_decoder.cpp holds each section's first line). Each section
// carries the location text that a failure inside it reports; its fields name their kind,
// the setting they feed and any rule that replaces particular values.

#include "model/key_registry.h"

#include <QString>
#include <vector>

namespace kvx {

struct SettingsModel;

enum class ImageFieldKind {
    Text,             // 1 line, the value text unchanged
    Trimmed,          // 1 line, without leading and trailing blanks
    Number,           // 1 line, the number the text begins with
    Word,             // 2 lines, low byte first
    BlankWord,        // a word written after one blank
    SignedWord,       // 2 lines, two's complement; a negative value is written "A" + magnitude
    Calibration,      // a word in which a byte 255 adds nothing
    Prefix,           // `size` lines of character codes ended by "0"; the last never kept
    RemoteBasePrefix, // 6 lines; 252, 253 and "0" dropped
    CWList,           // 15 CW codes cut to `length`
    VoiceList,        // 22 vocabulary words cut to `length`
    MessageList,      // 10 one-byte vocabulary codes ended by 0
    MacroList,        // `size` macro function bytes with the escape 255, ended by 0
    MacroKeyCode,     // 5 lines of packed DTMF keys ended by 0
    DTMFMemory,       // 11 key characters ended by 255
    RemoteBaseMemory, // 8 lines of frequency and offset characters
    SetPoint,         // 4 bytes of a single-precision number
    MeterType,        // a word mapped to a meter type code
    IDExtras,         // 1 line; a byte 255 stands for no choice
    DayRule,          // 1 line feeding DOW, Monthly and Week of the same setpoint
    Skip,             // `size` lines read and not used
};

enum class FieldRule {
    None,
    FlagElseZero,    // any text but "0" and "1" becomes "0"
    EmptyIf255,      // a value whose number is 255 becomes ""
    ZeroIf255,       // a value whose number is 255 becomes "0"
    Text255IsZero,   // the value text "255" becomes "0"
    MeterAlarmType,  // 255 becomes "0"; "20", "21", "22" become their last digit
    AtMost90,        // a whole number above 90 becomes "90"
    MacroAbove90Is1, // a number above 90 becomes "1"
    ZeroIs0000,      // the value 0 becomes "0000"
    EmptyIsZero,     // an empty result becomes "0"
    Hour,            // 255 becomes "", 254 "0A"; then padded to two characters
    Minute,          // 255 becomes ""; then padded to two characters
    ScheduledMacro,  // below 1 becomes "01", 255 ""; then padded to two characters
};

using SettingAccessor = QString& (*)(SettingsModel&, int index);

struct ImageField {
    ImageFieldKind kind;
    SettingAccessor setting = nullptr; // nullptr: read and not used
    int first = 1;                     // indexes first .. first + count - 1
    int count = 1;
    int size = 0; // lines of one Prefix, MacroList or Skip instance
    FieldRule rule = FieldRule::None;
    SettingAccessor length = nullptr; // CW and voice lists: the length of the same index
};

struct ImageSection {
    const char* location;
    std::vector<ImageField> fields;
};

// Lines one instance of a field takes.
int InstanceLines(const ImageField& field);
int SectionLines(const ImageSection& section);

// The sections in file order.
const std::vector<ImageSection>& EramLayout();

// The settings one instance of the field feeds at `index`: its own, or the three a day rule
// feeds; none for a field read and not used.
std::vector<SettingAccessor> FedSettings(const ImageField& field);
// Whether a field of the image feeds element `element` of the setting `key`.
bool ImageFeeds(const DatabaseKey& key, int element);
// The settings the image does not carry, or the elements from which on it carries none, each
// with the reason.
const std::vector<SettingReason>& SettingsOutsideTheImage();

inline constexpr int EramLineCount = 3763;
// Tokens in one CW identification, words (two lines each) in one voice identification.
inline constexpr int CWListTokens = 15;
inline constexpr int VoiceListWords = 22;

} // namespace kvx
