#include "fuzz/checks.h"

#include "download/eram_decoder.h"
#include "download/option_decoders.h"
#include "model/seams/errors.h"
#include "model/settings_model.h"
#include "model/tables/program_init.h"

#include <QBuffer>

namespace kvx::fuzz {

namespace {

using Decoder = void (*)(QIODevice&, SettingsModel&);

// Every decode starts from an empty configuration, as a download does. A decode may stop with
// the program's own run-time error; any other exception escaping is a fault.
QString decodeFresh(const QByteArray& input, Decoder decode) {
    static const bool initialised = [] {
        InitProgram();
        return true;
    }();
    (void)initialised;
    ClearAllData();
    QBuffer file;
    file.setData(input);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("buffer did not open");
    try {
        decode(file, M);
    } catch (const KvxError&) {
    }
    return {};
}

} // namespace

QString CheckEramImage(const QByteArray& input) {
    return decodeFresh(input, [](QIODevice& d, SettingsModel& m) {
        QString location;
        DecodeEramImage(d, m, location);
    });
}

QString CheckRTCDump(const QByteArray& input) {
    return decodeFresh(input, DecodeRTCRecords);
}

QString CheckAPDump(const QByteArray& input) {
    return decodeFresh(input, DecodeAutopatchRecords);
}

} // namespace kvx::fuzz
