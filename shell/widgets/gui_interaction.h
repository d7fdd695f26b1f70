#pragma once
// The user-interaction seam over Qt's dialogs.

#include "model/seams/interaction.h"

class QWidget;

namespace kvx {

class GuiInteraction final : public UserInteraction {
public:
    // Boxes are parented to the window returned by parent(), or the active window.
    Answer messageBox(const MessageBoxRequest& request) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    QString chooseOpenFile(const FileChoice& choice) override;
    QString chooseSaveFile(const FileChoice& choice) override;
    void beep() override;
    void yield() override;
    bool openInViewer(const QString& path) override;
};

// True while a long operation (upload, download, a link action) yields to the event loop,
// so that a menu or window event handled now would run inside that operation.
bool LongOperationRunning();

// "Text files (*.txt)|*.txt|All files (*.*)|*.*" -> "Text files (*.txt);;All files (*.*)"
QString qtFilterFromPipes(const QString& pipeFilter);

} // namespace kvx
