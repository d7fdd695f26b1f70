#include "editors/common/widgets/editor_window.h"

#include "model/key_registry.h"
#include "model/system_error.h"
#include "model/tables/widgets/table_widgets.h"
#include "model/text.h"
#include "model/widgets/numeric_only.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <optional>
#include <utility>

namespace kvx {

namespace {

constexpr const char* CausesValidationProperty = "causesValidation";
constexpr const char* RedCaptionProperty = "redCaption";

QString nameKey(const QString& name, int index) {
    return name + QLatin1Char('#') + QString::number(index);
}

int numericValue(const QString& text) {
    return static_cast<int>(Val(text));
}

} // namespace

// Emulates "validate when the focus leaves a field"; Qt has no such event.
// - A mouse press (seen at the top-level window, before Qt moves the focus) or a shortcut
//   aimed at a control of this window that causes validation first checks the field the
//   focus is in, and is dropped when the field fails, so the control never acts.
// - Any other move of the focus from a field to such a control (Tab, a page being hidden)
//   is checked once the move is complete (queued, so a tab change is not undone half-way),
//   or sooner when the next input event arrives; on failure the focus goes back and that
//   input event is dropped.
// - A move to a control that does not cause validation (Cancel Changes), or out of the
//   window, defers the check to the next move onto one that does.
// - A box whose value was refused stays failing until its check passes (or the values are
//   shown anew): while it fails, a Tab or Shift+Tab in it runs its check before the focus
//   moves, and any input that finds the focus gone from it however that happened (a window
//   that was not active moves the focus without telling anyone) runs the check first.
// - The wheel: see wheelRefused; a control entered: see entered; another page: see pageShown.
// The events come from Input, the application's one filter for every editor window.
class EditorWindow::Guard final : public QObject {
public:
    explicit Guard(EditorWindow* window) : window_(window) {}

    // The box's value was refused; it has the focus again.
    void refused(QWidget* box) {
        failing_ = box;
        if (entered_ != box) enter(box);
    }
    // The box's value passed its check.
    void passed(QWidget* box) {
        if (failing_ == box) failing_ = nullptr;
    }
    // Every value shown anew from the model or the working copy's reload: none fails.
    void reset() { failing_ = nullptr; }

    // A page of the window's tab widgets brought forward (by the user or the window) leaves
    // the focus on its tab unless the user has entered the control that holds it.
    void watchPages() {
        for (QTabWidget* tabs : window_->findChildren<QTabWidget*>()) {
            if (pages_.contains(tabs)) continue;
            pages_.insert(tabs);
            connect(tabs, &QTabWidget::currentChanged, this, [this, tabs] { pageShown(tabs); });
        }
    }

    // Whether `target` may act now: the check of the field being left (scheduled, in the
    // focus, or deferred) has passed.
    bool mayAct(QWidget* target) {
        if (pendingField_) return flushPending();
        // While no window of the program is active (a message box closed where no window
        // manager gives the activation back), the box that had the focus here still counts.
        QWidget* focus = QApplication::focusWidget();
        if (!focus) focus = window_->focusWidget();
        const Binding* field = window_->textBindingOf(focus);
        if (!field && deferred_) field = window_->textBindingOf(deferred_);
        if (!field || field->widget == target || field->widget->isAncestorOf(target)) return true;
        if (!causesValidation(target)) return true;
        if (!window_->validateBox(*field)) return false;
        deferred_ = nullptr;
        return true;
    }

    // A widget of the application polished, the window shown.
    void polished(QWidget* w) const { tameWheelFocus(w); }
    void shown() {
        for (QWidget* w : window_->findChildren<QWidget*>()) tameWheelFocus(w);
        watchPages();
    }

    // The focus came into `w`: the user's own entering counts as such (see entered), and the
    // control is where the window comes back to (see placeFocus) when the user put the focus
    // there, or the window itself did.
    void focusIn(QWidget* w, Qt::FocusReason reason) {
        if (!inWindow(w) || putAway()) return;
        pressedIn_ = reason == Qt::MouseFocusReason ? w : nullptr;
        if (window_->quiet_ || byUser(reason)) lastControl_ = w;
        entered(w, reason);
    }

    // Text dropped into `w` puts the focus there as a press would, whether the window holding
    // it is active yet or not: the window comes back to it.
    void droppedInto(QWidget* w) {
        lastControl_ = w;
        w->setFocus(Qt::MouseFocusReason);
    }

    // Where the focus goes when the window comes forward: see comeForward.
    void placeFocus() {
        QWidget* control = focusHere();
        if (!control || control != pressedIn_) {
            control = lastControl_;
            if (!control || !control->isVisibleTo(window_) || !control->isEnabled())
                control = firstControl();
            if (control) {
                control->setFocus(Qt::OtherFocusReason);
                if (auto* box = qobject_cast<QLineEdit*>(control)) box->selectAll();
            } else {
                window_->setFocus(Qt::OtherFocusReason);
            }
        }
        pressedIn_ = nullptr;
        lastControl_ = control;
    }

