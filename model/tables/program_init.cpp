/*
 * Composes the version texts from the header's constants, stores them in the settings model M, and
 * then has each table filled by its own builder.
 */
#include "model/tables/program_init.h"

#include "model/settings_model.h"

#include "model/tables/choice_tables.h"
#include "model/tables/init_dtmf.h"
#include "model/tables/init_ids.h"
#include "model/tables/init_macros.h"

namespace kvx {

QString ProgramVersionText() {
    return QString::number(ProgramVersionMajor) + QLatin1Char('.') +
           QString::number(ProgramVersionMinor) + QString::number(ProgramVersionRevision);
}

QString SupportedFirmwarePrefixText() {
    return QString::number(ProgramVersionMajor) + QString::number(ProgramVersionMinor);
}

void InitProgram() {
    M.ProgramVersion = ProgramVersionText();
    M.SupportedFirmwarePrefix = SupportedFirmwarePrefixText();

    InitTOTResetTable();
    InitRadioTypeTables();
    InitScheduleHourTable();
    InitScheduleDayTable();
    InitScheduleMonthTable();
    InitScheduleWeekTable();
    // Fills the source table only. FindMacroFunction goes on answering -1 until
    // RebuildMacroFunctionList has copied it, so that copy must come after this call.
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
