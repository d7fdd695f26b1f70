/*
 * Joins the upload window's widgets to the form that holds the upload logic. Clicks and close
 * requests go to form_, which answers through the UpdateView methods that move the bar, set the
 * text, enable buttons or end the dialog. The constructor builds the widgets, picks a default
 * place and only then lets the form load. RunUploadMenu supplies the hooks for the menu entry and
 * creates the dialog when the entry asks for it.
 */
#include "link/widgets/update_dialog.h"

#include "link/upload_entry.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kvx {

UpdateDialog::UpdateDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Send To KD900"));
    setModal(true);
    complete_ = new QPushButton(QStringLiteral("&Send Complete Config"), this);
    update_ = new QPushButton(QStringLiteral("&Update Changes Only"), this);
    interrupt_ = new QPushButton(QStringLiteral("&Interrupt Upload"), this);
    close_ = new QPushButton(QStringLiteral("&Close"), this);
    progressLabel_ = new QLabel(QStringLiteral("Upload Progress"), this);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    bar_->setMinimum(0);
    percent_ = new QLabel(QStringLiteral("0% Complete"), this);
    // Without this, Enter could press a button that merely has the focus or comes first, and so
    // start an upload.
    for (QPushButton* b : {complete_, update_, interrupt_, close_}) b->setAutoDefault(false);
    // The progress keeps its room while hidden: the buttons never move under the pointer.
    for (QWidget* w : std::initializer_list<QWidget*>{progressLabel_, bar_, percent_}) {
        // A size policy is a value: it has to be changed in a copy and set again to take effect.
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {complete_, update_, interrupt_, close_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(progressLabel_);
    layout->addWidget(bar_);
    layout->addWidget(percent_);

    connect(complete_, &QPushButton::clicked, this, [this] { form_.Complete_Click(); });
    connect(update_, &QPushButton::clicked, this, [this] { form_.Update_Click(); });
    connect(interrupt_, &QPushButton::clicked, this, [this] { form_.Interrupt_Click(); });
    connect(close_, &QPushButton::clicked, this, [this] { form_.Close_Click(); });
    // The designed size and place, kept where kvx.ini has none: over the main window.
    adjustSize();
    // A window's position is its frame's; the window manager frames it as it frames its owner.
    const QWidget* owner = parent ? parent->window() : nullptr;
    const QScreen* screen = owner ? owner->screen() : this->screen();
    // This window has no frame until it is shown, so the owner's is measured: outer size less
    // inner size. Without an owner the frame counts as 0 and CentredPlace gets an invalid
    // rectangle, which makes it centre on the work area.
    const QSize frame = owner ? owner->frameGeometry().size() - owner->size() : QSize(0, 0);
    move(CentredPlace(size() + frame, owner ? owner->frameGeometry() : QRect(),
                      screen ? screen->availableGeometry() : QRect()));
    // Runs last, so that the widgets exist for view calls and the place set above is what a stored
    // one replaces.
    form_.Form_Load();
}

void UpdateDialog::setProgressVisible(bool visible) {
    progressLabel_->setVisible(visible);
    bar_->setVisible(visible);
    percent_->setVisible(visible);
}
void UpdateDialog::setProgressMaximum(int maximum) {
    bar_->setMaximum(maximum);
}
int UpdateDialog::progressMaximum() const {
    return bar_->maximum();
}
void UpdateDialog::setProgressValue(int value) {
    bar_->setValue(value);
}
int UpdateDialog::progressValue() const {
    // QProgressBar holds a value one below its minimum until one is set, here -1; the form is
    // given 0 instead.
    return bar_->value() < 0 ? 0 : bar_->value();
}
void UpdateDialog::setPercentText(const QString& text) {
    percent_->setText(text);
}

// Interrupt is left out on purpose of the three: it stays enabled whether or not an upload runs.
void UpdateDialog::setRunning(bool running) {
    complete_->setEnabled(!running);
    update_->setEnabled(!running);
    close_->setEnabled(!running);
}

// Ends exec() through done(), which sends no close event, so closeRequested() is not asked from
// here.
void UpdateDialog::hideWindow() {
    done(QDialog::Accepted);
}

WindowPlacement UpdateDialog::placement() const {
    return WindowPlacement::ofPixels(QRect(pos(), size()), windowState());
}

// Size and place are set before the state, so a maximised or minimised window has this rectangle
// to return to. States other than 1 and 2 leave the window state as it is.
void UpdateDialog::setPlacement(const WindowPlacement& p) {
    const QRect g = p.pixelsOver(QRect(pos(), size()));
    resize(g.size());
    move(g.topLeft());
    if (p.state == 1) setWindowState(windowState() | Qt::WindowMinimized);
    if (p.state == 2) setWindowState(windowState() | Qt::WindowMaximized);
}

// Decides without calling QDialog::closeEvent, which would go on to reject() and ask the form a
// second time. An ignored event keeps the window open.
void UpdateDialog::closeEvent(QCloseEvent* event) {
    if (form_.closeRequested())
        event->accept();
    else
        event->ignore();
}

// Escape arrives here without a close event, so the form has to be asked here as well.
void UpdateDialog::reject() {
    if (form_.closeRequested()) QDialog::reject();
}

void RunUploadMenu(QWidget* parent, const std::function<int()>& checkUnappliedChanges) {
    UploadEntryHooks hooks;
    hooks.checkUnappliedChanges = checkUnappliedChanges;
    // The dialog lives only as long as exec() runs, so each opening starts with a new form and new
    // widgets.
    hooks.showUpdate = [parent] {
        UpdateDialog dialog(parent);
        dialog.exec();
    };
    mnuKD900Upload_Click(hooks);
}

} // namespace kvx
