#include "shell/widgets/editor_factory.h"

#include "editors/alarms/widgets/alarms_window.h"
#include "editors/analog/widgets/analog_window.h"
#include "editors/common/widgets/placeholder_editor.h"
#include "editors/courtesy/widgets/courtesy_window.h"
#include "editors/dtmf/widgets/dtmf_window.h"
#include "editors/id/widgets/id_window.h"
#include "editors/macros/widgets/macros_window.h"
#include "editors/messages/widgets/message_macros_window.h"
#include "editors/portswitches/widgets/portswitches_window.h"
#include "editors/scheduler/widgets/scheduler_window.h"
#include "editors/specialcodes/widgets/specialcodes_window.h"
#include "editors/timers/widgets/timers_window.h"

#include <QComboBox>
#include <QTabWidget>
#include <memory>

namespace kvx {

namespace {

// The window asks for the room its texts need: every page tab with its whole caption and no
// scroll arrows, every choice box as wide as its widest entry (filled by the load).
void askForWholeTexts(QWidget* window) {
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        tabs->setUsesScrollButtons(false);
        tabs->setElideMode(Qt::ElideNone);
    }
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setMinimumWidth(box->sizeHint().width()); // no layout squeezes it below that
    }
}

} // namespace

EditorWindow* createEditorWindow(EditorId id, QWidget* parent) {
    std::unique_ptr<EditorWindow> w;
    switch (id) {
#define KVX_EDITOR_WINDOW(id, Logic, Names, Window)                                                \
    case EditorId::id:                                                                             \
        w = std::make_unique<Window>(parent);                                                      \
        break;
        KVX_EDITORS(KVX_EDITOR_WINDOW)
#undef KVX_EDITOR_WINDOW
    default:
        w = std::make_unique<PlaceholderEditor>(id, parent);
        break;
    }
    // A window that cannot load goes with the error, not left behind with its parent.
    w->Form_Load();
    askForWholeTexts(w.get());
    return w.release();
}

} // namespace kvx
