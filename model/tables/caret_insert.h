#pragma once
// Inserting a picked token (a vocabulary word, a CW character, a DTMF key or a macro function
// code) at the caret of a text box, with one blank on each side where text adjoins. Pure, so
// the rule is tested without a widget; widgets/table_widgets.h applies it to a box.

#include <QString>

namespace kvx {

struct CaretEdit {
    QString text;
    int caret = 0; // characters before the caret; the selection becomes empty
    bool operator==(const CaretEdit&) const = default;
};

// `selStart` is the number of characters before the caret (or before the selection), and
// `selLength` the number of selected characters, as the box reports them.
CaretEdit InsertAtCaret(const QString& text, int selStart, int selLength, const QString& token);

// The same for a macro text box: a box showing only the empty-macro marker "NONE STORED" (or
// "NONE") starts from an empty text, whatever the caret or selection was.
CaretEdit InsertFunctionAtCaret(const QString& text, int selStart, int selLength,
                                const QString& code);

} // namespace kvx
