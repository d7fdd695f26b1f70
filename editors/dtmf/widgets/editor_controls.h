#pragma once
// Small pieces the macro, DTMF, alarm and analog windows share.

#include <QWidget>

class QLineEdit;

namespace kvx {

// A text box sized for `digits` characters.
QLineEdit* numberBox(QWidget* parent, int digits = 7);

} // namespace kvx
