/*
 * Builds the dialog once and then passes the ProgressWindow calls on to its labels and bar.
 * Cancelling only sets a flag in the shared model M; the dialog neither stops the work nor hides
 * itself. It does not choose which label shows either, so a caller has to, as
 * ShowOnlyProgressLabel does.
 */
#include "download/widgets/progress_bar_form.h"

#include "model/settings_model.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvx {

namespace {
// The parent owns the label and deletes it with itself.
QLabel* makeLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    return l;
}
} // namespace

ProgressBarForm::ProgressBarForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProgressBar"));
    setWindowTitle(QStringLiteral("Download From KD-900"));
    setModal(false);

    // None of the four is hidden here, so all would appear together if the window were shown
    // before a caller had picked one.
    downloading_ =
        makeLabel(QStringLiteral("Downloading Data"), QStringLiteral("lblDownloading"), this);
    decodeController_ = makeLabel(QStringLiteral("Decoding Controller Data"),
                                  QStringLiteral("lblDecodeController"), this);
    decodeAP_ =
        makeLabel(QStringLiteral("Decoding Autopatch Data"), QStringLiteral("lblDecodeAP"), this);
    decodingRTC_ =
        makeLabel(QStringLiteral("Decoding RTC Data"), QStringLiteral("lblDecodingRTC"), this);
    auto* wait = makeLabel(QStringLiteral("Please Wait"), QStringLiteral("Label1"), this);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);

    cancel_ = new QPushButton(QStringLiteral("&Escape"), this);
    cancel_->setObjectName(QStringLiteral("Cancel"));
    // Push buttons in a QDialog are auto-default; without this the Enter key could press the
    // button and cancel the download.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &ProgressBarForm::Cancel_Click);

    auto* layout = new QVBoxLayout(this);
    for (QWidget* w :
         {static_cast<QWidget*>(downloading_), static_cast<QWidget*>(decodeController_),
          static_cast<QWidget*>(decodeAP_), static_cast<QWidget*>(decodingRTC_),
          static_cast<QWidget*>(wait), static_cast<QWidget*>(bar_)})
        layout->addWidget(w);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    setMinimumWidth(320);
}

void ProgressBarForm::showModeless() {
    show();
    // show() does not bring an already visible window to the front.
    raise();
}

void ProgressBarForm::hide() {
    // The qualified name reaches the QWidget slot; a plain hide() would call this override again
    // without end.
    QDialog::hide();
}

void ProgressBarForm::setCaption(const QString& caption) {
    setWindowTitle(caption);
}

QLabel* ProgressBarForm::label(ProgressLabel which) const {
    switch (which) {
    case ProgressLabel::Downloading:
        return downloading_;
    case ProgressLabel::DecodeController:
        return decodeController_;
    case ProgressLabel::DecodeAP:
        return decodeAP_;
    case ProgressLabel::DecodingRTC:
        return decodingRTC_;
    }
    return downloading_;
}

void ProgressBarForm::setLabelVisible(ProgressLabel which, bool visible) {
    label(which)->setVisible(visible);
}

void ProgressBarForm::setBarVisible(bool visible) {
    bar_->setVisible(visible);
}

void ProgressBarForm::setBarMax(int max) {
    bar_->setMaximum(max);
}

void ProgressBarForm::setBarValue(int value) {
    // QProgressBar ignores a value outside its range, so the maximum has to be set before larger
    // values are sent.
    bar_->setValue(value);
}

int ProgressBarForm::barMax() const {
    return bar_->maximum();
}

int ProgressBarForm::barValue() const {
    return bar_->value();
}

void ProgressBarForm::reject() {
    // QDialog::reject is left out on purpose of the window staying up, since it would hide the
    // dialog.
    Cancel_Click();
}

void ProgressBarForm::Cancel_Click() {
    M.CancelDownload = true;
}

} // namespace kvx
