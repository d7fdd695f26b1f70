/*
 * Builds two small dialogs on one skeleton: identityLayout installs the logo, the OK button and an
 * empty text column, and addLabel then fills that column from top to bottom. About keeps pointers
 * to its first two labels and writes their texts in Form_Load, while Company passes finished texts
 * as it adds the labels. Qt's parent ownership frees every widget and layout along with its
 * dialog.
 */
#include "shell/widgets/about.h"

#include "model/seams/interaction.h"
#include "shell/identity.h"
#include "shell/widgets/toolbar_icons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvx {

namespace {

// Logo on the left, the labels on the right, OK below; returns the labels' layout.
QVBoxLayout* identityLayout(QDialog* dialog) {
    // Becomes the dialog's own layout, so this may run only once per dialog; the nested layouts
    // are owned through it once added.
    auto* outer = new QVBoxLayout(dialog);
    auto* row = new QHBoxLayout;
    auto* logo = new QLabel(dialog);
    logo->setObjectName(QStringLiteral("picLogo"));
    logo->setPixmap(ProgramLogo(64));
    logo->setAlignment(Qt::AlignTop);
    row->addWidget(logo);
    auto* texts = new QVBoxLayout;
    // Stretch 1 gives the texts all spare width, so the logo column does not grow.
    row->addLayout(texts, 1);
    outer->addLayout(row);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    outer->addWidget(buttons);
    return texts;
}

QLabel* addLabel(QVBoxLayout* layout, QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    layout->addWidget(l);
    return l;
}

const char* WhatItIs =
    "Programming tool for the KD900 repeater controller: edit its configuration, "
    "keep it in database files, upload it to the controller and download it back.";

} // namespace

About::About(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About KVX Programmer"));
    QVBoxLayout* texts = identityLayout(this);
    lblProductName = addLabel(texts, this, QStringLiteral("lblProductName"), {});
    // font() yields a copy, so the change shows only after setFont below; a 10 point font becomes
    // 14 point and bold.
    QFont big = lblProductName->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    lblProductName->setFont(big);
    lblVersion = addLabel(texts, this, QStringLiteral("lblVersion"), {});
    addLabel(texts, this, QStringLiteral("lblDescription"), QString::fromLatin1(WhatItIs));
    // Must follow both addLabel calls that set the members: it writes through those pointers,
    // which are null until then.
    Form_Load();
}

void About::Form_Load() {
    lblVersion->setText(DisplayedVersion());
    lblProductName->setText(QString::fromLatin1(ApplicationTitle) +
                            QStringLiteral(" KD900 Programmer"));
}

// Ends the dialog with the Accepted result; the OK button gets there by its own connection to
// accept, not through this method.
void About::OK_Click() {
    accept();
}

Company::Company(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Company"));
    setWindowTitle(QStringLiteral("Company Information"));
    QVBoxLayout* texts = identityLayout(this);
    addLabel(texts, this, QStringLiteral("lblProductName"),
             QString::fromLatin1(ApplicationTitle) + QStringLiteral(" KD900 Programmer"));
    addLabel(texts, this, QStringLiteral("lblVersion"), DisplayedVersion());
    addLabel(texts, this, QStringLiteral("lblDescription"), QString::fromLatin1(WhatItIs));
}

} // namespace kvx