    // Input about to go anywhere runs the check scheduled in this window first; false when it
    // failed (the box has the focus again).
    bool scheduledCheckPasses() { return window_->quiet_ || !pendingField_ || flushPending(); }

    // Input aimed at this window: `object` is a control of it or the top-level window, and
    // `aimed` the control under the press or wheel (or `object` itself). True drops it.
    bool input(QObject* object, QEvent* event, QWidget* aimed) {
        auto* widget = qobject_cast<QWidget*>(object);
        const QEvent::Type type = event->type();
        if (inWindow(widget) && (type == QEvent::KeyPress || type == QEvent::Wheel))
            pressedIn_ = nullptr;
        if (window_->quiet_) return false;
        if (failing_ && !failingKept(aimed, event)) return true;
        if (event->type() == QEvent::Wheel) return wheelRefused(widget, event);
        if (event->type() == QEvent::KeyPress) {
            // A key typed into the box that holds the focus without having been entered
            // enters it first, as a click does.
            if (inWindow(widget) && widget->hasFocus() && entered_ != widget &&
                typesInto(static_cast<const QKeyEvent*>(event)))
                enter(widget);
            return false;
        }

        if (widget && event->type() != QEvent::Shortcut) {
            // A press reaching a widget: the focus has moved already. A click into the box
            // that holds the focus without having been entered enters it.
            if (inWindow(widget) && widget->hasFocus() && entered_ != widget) enter(widget);
            return false;
        }
        if (!inWindow(aimed)) return false;
        return !mayAct(aimed);
    }

    void focusChanged(QWidget* old, QWidget* now) {
        if (inWindow(old) && !inWindow(now)) pressedIn_ = nullptr;
        // Minimising the window moves the focus through the controls it hides: the user has
        // neither left nor entered one, and the field is checked when the window is left.
        if (putAway()) return;
        // Whatever the window does with the focus, only the control entered counts as such.
        if (inWindow(now) && now != entered_) entered_ = nullptr;
        if (window_->quiet_) return;
        const Binding* left = inWindow(old) ? window_->textBindingOf(old) : nullptr;
        if (left) {
            if (now && (now == left->widget || left->widget->isAncestorOf(now))) return;
            if (inWindow(now) && causesValidation(now))
                schedule(left->widget);
            else
                deferred_ = left->widget;
            return;
        }
        if (!deferred_ || !inWindow(now)) return;
        const Binding* back = window_->textBindingOf(now);
        if (back && back->widget == deferred_) {
            deferred_ = nullptr;
            return;
        }
        if (!causesValidation(now)) return;
        schedule(deferred_);
        deferred_ = nullptr;
    }

private:
    bool inWindow(const QWidget* w) const { return w && window_->isAncestorOf(w); }

    static bool byUser(Qt::FocusReason reason) {
        return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
               reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    }

    // The first control in tab order that takes typing (a page's tab only chooses the page).
    QWidget* firstControl() const {
        for (QWidget* w = window_->nextInFocusChain(); w && w != window_;
             w = w->nextInFocusChain()) {
            QWidget* target = w->focusProxy() ? w->focusProxy() : w;
            if (inWindow(w) && w->isVisibleTo(window_) && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
                !qobject_cast<QTabBar*>(target))
                return w;
        }
        return nullptr;
    }

    // Hidden, or minimised in the frame.
    bool putAway() const {
        if (!window_->isVisible()) return true;
        for (const QWidget* w = window_->parentWidget(); w; w = w->parentWidget())
            if (w->isMinimized()) return true;
        return false;
    }

    bool causesValidation(const QWidget* target) const {
        for (const QWidget* w = target; w && w != window_; w = w->parentWidget()) {
            const QVariant v = w->property(CausesValidationProperty);
            if (v.isValid()) return v.toBool();
        }
        for (const QWidget* w = target; w && w != window_; w = w->parentWidget()) {
            if ((w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) return true;
            if (qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractButton*>(w))
                return true;
        }
        return false;
    }

    // A control that changes its value or what is shown when the wheel turns over it.
    static bool choosesByWheel(const QWidget* w) {
        if (qobject_cast<const QScrollBar*>(w)) return false;
        return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
               qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QTabBar*>(w);
    }

    // The wheel never gives the focus in an editor (Qt gives it before any filter could check
    // the field being left).
    void tameWheelFocus(QWidget* w) const {
        if (inWindow(w) && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
    }

    // A choosing control without the focus leaves the wheel to the page beneath it, which
    // scrolls; with the focus it got there by a click or Tab that checked the field left.
    bool wheelRefused(QWidget* w, QEvent* event) const {
        if (!inWindow(w) || !choosesByWheel(w)) return false;
        const QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == w || w->isAncestorOf(focus))) return false;
        event->ignore();
        return true;
    }

