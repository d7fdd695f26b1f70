#pragma once
// Readable identification and message texts to the controller's numbers, for both transports.

#include <QString>

namespace kvx {

// The three-digit code of every known word of a blank-separated word list, run together;
// unknown words and extra blanks add nothing.
QString WordsToVocabularyCodes(const QString& text);

// The two-digit code of every known CW character of a blank-separated list, run together.
QString TextToCWCodes(const QString& text);

} // namespace kvx
