#include "editors/common/widgets/editor_window.h"

#include "model/system_error.h"
#include "model/tables/widgets/table_widgets.h"
#include "model/text.h"
#include "model/widgets/numeric_only.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>

namespace kvx {

namespace {

constexpr const char* CausesValidationProperty = "causesValidation";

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
class EditorWindow::Guard final : public QObject {
public:
    explicit Guard(EditorWindow* window) : window_(window) {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, &Guard::focusChanged);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Shortcut:
            break;
        default:
            return false;
        }
        if (window_->quiet_) return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (pendingField_ && !flushPending())
            return inWindow(widget) || aimsAtWindow(object, event);
        if (event->type() == QEvent::KeyPress) return false;

        QWidget* target = widget;
        if (!widget) {
            target = pressTarget(object, event);
        } else if (event->type() != QEvent::Shortcut) {
            return false; // a press reaching a widget: the focus has moved already
        }
        if (!inWindow(target)) return false;
        const Binding* field = window_->textBindingOf(QApplication::focusWidget());
        if (!field && deferred_) field = window_->textBindingOf(deferred_);
        if (!field || field->widget == target || field->widget->isAncestorOf(target)) return false;
        if (!causesValidation(target)) return false;
        if (!window_->validateBox(*field)) return true;
        deferred_ = nullptr;
        return false;
    }

private:
    bool inWindow(const QWidget* w) const { return w && window_->isAncestorOf(w); }

    // The control under a mouse press delivered to our top-level window.
    QWidget* pressTarget(QObject* object, QEvent* event) const {
        if (event->type() != QEvent::MouseButtonPress &&
            event->type() != QEvent::MouseButtonDblClick)
            return nullptr;
        QWidget* top = window_->window();
        if (object != top->windowHandle()) return nullptr;
        return top->childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    bool aimsAtWindow(QObject* object, QEvent* event) const {
        return inWindow(pressTarget(object, event));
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

    void focusChanged(QWidget* old, QWidget* now) {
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
};

EditorWindow::EditorWindow(std::unique_ptr<EditorLogic> logic, QWidget* parent)
    : QWidget(parent), logic_(std::move(logic)) {
    setObjectName(QString::fromLatin1(logic_->info().name));
    setWindowTitle(QString::fromLatin1(logic_->info().caption));
    connect(logic_.get(), &EditorLogic::controlChanged, this, &EditorWindow::showControl);
    connect(logic_.get(), &EditorLogic::redisplayed, this, &EditorWindow::showAll);
    connect(logic_.get(), &EditorLogic::statesChanged, this, &EditorWindow::applyStates);
    connect(logic_.get(), &EditorLogic::focusRequested, this, &EditorWindow::focusControl);
    guard_ = std::make_unique<Guard>(this);
}

EditorWindow::~EditorWindow() {
    guard_.reset();
    logic_->disconnect(this);
}

void EditorWindow::fillLists() {}

void EditorWindow::Form_Load() {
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

int EditorWindow::bind(QWidget* widget, const QString& field, int control, int code) {
    const int f = logic_->findField(field, control);
    Q_ASSERT_X(f >= 0, "EditorWindow::bind", qPrintable(field));
    const bool array = logic_->field(f).index == IndexMode::PerControl;
    widget->setObjectName(array ? field + QString::number(control) : field);
    bindingOf_.insert(widget, static_cast<int>(bindings_.size()));
    bindings_.append({f, control, widget, code});
    named_.insert(nameKey(field, control), widget);
    return f;
}

QLineEdit* EditorWindow::bindText(QLineEdit* box, const QString& field, int control) {
    const int f = bind(box, field, control);
    if (logic_->field(f).digitsOnly) SetNumericOnly(box);
    connect(box, &QLineEdit::textChanged, this,
            [this, f, control](const QString& text) { logic_->change(f, control, text); });
    return box;
}

QComboBox* EditorWindow::bindCombo(QComboBox* box, const QString& field, int control) {
    const int f = bind(box, field, control);
    connect(box, &QComboBox::activated, this, [this, box, f, control](int index) {
        logic_->click(f, control, box->itemData(index, ItemNumberRole).toInt());
    });
    return box;
}

QCheckBox* EditorWindow::bindCheck(QCheckBox* box, const QString& field, int control) {
    const int f = bind(box, field, control);
    connect(box, &QCheckBox::clicked, this,
            [this, f, control](bool checked) { logic_->click(f, control, checked ? 1 : 0); });
    return box;
}

QRadioButton* EditorWindow::bindOption(QRadioButton* button, const QString& field, int control,
                                       int code) {
    const int f = bind(button, field, control, code);
    button->setObjectName(button->objectName() + QLatin1Char('_') + QString::number(code));
    connect(button, &QRadioButton::clicked, this, [this, f, control, code](bool checked) {
        if (checked) logic_->click(f, control, code);
    });
    return button;
}

QWidget* EditorWindow::bindControl(QWidget* widget, const QString& name, int index) {
    named_.insert(nameKey(name, index), widget);
    return widget;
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

QWidget* EditorWindow::control(const QString& name, int index) const {
    return named_.value(nameKey(name, index), nullptr);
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
    setHighlight(b.widget, logic_->isRed(b.field, b.control));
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
    return logic_->validate(b.field, b.control);
}

} // namespace kvx
