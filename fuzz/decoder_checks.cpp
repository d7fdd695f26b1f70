#include "fuzz/checks.h"
#include "fuzz/load_run.h"

#include "download/eram_decoder.h"
#include "download/linux_import.h"
#include "download/option_decoders.h"
#include "model/seams/errors.h"
#include "model/settings_model.h"
#include "model/tables/program_init.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace kvx::fuzz {

namespace {

using Decoder = void (*)(QIODevice&, SettingsModel&);

// Every decode starts from an empty configuration, as a download does. A decode may stop with
// the program's own run-time error (`complete` is then false); any other exception escaping is
// a fault.
QString decodeFresh(const QByteArray& input, Decoder decode, bool* complete = nullptr) {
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
        if (complete) *complete = true;
    } catch (const KvxError&) {
    }
    return {};
}

} // namespace

QString CheckEramImage(const QByteArray& input) {
    loadRun(); // its program folder is set up before the decode, not between decode and save
    bool complete = false;
    const QString fault = decodeFresh(
        input,
        [](QIODevice& d, SettingsModel& m) {
            QString location;
            DecodeEramImage(d, m, location);
        },
        &complete);
    if (!fault.isEmpty() || !complete) return fault;
    // Whatever a whole image decodes to, the download writes it and loads it back.
    return SaveAndReloadDownload();
}

QString CheckRTCDump(const QByteArray& input) {
    return decodeFresh(input, DecodeRTCRecords);
}

QString CheckAPDump(const QByteArray& input) {
    return decodeFresh(input, DecodeAutopatchRecords);
}

QString CheckLinuxConversion(const QByteArray& input) {
    static QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("rtc.mem"));
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(input) != input.size())
            return QStringLiteral("test file not written");
    }
    // Every LF gets its CR, nothing else changes, and the last line gets an end.
    QByteArray expected;
    char last = 0;
    for (const char c : input) {
        if (c == '\n' && last != '\r') expected += '\r';
        expected += c;
        last = c;
    }
    if (!input.isEmpty() && last != '\n' && last != '\r') expected += "\r\n";

    const QString converted = convert_Linux(source);
    if (converted != source + QStringLiteral(".win")) return QStringLiteral("no copy was made");
    QFile out(converted);
    if (!out.open(QIODevice::ReadOnly)) return QStringLiteral("the copy cannot be read");
    if (out.readAll() != expected) return QStringLiteral("the copy differs from the source");
    if (out.permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadUser | QFileDevice::WriteUser))
        return QStringLiteral("the copy is readable by others");
    return {};
}

} // namespace kvx::fuzz
