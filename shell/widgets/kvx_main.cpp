#include "shell/widgets/kvx_main.h"

#include "download/widgets/progress_bar_form.h"
#include "editors/unlock/widgets/frm_unlock.h"
#include "link/ports.h"
#include "link/widgets/manual_send_window.h"
#include "link/widgets/ttpad_window.h"
#include "link/widgets/update_dialog.h"
#include "model/seams/interaction.h"
#include "shell/widgets/about.h"
#include "shell/widgets/activation_keeper.h"
#include "shell/widgets/editor_factory.h"
#include "shell/widgets/gui_interaction.h"
#include "shell/widgets/toolbar_icons.h"
#include "storage/widgets/please_wait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <utility>

namespace kvx {

namespace {

// A child window that only the frame closes: editors are closed before every load and
// nowhere else, so the close box and Ctrl+F4 do nothing.
class EditorSubWindow final : public QMdiSubWindow {
public:
    EditorSubWindow() {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowMinMaxButtonsHint);
    }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// The main window's first size, and what a window manager's frame (title bar, borders)
// takes around it.
constexpr QSize FirstSize(1260, 760);
constexpr QSize FrameAllowance(16, 40);

QString escapedCaption(const QString& path) {
    return QString(path).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

KVXMain::KVXMain(QWidget* parent) : QMainWindow(parent), logic_(*this) {
    setObjectName(QStringLiteral("KVXMain"));
    setWindowIcon(QIcon(ProgramLogo(64)));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MDIArea"));
    // Editors taller or wider than the window stay usable: their buttons scroll into view.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    buildMenus();
    buildToolbars();
    statusBar();
    editorMaker_ = [](int tab) { return createEditorWindow(static_cast<EditorId>(tab)); };
    setModalWindow(ModalWindow::ManualSend, [](QWidget* owner) { ManualSendData(owner).exec(); });
    setModalWindow(ModalWindow::TestPad, [](QWidget* owner) { TTPad(owner).exec(); });
    setModalWindow(ModalWindow::Update, [](QWidget* owner) { UpdateDialog(owner).exec(); });
    setModalWindow(ModalWindow::Unlock, [](QWidget* owner) { frmUnlock(owner).exec(); });
    operationRunning_ = LongOperationRunning;
    // What the loader, the writer and the download need of a main window.
    setLoadOptionMenus(&logic_);
    setFlowShell(&logic_);
    progress_ = new ProgressBarForm(this);
    setProgressWindow(progress_);
    pleaseWait_ = InstallPleaseWait(this);
    // Boxes give the activation back to the window they took it from.
    new ActivationKeeper(this);
    EditorWindow::setFrame(this);
    setModalWindow(ModalWindow::About, [](QWidget* owner) { About(owner).exec(); });
    setModalWindow(ModalWindow::Company, [](QWidget* owner) { Company(owner).exec(); });
    // Where the window opens until kvx.ini remembers a place: as large as the work area
    // leaves room for with the window manager's frame, so that the whole tab strip and every
    // editor at its own size show without scrolling.
    resize(FirstSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect work = screen->availableGeometry();
        resize(FirstSize.boundedTo(work.size() - FrameAllowance));
        QRect frame(QPoint(0, 0), size() + FrameAllowance);
        frame.moveCenter(work.center());
        move(frame.topLeft()); // a window's position is its frame's
    }
    rememberNormalGeometry();
}

KVXMain::~KVXMain() {
    // Nothing of the frame runs for windows on their way out: the editors' filter asks it
    // nothing more, and the area's activations of what is left are no clicks.
    EditorWindow::leaveFrame(this);
    mdi_->disconnect(this);
    setLoadOptionMenus(nullptr);
    setFlowShell(nullptr);
    setProgressWindow(nullptr);
    setSaveWaitWindow(nullptr);
    for (QMdiSubWindow*& sub : editors_) delete std::exchange(sub, nullptr);
}

void KVXMain::MDIForm_Load() {
    handle("MDIForm_Load", [this] { logic_.MDIForm_Load(); });
    updatePortTips();
}

// ---- menus and toolbars

QMenu* KVXMain::addMenu(QMenu* parent, const QString& name, const QString& caption) {
    QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    menus_.insert(name, m);
    items_.insert(name, m->menuAction());
    return m;
}

QAction* KVXMain::addItem(QMenu* menu, const QString& name, const QString& caption,
                          const std::function<void()>& handler, const QKeySequence& shortcut,
                          During during) {
    QAction* a = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    const QByteArray procedure = (name + QStringLiteral("_Click")).toLatin1();
    const bool waits = during == During::Wait;
    if (waits) itemsThatWait_.append(a);
    connect(a, &QAction::triggered, this, [this, handler, procedure, waits] {
        if (waits && !mayRunNow()) return;
        handle(procedure.constData(), handler);
    });
    items_.insert(name, a);
    return a;
}

void KVXMain::addSeparator(QMenu* menu, const QString& name) {
    QAction* s = menu->addSeparator();
    s->setObjectName(name);
    items_.insert(name, s);
}

void KVXMain::buildMenus() {
    MainWindowLogic& L = logic_;

    QMenu* file = addMenu(nullptr, QStringLiteral("mnuFile"), QStringLiteral("&File"));
    addItem(
        file, QStringLiteral("mnuFileOpen"), QStringLiteral("&Open"),
        [&L] { L.mnuFileOpen_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_O));
    addSeparator(file, QStringLiteral("dash1"));
    addItem(
        file, QStringLiteral("mnuFileSave"), QStringLiteral("&Save"),
        [&L] { L.mnuFileSave_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_S));
    addItem(
        file, QStringLiteral("mnuFileSaveAs"), QStringLiteral("Save &As"),
        [&L] { L.mnuFileSaveAs_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_A));
    addSeparator(file, QStringLiteral("dash3"));
    addItem(
        file, QStringLiteral("mnuErrorLog"), QStringLiteral("View Error Log"),
        [&L] { L.mnuErrorLog_Click(); }, {}, During::Operation);
    addSeparator(file, QStringLiteral("dash2"));
    addItem(
        file, QStringLiteral("mnuFileExit"), QStringLiteral("E&xit"),
        [&L] { L.mnuFileExit_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_X));
    addSeparator(file, QStringLiteral("mnuFilesList(0)"));
    item(QStringLiteral("mnuFilesList(0)"))->setVisible(false);

    QMenu* config =
        addMenu(nullptr, QStringLiteral("mnuFileConfig"), QStringLiteral("Con&figure KVX"));
    QMenu* serial =
        addMenu(config, QStringLiteral("mnuConfigSerialPort"), QStringLiteral("&Use Serial Port"));
    addItem(serial, QStringLiteral("mnuSerialDelay"), QStringLiteral("DelayTime"),
            [&L] { L.mnuSerialDelay_Click(); });
    for (int n = FirstComPort; n <= LastComPort; ++n) {
        QAction* a = addItem(serial, QStringLiteral("mnuCom(%1)").arg(n),
                             QStringLiteral("Com%1").arg(n), [&L, n] { L.mnuCom_Click(n); });
        a->setCheckable(true);
    }
    QMenu* dtmf = addMenu(config, QStringLiteral("mnuConfigDTMF"), QStringLiteral("&Use DTMF"));
    addItem(dtmf, QStringLiteral("mnuDTMFDelay"), QStringLiteral("Set Interdigit Delay"),
            [&L] { L.mnuDTMFDelay_Click(); });
    addItem(dtmf, QStringLiteral("mnuConfigureTXDelay"), QStringLiteral("Set KeyUp Delay"),
            [&L] { L.mnuConfigureTXDelay_Click(); });
    for (int n = FirstComPort; n <= LastComPort; ++n) {
        QAction* a =
            addItem(dtmf, QStringLiteral("mnuDTMFCom(%1)").arg(n),
                    QStringLiteral("Use Com%1 for PTT").arg(n), [&L, n] { L.mnuDTMFCom_Click(n); });
        a->setCheckable(true);
    }
    addItem(dtmf, QStringLiteral("mnuUseDTMFRTS"), QStringLiteral("RTS for PTT"), [&L] {
        L.mnuUseDTMFRTS_Click();
    })->setCheckable(true);
    addItem(dtmf, QStringLiteral("mnuUseDTMFDTR"), QStringLiteral("DTR for PTT"), [&L] {
        L.mnuUseDTMFDTR_Click();
    })->setCheckable(true);
    // The port may open or close under a running operation: look again each time.
    for (QMenu* m : {config, serial, dtmf})
        connect(m, &QMenu::aboutToShow, this, [this] {
            updateLinkMenus();
            updatePortTips();
        });

    addItem(nullptr, QStringLiteral("MnuTestPad"), QStringLiteral("&DTMF Test Pad"),
            [&L] { L.MnuTestPad_Click(); });
    addItem(nullptr, QStringLiteral("MnuManualData"), QStringLiteral("&Manual Data Send"),
            [&L] { L.MnuManualData_Click(); });

    QMenu* kd900 = addMenu(nullptr, QStringLiteral("mnuKD900"), QStringLiteral("&KD900"));
    addItem(kd900, QStringLiteral("mnuKD900Upload"), QStringLiteral("Upload to KD900"),
            [&L] { L.mnuKD900Upload_Click(); });
    addItem(kd900, QStringLiteral("mnuKD900Download"), QStringLiteral("Download from KD900"),
            [&L] { L.mnuKD900Download_Click(); });
    addItem(kd900, QStringLiteral("mnuImportLinux"), QStringLiteral("Import a Linux Download File"),
            [&L] { L.mnuImportLinux_Click(); });

    QMenu* rtc = addMenu(nullptr, QStringLiteral("mnuRTC"), QStringLiteral("R&TC"));
    addItem(rtc, QStringLiteral("mnuRTCyes"), QStringLiteral("RTC-YES"), [&L] {
        L.mnuRTCyes_Click();
    })->setCheckable(true);
    addItem(rtc, QStringLiteral("mnuRTCno"), QStringLiteral("RTC-NO"), [&L] {
        L.mnuRTCno_Click();
    })->setCheckable(true);

    QMenu* dvr = addMenu(nullptr, QStringLiteral("mnuDVR"), QStringLiteral("D&VR"));
    addItem(dvr, QStringLiteral("mnuDVRWrite"), QStringLiteral("Write DVR Track info"), [&L] {
        L.mnuDVRWrite_Click();
    })->setCheckable(true);
    addItem(dvr, QStringLiteral("mnuDVRNoWrite"), QStringLiteral("Don't Write DVR Track Info"),
            [&L] { L.mnuDVRNoWrite_Click(); })
        ->setCheckable(true);

    QMenu* help = addMenu(nullptr, QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    addItem(
        help, QStringLiteral("mnuAbout"), QStringLiteral("&About"), [&L] { L.mnuAbout_Click(); },
        {}, During::Operation);
    addItem(
        help, QStringLiteral("mnuCompany"), QStringLiteral("&Company Information"),
        [&L] { L.mnuCompany_Click(); }, {}, During::Operation);
    for (QMenu* m : {file, kd900, rtc, dvr})
        connect(m, &QMenu::aboutToShow, this, [this, m] { updateItemsThatWait(m); });
}

void KVXMain::buildToolbars() {
    toolbar1_ = addToolBar(QStringLiteral("Toolbar1"));
    toolbar1_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar1_->setIconSize(QSize(16, 16));
    toolbar1_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar1_->setMovable(false);
    struct Button {
        int index;
        const char* caption;
        const char* tip;
        ToolbarImage image;
    };
    const Button buttons[] = {
        {1, "Open", "Open DAT File", ToolbarImage::Open},
        {2, "Save", "Save DAT File", ToolbarImage::Save},
        {6, "Download", "Download from Controller", ToolbarImage::Download},
        {7, "Upload", "Upload to Controller", ToolbarImage::Upload},
        {9, "Reset 900", "Reset KD900", ToolbarImage::Reset},
        {10, "Set Clock", "Set Clock/Calendar", ToolbarImage::Clock},
    };
    int next = 1;
    for (const Button& b : buttons) {
        for (; next < b.index; ++next) {
            QAction* sep = toolbar1_->addSeparator();
            sep->setObjectName(QStringLiteral("Toolbar1(%1)").arg(next));
            items_.insert(sep->objectName(), sep);
        }
        QAction* a = toolbar1_->addAction(ToolbarIcon(b.image), QString::fromLatin1(b.caption));
        a->setObjectName(QStringLiteral("Toolbar1(%1)").arg(b.index));
        a->setToolTip(QString::fromLatin1(b.tip));
        const int index = b.index;
        connect(a, &QAction::triggered, this, [this, index] {
            if (mayRunNow())
                handle("Toolbar1_ButtonClick",
                       [this, index] { logic_.Toolbar1_ButtonClick(index); });
        });
        items_.insert(a->objectName(), a);
        next = b.index + 1;
    }

    addToolBarBreak();
    toolbar2_ = addToolBar(QStringLiteral("Toolbar2"));
    toolbar2_->setObjectName(QStringLiteral("Toolbar2"));
    toolbar2_->setMovable(false);
    tabs_ = new QTabBar(toolbar2_);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    for (int t = 0; t < TabCount; ++t) tabs_->addTab(QString::fromLatin1(editorTab(t).caption));
    toolbar2_->addWidget(tabs_);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        handle("SSTab1_Click", [this, index] { logic_.SSTab1_Click(index); });
    });
    // A click on the tab already selected still brings its editor to the front.
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index == tabs_->currentIndex()) focusEditor(index);
    });
    // Like the editors' own tab bars, the strip takes the wheel only while it has the focus.
    tabs_->installEventFilter(this);
    // An editor window activated by a click into it or from the keyboard is a tab click.
    connect(mdi_, &QMdiArea::subWindowActivated, this, &KVXMain::editorActivated);
}

