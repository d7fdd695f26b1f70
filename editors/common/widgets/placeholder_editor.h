#pragma once
// An editor window with no fields yet: titled, on the base, keeping its pending-edit word.

#include "editors/common/widgets/editor_window.h"

namespace kvx {

class PlaceholderEditor final : public EditorWindow {
    Q_OBJECT
public:
    explicit PlaceholderEditor(EditorId id, QWidget* parent = nullptr);
};

} // namespace kvx
