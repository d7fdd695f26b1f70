#pragma once
// Key filters of text boxes that hold however the text gets in: typed, pasted or dropped.

#include <QChar>

class QLineEdit;

namespace kvx {

// What a box lets in for one character: the character, another in its place, or a null QChar
// to keep it out.
using KeyFilter = QChar (*)(QChar typed);

// The box takes what `filter` makes of every character that reaches it, one by one; a
// character kept out beeps.
void SetKeyFilter(QLineEdit* textBox, KeyFilter filter);

} // namespace kvx
