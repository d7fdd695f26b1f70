/*
 * Builds a frameless window of labels, centres it on the primary screen and starts a one-shot
 * timer, all within the constructor. When the timer fires, the callback passed in brings up the
 * main window, and only after it returns does this window close. Closing also deletes the object,
 * so it has to be created with new.
 */
#include "shell/widgets/splash.h"

#include "model/seams/interaction.h"
#include "shell/identity.h"
#include "shell/widgets/toolbar_icons.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace kvx {

namespace {

// The parent owns the label, so nothing here deletes one. A label made without text is filled in
// by Form_Load or given a pixmap.
QLabel* label(QWidget* parent, const QString& name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

Splash::Splash(std::function<void()> showMainWindow, int intervalMs)
    : QWidget(nullptr, Qt::SplashScreen), showMainWindow_(std::move(showMainWindow)) {
    setObjectName(QStringLiteral("Splash"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(2);
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(24, 20, 24, 16);
    grid->setHorizontalSpacing(24);

    picLogo = label(frame, QStringLiteral("picLogo"));
    picLogo->setPixmap(ProgramLogo(96));
    lblProductName = label(frame, QStringLiteral("lblProductName"));
    QFont big = lblProductName->font();
    big.setPointSizeF(big.pointSizeF() * 2.4);
    big.setBold(true);
    lblProductName->setFont(big);
    lblPlatform =
        label(frame, QStringLiteral("lblPlatform"), QStringLiteral("XP/Vista/Win7/8/8.1/10"));
    lblCompanyProduct =
        label(frame, QStringLiteral("lblCompanyProduct"), QStringLiteral("KD900 Programmer"));
    QFont medium = lblCompanyProduct->font();
    medium.setPointSizeF(medium.pointSizeF() * 1.4);
    lblCompanyProduct->setFont(medium);
    lblVersion = label(frame, QStringLiteral("lblVersion"));
    lblCompany = label(frame, QStringLiteral("lblCompany"), QStringLiteral("Kestova"));
    lblCopyright =
        label(frame, QStringLiteral("lblCopyright"), QStringLiteral("All rights reserved."));

    // The logo spans rows 0 to 3 beside the four texts; the last two rows run across both columns.
    grid->addWidget(picLogo, 0, 0, 4, 1, Qt::AlignTop);
    grid->addWidget(lblCompanyProduct, 0, 1);
    grid->addWidget(lblProductName, 1, 1);
    grid->addWidget(lblPlatform, 2, 1);
    grid->addWidget(lblVersion, 3, 1);
    grid->addWidget(lblCompany, 4, 0, 1, 2);
    grid->addWidget(lblCopyright, 5, 0, 1, 2);

    Timer1.setInterval(intervalMs);
    // Single shot, so an event loop run inside the callback cannot make the timer fire a second
    // time.
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &Splash::Timer1_Timer);
    Timer1.start();
    Form_Load();
}

void Splash::Form_Load() {
    adjustSize();
    // The available area leaves out task bars. With 1920 by 1040 free and a window of 400 by 300,
    // the centres (959, 519) and (199, 149) put the corner at (760, 370). Without a screen the
    // window is not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    activateWindow();
    lblVersion->setText(DisplayedVersion());
    lblProductName->setText(QString::fromLatin1(ApplicationTitle));
}

void Splash::Timer1_Timer() {
    // The main window loads completely before it is drawn, while this window is still up.
    if (showMainWindow_) showMainWindow_();
    // Nothing may use this object once control is back in the event loop: close() has it deleted.
    Timer1.stop();
    close();
}

} // namespace kvx
