/*
 * Builds the Analog window: a tab for each of eight channels, then one for the reference voltage
 * and the meter alarms. Channel controls are bound with their channel number, so the same field
 * name serves eight controls, while the alarm controls are bound once and show whichever alarm the
 * selector picks. Values pass through these bindings to AnalogLogic, and fillLists supplies the
 * combo items once the pages exist.
 */
#include "editors/analog/widgets/analog_window.h"

#include "editors/common/widgets/box_sizes.h"
#include "model/tables/widgets/table_widgets.h"
#include "model/widgets/key_filter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kvx {

// The base is handed an AnalogLogic, which analog() relies on for its static_cast.
AnalogWindow::AnalogWindow(QWidget* parent)
    : EditorWindow(std::make_unique<AnalogLogic>(), parent) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    // Channels count from 1 but tab indexes from 0, so channel 1 is tab 0 and the alarm page added
    // afterwards is tab 8.
    for (int i = 1; i <= 8; ++i)
        tabs_->addTab(makeChannelPage(i), QStringLiteral("Ch ") + QString::number(i));
    tabs_->addTab(makeAlarmPage(), QStringLiteral("Reference / Meter Alarms"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(makeCancelButton(QStringLiteral("&Cancel Changes")));
    buttons->addWidget(makeApplyButton());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
}

// The page is made without a parent because addTab takes it over; a caller that did not add it
// somewhere would have to delete it.
QWidget* AnalogWindow::makeChannelPage(int channel) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Meter Type"),
                 bindCombo(new QComboBox(page), AnalogNames::MeterType, channel));
    // Binds each box to this channel's element of the field. Capturing by reference is fine as the
    // lambda is used only inside this function.
    const auto row = [&](const char* caption, TextName field) {
        form->addRow(QString::fromLatin1(caption), bindText(numberBox(page), field, channel));
    };
    row("Actual Low Value", AnalogNames::RealLowSetting);
    row("Meter Low Value", AnalogNames::MeterLowSetting);
    row("Actual High Value", AnalogNames::RealHighSetting);
    row("Meter High Value", AnalogNames::MeterHighSetting);
    return page;
}

QWidget* AnalogWindow::makeAlarmPage() {
    auto* page = new QWidget;

    auto* reference = new QGroupBox(QStringLiteral("Reference Voltage"), page);
    auto* rl = new QHBoxLayout(reference);
    // Bound without an element number, unlike the channel boxes, because there is a single
    // reference voltage.
    rl->addWidget(bindText(numberBox(reference), AnalogNames::VrefSetting));
    rl->addStretch();

    auto* alarms = new QGroupBox(QStringLiteral("Meter Alarms"), page);
    auto* al = new QFormLayout(alarms);
    alarmNumber_ = new QComboBox(alarms);
    alarmNumber_->setObjectName(QStringLiteral("MeterAlarmNumSet"));
    // Picking a number calls the logic's handler, which redraws the alarm controls; the working
    // values are left alone.
    bindSelector(
        alarmNumber_, [this] { return analog().CurrentMeterAlarm; },
        [this](int alarm) { analog().MeterAlarmNumSet_Click(alarm); });
    al->addRow(QStringLiteral("Alarm Number"), alarmNumber_);
    al->addRow(QStringLiteral("Alarm Type"),
               bindCombo(new QComboBox(alarms), AnalogNames::MeterAlarmTypeSet));
    al->addRow(QStringLiteral("Meter Number"),
               bindCombo(new QComboBox(alarms), AnalogNames::MeterNumSet));
    // Typing "-120" leaves "A120" in the box, the form in which the logic's check takes a negative
    // value. Other keys pass through the filter unchanged.
    QLineEdit* trip = bindText(numberBox(alarms), AnalogNames::MeterSetPointSet);
    // The minus key types the negative mark "A".
    SetKeyFilter(trip, [](QChar c) { return c == u'-' ? QChar(u'A') : c; });
    al->addRow(QStringLiteral("Trip Value"), trip);
    al->addRow(QStringLiteral("Macro To Call"),
               bindCombo(new QComboBox(alarms), AnalogNames::MeterMacroSet));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(reference);
    layout->addWidget(alarms);
    layout->addStretch();
    return page;
}

// Looks the combos up by the names they were bound under, so a combo left unbound by the page
// builders could not be found here.
void AnalogWindow::fillLists() {
    // Each channel has its own meter type combo, so each needs its own items; the alarm combos
    // below are filled once because all alarms share them.
    for (int i = 1; i <= 8; ++i)
        LoadMeterTypeCombo(requireControl<QComboBox>(AnalogNames::MeterType, i));
    LoadMeterAlarmNumberCombo(alarmNumber_);
    LoadAnalogAlarmTypeCombo(requireControl<QComboBox>(AnalogNames::MeterAlarmTypeSet));
    LoadMacroNumberCombo(requireControl<QComboBox>(AnalogNames::MeterMacroSet));
    LoadMeterNumberCombo(requireControl<QComboBox>(AnalogNames::MeterNumSet));
    // Done after the list is loaded, as an empty combo has no entry to select.
    alarmNumber_->setCurrentIndex(0);
}

} // namespace kvx