    // Only the user's own entering counts; it is reported once the field left has passed.
    void entered(QWidget* w, Qt::FocusReason reason) {
        if (window_->quiet_ || !byUser(reason)) return;
        entered_ = w;
        QPointer<QWidget> control(w);
        QMetaObject::invokeMethod(
            this,
            [this, control] {
                if (pendingField_ && !flushPending()) return;
                if (control && control->hasFocus()) window_->controlEntered(control);
            },
            Qt::QueuedConnection);
    }

    // The user enters the control that holds the focus already.
    void enter(QWidget* w) {
        entered_ = w;
        window_->controlEntered(w);
    }

    // The control that holds this window's focus, whether the window is active or not.
    QWidget* focusHere() const {
        QWidget* focus = QApplication::focusWidget();
        return inWindow(focus) ? focus : window_->focusWidget();
    }

    // While a refused box fails, input aimed at this window finds the focus in it: a Tab or
    // Shift+Tab there, or any input after the focus left it unseen, runs its check first.
    // False when it failed again (the input is dropped; the box has the focus).
    bool failingKept(QWidget* aimed, QEvent* event) {
        if (!inWindow(aimed)) return true;
        const Binding* failing = window_->textBindingOf(failing_);
        if (!failing) return true;
        QWidget* focus = focusHere();
        const bool inBox = focus && (focus == failing_ || failing_->isAncestorOf(focus));
        if (inBox) return !leavesByKey(event) || window_->validateBox(*failing);
        // Left for a control that does not validate (the check waits as for any box), or
        // input aimed at one: the check waits for the next move onto one that does.
        if (focus && inWindow(focus) && !causesValidation(focus)) return true;
        if (aimed && !causesValidation(aimed)) return true;
        return window_->validateBox(*failing);
    }

    // Whether the key works in the box rather than on the window: not a key that moves the
    // focus on, turns a page, closes or is a mnemonic, nor a modifier alone.
    static bool typesInto(const QKeyEvent* key) {
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_CapsLock:
            return false;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return !(key->modifiers() & Qt::ControlModifier);
        default:
            return !(key->modifiers() & (Qt::AltModifier | Qt::MetaModifier));
        }
    }

    static bool leavesByKey(const QEvent* event) {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    }

    void pageShown(QTabWidget* tabs) {
        QWidget* focus = focusHere();
        QWidget* page = tabs->currentWidget();
        if (!focus || !page || !page->isAncestorOf(focus) || focus == entered_) return;
        const QScopedValueRollback<bool> still(window_->quiet_, true);
        tabs->tabBar()->setFocus(Qt::OtherFocusReason);
    }

    void schedule(QWidget* field) {
        pendingField_ = field;
        QMetaObject::invokeMethod(
            this, [this] { flushPending(); }, Qt::QueuedConnection);
    }

    // Runs a scheduled check; false when the field failed (it has the focus again).
    bool flushPending() {
        QWidget* field = pendingField_;
        pendingField_ = nullptr;
        const Binding* b = window_->textBindingOf(field);
        return !b || window_->validateBox(*b);
    }

    EditorWindow* window_;
    QPointer<QWidget> deferred_;     // left for a control that does not validate
    QPointer<QWidget> pendingField_; // left for one that does; check scheduled
    QPointer<QWidget> failing_;      // refused, not yet passed
    QPointer<QWidget> entered_;      // the control the user entered last, while it has the focus
    QPointer<QWidget> lastControl_;  // where the user (or the window) put the focus last
    QPointer<QWidget> pressedIn_;    // the control a press put the focus in, while it has it
    QSet<QTabWidget*> pages_;
};

namespace {

EditorFrame* theFrame = nullptr;

bool isModifier(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_AltGr || key == Qt::Key_Meta || key == Qt::Key_CapsLock;
}

} // namespace

