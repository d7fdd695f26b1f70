/*
 * Saves the settings model by loading the existing database into an IniDocument, writing the value
 * of each registry key over it and putting the result back on disk. The document is loaded first,
 * so a file that cannot be read is refused before the model or the disk is touched. FileValue
 * supplies the text for each key. Each way of failing leaves its words in one reason string and
 * falls through to the same end, where the box is shown and DataSaved is cleared.
 */
#include "storage/file_write.h"

#include "model/key_registry.h"
#include "model/regular_file.h"
#include "model/seams/interaction.h"
#include "model/settings_model.h"
#include "model/system_error.h"
#include "model/text.h"
#include "storage/ini.h"
#include "storage/save_wait.h"

#include <QStringList>
#include <optional>

namespace kvx {

namespace {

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
    // The three special kinds return their own text here, so e.value() is asked for ordinary
    // settings alone.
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

// A save that failed, told in one box: the save is atomic, so whatever stood at the path is
// as it was before.
void ShowWriteFailure(const QString& file, bool existed, const QString& reason) {
    const QStringList lines = {
        QStringLiteral("The database could not be saved:"),
        file,
        QString(),
        reason,
        QString(),
        existed ? QStringLiteral("The file on disk was not changed.")
                : QStringLiteral("No file was created."),
    };
    MsgBox(JoinLines(lines), Buttons::OK, Icon::Critical, QStringLiteral("Database Not Saved"));
}

} // namespace

int FileWrite() {
    SaveWaitShown wait;
    const QString file = M.DatFileName;
    // Asked before the save, because the failure box must tell what stood at the path when the
    // save began.
    const bool existed = SomethingAt(file);
    QString reason;
    try {
        if (file.isEmpty()) {
            reason = QStringLiteral("No file name was given.");
        } else if (std::optional<IniDocument> doc =
                       IniDocument::loadForUpdate(file, IniKind::Database, &reason)) {
            PrepareModelForWriting();
            bool stored = true;
            for (const KeyElement& e : KeysInWriteOrder(M.HasRTC)) {
                const QString key = e.keyName();
                // One refused value gives up the whole save; the values written before it are in
                // the document in memory and are dropped with it.
                if (!doc->write(QLatin1String(e.key->section), key, FileValue(e))) {
                    reason = QStringLiteral("The value of %1 cannot be stored in a database file "
                                            "(it holds a line break or a character the file "
                                            "cannot hold).")
                                 .arg(key);
                    stored = false;
                    break;
                }
            }
            if (stored && doc->save(file, &reason)) {
                M.DataSaved = true;
                return Success;
            }
        }
    } catch (...) {
        // Catches what the steps above throw, so that it too ends in the box and a cleared
        // DataSaved.
        reason = CurrentError().description() + QLatin1Char('.');
    }
    ShowWriteFailure(file, existed, reason);
    M.DataSaved = false;
    return Failure;
}

} // namespace kvx
