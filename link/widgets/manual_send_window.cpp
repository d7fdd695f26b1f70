#include "link/widgets/manual_send_window.h"

#include "model/seams/clock.h"
#include "model/tables/init_dtmf.h"
#include "model/widgets/title_width.h"
#include "storage/program_settings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace kvx {

ManualSendData::ManualSendData(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ManualSendData"));
    setWindowTitle(QStringLiteral("Manual Send Data To KD900"));

    box_ = new QLineEdit(this);
    box_->setObjectName(QStringLiteral("ManualSendData"));
    // Typed keys are filtered one by one below; this keeps pasted or dropped text to the
    // same sixteen keys, so nothing else can reach the controller's command line.
    box_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9*#A-D]*")), box_));
    box_->installEventFilter(this);
    connect(box_, &QLineEdit::textChanged, &sender_, &ManualSender::ManualSendData_Change);
    connect(&sender_, &ManualSender::emptyBox, box_, &QLineEdit::clear);

    auto* send = new QPushButton(QStringLiteral("&Send"), this);
    send->setObjectName(QStringLiteral("cmdSend"));
    send->setAutoDefault(false);
    connect(send, &QPushButton::clicked, &sender_, &ManualSender::cmdSend_Click);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("Close"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &ManualSendData::Close_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box_);
    layout->addLayout(buttons);
    setTabOrder(box_, send);
    setTabOrder(send, close);

    // First opened wide enough for the whole title; kvx.ini's size replaces this one.
    resize(sizeHint().expandedTo(QSize(TitleWidth(*this, windowTitle()), 0)));
    Form_Load();
}

void ManualSendData::Form_Load() {
    // Each value kvx.ini holds replaces the window's own.
    const WindowPlacement p = ReadWindowPlacement(PlacedWindow::ManualSend);
    const QRect g = p.pixelsOver(QRect(pos(), size()));
    if (p.width || p.height) resize(g.size());
    if (p.left || p.top) move(g.topLeft());
    if (p.state == 1) setWindowState(Qt::WindowMinimized);
    if (p.state == 2) setWindowState(Qt::WindowMaximized);
}

bool ManualSendData::eventFilter(QObject* watched, QEvent* event) {
    if (watched != box_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    int code = 0;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        code = 13;
    else if (key->key() == Qt::Key_Backspace)
        code = 8;
    else if (!key->text().isEmpty())
        code = key->text().at(0).unicode();
    else
        return false; // caret movement and the like: not a typed character
    const int result = sender_.ManualSendData_KeyPress(code);
    if (result == 0) return true;
    if (result == code) return false; // Qt inserts it (or deletes, for Backspace)
    box_->insert(QString(QChar(result)));
    return true;
}

void ManualSendData::Close_Click() {
    close();
}

void ManualSendData::done(int result) {
    // A send under way ends first: the port is not closed, nor the transmitter dropped, under it.
    if (sender_.sending()) {
        QTimer::singleShot(WaitSliceMs, this, [this, result] { done(result); });
        return;
    }
    if (!closed_) {
        closed_ = true;
        hide();
        WriteWindowPlacement(PlacedWindow::ManualSend,
                             WindowPlacement::ofPixels(QRect(pos(), size()), windowState()));
        sender_.closePort();
    }
    QDialog::done(result);
}

} // namespace kvx
