#pragma once
// An editor window as the main window creates and loads it, for the tests that drive one. A
// window that cannot load (a control its editor governs is missing, a row of its table has no
// control bound) throws as it loads; here that becomes the failure of the test row, naming the
// control, and the rows after it still run.
//
//     QString failure;
//     window = test::loadedEditorWindow(EditorId::Timers, failure);
//     QVERIFY2(window, qPrintable(failure));

#include "model/system_error.h"
#include "shell/widgets/editor_factory.h"

#include <QString>
#include <memory>

namespace kvx::test {

// The loaded window; nullptr when it cannot load, with the reason in `failure`.
inline std::unique_ptr<EditorWindow> loadedEditorWindow(EditorId id, QString& failure) {
    try {
        return std::unique_ptr<EditorWindow>(createEditorWindow(id));
    } catch (...) {
        failure = CurrentError().description();
        return nullptr;
    }
}

} // namespace kvx::test
