#include "editors/analog/widgets/analog_window.h"

#include "editors/dtmf/widgets/editor_controls.h"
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

AnalogWindow::AnalogWindow(QWidget* parent)
    : EditorWindow(std::make_unique<AnalogLogic>(), parent) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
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

QWidget* AnalogWindow::makeChannelPage(int channel) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Meter Type"),
                 bindCombo(new QComboBox(page), QStringLiteral("MeterType"), channel));
    const auto row = [&](const char* caption, const char* field) {
        form->addRow(QString::fromLatin1(caption),
                     bindText(numberBox(page), QString::fromLatin1(field), channel));
    };
    row("Actual Low Value", "RealLowSetting");
    row("Meter Low Value", "MeterLowSetting");
    row("Actual High Value", "RealHighSetting");
    row("Meter High Value", "MeterHighSetting");
    return page;
}

QWidget* AnalogWindow::makeAlarmPage() {
    auto* page = new QWidget;

    auto* reference = new QGroupBox(QStringLiteral("Reference Voltage"), page);
    auto* rl = new QHBoxLayout(reference);
    rl->addWidget(bindText(numberBox(reference), QStringLiteral("VrefSetting")));
    rl->addStretch();

    auto* alarms = new QGroupBox(QStringLiteral("Meter Alarms"), page);
    auto* al = new QFormLayout(alarms);
    alarmNumber_ = new QComboBox(alarms);
    alarmNumber_->setObjectName(QStringLiteral("MeterAlarmNumSet"));
    bindSelector(
        alarmNumber_, [this] { return analog().CurrentMeterAlarm; },
        [this](int alarm) { analog().MeterAlarmNumSet_Click(alarm); });
    al->addRow(QStringLiteral("Alarm Number"), alarmNumber_);
    al->addRow(QStringLiteral("Alarm Type"),
               bindCombo(new QComboBox(alarms), QStringLiteral("MeterAlarmTypeSet")));
    al->addRow(QStringLiteral("Meter Number"),
               bindCombo(new QComboBox(alarms), QStringLiteral("MeterNumSet")));
    QLineEdit* trip = bindText(numberBox(alarms), QStringLiteral("MeterSetPointSet"));
    // The minus key types the negative mark "A".
    SetKeyFilter(trip, [](QChar c) { return c == u'-' ? QChar(u'A') : c; });
    al->addRow(QStringLiteral("Trip Value"), trip);
    al->addRow(QStringLiteral("Macro To Call"),
               bindCombo(new QComboBox(alarms), QStringLiteral("MeterMacroSet")));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(reference);
    layout->addWidget(alarms);
    layout->addStretch();
    return page;
}

void AnalogWindow::fillLists() {
    for (int i = 1; i <= 8; ++i)
        LoadMeterTypeCombo(requireControl<QComboBox>(QStringLiteral("MeterType"), i));
    LoadMeterAlarmNumberCombo(alarmNumber_);
    LoadAnalogAlarmTypeCombo(requireControl<QComboBox>(QStringLiteral("MeterAlarmTypeSet")));
    LoadMacroNumberCombo(requireControl<QComboBox>(QStringLiteral("MeterMacroSet")));
    LoadMeterNumberCombo(requireControl<QComboBox>(QStringLiteral("MeterNumSet")));
    alarmNumber_->setCurrentIndex(0);
}

} // namespace kvx