bool KVXMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabs_ && event->type() == QEvent::Wheel && !tabs_->hasFocus()) {
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The strip and the editor in front are one state: the user bringing another editor's window
// forward goes through the tab strip's own path, whose guard may refuse and bring back the
// editor being left. The frame's own moves of its windows are no such click.
void KVXMain::editorActivated(QMdiSubWindow* sub) {
    if (!sub || arranging_ || !tabs_->isEnabled()) return;
    const auto found = std::find(editors_.cbegin(), editors_.cend(), sub);
    if (found == editors_.cend()) return;
    const int tab = static_cast<int>(found - editors_.cbegin());
    if (tab == logic_.menus().selectedTab) return;
    // After the activation that brought it here has ended: the guard's box and its way back
    // must not run inside the click or key that is still being delivered.
    QMetaObject::invokeMethod(
        this,
        [this, tab] {
            if (editors_[static_cast<size_t>(tab)] != mdi_->activeSubWindow()) return;
            if (tab == logic_.menus().selectedTab) return;
            handle("SSTab1_Click", [this, tab] { logic_.SSTab1_Click(tab); });
        },
        Qt::QueuedConnection);
}

void KVXMain::setModalWindow(ModalWindow window, ModalShower show) {
    modalWindows_.insert(static_cast<int>(window), std::move(show));
}

void KVXMain::handle(const char* procedure, const std::function<void()>& body) {
    RunHandler(procedure, body);
    if (!ending_) refresh();
}

// ---- state shown

void KVXMain::refresh() {
    const MainMenuState& s = logic_.menus();
    setWindowTitle(s.caption);
    for (int n = FirstComPort; n <= LastComPort; ++n) {
        item(QStringLiteral("mnuCom(%1)").arg(n))->setChecked(s.comTick[n]);
        item(QStringLiteral("mnuDTMFCom(%1)").arg(n))->setChecked(s.dtmfComTick[n]);
    }
    item(QStringLiteral("mnuUseDTMFDTR"))->setChecked(s.dtrTick);
    item(QStringLiteral("mnuUseDTMFRTS"))->setChecked(s.rtsTick);
    item(QStringLiteral("mnuRTC"))->setEnabled(s.rtcEnabled);
    item(QStringLiteral("mnuRTCyes"))->setChecked(s.rtcYesTick);
    item(QStringLiteral("mnuRTCno"))->setChecked(s.rtcNoTick);
    item(QStringLiteral("mnuDVR"))->setEnabled(s.dvrEnabled);
    item(QStringLiteral("mnuDVRWrite"))->setChecked(s.dvrWriteTick);
    item(QStringLiteral("mnuDVRNoWrite"))->setChecked(s.dvrNoWriteTick);
    {
        // Showing the state is no user's tab click.
        const QSignalBlocker block(tabs_);
        tabs_->setEnabled(s.tabsEnabled);
        tabs_->setCurrentIndex(s.selectedTab);
    }
    updateRecentFiles();
    updateLinkMenus();
}

bool KVXMain::mayRunNow() {
    if (!operationRunning_ || !operationRunning_()) return true;
    MsgBox(QStringLiteral("Please wait until the operation with the controller has finished."),
           Buttons::OK, Icon::Information);
    return false;
}

void KVXMain::updateItemsThatWait(QMenu* menu) {
    const bool running = operationRunning_ && operationRunning_();
    for (QAction* a : menu->actions())
        if (itemsThatWait_.contains(a)) a->setEnabled(!running);
}

void KVXMain::updateLinkMenus() {
    const bool enabled = logic_.linkMenusEnabled() && !(operationRunning_ && operationRunning_());
    item(QStringLiteral("mnuConfigSerialPort"))->setEnabled(enabled);
    item(QStringLiteral("mnuConfigDTMF"))->setEnabled(enabled);
}

// The device behind each COM number, as kvx.ini names it now.
void KVXMain::updatePortTips() {
    for (int n = FirstComPort; n <= LastComPort; ++n) {
        const QString device = ComPortDevicePath(n);
        item(QStringLiteral("mnuCom(%1)").arg(n))->setStatusTip(device);
        item(QStringLiteral("mnuDTMFCom(%1)").arg(n))->setStatusTip(device);
    }
}

void KVXMain::updateRecentFiles() {
    const RecentFiles& recent = logic_.recentFiles();
    QMenu* file = menu(QStringLiteral("mnuFile"));
    item(QStringLiteral("mnuFilesList(0)"))->setVisible(recent.separatorVisible());
    while (recentItems_.size() < recent.count()) {
        const int index = static_cast<int>(recentItems_.size()) + 1;
        QAction* a = addItem(file, QStringLiteral("mnuFilesList(%1)").arg(index), QString(),
                             [this, index] { logic_.mnuFilesList_Click(index); });
        recentItems_.append(a);
    }
    for (int i = 0; i < recentItems_.size(); ++i) {
        QAction* a = recentItems_[i];
        const QString path = recent.item(i + 1);
        a->setText(escapedCaption(path)); // a "&" in a path is no mnemonic
        a->setData(path);
        a->setVisible(!path.isEmpty());
    }
}

// ---- editor windows

QMdiSubWindow* KVXMain::editorWindow(int tab) const {
    return tab >= 0 && tab < TabCount ? editors_[static_cast<size_t>(tab)] : nullptr;
}

EditorWindow* KVXMain::editor(int tab) const {
    QMdiSubWindow* sub = editorWindow(tab);
    return sub ? qobject_cast<EditorWindow*>(sub->widget()) : nullptr;
}

int KVXMain::tabOf(const EditorWindow* editor) const {
    for (int tab = 0; tab < TabCount; ++tab)
        if (editor && this->editor(tab) == editor) return tab;
    return -1;
}

EditorWindow* KVXMain::frontEditor() const {
    return tabs_->isEnabled() ? editor(logic_.CurrentTab) : nullptr;
}

void KVXMain::reachedFor(EditorWindow* other) {
    const int tab = tabOf(other);
    if (tab >= 0 && tab != logic_.menus().selectedTab)
        handle("SSTab1_Click", [this, tab] { logic_.SSTab1_Click(tab); });
}

void KVXMain::showEditor(int tab) {
    const QScopedValueRollback<bool> own(arranging_, true);
    QMdiSubWindow*& sub = editors_[static_cast<size_t>(tab)];
    const bool made = !sub;
    if (made) {
        EditorWindow* editor = editorMaker_(tab);
        sub = new EditorSubWindow;
        sub->setObjectName(QString::fromLatin1(editorTab(tab).editor));
        sub->setWidget(editor);
        sub->setWindowTitle(editor->windowTitle());
        mdi_->addSubWindow(sub);
        // Without the system menu there is no close button either.
        sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowSystemMenuHint);
        // The editor in front restored by its own title bar: the focus placed back in it is
        // the program's, as when the strip brings it forward (another editor restored so is
        // activated, and comes forward through the strip's path).
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this, sub](Qt::WindowStates was, Qt::WindowStates now) {
                    if (arranging_ || !(was & Qt::WindowMinimized) || (now & Qt::WindowMinimized))
                        return;
                    QMetaObject::invokeMethod(
                        this,
                        [this, sub] {
                            const int front = logic_.menus().selectedTab;
                            if (editorWindow(front) == sub && !sub->isMinimized())
                                focusEditor(front);
                        },
                        Qt::QueuedConnection);
                });
    }
    sub->show();
    if (made) {
        // At the size it asks for, in the top-left corner: there it shows whole while the
        // frame keeps at least its first size.
        sub->adjustSize();
        sub->move(0, 0);
    }
}

