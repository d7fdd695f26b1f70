#include "storage/factory_codes.h"

#include "model/seams/programfolder.h"
#include "model/settings_model.h"
#include "model/text.h"
#include "model/validators.h"
#include "storage/ini.h"

namespace kvx {

namespace {

// A factory code is checked as the code it stands in for.
QString ReadCode(const IniDocument& settings, const char* key, KeyCount keys, const char* factory) {
    const QString code =
        AsciiUpper(settings.read(QLatin1String(FactoryCodesSection), QLatin1String(key)));
    return IsInvalidDTMFString(code, keys) == 0 ? code : QLatin1String(factory);
}

} // namespace

FactoryCodes ReadFactoryCodes() {
    const IniDocument file =
        IniDocument::load(programFile(QStringLiteral("kvx.ini")), IniKind::ProgramSettings);
    static constexpr const char* unlock[3] = {"17406", "27406", "37406"};
    FactoryCodes codes;
    for (int p = 0; p < 3; ++p)
        codes.portUnlock[p] =
            ReadCode(file, FactoryUnlockKeys[p], range::CurrentPortUnlock, unlock[p]);
    codes.lock = ReadCode(file, FactoryLockKey, range::Lock, "D");
    codes.terminator = ReadCode(file, FactoryTerminatorKey, range::Terminator, "#");
    codes.answerCode = ReadCode(file, FactoryAnswerCodeKey, range::AnswerCode, "7259");
    return codes;
}

QString MaskedCode(const QString& code) {
    return QString(code.size(), u'*');
}

} // namespace kvx
