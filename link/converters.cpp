/*
 * Splits a text at blanks and runs together what a lookup returns for each piece; the two
 * converters differ only in the lookup they pass.
 */
#include "link/converters.h"

#include "model/tables/init_ids.h"
#include "model/text.h"

namespace kvx {
namespace {

QString convert(const QString& text, QString (*code)(const QString&)) {
    QString out;
    for (const QString& piece : text.split(QLatin1Char(' '))) {
        const QString p = TrimBlanks(piece);
        // Blanks in a row split into empty pieces, which never reach the lookup.
        if (!p.isEmpty()) out += code(p);
    }
    return out;
}

} // namespace

QString WordsToVocabularyCodes(const QString& text) {
    return convert(text, VocabularyWordToCode);
}

QString TextToCWCodes(const QString& text) {
    return convert(text, CWCharToCode);
}

} // namespace kvx