void KVXMain::closeEditor(int tab) {
    const QScopedValueRollback<bool> own(arranging_, true);
    // Out of the list before it goes: nothing looks at a window half destroyed.
    QMdiSubWindow* sub = std::exchange(editors_[static_cast<size_t>(tab)], nullptr);
    if (!sub) return;
    mdi_->removeSubWindow(sub);
    delete sub;
}

void KVXMain::focusEditor(int tab) {
    EditorWindow* e = editor(tab);
    if (!e) return;
    const QScopedValueRollback<bool> own(arranging_, true);
    e->comeForward();
}

// ---- placement, modal windows, closing

void KVXMain::rememberNormalGeometry() {
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        normalGeometry_ = QRect(pos(), size());
}

void KVXMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    rememberNormalGeometry();
}

void KVXMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    rememberNormalGeometry();
}

void KVXMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!stateAtShow_) return;
    const int state = *stateAtShow_;
    stateAtShow_.reset();
    if (state == 2) setWindowState(windowState() | Qt::WindowMaximized);
    if (state == 1) setWindowState(windowState() | Qt::WindowMinimized);
}

WindowPlacement KVXMain::placement() const {
    // A minimised or maximised window keeps the size and place it will return to.
    const QRect g = isMinimized() || isMaximized() ? normalGeometry_ : QRect(pos(), size());
    return WindowPlacement::ofPixels(g, windowState());
}