// The one filter of the application for every editor window. It hands each event to the guard
// of the window it concerns, and inside a frame keeps the editors behind the one in front from
// acting while that one holds an unapplied edit: whatever is aimed at them goes nowhere, and
// the frame hears of the reach once per gesture (a press with its moves, release and second
// click; a turn of the wheel going on; a key held down; a drag let go), after the event has
// been delivered. A double-click whose first click closed the window it went to (a box's
// button) ends there: its second click reaches nothing beneath.
class EditorWindow::Input final : public QObject {
public:
    // Made with the first editor window, it lives as long as the application.
    static Input& instance() {
        static QPointer<Input> input;
        if (!input) input = new Input(qApp);
        return *input;
    }
    void add(EditorWindow* w) { windows_.append(w); }
    void remove(EditorWindow* w) { windows_.removeOne(w); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        const QEvent::Type type = event->type();
        switch (type) {
        case QEvent::Polish:
        case QEvent::Show:
        case QEvent::FocusIn: {
            if (!object->isWidgetType()) return false;
            auto* w = static_cast<QWidget*>(object);
            EditorWindow* e = editorOf(w);
            if (!e) return false;
            if (type == QEvent::Polish)
                e->guard_->polished(w);
            else if (type == QEvent::Show && w == e)
                e->guard_->shown();
            else if (type == QEvent::FocusIn)
                e->guard_->focusIn(w, static_cast<QFocusEvent*>(event)->reason());
            return false;
        }
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            // The rest of a refused press goes nowhere either.
            if (!held_) return false;
            const Qt::MouseButtons buttons = static_cast<QMouseEvent*>(event)->buttons();
            if (type == QEvent::MouseButtonRelease && buttons == Qt::NoButton) held_ = false;
            return type == QEvent::MouseButtonRelease || buttons != Qt::NoButton;
        }
        case QEvent::MouseButtonPress:
            // A new press, a new gesture, unless it is the rest of one that closed a box.
            held_ = object->isWindowType() && restOfAClosedClick(static_cast<QWindow*>(object),
                                                                 static_cast<QMouseEvent*>(event));
            if (held_) return true;
            break;
        case QEvent::MouseButtonDblClick:
            if (held_) return true;
            break;
        case QEvent::KeyPress:
        case QEvent::Shortcut:
        case QEvent::Wheel:
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return !windows_.isEmpty() &&
                   dropBehind(static_cast<QDropEvent*>(event), qobject_cast<QWidget*>(object));
        default:
            return false;
        }
        if (windows_.isEmpty()) return false;
        QWidget* aimed = aimedAt(object, event);
        EditorWindow* target = editorOf(aimed);
        if (reachRefused(event, aimed, target)) return true;
        // A check scheduled in any window runs before the input goes anywhere; when it fails,
        // input aimed at that window is dropped.
        const QList<EditorWindow*> windows = windows_;
        for (EditorWindow* w : windows)
            if (windows_.contains(w) && !w->guard_->scheduledCheckPasses() && w == target)
                return true;
        return target && windows_.contains(target) && target->guard_->input(object, event, aimed);
    }

