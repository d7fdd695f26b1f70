/*
 * Builds the window from a setpoint frame and a clock frame, and binds each editing widget by name
 * to a field of the scheduler logic, which holds the values and rules. The constructor creates and
 * binds the widgets; fillLists later finds the combos by those same names to load their entries,
 * so it must not run first. The setpoint selector and the Set Clock button have no field behind
 * them and are wired to the logic directly.
 */
#include "editors/scheduler/widgets/scheduler_window.h"

#include "editors/common/widgets/box_sizes.h"
#include "model/tables/widgets/table_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvx {

namespace {

// Wrapping keeps a long sentence from forcing the frame to the width of one line. The parent owns
// the label.
QLabel* note(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

// The logic is handed to the base, which owns it from then on; scheduler() gives typed access to
// it.
SchedulerWindow::SchedulerWindow(QWidget* parent)
    : EditorWindow(std::make_unique<SchedulerLogic>(), parent) {
    auto* buttons = new QGridLayout;
    // Each button has this caption above it in its own column, because Apply and Cancel reach
    // beyond the setpoint on show.
    buttons->addWidget(new QLabel(QStringLiteral("All Setpoints"), this), 0, 0, Qt::AlignCenter);
    buttons->addWidget(new QLabel(QStringLiteral("All Setpoints"), this), 0, 1, Qt::AlignCenter);
    buttons->addWidget(makeCancelButton(QStringLiteral("&Cancel Changes")), 1, 0);
    buttons->addWidget(makeApplyButton(), 1, 1);

    auto* frames = new QHBoxLayout;
    frames->addWidget(makeSchedulerFrame());
    frames->addWidget(makeClockFrame());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addLayout(buttons);
}

// `row` is the next free grid row. Each finished row advances it, so a new row can be inserted
// without renumbering those below.
QWidget* SchedulerWindow::makeSchedulerFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Scheduler"), this);
    auto* grid = new QGridLayout(frame);
    int row = 0;
    // Returns the box so that a caller can keep it, as the setpoint selector does. It captures the
    // local `row` and `grid` by reference and so must not outlive this function.
    const auto comboRow = [&](const QString& caption, QComboBox* box) {
        grid->addWidget(new QLabel(caption, frame), row, 0);
        grid->addWidget(box, row++, 1);
        return box;
    };
    setPointNumSet_ = comboRow(QStringLiteral("Setpoint Number"), new QComboBox(frame));
    setPointNumSet_->setObjectName(QStringLiteral("SetPointNumSet"));
    // Bound as a selector with a getter and a setter, not as a field: it decides which setpoint
    // the other controls show and is itself no stored value.
    bindSelector(
        setPointNumSet_, [this] { return scheduler().CurrentSetpoint; },
        [this](int setpoint) { scheduler().SetPointNumSet_Click(setpoint); });
    for (const auto& [caption, field] : {std::pair{"Day Of The Week", SchedulerNames::DOWSet},
                                         std::pair{"MonthTo Run", SchedulerNames::MonthToRunSet}})
        comboRow(QString::fromLatin1(caption), bindCombo(new QComboBox(frame), field));
    grid->addWidget(
        bindCheck(new QCheckBox(QStringLiteral("Monthly"), frame), SchedulerNames::DOMEnable),
        row++, 1);
    auto* womLabel = new QLabel(QStringLiteral("Number of Occurance\nthis month"), frame);
    womLabel->setObjectName(SchedulerNames::WOMLabel.str());
    // Bound like an input although it is a label, so that the Monthly rule can enable and disable
    // it with the week combo. `row` is not advanced here because that combo goes beside it.
    grid->addWidget(bindControl(womLabel, SchedulerNames::WOMLabel), row, 0);
    grid->addWidget(bindCombo(new QComboBox(frame), SchedulerNames::WeekSet), row++, 1);
    for (const auto& [caption, field] : {std::pair{"Start Hours", SchedulerNames::HoursSet},
                                         std::pair{"Start Minutes", SchedulerNames::MinutesSet},
                                         std::pair{"Macro To Run", SchedulerNames::MacroSet}})
        comboRow(QString::fromLatin1(caption), bindCombo(new QComboBox(frame), field));
    // Eight rows, 0 to 7, are filled by now, so `row` is 8, an empty row that takes the spare
    // height and keeps the others together at the top.
    grid->setRowStretch(row, 1);
    return frame;
}

// The options bound here have a single value each and do not change when another setpoint is
// chosen.
QWidget* SchedulerWindow::makeClockFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Real Time Clock"), this);
    auto* column = new QVBoxLayout(frame);
    column->addWidget(bindCheck(new QCheckBox(QStringLiteral("24 Hour Readback"), frame),
                                SchedulerNames::TwentyFourSet));
    // Enabled only while 24 Hour Readback is ticked, through the rule set up in the logic's
    // constructor.
    column->addWidget(
        bindCheck(new QCheckBox(QStringLiteral("Say Hours"), frame), SchedulerNames::HoursSelect));
    column->addWidget(
        bindCheck(new QCheckBox(QStringLiteral("Say Year"), frame), SchedulerNames::SayYearSet));

