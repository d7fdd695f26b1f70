#pragma once
// A text box sized for a number of a few digits, as the editor windows use them.

#include <QWidget>

class QLineEdit;

namespace kvx {

// A text box sized for `digits` characters.
QLineEdit* numberBox(QWidget* parent, int digits = 7);

} // namespace kvx
