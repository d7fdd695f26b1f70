/*
 * Gives the base an empty field table, so there is nothing to bind, and lays out only Cancel
 * Changes and Apply after a stretch.
 */
#include "editors/common/widgets/placeholder_editor.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kvx {

PlaceholderEditor::PlaceholderEditor(EditorId id, QWidget* parent)
    : EditorWindow(std::make_unique<EditorLogic>(id, QList<Field>{}), parent) {
    auto* buttons = new QHBoxLayout(this);
    buttons->addStretch();
    buttons->addWidget(makeCancelButton(QStringLiteral("&Cancel Changes")));
    buttons->addWidget(makeApplyButton());
}

} // namespace kvx
