#include "link/widgets/ttpad_window.h"

#include "model/seams/clock.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace kvx {

TTPad::TTPad(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TTPad"));
    setWindowTitle(QStringLiteral("DTMF Dialer"));

    // Rows top to bottom: 1 2 3 A / 4 5 6 B / 7 8 9 C / * 0 # D, by button index.
    static constexpr int keypad[4][4] = {
        {1, 2, 3, 13}, {4, 5, 6, 14}, {7, 8, 9, 15}, {11, 0, 12, 16}};
    auto* grid = new QGridLayout;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const int index = keypad[r][c];
            auto* b = new QPushButton(TestPad::keyCaption(index), this);
            b->setObjectName(QStringLiteral("cmdNum") + QString::number(index));
            b->setFixedSize(44, 44);
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, [this, index] { pad_.cmdNum_Click(index); });
            grid->addWidget(b, r, c);
        }
    }

    txtNum_ = new QLineEdit(this);
    txtNum_->setObjectName(QStringLiteral("txtNum"));
    txtNum_->setReadOnly(true); // the pad fills it; typing into it would count twice

    auto button = [this](const QString& caption, const char* name, auto slot) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* side = new QVBoxLayout;
    side->addWidget(button(QStringLiteral("Tx"), "TxSet", [this] { pad_.TxSet_Click(); }));
    side->addWidget(button(QStringLiteral("Rx"), "RxSet", [this] { pad_.RxSet_Click(); }));
    clear_ = button(QStringLiteral("&Clear"), "Clear", [this] { pad_.Clear_Click(); });
    clear_->installEventFilter(this);
    side->addWidget(clear_);
    side->addWidget(button(QStringLiteral("C&lose"), "Exit", [this] { close(); }));
    side->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(grid);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtNum_);
    layout->addLayout(top);

    pad_.onDigitsChanged = [this] { showDigits(); };
}

TTPad::~TTPad() {
    pad_.unkey();
}

void TTPad::showDigits() {
    txtNum_->setText(pad_.txtNum);
}

bool TTPad::event(QEvent* event) {
    // The window system's window exists once the pad is shown.
    if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) watchWindow();
    return QDialog::event(event);
}

// A key from the window system reaches the pad's window once, before Qt hands it to the
// control with the focus and on to that control's parents: taken there, each typed key is
// taken exactly once, whichever control has the focus.
void TTPad::watchWindow() {
    QWindow* window = windowHandle();
    if (!window || window == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    window->installEventFilter(this);
    watchedWindow_ = window;
}

bool TTPad::eventFilter(QObject* watched, QEvent* event) {
    // Clear's mnemonic clears as it is pressed, in its turn after the keys typed before it; the
    // button would click itself a moment later, after keys typed meanwhile.
    if (watched == clear_ && event->type() == QEvent::Shortcut) {
        pad_.Clear_Click();
        return true;
    }
    if (watched == watchedWindow_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool typed = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                           !key->text().isEmpty() && key->text().at(0).isPrint();
        if (typed) pad_.Form_KeyPress(key->text().at(0));
    }
    return QDialog::eventFilter(watched, event);
}

void TTPad::done(int result) {
    // A key still playing finishes first: the transmitter is not dropped in the middle of it.
    pad_.dropWaitingKeys();
    if (pad_.playing()) {
        QTimer::singleShot(WaitSliceMs, this, [this, result] { done(result); });
        return;
    }
    pad_.unkey();
    QDialog::done(result);
}

} // namespace kvx
