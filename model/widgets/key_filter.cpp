#include "model/widgets/key_filter.h"

#include "model/seams/interaction.h"

#include <QLineEdit>
#include <QValidator>

namespace kvx {

namespace {

// A validator sees every text a user puts into the box (keys, paste, drop) before the box
// takes it, and may rewrite it.
class KeyFilterValidator final : public QValidator {
public:
    KeyFilterValidator(KeyFilter filter, QObject* parent) : QValidator(parent), filter_(filter) {}

    State validate(QString& input, int& pos) const override {
        QString kept;
        kept.reserve(input.size());
        int caret = pos;
        bool refused = false;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = filter_(input.at(i));
            if (c.isNull()) {
                refused = true;
                if (i < pos) --caret;
                continue;
            }
            kept.append(c);
        }
        if (refused) Beep();
        input = kept;
        pos = caret;
        return Acceptable;
    }

private:
    KeyFilter filter_;
};

} // namespace

void SetKeyFilter(QLineEdit* textBox, KeyFilter filter) {
    textBox->setValidator(new KeyFilterValidator(filter, textBox));
}

} // namespace kvx
