#pragma once
// Word lists beside the text boxes, picked as a user picks from them, for the ID and Message
// Macros window tests (on top of the shared window driver).

#include "model/tables/widgets/table_widgets.h"
#include "tests/editors/window_driver.h"

#include <QCheckBox>
#include <QListWidget>

namespace kvx::test {

// Double-clicks a list entry.
inline void doubleClick(const WindowDriver& d, QListWidget* list, QListWidgetItem* item) {
    list->scrollToItem(item);
    d.doubleClick(list->viewport(), list->visualItemRect(item).center());
}
inline void pick(const WindowDriver& d, QListWidget* list, const QString& text) {
    doubleClick(d, list, list->findItems(text, Qt::MatchExactly).first());
}
// The vocabulary list's blank separator row (item number -1).
inline QListWidgetItem* separatorRow(QListWidget* list) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(ItemNumberRole).toInt() == -1) return list->item(i);
    return nullptr;
}

} // namespace kvx::test