private:
    explicit Input(QObject* parent) : QObject(parent) {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, &Input::focusChanged);
    }

    // The editor window `w` is part of: a control of it, the window itself, or the child
    // window holding it in a frame (its title bar and borders).
    EditorWindow* editorOf(QWidget* w) const {
        for (; w; w = w->parentWidget()) {
            auto* e = qobject_cast<EditorWindow*>(w);
            const auto* sub = e ? nullptr : qobject_cast<QMdiSubWindow*>(w);
            if (sub) e = qobject_cast<EditorWindow*>(sub->widget());
            if (e) return windows_.contains(e) ? e : nullptr;
            if (sub || w->isWindow()) return nullptr;
        }
        return nullptr;
    }

    // The widget an input event is aimed at: the widget it is delivered to, or for a press or
    // wheel delivered to the top-level window (before Qt moves the focus), the widget under it.
    QWidget* aimedAt(QObject* object, QEvent* event) const {
        if (object->isWidgetType()) return static_cast<QWidget*>(object);
        if (!object->isWindowType()) return nullptr;
        QPointF at;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            at = static_cast<QMouseEvent*>(event)->position();
            break;
        case QEvent::Wheel:
            at = static_cast<QWheelEvent*>(event)->position();
            break;
        default:
            return nullptr;
        }
        for (const EditorWindow* e : windows_) {
            QWidget* top = e->window();
            if (top->windowHandle() == object) return top->childAt(at.toPoint());
        }
        return nullptr;
    }

    // The editor in front of the frame; nullptr outside one.
    EditorWindow* frontEditor() const {
        EditorWindow* front = theFrame ? theFrame->frontEditor() : nullptr;
        return windows_.contains(front) ? front : nullptr;
    }

    // Whether the event reaches for another editor than the one in front while that one holds
    // an unapplied edit: aimed at it, or the mnemonic of one of its controls. The frame hears
    // of it once per gesture.
    bool reachRefused(QEvent* event, const QWidget* aimed, EditorWindow* target) {
        EditorWindow* front = frontEditor();
        if (!front || front->logic().pendingEdit() == -1) return false;
        const QEvent::Type type = event->type();
        EditorWindow* other = target != front ? target : nullptr;
        if (!other && type == QEvent::KeyPress && aimed && aimed->window() == front->window())
            other = mnemonicOwner(static_cast<const QKeyEvent*>(event), front);
        if (!other) return false;
        switch (type) {
        case QEvent::MouseButtonPress:
            held_ = true;
            tell(other);
            break;
        case QEvent::MouseButtonDblClick: // its first click has been heard
            held_ = true;
            break;
        case QEvent::Wheel: {
            const quint64 at = static_cast<QInputEvent*>(event)->timestamp();
            if (!lastWheel_ || at - *lastWheel_ > quint64(QApplication::doubleClickInterval()))
                tell(other);
            lastWheel_ = at;
            break;
        }
        case QEvent::KeyPress: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (!key->isAutoRepeat() && !isModifier(key->key())) tell(other);
            break;
        }
        default: // a shortcut
            tell(other);
            break;
        }
        event->ignore();
        return true;
    }

    // A drop onto an editor behind the one in front is a click on it: it brings that editor
    // forward, the focus in the control it lands in, or, while the one in front holds an
    // unapplied edit, is refused and asks the guard's question. A drag over it is then taken on
    // its behalf as a copy, its controls untouched, so that letting go there is heard (a drag
    // that can only move is refused). `control` is the widget the event is delivered to (or the
    // top-level window's). True when the event goes no further.
    bool dropBehind(QDropEvent* event, QWidget* control) {
        EditorWindow* front = frontEditor();
        EditorWindow* target = editorOf(control);
        if (!front || !target || target == front) return false;
        const bool unapplied = front->logic().pendingEdit() != -1;
        if (event->type() != QEvent::Drop) {
            if (!unapplied) return false;
            // Never as a move: a program that takes the last answer for the drop's would
            // delete what it gave.
            if (event->possibleActions() & Qt::CopyAction) {
                event->setDropAction(Qt::CopyAction);
                event->accept();
            } else {
                event->ignore();
            }
            return true;
        }
        if (unapplied) {
            tell(target);
        } else {
            theFrame->reachedFor(target);
            if (frontEditor() == target) {
                if (control->focusPolicy() & Qt::ClickFocus) target->guard_->droppedInto(control);
                return false;
            }
        }
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return true;
    }

    // Whether the press is the second click of a double-click whose first went to another
    // window, not a menu or list, that has closed since (a box its button closed on that
    // click): what lies beneath the box was never aimed at, and the rest of the gesture goes
    // nowhere. Every press at a window is remembered for the next.
    bool restOfAClosedClick(QWindow* window, const QMouseEvent* press) {
        const std::optional<Press> last =
            std::exchange(lastPress_, Press{window, window->type() == Qt::Popup, press->timestamp(),
                                            press->globalPosition(), press->button()});
        if (!last || last->popup || last->window == window ||
            (last->window && last->window->isVisible()))
            return false;
        const QStyleHints* hints = QGuiApplication::styleHints();
        const QPointF moved = press->globalPosition() - last->global;
        return press->button() == last->button &&
               press->timestamp() - last->at < quint64(hints->mouseDoubleClickInterval()) &&
               std::max(std::abs(moved.x()), std::abs(moved.y())) <=
                   hints->mouseDoubleClickDistance();
    }

    // The editor other than the one in front that has a control whose mnemonic the key is: the
    // key matched no shortcut, for only the window in front takes its controls' mnemonics.
    EditorWindow* mnemonicOwner(const QKeyEvent* key, const EditorWindow* front) const {
        const Qt::KeyboardModifiers m = key->modifiers();
        if (!(m & Qt::AltModifier) || (m & (Qt::ControlModifier | Qt::MetaModifier)) ||
            isModifier(key->key()))
            return nullptr;
        const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key->key())));
        for (EditorWindow* e : windows_) {
            if (e == front) continue;
            for (const QAbstractButton* b : e->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->isEnabled() &&
                    QKeySequence::mnemonic(b->text()) == pressed)
                    return e;
        }
        return nullptr;
    }

    // The frame hears of the reach once the event has been delivered, and once until it has
    // answered.
    void tell(EditorWindow* other) {
        if (telling_) return;
        telling_ = true;
        QMetaObject::invokeMethod(
            this,
            [this, w = QPointer<EditorWindow>(other)] {
                if (theFrame && w && windows_.contains(w)) theFrame->reachedFor(w);
                telling_ = false;
            },
            Qt::QueuedConnection);
    }

    void focusChanged(QWidget* old, QWidget* now) {
        EditorWindow* left = editorOf(old);
        EditorWindow* entered = editorOf(now);
        if (left) left->guard_->focusChanged(old, now);
        if (entered && entered != left) entered->guard_->focusChanged(old, now);
    }

    struct Press {
        QPointer<QWindow> window;
        bool popup;
        quint64 at;
        QPointF global;
        Qt::MouseButton button;
    };

    QList<EditorWindow*> windows_;
    bool held_ = false; // a press that goes nowhere is held: its moves and release go nowhere too
    std::optional<Press> lastPress_;   // the last press at a window of the program
    bool telling_ = false;             // the frame is to hear of a reach, or is hearing of it
    std::optional<quint64> lastWheel_; // the last wheel event refused
};

void EditorWindow::setFrame(EditorFrame* frame) {
    theFrame = frame;
}

void EditorWindow::leaveFrame(const EditorFrame* frame) {
    if (theFrame == frame) theFrame = nullptr;
}

