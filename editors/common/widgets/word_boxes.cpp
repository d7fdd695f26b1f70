/*
 * Holds at most one remembered selection per watched box: losing the focus records or clears it,
 * while regaining the focus or an insertion discards it.
 */
#include "editors/common/widgets/word_boxes.h"

#include "model/tables/widgets/table_widgets.h"

#include <QEvent>
#include <QLineEdit>

namespace kvx {

void WordBoxes::watch(QLineEdit* box) {
    box->installEventFilter(this);
}

void WordBoxes::insert(QLineEdit* box, const QString& word) {
    const auto kept = selections_.constFind(box);
    // A box that has the focus keeps its live selection, which is newer than a remembered one.
    if (kept != selections_.cend() && !box->hasFocus())
        box->setSelection(kept->first, kept->second);
    // Used once: a second pick must not select the old range again and overwrite the first word.
    selections_.remove(box);
    InsertWordAtCaret(box, word);
}

bool WordBoxes::eventFilter(QObject* object, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(object);
    if (!box) return false;
    if (event->type() == QEvent::FocusOut) {
        // Seen before the box clears its selection.
        if (box->hasSelectedText())
            selections_.insert(box, {box->selectionStart(), box->selectionLength()});
        else
            selections_.remove(box);
    } else if (event->type() == QEvent::FocusIn) {
        selections_.remove(box);
    }
    // The event is passed on, so the box still handles its focus change.
    return false;
}

} // namespace kvx
