#include "storage/file_write.h"

#include "model/key_registry.h"
#include "model/seams/interaction.h"
#include "model/settings_model.h"
#include "model/system_error.h"
#include "model/text.h"
#include "storage/ini.h"
#include "storage/save_wait.h"

#include <QStringList>

namespace kvx {

namespace {

constexpr int InvalidArgument = 5;

// The rewrites the writer makes in the model before writing.
void PrepareModelForWriting() {
    for (int s = 1; s <= 3; ++s)
        for (QString* macro : {&M.P1MessageNum[s], &M.P2MessageNum[s], &M.P3MessageNum[s]})
            if (*macro == QLatin1String("0")) *macro = QStringLiteral("90");
    for (int i = 1; i <= MessageMacroCount(); ++i)
        if (M.MessageMacro[i].isEmpty()) M.MessageMacro[i] = QStringLiteral("NONE STORED");
}

// The text that stands in the file for one element.
QString FileValue(const KeyElement& e) {
    switch (e.key->kind) {
    case KeyKind::ProgramVersion:
        return M.ProgramVersion;
    case KeyKind::Converted:
        return QLatin1String(ConvertedMarker);
    case KeyKind::HasRTC:
        return M.HasRTC ? QStringLiteral("1") : QStringLiteral("0");
    case KeyKind::Setting:
        break;
    }
    const QString& value = e.value();
    const QLatin1StringView stem(e.key->stem);
    if (stem == QLatin1StringView("FirmwareVersion")) return TrimBlanks(value);
    // The every-hour code stands in the file as "0A"; the loader reads it back as "99".
    if (stem == QLatin1StringView("Hours") && value == QLatin1String("99"))
        return QStringLiteral("0A");
    return value;
}

void ShowWriteFailure() {
    ShowSystemError(QStringLiteral("Declarations"), QStringLiteral("FileWrite"));
    const QStringList lines = {
        QStringLiteral("An error occurred while writing data to dat file:"),
        QString(),
        M.DatFileName,
        QString(),
        QStringLiteral("THE DATA IN THE dat FILE IS INCOMPLETE OR ERRONEOUS.  DO NOT USE IT!!!"),
        QStringLiteral("Please close the program, check your data, and the run the program again."),
        QStringLiteral("If the error continues, please notify Kestova and make sure you give "
                       "them the information above."),
    };
    MsgBox(lines.join(CrLf), Buttons::OK, Icon::Critical, QLatin1String(SystemErrorTitle));
}

} // namespace

int FileWrite() {
    SaveWaitShown wait;
    try {
        const QString file = M.DatFileName;
        if (file.isEmpty())
            throw KvxError(err::BadFileNameOrNumber, QStringLiteral("Bad file name or number"));
        std::optional<IniDocument> doc = IniDocument::loadForUpdate(file, IniKind::Database);
        if (!doc) throw KvxError(err::PathFileAccess, QStringLiteral("Path/File access error"));

        PrepareModelForWriting();
        for (const KeyElement& e : KeysInWriteOrder(M.HasRTC)) {
            const QString key = e.keyName();
            if (!doc->write(QLatin1String(e.key->section), key, FileValue(e)))
                throw KvxError(InvalidArgument,
                               QStringLiteral("Invalid procedure call or argument (%1)").arg(key));
        }
        if (!doc->save(file))
            throw KvxError(err::PathFileAccess, QStringLiteral("Path/File access error"));
        M.DataSaved = true;
        return Success;
    } catch (...) {
        ShowWriteFailure();
        M.DataSaved = false;
        return Failure;
    }
}

} // namespace kvx