EditorWindow::EditorWindow(std::unique_ptr<EditorLogic> logic, QWidget* parent)
    : QWidget(parent), logic_(std::move(logic)) {
    setObjectName(QString::fromLatin1(logic_->info().name));
    setWindowTitle(QString::fromLatin1(logic_->info().caption));
    connect(logic_.get(), &EditorLogic::controlChanged, this, &EditorWindow::showControl);
    connect(logic_.get(), &EditorLogic::redisplayed, this, &EditorWindow::showAll);
    connect(logic_.get(), &EditorLogic::statesChanged, this, &EditorWindow::applyStates);
    connect(logic_.get(), &EditorLogic::focusRequested, this, &EditorWindow::refocus);
    connect(logic_.get(), &EditorLogic::showRequested, this, &EditorWindow::focusControl);
    connect(logic_.get(), &EditorLogic::onShowChanged, this, &EditorWindow::showSelectors);
    connect(logic_.get(), &EditorLogic::redisplayed, this, &EditorWindow::showSelectors);
    guard_ = std::make_unique<Guard>(this);
    connect(logic_.get(), &EditorLogic::redisplayed, guard_.get(), [this] { guard_->reset(); });
    Input::instance().add(this);
}

EditorWindow::~EditorWindow() {
    Input::instance().remove(this);
    guard_.reset();
    logic_->disconnect(this);
}

void EditorWindow::fillLists() {}

void EditorWindow::Form_Load() {
    // Outside the steps below: a window whose names do not meet its editor's is not loaded.
    checkGovernedControls();
    checkBoundRows();
    // A step that fails is reported and the load goes on with the next one, so the window
    // still comes up with whatever could be shown.
    const auto step = [this](const char* name, const auto& run) {
        try {
            run();
        } catch (...) {
            ShowSystemError(objectName(), QStringLiteral("Form_Load"), QString::fromLatin1(name));
        }
    };
    step("fill lists", [this] { fillLists(); });
    step("show values", [this] { logic_->load(); });
    step("first tab", [this] {
        for (QTabWidget* tabs : findChildren<QTabWidget*>()) tabs->setCurrentIndex(0);
    });
    logic_->pendingEdit() = -1;
}

void EditorWindow::Apply_Click() {
    logic_->Apply_Click();
}

void EditorWindow::DoApply() {
    logic_->DoApply();
}

void EditorWindow::CancelChanges_Click() {
    logic_->CancelChanges_Click();
}

void EditorWindow::setCausesValidation(QWidget* widget, bool causes) {
    widget->setProperty(CausesValidationProperty, causes);
}

void EditorWindow::setHighlight(QWidget* widget, bool red) {
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
        // Only this frame's own caption: the property keeps frames inside it out of the rule.
        const QString sheet =
            red ? QStringLiteral("QGroupBox[%1=\"true\"]::title { color: rgb(255, 0, 0); }")
                      .arg(QLatin1String(RedCaptionProperty))
                : QString();
        if (frame->styleSheet() == sheet) return;
        frame->setProperty(RedCaptionProperty, red);
        frame->setStyleSheet(sheet);
        return;
    }
    if (!red) {
        // Back to whatever the window's palette says the text colour is.
        widget->setPalette(QPalette());
        return;
    }
    QPalette p = widget->palette();
    const QColor c(255, 0, 0);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        p.setColor(QPalette::Active, role, c);
        p.setColor(QPalette::Inactive, role, c);
    }
    widget->setPalette(p);
}

int EditorWindow::bind(QWidget* widget, FieldKind kind, const QString& field, int control,
                       int code) {
    const int f = logic_->findField(field, control);
    if (logic_->field(f).kind != kind) throw unknownControl(field, control);
    const bool array = logic_->field(f).index == IndexMode::PerControl;
    widget->setObjectName(array ? field + QString::number(control) : field);
    bindingOf_.insert(widget, static_cast<int>(bindings_.size()));
    bindings_.append({f, control, widget, code});
    named_.insert(nameKey(field, control), widget);
    return f;
}

QLineEdit* EditorWindow::bindText(QLineEdit* box, TextName field, int control) {
    const int f = bind(box, FieldKind::Text, field.str(), control);
    if (logic_->field(f).digitsOnly) SetNumericOnly(box);
    connect(box, &QLineEdit::textChanged, this,
            [this, f, control](const QString& text) { logic_->change(f, control, text); });
    return box;
}

QComboBox* EditorWindow::bindCombo(QComboBox* box, ComboName field, int control) {
    const int f = bind(box, FieldKind::Combo, field.str(), control);
    const int b = static_cast<int>(bindings_.size()) - 1;
    connect(box, &QComboBox::activated, this, [this, box, f, control, b](int index) {
        if (choiceAllowed(b))
            logic_->click(f, control, box->itemData(index, ItemNumberRole).toInt());
    });
    return box;
}

