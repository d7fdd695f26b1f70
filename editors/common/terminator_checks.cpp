/*
 * Tests a key string for the model's current terminator, which at most raises a message box, then
 * for its pending one, which yields the refusal text; one call can do both.
 */
#include "editors/common/terminator_checks.h"

#include "model/seams/interaction.h"
#include "model/settings_model.h"
#include "model/text.h"

namespace kvx {

bool ContainsTerminator(const QString& keys, const QString& terminator) {
    const QString key = AsciiUpper(TrimBlanks(terminator));
    // Every string contains the empty string, so without the first test a blank terminator would
    // match all keys.
    return !key.isEmpty() && keys.contains(key);
}

QString CheckTerminators(const QString& keys, const QString& subject, const QStringList& advice,
                         const QString& title, const QString& key, QString& warnedKey) {
    if (ContainsTerminator(keys, M.Terminator) && warnedKey != key) {
        // Only the last key warned about is kept: leaving A, then B, then A again warns three
        // times.
        warnedKey = key;
        QStringList lines{QStringLiteral("*** WARNING  WARNING  WARNING ***"),
                          subject +
                              QStringLiteral(" contains the character that is presently defined "
                                             "as your DTMF Terminator ('") +
                              AsciiUpper(M.Terminator) + QStringLiteral("')"),
                          QString()};
        MsgBox(JoinLines(lines + advice), Buttons::OK, Icon::Exclamation, title);
    }
    if (!ContainsTerminator(keys, M.NewTerminator)) return {};
    return subject +
           QStringLiteral(" may not contain the character that is going to be uploaded to the "
                          "controller as your new Terminator Digit ('") +
           AsciiUpper(M.NewTerminator) + QStringLiteral("')");
}

} // namespace kvx
