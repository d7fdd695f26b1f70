#pragma once
// A text box sized for a number of a few digits, as the ID and Courtesy windows use them.

#include <QLineEdit>

namespace kvx {

inline QLineEdit* numberBox(QWidget* parent, int digits = 7) {
    auto* box = new QLineEdit(parent);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) +
                         12);
    return box;
}

} // namespace kvx
