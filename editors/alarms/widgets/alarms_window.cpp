/*
 * Builds the Alarms window and keeps its option buttons in step with the logic. Text boxes, combos
 * and the check box are bound to fields by name, while the two number combos are selectors that
 * only change which alarm or memory is on show. The option buttons are bound for input here too,
 * but showOptions draws their state, from the working value of the memory on show, whenever the
 * logic signals a change or a redisplay. The frames must be built before fillLists runs, since it
 * fills the combos they create.
 */
#include "editors/alarms/widgets/alarms_window.h"

#include "editors/common/widgets/box_sizes.h"
#include "model/tables/widgets/table_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kvx {

using Frame = AlarmsRemoteLogic::Frame;

// The base is handed an AlarmsRemoteLogic, which is what makes the static_cast in alarms() valid.
AlarmsWindow::AlarmsWindow(QWidget* parent)
    : EditorWindow(std::make_unique<AlarmsRemoteLogic>(), parent) {
    auto* left = new QVBoxLayout;
    left->addWidget(makeAlarmFrame());
    left->addWidget(makeRemoteSetupFrame());
    left->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(makeCancelButton(QStringLiteral("&Cancel Changes")));
    buttons->addWidget(makeApplyButton());

    auto* right = new QVBoxLayout;
    right->addWidget(makeMemoryFrame());
    right->addStretch();
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    // After the base has shown the bound controls.
    connect(&alarms(), &EditorLogic::controlChanged, this, &AlarmsWindow::showOptions);
    // Qt runs directly connected slots in the order of connection, so both connections must stay
    // behind those made by the base constructor.
    connect(&alarms(), &EditorLogic::redisplayed, this, &AlarmsWindow::showOptions);
}

QWidget* AlarmsWindow::makeAlarmFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Logic Alarm Setup"), this);
    auto* form = new QFormLayout(frame);
    alarmNumber_ = new QComboBox(frame);
    alarmNumber_->setObjectName(QStringLiteral("AlarmNumSet"));
    // The first function reads the alarm on show and the second switches to another, so the number
    // itself is never a field of the working copy.
    bindSelector(
        alarmNumber_, [this] { return alarms().CurrentAlarm; },
        [this](int alarm) { alarms().AlarmNumSet_Click(alarm); });
    form->addRow(QStringLiteral("Alarm Number"), alarmNumber_);
    form->addRow(bindCheck(new QCheckBox(QStringLiteral("Alarm Enabled"), frame),
                           AlarmsNames::LogicAlarmEnabled));
    // The caption names the transition and the field the level it ends on: high-to-low uses
    // UseLowMacroSet, low-to-high uses UseHighMacroSet.
    form->addRow(QStringLiteral("High-to-Low Macro To Use"),
                 bindCombo(new QComboBox(frame), AlarmsNames::UseLowMacroSet));
    form->addRow(QStringLiteral("Low-to-High Macro To Use"),
                 bindCombo(new QComboBox(frame), AlarmsNames::UseHighMacroSet));
    return frame;
}

QWidget* AlarmsWindow::makeRemoteSetupFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Remote Base Setup"), this);
    auto* form = new QFormLayout(frame);
    form->addRow(QStringLiteral("Radio Type"),
                 bindCombo(new QComboBox(frame), AlarmsNames::RadioType));
    form->addRow(QStringLiteral("Yaesu Type"),
                 bindCombo(new QComboBox(frame), AlarmsNames::YaesuType));
    form->addRow(QStringLiteral("Remote Base Prefix"),
                 bindText(numberBox(frame, 9), AlarmsNames::RemoteBasePrefixSet));
    return frame;
}