    auto* correction = new QHBoxLayout;
    correction->addWidget(new QLabel(QStringLiteral("Clock Correction"), frame));
    // The sample text has room for the sign letter and four digits, more than a correction such as
    // "A59" needs.
    correction->addWidget(
        narrowTo(bindText(new QLineEdit(frame), SchedulerNames::ClockCorrectionSet),
                 QStringLiteral("A0000")));
    correction->addWidget(new QLabel(QStringLiteral("seconds"), frame));
    // Takes the spare width, so that "seconds" stays next to the box.
    correction->addStretch();
    column->addLayout(correction);
    column->addWidget(new QLabel(QStringLiteral("To enter a negative value, use a\nleading "
                                                "'A'.\nFor example, A3 for negative 3"),
                                 frame));

    auto* clockSet = new QPushButton(QStringLiteral("Set Clock"), frame);
    clockSet->setObjectName(QStringLiteral("ClockSet"));
    connect(clockSet, &QPushButton::clicked, this, &SchedulerWindow::ClockSet_Click);
    column->addWidget(clockSet);
    column->addWidget(note(QStringLiteral("Note: Setting the Clock will immediately set the KD900 "
                                          "clock and calendar to your computer's system time"),
                           frame));

    // Information only: nothing in this group is bound to a field.
    auto* dateFormat = new QGroupBox(QStringLiteral("Date Format"), frame);
    auto* dl = new QVBoxLayout(dateFormat);
    dl->addWidget(note(QStringLiteral("Date Format is taken from the Windows Regional setting in "
                                      "your computer (Control Panel | Regional and Language "
                                      "Options)"),
                       dateFormat));
    column->addWidget(dateFormat);
    column->addStretch();
    return frame;
}

void SchedulerWindow::fillLists() {
    LoadSetpointNumberCombo(setPointNumSet_);
    // Finds a combo by the name it was bound under, so the window needs no pointer member for each
    // one.
    const auto combo = [this](ComboName name) { return requireControl<QComboBox>(name); };
    // A QComboBox makes its first entry current when it is filled from empty, which is why the
    // indices are reset only after all the lists are loaded.
    LoadScheduleDayCombo(combo(SchedulerNames::DOWSet));
    LoadScheduleMonthCombo(combo(SchedulerNames::MonthToRunSet));
    LoadScheduleHourCombo(combo(SchedulerNames::HoursSet));
    LoadScheduleWeekCombo(combo(SchedulerNames::WeekSet));
    LoadMinuteCombo(combo(SchedulerNames::MinutesSet));
    LoadMacroNumberCombo(combo(SchedulerNames::MacroSet));
    // Nothing is chosen until a setpoint's value is shown.
    for (ComboName name :
         {SchedulerNames::DOWSet, SchedulerNames::MonthToRunSet, SchedulerNames::HoursSet,
          SchedulerNames::WeekSet, SchedulerNames::MinutesSet, SchedulerNames::MacroSet})
        combo(name)->setCurrentIndex(-1);
    // The logic is set before the selector, so that a handler run by the index change already
    // finds setpoint 1 there. Row 0 stands for setpoint 1.
    scheduler().CurrentSetpoint = 1;
    setPointNumSet_->setCurrentIndex(0);
}

void SchedulerWindow::ClockSet_Click() {
    SchedulerLogic::ClockSet_Click();
}

} // namespace kvx
