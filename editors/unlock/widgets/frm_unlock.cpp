/*
 * Builds the grid of current and new codes and forwards edits and button presses to the logic
 * object, whose displayChanged signal brings the boxes up to date. The rest is focus handling.
 * When the focus leaves a New box, focusChanged remembers that box in leaving_ and queues its
 * check; a button event runs the same check at once through eventFilter, before the button can
 * act. Whichever comes first clears leaving_, so one departure is checked once. checking_ mutes
 * focusChanged while the dialog or the validation moves the focus itself.
 */
#include "editors/unlock/widgets/frm_unlock.h"

#include "editors/common/widgets/editor_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kvx {

frmUnlock::frmUnlock(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUnlock"));
    setWindowTitle(QStringLiteral("Unlock, Lock, and Terminator"));
    setModal(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Current"), this), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("New"), this), 0, 2, Qt::AlignCenter);
    for (int i = 0; i < UnlockLogic::ItemCount; ++i) {
        const AccessCodeRow& row = UnlockLogic::Rows()[i];
        // The port number is appended only when it is not 0: control "NewPortUnlockSet" with index
        // 2 gives "NewPortUnlockSet2", while "NewLockSet" stays as it is.
        const QString name = row.control + (row.index ? QString::number(row.index) : QString());
        grid->addWidget(new QLabel(row.label, this), i + 1, 0);

        // Display only. The codes in force are shown in the clear: this is where their owner
        // reads them, e.g. to mend a lock code that equals the terminator.
        auto* current = new QLineEdit(this);
        // The object name comes from the database key: parentheses go, and "Current" is put in
        // front unless the key already starts with it, so a key "X(1)" would give "CurrentX1".
        QString currentName = row.currentKey;
        currentName.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        if (!currentName.startsWith(QLatin1String("Current")))
            currentName.prepend(QStringLiteral("Current"));
        current->setObjectName(currentName);
        current->setReadOnly(true);
        current->setFocusPolicy(Qt::NoFocus);
        currentBoxes_[i] = current;
        grid->addWidget(current, i + 1, 1);

        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        // textChanged also fires on setText, not just on typing, which is why showValues blocks
        // the signals of a box it fills.
        connect(box, &QLineEdit::textChanged, this,
                [this, i](const QString& text) { logic_.change(i, text); });
        newBoxes_[i] = box;
        grid->addWidget(box, i + 1, 2);
    }

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(makeButton(QStringLiteral("&Send to the controller NOW"), "cmdSend",
                                  &frmUnlock::cmdSend_Click));
    buttons->addWidget(makeButton(QStringLiteral("Save to send to the controller &LATER"),
                                  "cmdSave", &frmUnlock::cmdSave_Click));
    buttons->addWidget(makeButton(QStringLiteral("&Record changes already made"), "cmdRecord",
                                  &frmUnlock::cmdRecord_Click));
    cancel_ =
        makeButton(QStringLiteral("Ca&ncel Changes"), "cmdCancel", &frmUnlock::cmdCancel_Click);
    buttons->addWidget(cancel_);
    buttons->addWidget(
        makeButton(QStringLiteral("&Close"), "cmdClose", &frmUnlock::cmdClose_Click));
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addLayout(buttons);

    connect(&logic_, &UnlockLogic::displayChanged, this, &frmUnlock::showValues);
    connect(&logic_, &UnlockLogic::focusRequested, this, [this](int item) {
        const bool was = checking_;
        checking_ = true; // the dialog moves the focus itself: nothing to check
        newBoxes_[item]->setFocus(Qt::OtherFocusReason);
        checking_ = was;
    });
    // This signal covers the whole application, so focusChanged has to sort out widgets of other
    // windows itself.
    connect(qApp, &QApplication::focusChanged, this, &frmUnlock::focusChanged);

    // Comes last, so that the boxes and the connections exist when the logic first signals.
    logic_.Form_Load();
}

frmUnlock::~frmUnlock() {
    // Focus can still move while the child widgets are destroyed, after leaving_ and the box
    // arrays are gone; the handler must not run then.
    disconnect(qApp, nullptr, this, nullptr);
}

QPushButton* frmUnlock::makeButton(const QString& caption, const char* name,
                                   void (frmUnlock::*handler)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // Enter in a box must not press a button behind the check's back.
    b->setAutoDefault(false);
    b->setDefault(false);
    // The filter sees each event before the button does and can swallow it.
    b->installEventFilter(this);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
}

void frmUnlock::showValues() {
    for (int i = 0; i < UnlockLogic::ItemCount; ++i) {
        QLineEdit* box = newBoxes_[i];
        // Equal text is left alone, because setText would move the cursor to the end while the
        // user is typing in the middle.
        if (box->text() != logic_.newText(i)) {
            const QSignalBlocker block(box);
            box->setText(logic_.newText(i));
        }
        EditorWindow::setHighlight(box, logic_.isRed(i));
        currentBoxes_[i]->setText(logic_.currentText(i));
    }
}

int frmUnlock::itemOf(const QWidget* w) const {
    for (int i = 0; i < UnlockLogic::ItemCount; ++i)
        if (newBoxes_[i] == w) return i;
    return -1;
}

void frmUnlock::focusChanged(QWidget* old, QWidget* now) {
    if (checking_) return;
    // Only a New box replaces leaving_, so a box left for Cancel Changes stays remembered when the
    // focus moves on from there.
    if (itemOf(old) >= 0) leaving_ = static_cast<QLineEdit*>(old);
    // A null widget means the application lost the focus, and another window may be a message box.
    // In both cases leaving_ is kept and the check waits until the focus reaches another control
    // of this dialog.
    if (!leaving_ || now == leaving_ || !now || now->window() != this) return;
    if (now == cancel_) return; // checked when the focus next goes where it is checked
    // Queued so that the focus change is complete before validation may send the focus back. If a
    // button event has done the check by then, checkLeftBox finds no box and returns true.
    QMetaObject::invokeMethod(
        this, [this] { checkLeftBox(false); }, Qt::QueuedConnection);
}

bool frmUnlock::checkLeftBox(bool focusBox) {
    QLineEdit* box = leaving_;
    if (!box) {
        if (!focusBox) return true;
        // A shortcut or a press delivered before the focus moved.
        QWidget* focus = QApplication::focusWidget();
        if (itemOf(focus) < 0) return true;
        box = static_cast<QLineEdit*>(focus);
    }
    // Cleared before validating: if the check fails and the focus returns to the box, leaving it
    // again sets leaving_ afresh and causes a new check.
    leaving_ = nullptr;
    checking_ = true;
    const bool ok = logic_.validate(itemOf(box));
    checking_ = false;
    return ok;
}

bool frmUnlock::eventFilter(QObject* watched, QEvent* event) {
    // Shortcut is listed because a mnemonic such as Alt+S reaches the button without moving the
    // focus first. Returning true consumes the event, so no click follows.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
    case QEvent::KeyPress:
        // A button (all but Cancel Changes) acts only once the box being left is valid.
        if (watched != cancel_ && !checkLeftBox(true)) return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmUnlock::cmdSend_Click() {
    logic_.cmdSend_Click();
}

void frmUnlock::cmdSave_Click() {
    logic_.cmdSave_Click();
}

void frmUnlock::cmdRecord_Click() {
    logic_.cmdRecord_Click();
}

void frmUnlock::cmdCancel_Click() {
    logic_.cmdCancel_Click();
}

void frmUnlock::cmdClose_Click() {
    // False from the logic keeps the dialog open.
    if (logic_.cmdClose_Click()) accept();
}

void frmUnlock::closeEvent(QCloseEvent* event) {
    if (logic_.busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape calls reject directly, without a close event, so the busy test is needed here as well as
// in closeEvent.
void frmUnlock::reject() {
    if (!logic_.busy()) QDialog::reject();
}

} // namespace kvx