QWidget* AlarmsWindow::makeMemoryFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Remote Base Memories"), this);
    auto* form = new QFormLayout(frame);
    memoryNumber_ = new QComboBox(frame);
    memoryNumber_->setObjectName(QStringLiteral("OtherMemoryNum"));
    bindSelector(
        memoryNumber_, [this] { return alarms().CurrentMemory; },
        [this](int memory) { alarms().OtherMemoryNum_Click(memory); });
    form->addRow(QStringLiteral("Memory Number"), memoryNumber_);
    form->addRow(QStringLiteral("Frequency"),
                 bindText(numberBox(frame, 12), AlarmsNames::OtherFreqStringSet));
    // Codes count up from 1 here: minus is 1, simplex 2, plus 3. The returned reference is used at
    // once for its box, because the next makeOptions call appends to groups_ and may move the
    // entries.
    form->addRow(
        makeOptions(
            Frame::Offset, "OffsetFrame", "Offset", AlarmsNames::MemoryOffset,
            {{"OtherMinus", "- Minus"}, {"OtherSimplex", "Simplex"}, {"OtherPlus", "+ Plus"}}, 1,
            frame)
            .box);
    form->addRow(QStringLiteral("CTCSS Code"),
                 bindText(numberBox(frame, 4), AlarmsNames::OtherCTCSSSet));
    // Codes start at 0 for this group, so Off is a real value (0) and differs from an unset one,
    // which checks no button.
    form->addRow(
        makeOptions(Frame::PL, "PLFrame", "PL", AlarmsNames::CTCSSMode,
                    {{"OtherNoPL", "Off"}, {"OtherEncode", "Encode"}, {"OtherDecode", "Decode"}}, 0,
                    frame)
            .box);
    form->addRow(makeOptions(Frame::Mode, "ModeFrame", "Mode", AlarmsNames::RadioMode,
                             {{"LSBSet", "LSB"},
                              {"USBSet", "USB"},
                              {"CWSet", "CW"},
                              {"FMSet", "FM"},
                              {"AMSet", "AM"}},
                             1, frame)
                     .box);
    return frame;
}

// Makes one framed row of radio buttons, numbers them from firstCode in list order and records the
// group for showOptions. The order of the options therefore decides the stored codes: inserting
// one in the middle would shift the meaning of those after it.
AlarmsWindow::OptionGroup&
AlarmsWindow::makeOptions(Frame frame, const char* name, const char* caption, OptionName field,
                          QList<std::pair<const char*, const char*>> options, int firstCode,
                          QWidget* parent) {
    OptionGroup g{frame, new QGroupBox(QString::fromLatin1(caption), parent), field, {}, {}};
    g.box->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(g.box);
    int code = firstCode;
    for (const auto& [buttonName, text] : options) {
        // The buttons are children of their own box, so Qt's auto-exclusion works within one frame
        // and not across frames. Element 0 is bound because a single set of buttons serves
        // whichever memory is on show.
        auto* b = bindOption(new QRadioButton(QString::fromLatin1(text), g.box), g.field, 0, code);
        b->setObjectName(QString::fromLatin1(buttonName));
        row->addWidget(b);
        g.buttons.append(b);
        // Appended in step with buttons, so the same index gives a button and its code.
        g.codes.append(code++);
    }
    row->addStretch();
    groups_.append(g);
    return groups_.last();
}

void AlarmsWindow::showOptions() {
    const int memory = alarms().CurrentMemory;
    for (const OptionGroup& g : std::as_const(groups_)) {
        // Compared as text below, so a value that is not one of the codes, such as "NONE", matches
        // no button.
        const QString value = alarms().working(alarms().findField(g.field), memory);
        for (int i = 0; i < g.buttons.size(); ++i) {
            QRadioButton* b = g.buttons[i];
            const bool on = value == QString::number(g.codes[i]);
            if (b->isChecked() == on) continue;
            // Stops this redraw from emitting toggled, which a listener could take for the user's
            // choice. With exclusion off, buttons change one by one: going from code 3 to 1 checks
            // the first, then unchecks the third.
            const QSignalBlocker block(b);
            b->setAutoExclusive(false); // so that an unset value leaves every option off
            b->setChecked(on);
            b->setAutoExclusive(true);
        }
        // Set on every call, because the colour can change while the option stays the same, as
        // between two memories with equal codes of which one is edited.
        setHighlight(g.box, alarms().frameRed(g.frame));
    }
}

void AlarmsWindow::fillLists() {
    LoadRadioTypeCombo(requireControl<QComboBox>(AlarmsNames::RadioType));
    LoadYaesuTypeCombo(requireControl<QComboBox>(AlarmsNames::YaesuType));
    // The number is also stored as item data, since the index runs one behind it: alarm 1 is at
    // index 0.
    for (int i = 1; i <= 5; ++i) alarmNumber_->addItem(QString::number(i), i);
    for (int i = 1; i <= alarms().RemoteMemoryCount; ++i)
        memoryNumber_->addItem(QString::number(i), i);
    LoadMacroNumberCombo(requireControl<QComboBox>(AlarmsNames::UseLowMacroSet));
    LoadMacroNumberCombo(requireControl<QComboBox>(AlarmsNames::UseHighMacroSet));
    // Index 0 is number 1, matching the starting values of CurrentAlarm and CurrentMemory.
    alarmNumber_->setCurrentIndex(0);
    memoryNumber_->setCurrentIndex(0);
}

} // namespace kvx