QCheckBox* EditorWindow::bindCheck(QCheckBox* box, CheckName field, int control) {
    const int f = bind(box, FieldKind::Check, field.str(), control);
    const int b = static_cast<int>(bindings_.size()) - 1;
    connect(box, &QCheckBox::clicked, this, [this, f, control, b](bool checked) {
        if (choiceAllowed(b)) logic_->click(f, control, checked ? 1 : 0);
    });
    return box;
}

QRadioButton* EditorWindow::bindOption(QRadioButton* button, OptionName field, int control,
                                       int code) {
    const int f = bind(button, FieldKind::Option, field.str(), control, code);
    const int b = static_cast<int>(bindings_.size()) - 1;
    button->setObjectName(button->objectName() + QLatin1Char('_') + QString::number(code));
    connect(button, &QRadioButton::clicked, this, [this, f, control, code, b](bool checked) {
        if (checked && choiceAllowed(b)) logic_->click(f, control, code);
    });
    return button;
}

bool EditorWindow::choiceAllowed(int binding) {
    const Binding& b = bindings_.at(binding);
    if (guard_->mayAct(b.widget)) return true;
    // Every option of the field shows its value again, not only the one clicked.
    for (const Binding& other : std::as_const(bindings_))
        if (other.field == b.field && other.control == b.control) showBinding(other);
    return false;
}

QComboBox* EditorWindow::bindSelector(QComboBox* box, std::function<int()> shown,
                                      std::function<void(int item)> choose) {
    selectors_.append({box, shown});
    connect(box, &QComboBox::activated, this, [this, box, shown, choose](int index) {
        if (!guard_->mayAct(box)) {
            showSelectors();
            return;
        }
        choose(box->itemData(index, ItemNumberRole).toInt());
    });
    return box;
}

void EditorWindow::showSelectors() {
    for (const Selector& s : std::as_const(selectors_)) {
        const int index = s.box->findData(s.shown(), ItemNumberRole);
        if (index >= 0 && index != s.box->currentIndex()) s.box->setCurrentIndex(index);
    }
}

void EditorWindow::colourOnFrame(QGroupBox* frame, OptionName field) {
    frames_.insert(logic_->findField(field), frame);
}

void EditorWindow::controlEntered(QWidget*) {}

void EditorWindow::nameControl(QWidget* widget, const QString& name, int index) {
    named_.insert(nameKey(name, index), widget);
}

QPushButton* EditorWindow::makeApplyButton() {
    auto* b = new QPushButton(QStringLiteral("&Apply"), this);
    b->setObjectName(QStringLiteral("Apply"));
    connect(b, &QPushButton::clicked, this, &EditorWindow::Apply_Click);
    return b;
}

QPushButton* EditorWindow::makeCancelButton(const QString& caption, const QString& name) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    setCausesValidation(b, false);
    connect(b, &QPushButton::clicked, this, &EditorWindow::CancelChanges_Click);
    return b;
}

QWidget* EditorWindow::named(const QString& name, int index) const {
    return named_.value(nameKey(name, index), nullptr);
}

QWidget* EditorWindow::boundControl(int field, int control) const {
    for (const Binding& b : bindings_)
        if (b.field == field && b.control == control) return b.widget;
    return nullptr;
}

KvxError EditorWindow::unknownControl(const QString& name, int index) const {
    return UnknownName(objectName() + QStringLiteral(" window control"),
                       index ? name + QStringLiteral("(%1)").arg(index) : name);
}

// A row, or a control of a control array, no control is bound to would still load, save and
// upload its setting (or that element) while nobody could edit it.
void EditorWindow::checkBoundRows() const {
    const QList<Field>& rows = logic_->fields();
    QSet<std::pair<int, int>> bound; // (row, control index)
    for (const Binding& b : bindings_) bound.insert({b.field, b.control});
    for (int f = 0; f < rows.size(); ++f) {
        if (rows.at(f).kind == FieldKind::Value) continue;
        QList<int> unbound;
        for (int c = logic_->firstControl(f); c <= logic_->lastControl(f); ++c)
            if (!bound.contains({f, c})) unbound.append(c);
        if (unbound.isEmpty()) continue;
        const int controls = logic_->lastControl(f) - logic_->firstControl(f) + 1;
        QString row = rows.at(f).name;
        if (unbound.size() < controls) {
            // Some controls of the array are bound: the first that is not is named.
            row += QStringLiteral("(%1)").arg(unbound.first());
        } else {
            // A name several rows share is told by the controls of this one.
            for (int g = 0; g < rows.size(); ++g)
                if (g != f && rows.at(g).name == row) {
                    row += QStringLiteral("(%1-%2)")
                               .arg(logic_->firstControl(f))
                               .arg(logic_->lastControl(f));
                    break;
                }
        }
        throw KvxError(err::SubscriptOutOfRange,
                       QStringLiteral("%1 window binds no control to its field \"%2\"")
                           .arg(objectName(), row));
    }
}

