#pragma once
// The small choice tables behind the editors' drop-down lists and the loader's checks: remote
// base radios, analog meters and alarms, port access modes, the scheduler, tail messages and
// time-out reset points, with their fillers, look-ups and field validators.

#include "model/tables/name_code_table.h"

namespace kvx {

// Built once at start-up; read-only afterwards. Codes are compared as text.
extern const NameCodeTable& RadioTypes;         // RadioType; no code "6"
extern const NameCodeTable& YaesuTypes;         // YaesuType
extern const NameCodeTable& MeterTypes;         // Meter
extern const NameCodeTable& AnalogAlarmTypes;   // MeterAlarmType
extern const NameCodeTable& PortAccessModes;    // PLAccess
extern const NameCodeTable& ScheduleHours;      // Hours: "Disabled" 25, "Every Hour" 99, "00".."23"
extern const NameCodeTable& ScheduleDays;       // DOW
extern const NameCodeTable& ScheduleMonths;     // MonthToRun
extern const NameCodeTable& ScheduleWeeks;      // Week
extern const NameCodeTable& TailMessageChoices; // TailMessageNum
extern const NameCodeTable& TOTResetPoints;     // TOTReset

void InitRadioTypeTables(); // RadioTypes and YaesuTypes
void InitMeterTypeTable();
void InitAnalogAlarmTypeTable();
void InitPortAccessModeTable();
void InitScheduleHourTable();
void InitScheduleDayTable();
void InitScheduleMonthTable();
void InitScheduleWeekTable();
void InitTailMessageTable();
void InitTOTResetTable();

// Filler contents (text, item number), in the order shown.
ListItems RadioTypeComboItems();
ListItems YaesuTypeComboItems();
ListItems MeterTypeComboItems();
ListItems AnalogAlarmTypeComboItems();
ListItems MeterNumberComboItems();        // "1".."8"
ListItems MeterAlarmNumberComboItems();   // "1".."8"
ListItems CourtesyToneNumberComboItems(); // "1".."10"
ListItems PortAccessModeComboItems();
ListItems SetpointNumberComboItems(); // "1".."20"
ListItems ScheduleDayComboItems();
ListItems ScheduleMonthComboItems();
ListItems ScheduleHourComboItems();
ListItems ScheduleWeekComboItems();
ListItems MinuteComboItems(); // "00".."59" with 0..59
ListItems TOTResetComboItems();
ListItems TailMessageComboItems();

// Row of the code, compared exactly, or -1.
int FindRadioTypeCode(const QString& code);
int FindYaesuTypeCode(const QString& code);
int FindMeterTypeCode(const QString& code);
int FindAnalogAlarmTypeCode(const QString& code);
int FindPortAccessModeCode(const QString& code);
int FindTailMessageCode(const QString& code);

// 0 when the code is one of the table's codes, else 8.
int IsInvalidScheduleDay(const QString& code);
int IsInvalidScheduleMonth(const QString& code);
int IsInvalidScheduleHour(const QString& code);
int IsInvalidScheduleWeek(const QString& code);

// Remote-base memory fields; memories 11 to 40 may hold "NONE" (unset), 1 to 10 may not.
int IsInvalidRBFrequency(const QString& value, int memoryNumber); // digits only
int IsInvalidRBCTCSSCode(const QString& value, int memoryNumber); // 0..49
int IsInvalidRBCTCSSMode(const QString& value, int memoryNumber); // 0..2
int IsInvalidRBMode(const QString& value, int memoryNumber);      // 1..5
// A memory whose frequency is set while its offset is not chosen keeps "NONE" in the offset
// digit's place ("146520NONE"): it is kept, and not uploaded while it stays so. The frequency
// digits of such a FreqString; a null string for any other value.
QString FrequencyWithoutOffset(const QString& freqString);

// A meter trip value 0..35000, optionally preceded by "A" or "a".
int IsInvalidTripValue(const QString& value);
// Pending ID speech time (seconds, 0..15300) no longer than the pending ID time (minutes);
// minutes 0 sets no further limit.
int IsInvalidIDSpeakTime(const QString& seconds, const QString& minutes);

} // namespace kvx
