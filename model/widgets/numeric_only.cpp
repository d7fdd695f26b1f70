/*
 * Limits a text box to ASCII digits through a validator that is installed once and recognised
 * afterwards by its object name.
 */
#include "model/widgets/numeric_only.h"

#include "model/seams/errors.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace kvx {

namespace {
const char* const DigitsOnlyName = "kvxDigitsOnly";
} // namespace

void SetNumericOnly(QLineEdit* textBox) {
    if (!textBox)
        throw KvxError(91, QStringLiteral("Object variable or With block variable not set"));
    const QValidator* v = textBox->validator();
    if (v && v->objectName() == QLatin1StringView(DigitsOnlyName)) return;
    // The star also accepts empty text, so the box can be cleared.
    auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), textBox);
    digits->setObjectName(QLatin1StringView(DigitsOnlyName));
    textBox->setValidator(digits);
}

} // namespace kvx