void EditorWindow::checkGovernedControls() const {
    for (const QString& name : logic_->governedControls()) {
        const QString prefix = name + QLatin1Char('#'); // every index of the name
        bool found = false;
        for (auto it = named_.cbegin(); !found && it != named_.cend(); ++it)
            found = it.key().startsWith(prefix);
        if (!found) throw unknownControl(name, 0);
    }
}

void EditorWindow::showBinding(const Binding& b) {
    const QSignalBlocker block(b.widget);
    const Field& row = logic_->field(b.field);
    const QString value = logic_->working(b.field, logic_->element(b.field, b.control));
    switch (row.kind) {
    case FieldKind::Text: {
        auto* box = static_cast<QLineEdit*>(b.widget);
        const QString text = logic_->controlText(b.field, b.control);
        if (box->text() != text) box->setText(text);
        break;
    }
    case FieldKind::Combo: {
        auto* box = static_cast<QComboBox*>(b.widget);
        const int n = numericValue(value);
        if (row.display == ComboDisplay::ByIndex) {
            box->setCurrentIndex(n >= 1 && n <= box->count() ? n - 1 : -1);
        } else {
            SelectComboByItemData(box, value);
        }
        break;
    }
    case FieldKind::Check:
        static_cast<QCheckBox*>(b.widget)->setChecked(numericValue(value) != 0);
        break;
    case FieldKind::Option:
        if (numericValue(value) == b.code) static_cast<QRadioButton*>(b.widget)->setChecked(true);
        break;
    case FieldKind::Value:
        break;
    }
    QGroupBox* frame = frames_.value(b.field);
    setHighlight(frame ? static_cast<QWidget*>(frame) : b.widget,
                 logic_->isRed(b.field, b.control));
}

void EditorWindow::showAll() {
    for (const Binding& b : std::as_const(bindings_)) showBinding(b);
}

void EditorWindow::showControl(int field, int control) {
    for (const Binding& b : std::as_const(bindings_))
        if (b.field == field && b.control == control) showBinding(b);
}

void EditorWindow::applyStates() {
    for (auto it = named_.cbegin(); it != named_.cend(); ++it) {
        const QString& key = it.key();
        const int hash = static_cast<int>(key.lastIndexOf(QLatin1Char('#')));
        const auto state = logic_->enabledState(key.left(hash), key.mid(hash + 1).toInt());
        if (state) it.value()->setEnabled(*state);
    }
}

void EditorWindow::bringForward(QWidget* widget) {
    for (QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!stack) continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
}

void EditorWindow::focusControl(int field, int control) {
    for (const Binding& b : std::as_const(bindings_)) {
        if (b.field != field || b.control != control) continue;
        const QScopedValueRollback<bool> still(quiet_, true);
        bringForward(b.widget);
        b.widget->setFocus(Qt::OtherFocusReason);
        return;
    }
}

// Where no window manager gives the activation back when a box closes, no window would be
// active and the keyboard would move the focus unseen; and the caret shows only in an active
// window.
void EditorWindow::activateInFrame() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        auto* sub = qobject_cast<QMdiSubWindow*>(w);
        if (!sub || !sub->mdiArea()) continue;
        sub->mdiArea()->setActiveSubWindow(sub);
        sub->raise();
    }
    if (isVisible() && !window()->isMinimized()) activateWindow();
}

void EditorWindow::comeForward() {
    // The focus can only go into a window that shows.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(w) && w->isMinimized()) w->showNormal();
    activateInFrame();
    // Whatever the activation did with the focus.
    guard_->placeFocus();
}

// After a warning the focus goes back into the refused box, its window active.
void EditorWindow::refocus(int field, int control) {
    focusControl(field, control);
    QWidget* box = QApplication::focusWidget();
    if (!isAncestorOf(box)) box = focusWidget();
    activateInFrame();
    if (box && isAncestorOf(box)) {
        const QScopedValueRollback<bool> still(quiet_, true);
        box->setFocus(Qt::OtherFocusReason);
        guard_->refused(box);
    }
}

const EditorWindow::Binding* EditorWindow::textBindingOf(QWidget* w) const {
    for (; w && w != this; w = w->parentWidget()) {
        const auto it = bindingOf_.constFind(w);
        if (it == bindingOf_.cend()) continue;
        const Binding& b = bindings_.at(*it);
        return logic_->field(b.field).kind == FieldKind::Text ? &b : nullptr;
    }
    return nullptr;
}

bool EditorWindow::validateBox(const Binding& b) {
    const QScopedValueRollback<bool> still(quiet_, true);
    const bool valid = logic_->validate(b.field, b.control);
    if (valid) guard_->passed(b.widget);
    return valid;
}

} // namespace kvx
