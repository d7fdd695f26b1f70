/*
 * Lays out the switches of three ports from the rows of PortSwitchesLogic and binds each control
 * to its field and port. Most settings sit in one frame per port, built by makePortFrame, while
 * two option pairs are pulled out into frames that show the ports side by side. makePair creates
 * the buttons of a pair for both places and leaves their layout to the caller. fillLists then
 * loads the access mode combos, which must already be bound.
 */
#include "editors/portswitches/widgets/portswitches_window.h"

#include "model/tables/widgets/table_widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kvx {

namespace {

QString portCaption(int port) {
    return QStringLiteral("Port ") + QString::number(port);
}

} // namespace

PortSwitchesWindow::PortSwitchesWindow(QWidget* parent)
    : EditorWindow(std::make_unique<PortSwitchesLogic>(), parent) {
    auto* ports = new QHBoxLayout;
    for (int p = 1; p <= 3; ++p) ports->addWidget(makePortFrame(p));

    // The two choices made for every port side by side, one small frame per port.
    auto* choices = new QHBoxLayout;
    // Each entry names the "0" button of its pair, from which makePair finds the row and with it
    // the second button.
    for (const auto& [title, control] :
         {std::pair{QStringLiteral("DTMF Evaluate On Closure"), PortSwitchesNames::COSCloseSet},
          std::pair{QStringLiteral("Tone Encode Polarity"), PortSwitchesNames::PLLow}}) {
        auto* frame = new QGroupBox(title, this);
        auto* row = new QHBoxLayout(frame);
        for (int p = 1; p <= 3; ++p) {
            auto* small = new QGroupBox(portCaption(p), frame);
            auto* pl = new QVBoxLayout(small);
            for (QWidget* w : makePair(control, p, small)) pl->addWidget(w);
            row->addWidget(small);
        }
        choices->addWidget(frame);
    }

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(bindCheck(new QCheckBox(QStringLiteral("Allow Speech w/Terminator"), this),
                                PortSwitchesNames::AllowTerminatorSpeechSet));
    bottom->addStretch();
    bottom->addWidget(makeCancelButton(QStringLiteral("&Cancel Changes")));
    bottom->addWidget(makeApplyButton());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ports);
    layout->addLayout(choices);
    layout->addLayout(bottom);
}

QGroupBox* PortSwitchesWindow::makePortFrame(int port) {
    auto* frame = new QGroupBox(portCaption(port), this);
    auto* column = new QVBoxLayout(frame);
    // The switches in two columns, read down the first and then the second, so that the
    // window is not taller than the work area.
    QList<QCheckBox*> checks;
    for (const PortSwitchRow& row : PortSwitchesLogic::Rows()) {
        // Combo and option rows are placed separately. PLID is a check box too, but it is left for
        // the "Tone Encode Control" part below, next to the timer choice.
        if (row.kind != FieldKind::Check || row.control == PortSwitchesNames::PLID.str()) continue;
        checks << bindCheck(new QCheckBox(row.caption, frame), row.name<FieldKind::Check>(), port);
    }
    auto* switches = new QGridLayout;
    // Rounds up, so an odd count puts the extra switch in the first column. The 11 switches left
    // here give (11 + 1) / 2 = 6: indexes 0 to 5 fill column 0, and index 6 starts column 1 at row
    // 0.
    const qsizetype perColumn = (checks.size() + 1) / 2;
    for (qsizetype i = 0; i < checks.size(); ++i)
        switches->addWidget(checks[i], static_cast<int>(i % perColumn),
                            static_cast<int>(i / perColumn));
    column->addLayout(switches);

    auto* access = new QHBoxLayout;
    const PortSwitchRow& mode = PortSwitchesLogic::Row(PortSwitchesNames::AccessMode);
    access->addWidget(new QLabel(mode.caption, frame));
    auto* combo = bindCombo(new QComboBox(frame), PortSwitchesNames::AccessMode, port);
    // The combo is still empty at this point; with this policy its width follows the entries that
    // fillLists loads later.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    access->addWidget(combo);
    column->addLayout(access);

    column->addWidget(new QLabel(QStringLiteral("Tone Encode Control"), frame));
    column->addWidget(
        bindCheck(new QCheckBox(PortSwitchesLogic::Row(PortSwitchesNames::PLID).caption, frame),
                  PortSwitchesNames::PLID, port));
    for (QWidget* w : makePair(PortSwitchesNames::PLCOS, port, frame)) column->addWidget(w);

    auto* idStart = new QGroupBox(QStringLiteral("ID Timer Start"), frame);
    auto* il = new QHBoxLayout(idStart);
    for (QWidget* w : makePair(PortSwitchesNames::IDCOSSelect, port, idStart)) il->addWidget(w);
    column->addWidget(idStart);
    column->addStretch();
    return frame;
}

// Returns the buttons in the order of their values, "0" first, and adds them to no layout. The
// parent owns both buttons and their group.
QList<QWidget*> PortSwitchesWindow::makePair(ControlName control0, int port, QWidget* parent) {
    const PortSwitchRow& row = PortSwitchesLogic::Row(control0);
    // A group of their own makes the two buttons exclude each other, independent of other radio
    // buttons under the same parent.
    auto* group = new QButtonGroup(parent);
    QList<QWidget*> buttons;
    int code = 0;
    // Both buttons are bound to the same field and port and differ only in the code, 0 for the
    // first and 1 for the second.
    for (const auto& [name, caption] :
         {std::pair{row.control, row.caption}, std::pair{row.control1, row.caption1}}) {
        auto* b = bindOption(new QRadioButton(caption, parent), row.name<FieldKind::Option>(), port,
                             code++);
        // The shared field name cannot tell the buttons apart, so each is named after its own
        // control and port, such as PLCOS2 and PLCT2 for port 2.
        b->setObjectName(name + QString::number(port));
        group->addButton(b);
        buttons.append(b);
    }
    return buttons;
}

// Looks the combos up by the same name and port numbers under which makePortFrame bound them, so
// the two have to change together.
void PortSwitchesWindow::fillLists() {
    for (int p = 1; p <= 3; ++p) {
        auto* combo = requireControl<QComboBox>(PortSwitchesNames::AccessMode, p);
        LoadPortAccessModeCombo(combo);
        combo->setCurrentIndex(-1); // nothing chosen until the value is shown
    }
}

} // namespace kvx
