#pragma once
// The main window: a multiple-document frame with the menus, the toolbar, the strip of
// eleven tabs and the editor windows as child windows. It binds its controls to
// MainWindowLogic and does for it what only a window can do.

#include "editors/common/widgets/editor_window.h"
#include "link/serial_timers.h"
#include "shell/main_window_logic.h"

#include <QHash>
#include <QMainWindow>
#include <array>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QTabBar;
class QToolBar;
class QMenu;

namespace kvx {
class ProgressBarForm;
class PleaseWait;
} // namespace kvx

namespace kvx {

class KVXMain : public QMainWindow, public MainWindowView, public EditorFrame {
    Q_OBJECT
public:
    explicit KVXMain(QWidget* parent = nullptr);
    ~KVXMain() override;

    // The main window's load; run before the window is first shown.
    void MDIForm_Load();

    MainWindowLogic& logic() { return logic_; }

    // Makes the editor window of a tab (0 to 10); the frame wraps it in a child window.
    using EditorMaker = std::function<EditorWindow*(int tab)>;
    void setEditorMaker(EditorMaker maker) { editorMaker_ = std::move(maker); }
    // Shows a window modally over the given parent and returns when it has closed.
    using ModalShower = std::function<void(QWidget* parent)>;
    void setModalWindow(ModalWindow window, ModalShower show);
    // Whether a long operation is running now; by default whether one yields to the loop.
    void setOperationRunning(std::function<bool()> running) {
        operationRunning_ = std::move(running);
    }
    // What ending the program does; by default the application's event loop ends.
    void setProgramEnd(std::function<void()> end) { programEnd_ = std::move(end); }

    // Menu items, toolbar buttons ("Toolbar1(n)") and menus ("mnuFile") by name.
    QAction* item(const QString& name) const { return items_.value(name); }
    QMenu* menu(const QString& name) const { return menus_.value(name); }
    QTabBar* tabStrip() const { return tabs_; }
    QToolBar* toolbar() const { return toolbar1_; }
    QMdiArea* mdiArea() const { return mdi_; }
    QMdiSubWindow* editorWindow(int tab) const;
    // The editor window of a tab; nullptr when there is none.
    EditorWindow* editor(int tab) const;
    // The recent-file items in menu order (visible or not).
    const QList<QAction*>& recentFileItems() const { return recentItems_; }

    // MainWindowView
    void refresh() override;
    void showEditor(int tab) override;
    void closeEditor(int tab) override;
    void focusEditor(int tab) override;
    WindowPlacement placement() const override;
    void applyPlacement(const WindowPlacement& placement) override;
    void showModal(ModalWindow window) override;
    void endProgram() override;

    // EditorFrame: the editor of the tab the guard looks at is in front; a reach for another
    // one (while it holds an unapplied edit, or a drop) is a click on that one's tab.
    EditorWindow* frontEditor() const override;
    void reachedFor(EditorWindow* other) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildToolbars();
    // An item that opens, saves, loads or talks to the controller waits for a running
    // operation; the others (About, the error log) run at any time.
    enum class During { Operation, Wait };
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                     const std::function<void()>& handler, const QKeySequence& shortcut = {},
                     During during = During::Wait);
    QMenu* addMenu(QMenu* parent, const QString& name, const QString& caption);
    void addSeparator(QMenu* menu, const QString& name);
    // Runs a handler under the error trap, then shows the state it left.
    void handle(const char* procedure, const std::function<void()>& body);
    void updateLinkMenus();
    void updatePortTips();
    void updateItemsThatWait(QMenu* menu);
    // false after telling the user to wait for the running operation.
    bool mayRunNow();
    void closeWhenIdle();
    void updateRecentFiles();
    void rememberNormalGeometry();
    void editorActivated(QMdiSubWindow* sub);
    // The editor's tab; -1 for none.
    int tabOf(const EditorWindow* editor) const;

    MainWindowLogic logic_;
    // KVXMainSerialTimer and KVXMainSerialTimer2, off until a link operation enables them.
    SerialTimers serialTimers_;
    QMdiArea* mdi_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QToolBar* toolbar1_ = nullptr;
    QToolBar* toolbar2_ = nullptr;
    QHash<QString, QAction*> items_;
    QHash<QString, QMenu*> menus_;
    QList<QAction*> recentItems_;
    std::array<QMdiSubWindow*, TabCount> editors_{};
    EditorMaker editorMaker_;
    QHash<int, ModalShower> modalWindows_;
    std::function<void()> programEnd_;
    ProgressBarForm* progress_ = nullptr;
    PleaseWait* pleaseWait_ = nullptr;
    std::function<bool()> operationRunning_;
    QList<QAction*> itemsThatWait_;
    bool closeRequested_ = false;
    QRect normalGeometry_;
    std::optional<int> stateAtShow_;
    bool ending_ = false;
    bool arranging_ = false; // the frame itself shows, closes or brings forward an editor
};

} // namespace kvx
