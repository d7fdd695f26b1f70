#include "shell/link_settings.h"

#include "model/settings_model.h"
#include "model/text.h"
#include "shell/settings_file.h"

#include <limits>

namespace kvx {

int LinkNumber(const QString& text, LinkNumberKind kind) {
    const double v = RoundHalfEven(Val(text));
    const double lo = kind == LinkNumberKind::Port ? std::numeric_limits<qint16>::min() : 0.0;
    const double hi = kind == LinkNumberKind::Port ? std::numeric_limits<qint16>::max()
                                                   : std::numeric_limits<qint32>::max();
    if (!(v >= lo && v <= hi)) return 0;
    return static_cast<int>(v);
}

void ReadLinkSettings() {
    const QString main = QStringLiteral("Main");
    auto read = [&](const char* key, LinkNumberKind kind) {
        return LinkNumber(ReadProgramSetting(main, QString::fromLatin1(key)), kind);
    };
    M.DTMFDigitDelay = read("DTMFDelay", LinkNumberKind::Delay);
    M.TxTemp = read("TxTemp", LinkNumberKind::Delay);
    M.WhichSend = read("WhichSend", LinkNumberKind::Port);
    M.ComPort = read("ComPort", LinkNumberKind::Port);
    M.DTMFComPort = read("DTMFComPort", LinkNumberKind::Port);
    M.SerialDelay = read("SerialDelay", LinkNumberKind::Delay);
}

} // namespace kvx
