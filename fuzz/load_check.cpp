#include "fuzz/checks.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/load_run.h"

#include "model/key_registry.h"
#include "model/settings_model.h"
#include "storage/file_write.h"

#include <QFile>
#include <QList>

namespace kvx::fuzz {

namespace {

QString firstDifference(SettingsModel& before) {
    if (before.HasRTC != M.HasRTC) return QStringLiteral("HasRTC");
    for (const KeyElement& e : KeysInWriteOrder(M.HasRTC)) {
        if (e.key->kind != KeyKind::Setting) continue;
        if (e.value(before) != e.value())
            return e.keyName() + QStringLiteral(" was '") + e.value(before) +
                   QStringLiteral("', reloads as '") + e.value() + u'\'';
    }
    return {};
}

} // namespace

QString CheckDatabaseLoad(const QByteArray& input) {
    LoadRun& run = loadRun();
    const auto [file, fields] = fuzzinput::split(input);
    std::optional<QString> typed;
    if (fields.size() > 1) typed = QString::fromLatin1(fields[1]);

    {
        QFile f(run.dat);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size())
            return QStringLiteral("test file not written");
    }
    if (QString e = run.load(fields.value(0), typed); !e.isEmpty()) return e;
    if (!M.DatFileLoaded) return {}; // abandoned at the version check

    // Whatever the file held, the configuration loaded from it saves, and the saved file
    // loads back as the same configuration.
    run.ui.script({}, std::nullopt);
    if (FileWrite() != Success)
        return QStringLiteral("a loaded database could not be saved: ") + run.ui.texts.join(u'\n');
    SettingsModel saved = M;
    // Yes to go on with another firmware's file, No to rewriting its version.
    if (QString e = run.load("12", std::nullopt); !e.isEmpty())
        return QStringLiteral("reload: ") + e;
    if (!M.DatFileLoaded) return QStringLiteral("the saved database did not load");
    if (QString d = firstDifference(saved); !d.isEmpty())
        return QStringLiteral("the saved database loads differently: ") + d;
    return {};
}

} // namespace kvx::fuzz
