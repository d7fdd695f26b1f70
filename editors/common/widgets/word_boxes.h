#pragma once
// Text boxes filled from a word list beside them (vocabulary words, CW characters). A pick
// goes in at the box's caret, replacing its selection, although the list has the focus by
// then: the box's selection is remembered when it loses the focus (Qt clears it) and put back
// before the insertion.

#include <QHash>
#include <QObject>
#include <QPair>

class QLineEdit;

namespace kvx {

class WordBoxes final : public QObject {
    Q_OBJECT
public:
    explicit WordBoxes(QObject* parent = nullptr) : QObject(parent) {}

    void watch(QLineEdit* box);

    // Inserts the word at the box's caret (InsertWordAtCaret); the box's Change runs.
    void insert(QLineEdit* box, const QString& word);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QHash<QLineEdit*, QPair<int, int>> selections_; // start, length
};

} // namespace kvx
