/*
 * Collects the factory access codes from the program settings and masks codes for display.
 */
#include "storage/factory_codes.h"

#include "storage/program_settings.h"

namespace kvx {

FactoryCodes ReadFactoryCodes() {
    FactoryCodes codes;
    // The setting counts ports from 1, the array from 0: portUnlock[0] takes number 1.
    for (int p = 0; p < 3; ++p)
        codes.portUnlock[p] = ReadProgramString(ProgramSetting::FactoryUnlock, p + 1);
    codes.lock = ReadProgramString(ProgramSetting::FactoryLock);
    codes.terminator = ReadProgramString(ProgramSetting::FactoryTerminator);
    codes.answerCode = ReadProgramString(ProgramSetting::FactoryAnswerCode);
    return codes;
}

// Keeps the length: four characters give "xxxx", an empty code an empty mask.
QString MaskedCode(const QString& code) {
    return QString(code.size(), QChar(MaskCharacter));
}

} // namespace kvx
