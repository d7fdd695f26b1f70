/*
 * Caps the box's width at that of the given count of zeros in its own font, plus 12 pixels; the
 * length of the text stays unlimited.
 */
#include "editors/common/widgets/number_box.h"

#include <QLineEdit>

namespace kvx {

QLineEdit* numberBox(QWidget* parent, int digits) {
    auto* box = new QLineEdit(parent);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) +
                         12);
    return box;
}

} // namespace kvx