void KVXMain::applyPlacement(const WindowPlacement& p) {
    const QRect g = p.pixelsOver(QRect(pos(), size()));
    if (p.width || p.height) resize(g.size());
    if (p.top || p.left) move(g.topLeft());
    rememberNormalGeometry();
    if (p.state) {
        if (isVisible())
            setWindowState(*p.state == 2   ? Qt::WindowMaximized
                           : *p.state == 1 ? Qt::WindowMinimized
                                           : Qt::WindowNoState);
        else
            stateAtShow_ = *p.state;
    }
}

void KVXMain::showModal(ModalWindow window) {
    if (const ModalShower show = modalWindows_.value(static_cast<int>(window))) show(this);
}

void KVXMain::endProgram() {
    ending_ = true;
    hide();
    if (programEnd_)
        programEnd_();
    else
        QCoreApplication::exit(0);
}

// A close request during a running operation waits until the operation has ended.
void KVXMain::closeWhenIdle() {
    if (operationRunning_ && operationRunning_()) {
        QTimer::singleShot(200, this, &KVXMain::closeWhenIdle);
        return;
    }
    closeRequested_ = false;
    close();
}

void KVXMain::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    if (operationRunning_ && operationRunning_()) {
        event->ignore();
        if (!closeRequested_) {
            closeRequested_ = true;
            QTimer::singleShot(200, this, &KVXMain::closeWhenIdle);
        }
        return;
    }
    // The window only closes through the exit flow, which ends the program itself.
    event->ignore();
    bool keepOpen = true;
    RunHandler("MDIForm_QueryUnload", [&] { keepOpen = logic_.MDIForm_QueryUnload(); });
    if (!keepOpen) RunHandler("MDIForm_Unload", [this] { logic_.MDIForm_Unload(); });
    if (!ending_) refresh();
}

} // namespace kvx
