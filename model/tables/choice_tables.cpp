/*
 * Holds fixed lists of names and codes and uses them to fill drop-downs, to find the row of a code
 * and to judge stored values. The Init functions load the constant rows into file-local tables, so
 * each must run before the fillers, look-ups and checks that read its table. The remaining
 * validators work on number ranges and text forms instead, and the remote-base ones share a first
 * step that settles empty and "NONE". A validator answers 0 for a good value, and the rejections
 * made here are 8.
 */
#include "model/tables/choice_tables.h"

#include "model/tables/table_text.h"
#include "model/validators.h"

namespace kvx {

namespace {

NameCodeTable radioTypes, yaesuTypes, meterTypes, analogAlarmTypes, portAccessModes;
NameCodeTable scheduleHours, scheduleDays, scheduleMonths, scheduleWeeks;
NameCodeTable tailMessageChoices, totResetPoints;

// A code is not a row position: code 6 is absent, so "Kenwood G707" is the sixth row but has code
// 7. Look-ups have to search for the code and cannot use it as an index.
constexpr RowData RadioTypeRows[] = {
    {"Kenwood Serial", "1"},
    {"Icom", "2"},
    {"Yaesu", "3"},
    {"Kenwood V7A", "4"},
    {"Brennick", "5"},
    {"Kenwood G707", "7"},
    {"Kenwood TM-271/281", "8"},
    {"Kenwood TM-V71/D710", "9"},
};
constexpr RowData YaesuTypeRows[] = {
    {"Non-Yaesu", "0"}, {"FT-100D", "1"}, {"FT-817", "2"},
    {"FT-847", "3"},    {"FT-857", "4"},  {"FT-897", "5"},
};
constexpr RowData MeterTypeRows[] = {
    {"OFF", "0"},     {"Volts", "1"}, {"Amps", "2"},    {"Watts", "3"},
    {"Degrees", "4"}, {"MPH", "5"},   {"Percent", "6"},
};
constexpr RowData AnalogAlarmTypeRows[] = {{"Disabled", "0"}, {"Low", "1"}, {"High", "2"}};
constexpr RowData PortAccessModeRows[] = {{"Carrier", "0"}, {"Tone & Carrier", "1"}};
// Codes are two characters wide and compared as text, so "07" is found and "7" is not. "Disabled"
// and "Every Hour" use 25 and 99, which lie outside the real hours 00 to 23.
constexpr RowData ScheduleHourRows[] = {
    {"Disabled", "25"}, {"Every Hour", "99"}, {"12 AM", "00"}, {"1 AM", "01"},  {"2 AM", "02"},
    {"3 AM", "03"},     {"4 AM", "04"},       {"5 AM", "05"},  {"6 AM", "06"},  {"7 AM", "07"},
    {"8 AM", "08"},     {"9 AM", "09"},       {"10 AM", "10"}, {"11 AM", "11"}, {"12 PM", "12"},
    {"1 PM", "13"},     {"2 PM", "14"},       {"3 PM", "15"},  {"4 PM", "16"},  {"5 PM", "17"},
    {"6 PM", "18"},     {"7 PM", "19"},       {"8 PM", "20"},  {"9 PM", "21"},  {"10 PM", "22"},
    {"11 PM", "23"},
};
// The rows stand in display order: Sunday comes first although its code is 7, and "Everyday" comes
// last with code 0.
constexpr RowData ScheduleDayRows[] = {
    {"Sunday", "7"}, {"Monday", "1"},   {"Tuesday", "2"},  {"Wednesday", "3"}, {"Thursday", "4"},
    {"Friday", "5"}, {"Saturday", "6"}, {"Weekdays", "8"}, {"Weekends", "9"},  {"Everyday", "0"},
};
constexpr RowData ScheduleMonthRows[] = {
    {"EveryMonth", "0"}, {"January", "1"},   {"February", "2"}, {"March", "3"},
    {"April", "4"},      {"May", "5"},       {"June", "6"},     {"July", "7"},
    {"August", "8"},     {"September", "9"}, {"October", "10"}, {"November", "11"},
    {"December", "12"},
};
constexpr RowData ScheduleWeekRows[] = {
    {"1st", "1"}, {"2nd", "2"}, {"3rd", "3"}, {"4th", "4"}, {"5th", "5"},
};
constexpr RowData TailMessageRows[] = {{"NONE", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}};
constexpr RowData TOTResetRows[] = {
    {"After COS", "0"},      {"After CT Seg 1", "1"}, {"After CT Seg 2", "2"},
    {"After CT Seg 3", "3"}, {"After CT Seg 4", "4"},
};

// Any row number means the code exists; only the -1 of a failed search becomes 8.
int isInvalidCode(const NameCodeTable& table, const QString& code) {
    return table.findCode(code) == -1 ? 8 : 0;
}

// The shared start of the remote-base memory checks: empty is wrong everywhere, "NONE" is an
// unset memory, allowed only from memory 11 on. Returns -1 when the field's own rule decides.
int remoteBaseVerdict(const QString& value, int memoryNumber) {
    if (value.isEmpty()) return 8;
    // For memory 11 "NONE" ends the check with 0; for memory 10 the same text goes on to the
    // field's own rule.
    if (value == QLatin1String("NONE") && memoryNumber > 10) return 0;
    return -1;
}

int isInvalidRBNumber(const QString& value, int memoryNumber, int min, int max) {
    const int verdict = remoteBaseVerdict(value, memoryNumber);
    // Both 0 and 8 are final, so the test is for >= 0. With > 0 an accepted "NONE" would go on to
    // the range check.
    return verdict >= 0 ? verdict : IsInvalidNumber(value, min, max);
}

} // namespace

// Each reference is bound to its table above, so readers see the rows as soon as the matching Init
// function has run, and cannot change them.
const NameCodeTable& RadioTypes = radioTypes;
const NameCodeTable& YaesuTypes = yaesuTypes;
const NameCodeTable& MeterTypes = meterTypes;
const NameCodeTable& AnalogAlarmTypes = analogAlarmTypes;
const NameCodeTable& PortAccessModes = portAccessModes;
const NameCodeTable& ScheduleHours = scheduleHours;
const NameCodeTable& ScheduleDays = scheduleDays;
const NameCodeTable& ScheduleMonths = scheduleMonths;
const NameCodeTable& ScheduleWeeks = scheduleWeeks;
const NameCodeTable& TailMessageChoices = tailMessageChoices;
const NameCodeTable& TOTResetPoints = totResetPoints;

void InitRadioTypeTables() {
    radioTypes.assign(RadioTypeRows);
    yaesuTypes.assign(YaesuTypeRows);
}
void InitMeterTypeTable() {
    meterTypes.assign(MeterTypeRows);
}
void InitAnalogAlarmTypeTable() {
    analogAlarmTypes.assign(AnalogAlarmTypeRows);
}
void InitPortAccessModeTable() {
    portAccessModes.assign(PortAccessModeRows);
}
void InitScheduleHourTable() {
    scheduleHours.assign(ScheduleHourRows);
}
void InitScheduleDayTable() {
    scheduleDays.assign(ScheduleDayRows);
}
void InitScheduleMonthTable() {
    scheduleMonths.assign(ScheduleMonthRows);
}
void InitScheduleWeekTable() {
    scheduleWeeks.assign(ScheduleWeekRows);
}
void InitTailMessageTable() {
    tailMessageChoices.assign(TailMessageRows);
}
void InitTOTResetTable() {
    totResetPoints.assign(TOTResetRows);
}

ListItems RadioTypeComboItems() {
    return radioTypes.items();
}
ListItems YaesuTypeComboItems() {
    return yaesuTypes.items();
}
ListItems MeterTypeComboItems() {
    return meterTypes.items();
}
ListItems AnalogAlarmTypeComboItems() {
    return analogAlarmTypes.items();
}
ListItems MeterNumberComboItems() {
    // The numbered lists are generated from their range, so these fillers do not depend on an Init
    // call.
    return NumberedItems(1, 8);
}
ListItems MeterAlarmNumberComboItems() {
    return NumberedItems(1, 8);
}
ListItems CourtesyToneNumberComboItems() {
    return NumberedItems(1, 10);
}
ListItems PortAccessModeComboItems() {
    return portAccessModes.items();
}
ListItems SetpointNumberComboItems() {
    return NumberedItems(1, 20);
}
ListItems ScheduleDayComboItems() {
    return scheduleDays.items();
}
ListItems ScheduleMonthComboItems() {
    return scheduleMonths.items();
}
ListItems ScheduleHourComboItems() {
    return scheduleHours.items();
}
ListItems ScheduleWeekComboItems() {
    return scheduleWeeks.items();
}
ListItems MinuteComboItems() {
    // The third argument is the width of the text: minute 5 is shown as "05" while its item number
    // stays 5.
    return NumberedItems(0, 59, 2);
}
ListItems TOTResetComboItems() {
    return totResetPoints.items();
}
ListItems TailMessageComboItems() {
    return tailMessageChoices.items();
}

// The result is a row and not the code: "7" gives 6, and "6" gives -1.
int FindRadioTypeCode(const QString& code) {
    return radioTypes.findCode(code);
}
int FindYaesuTypeCode(const QString& code) {
    return yaesuTypes.findCode(code);
}
int FindMeterTypeCode(const QString& code) {
    return meterTypes.findCode(code);
}
int FindAnalogAlarmTypeCode(const QString& code) {
    return analogAlarmTypes.findCode(code);
}
int FindPortAccessModeCode(const QString& code) {
    return portAccessModes.findCode(code);
}
int FindTailMessageCode(const QString& code) {
    return tailMessageChoices.findCode(code);
}

int IsInvalidScheduleDay(const QString& code) {
    return isInvalidCode(scheduleDays, code);
}
int IsInvalidScheduleMonth(const QString& code) {
    return isInvalidCode(scheduleMonths, code);
}
int IsInvalidScheduleHour(const QString& code) {
    return isInvalidCode(scheduleHours, code);
}
int IsInvalidScheduleWeek(const QString& code) {
    return isInvalidCode(scheduleWeeks, code);
}

int IsInvalidRBFrequency(const QString& value, int memoryNumber) {
    const int verdict = remoteBaseVerdict(value, memoryNumber);
    if (verdict >= 0) return verdict;
    // Only the characters 0 to 9 pass, so a decimal point, a sign or a blank is rejected: "146520"
    // is good, "146.520" is not.
    for (QChar c : value)
        if (c < u'0' || c > u'9') return 8;
    return 0;
}
QString FrequencyWithoutOffset(const QString& freqString) {
    const QLatin1String none("NONE");
    // The size test excludes a plain "NONE", which has no digits in front and marks an unset
    // memory, not one that lacks its offset.
    if (freqString.size() <= none.size() || !freqString.endsWith(none)) return {};
    // "146520NONE" has ten characters and loses four, which leaves "146520". The remaining
    // characters are not checked to be digits.
    return freqString.chopped(none.size());
}

int IsInvalidRBCTCSSCode(const QString& value, int memoryNumber) {
    return isInvalidRBNumber(value, memoryNumber, 0, 49);
}
int IsInvalidRBCTCSSMode(const QString& value, int memoryNumber) {
    return isInvalidRBNumber(value, memoryNumber, 0, 2);
}
int IsInvalidRBMode(const QString& value, int memoryNumber) {
    return isInvalidRBNumber(value, memoryNumber, 1, 5);
}

int IsInvalidTripValue(const QString& value) {
    // Has to come first, because value[0] below needs at least one character.
    if (value.isEmpty()) return 8;
    // Only one leading letter is dropped: "A500" is checked as "500", while "AA500" still carries
    // a letter into the number check.
    const QString rest = (value[0] == u'A' || value[0] == u'a') ? value.mid(1) : value;
    return IsInvalidNumberLong(rest, 0, 35000);
}

int IsInvalidIDSpeakTime(const QString& seconds, const QString& minutes) {
    // Seconds are checked before minutes, so a value out of range fails even when minutes is 0.
    // The upper end of 15300 seconds is 255 minutes.
    if (IsInvalidNumber(seconds, 0, 15300) != 0) return 8;
    double limit = 0;
    if (!tables_text::ReadsAsNumber(minutes, &limit)) return 8;
    // Zero has to leave here; the comparison below would otherwise accept nothing but 0 seconds.
    if (limit == 0) return 0;
    // Minutes are converted to seconds: with 3 minutes the limit is 180, so 180 seconds pass and
    // 181 fail.
    return seconds.toInt() <= limit * 60 ? 0 : 8;
}

} // namespace kvx
