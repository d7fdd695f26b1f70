#include "model/tables/program_init.h"

#include "model/tables/choice_tables.h"
#include "model/tables/init_dtmf.h"
#include "model/tables/init_ids.h"
#include "model/tables/init_macros.h"

namespace kvx {

namespace {
QString programVersion;
QString supportedFirmwarePrefix;
} // namespace

const QString& ProgramVersion = programVersion;
const QString& SupportedFirmwarePrefix = supportedFirmwarePrefix;

void InitProgram() {
    const QString major = QString::number(ProgramVersionMajor);
    const QString minor = QString::number(ProgramVersionMinor);
    const QString revision = QString::number(ProgramVersionRevision);
    programVersion = major + QLatin1Char('.') + minor + revision;
    supportedFirmwarePrefix = major + minor;

    InitTOTResetTable();
    InitRadioTypeTables();
    InitScheduleHourTable();
    InitScheduleDayTable();
    InitScheduleMonthTable();
    InitScheduleWeekTable();
    InitMacroFunctionTable();
    InitPortChoiceTable();
    InitMeterTypeTable();
    InitAnalogAlarmTypeTable();
    InitVocabularyTable();
    InitCWCharTable();
    InitIDExtrasTable();
    InitDTMFKeyTable();
    InitPortAccessModeTable();
    InitTailMessageTable();
}

} // namespace kvx
