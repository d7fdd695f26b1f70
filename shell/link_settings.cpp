/*
 * Copies the link settings from kvx.ini into the shared model M.
 */
#include "shell/link_settings.h"

#include "link/tone.h"
#include "model/settings_model.h"
#include "storage/program_settings.h"

namespace kvx {

void ReadLinkSettings() {
    M.DTMFDigitDelay = ReadProgramNumber(ProgramSetting::DTMFDelay);
    M.TxTemp = ReadProgramNumber(ProgramSetting::TxTemp);
    M.WhichSend = ReadProgramNumber(ProgramSetting::WhichSend);
    M.ComPort = ReadProgramNumber(ProgramSetting::ComPort);
    M.DTMFComPort = ReadProgramNumber(ProgramSetting::DTMFComPort);
    M.SerialDelay = ReadProgramNumber(ProgramSetting::SerialDelay);
    // Runs after the fields are set, as in the link menus after a port change.
    UpdateKeysReady();
}

} // namespace kvx
