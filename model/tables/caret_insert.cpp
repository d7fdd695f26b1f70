/*
 * Replaces the selected part of a text by a token and works out where the caret goes afterwards.
 */
#include "model/tables/caret_insert.h"

#include "model/text.h"

#include <algorithm>

namespace kvx {

CaretEdit InsertAtCaret(const QString& text, int selStart, int selLength, const QString& token) {
    const int length = static_cast<int>(text.size());
    // A box never reports a caret outside its text; keep a stray caller inside it too.
    const int a = std::clamp(selStart, 0, length);
    // Limited to what follows the caret, so a + b cannot pass the end of the text.
    const int b = std::clamp(selLength, 0, length - a);
    const QString blank = QStringLiteral(" ");

    // Tested before the end case, so an empty text lands here: token "ONE" gives "ONE " with the
    // caret at 4.
    if (a == 0) {
        const QString rest = text.mid(b);
        return {token + blank + rest, static_cast<int>(token.size()) + 1};
    }
    if (a == length) {
        const QString joined = text + blank + token;
        return {joined, static_cast<int>(joined.size())};
    }
    const QString rest = text.mid(a + b);
    // Caret 3 in "ONETWO" with token "SIX" gives "ONE SIX TWO" and caret 3 + 3 + 2 = 8, past both
    // added blanks.
    return {text.left(a) + blank + token + blank + rest, a + static_cast<int>(token.size()) + 2};
}

CaretEdit InsertFunctionAtCaret(const QString& text, int selStart, int selLength,
                                const QString& code) {
    const QString trimmed = TrimBlanks(text);
    if (trimmed == QLatin1String("NONE STORED") || trimmed == QLatin1String("NONE"))
        return InsertAtCaret(QString(), 0, 0, code);
    return InsertAtCaret(text, selStart, selLength, code);
}

} // namespace kvx
