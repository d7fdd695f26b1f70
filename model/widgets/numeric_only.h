#pragma once
// Digits-only text boxes.

class QLineEdit;

namespace kvx {

// Makes the box refuse typed or pasted characters other than "0" to "9". Editors call it
// from every change of a numeric field; after the first call it changes nothing.
void SetNumericOnly(QLineEdit* textBox);

} // namespace kvx
