// The Analog window through its real widgets: channel calibration, the reference voltage, the
// meter alarm on show and its trip value, Apply's per-channel and per-alarm flags, Cancel.

#include "editors/analog/widgets/analog_window.h"
#include "model/tables/program_init.h"
#include "tests/editors/window_driver.h"

using namespace kvx;
using kvx::test::WindowDriver;

namespace {

// Fills the model so that a value tells its field and its channel: the calibration values for
// channel 8 are RealLow 18, MeterLow 28, RealHigh 38 and MeterHigh 48. A box bound to the wrong
// field or index therefore shows a number the test does not expect. Macro numbers also begin with
// 1, so MeterMacro[3] and RealLow[3] are both 13.
void loadAnalogModel() {
    ClearAllData();
    for (int i = 1; i <= 8; ++i) {
        const QString n = QString::number(i);
        // The remainder keeps the type within 0 to 6: channel 3 gets 3, channel 7 gets 0 and
        // channel 8 gets 1.
        M.Meter[i] = QString::number(i % 7);
        M.RealLow[i] = QStringLiteral("1") + n;
        M.MeterLow[i] = QStringLiteral("2") + n;
        M.RealHigh[i] = QStringLiteral("3") + n;
        M.MeterHigh[i] = QStringLiteral("4") + n;
        M.MeterAlarmType[i] = QString::number(i % 3);
        M.MeterNum[i] = n;
        // Alarm 1 holds A101 and alarm 3 holds A103; the leading A marks a negative value.
        M.MeterSetPoint[i] = QStringLiteral("A10") + n;
        M.MeterMacro[i] = QStringLiteral("1") + n;
    }
    M.MeterMacro[1] = QStringLiteral("5"); // as an older database may hold it
    // Within the accepted 0 to 520 and different from the voltages typed in the tests (100, 499,
    // 520 and 521), so typing any of those counts as a change.
    M.Vref = QStringLiteral("500");
    M.DatFileLoaded = true;
}

} // namespace

// Each test works the widgets of a freshly opened window, then compares both the window and the
// global model M with the expected values. Qt Test calls init() and cleanup() around every data
// row as well, so a row starts from the loaded values and not from what the row before it left.
class TestAnalogWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowDriver> d;
    // The unchecked cast holds because init() opens EditorId::Analog. The pointer is good only
    // until cleanup() destroys the driver, so it is fetched on each use.
    AnalogWindow* window() const { return static_cast<AnalogWindow*>(d->window.get()); }
    QLineEdit* trip() const { return d->box(QStringLiteral("MeterSetPointSet")); }
    QLineEdit* vref() const { return d->box(QStringLiteral("VrefSetting")); }
    // Tab indexes start at 0: channels 1 to 8 are on tabs 0 to 7, and tab 8 holds the reference
    // voltage and the alarms. A widget on a hidden tab cannot take the focus, so tests call this
    // before they use those boxes.
    void showAlarmTab() const { d->clickTab(window()->SSTab1(), 8); }

private Q_SLOTS:
    void initTestCase() { InitProgram(); }
    // The model has to be filled first, because the window takes its values from it on opening.
    void init() {
        loadAnalogModel();
        d = std::make_unique<WindowDriver>(EditorId::Analog);
    }
    // Destroys the window before the next init() refills the model. Without this, the assignment
    // in init() would build the new driver while the old one still existed.
    void cleanup() { d.reset(); }

    // Nothing is red after loading and an Apply without edits changes nothing, also where
    // the model's macro number lacks its leading zero.
    void loadShowsTheModelAllBlack() {
        QCOMPARE(window()->windowTitle(), QStringLiteral("Analog Channels Configuration"));
        QCOMPARE(window()->SSTab1()->count(), 9);
        QCOMPARE(window()->SSTab1()->tabText(8), QStringLiteral("Reference / Meter Alarms"));
        QCOMPARE(window()->SSTab1()->currentIndex(), 0);
        QCOMPARE(d->combo(QStringLiteral("MeterType"), 3)->currentText(), QStringLiteral("Watts"));
        QCOMPARE(d->box(QStringLiteral("MeterHighSetting"), 8)->text(), QStringLiteral("48"));
        QCOMPARE(vref()->text(), QStringLiteral("500"));
        QCOMPARE(window()->MeterAlarmNumSet()->currentText(), QStringLiteral("1"));
        QCOMPARE(d->combo(QStringLiteral("MeterAlarmTypeSet"))->currentText(),
                 QStringLiteral("Low"));
        QCOMPARE(trip()->text(), QStringLiteral("A101"));
        QCOMPARE(d->combo(QStringLiteral("MeterMacroSet"))->currentText(), QStringLiteral("5"));
        QVERIFY(d->allBlack());
        QCOMPARE(M.AnalogPendingEdit, -1);

        // Set by hand so that an Apply which wrongly counted a change would show up as a cleared
        // flag.
        M.DataSaved = true;
        d->click(d->button(QStringLiteral("Apply")));
        QVERIFY(M.DataSaved);
        QCOMPARE(M.MeterMacro[1], QStringLiteral("5"));
        QVERIFY(!M.MeterAlarmChanged[1]);
    }

    // A row names a box, what is typed, and what the box shows once it is left. An empty title
    // means the value is accepted without a message; otherwise title and text are those of the
    // expected message box. Index 0 stands for a box on the alarm tab, other indexes for a
    // channel.
    void checksWhenLeft_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("emptied becomes 0") << "RealLowSetting" << 1 << ""
                                           << "0"
                                           << ""
                                           << "";
        QTest::newRow("32767") << "MeterLowSetting" << 1 << "32767"
                               << "32767"
                               << ""
                               << "";
        QTest::newRow("32768") << "MeterLowSetting" << 1 << "32768"
                               << "32768"
                               << "Meter Low"
                               << "Meter Low invalid, must be between 0 and 32767";
        QTest::newRow("real high names itself") << "RealHighSetting" << 1 << "99999"
                                                << "99999"
                                                << "Real High"
                                                << "Real High invalid, must be between 0 and 32767";
        // A channel box drops the minus key, whereas the trip box turns it into an A.
        QTest::newRow("digits only") << "MeterHighSetting" << 1 << "1-2"
                                     << "12"
                                     << ""
                                     << "";
        QTest::newRow("vref 520") << "VrefSetting" << 0 << "520"
                                  << "520"
                                  << ""
                                  << "";
        QTest::newRow("vref 521") << "VrefSetting" << 0 << "521"
                                  << "521"
                                  << "VREF"
                                  << "VREF invalid, must be between 0 and 520";
        // Shared by the three refused trip values: a sign without digits, a sign behind the
        // digits, and a number above 35000.
        const QString tripText = QStringLiteral("Trip Value invalid, must be between 0 and 35000 "
                                                "with a leading 'A' allowed to indicate negative");
        QTest::newRow("minus key gives A") << "MeterSetPointSet" << 0 << "-250"
                                           << "A250"
                                           << ""
                                           << "";
        // The limit applies to the digits behind the sign, so -35000 is just accepted.
        QTest::newRow("A35000") << "MeterSetPointSet" << 0 << "-35000"
                                << "A35000"
                                << ""
                                << "";
        QTest::newRow("lower-case a stays") << "MeterSetPointSet" << 0 << "a7"
                                            << "a7"
                                            << ""
                                            << "";
        QTest::newRow("emptied trip becomes 0") << "MeterSetPointSet" << 0 << ""
                                                << "0"
                                                << ""
                                                << "";
        QTest::newRow("A alone") << "MeterSetPointSet" << 0 << "-"
                                 << "A"
                                 << "Meter Trip Value" << tripText;
        QTest::newRow("12A") << "MeterSetPointSet" << 0 << "12-"
                             << "12A"
                             << "Meter Trip Value" << tripText;
        QTest::newRow("35001") << "MeterSetPointSet" << 0 << "35001"
                               << "35001"
                               << "Meter Trip Value" << tripText;
    }
    void checksWhenLeft() {
        QFETCH(QString, field);
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QLineEdit* b = d->box(field, index);
        if (index == 0)
            showAlarmTab();
        else
            d->clickTab(window()->SSTab1(), index - 1);
        // The next widget must be on the same tab as the box, since the check runs when the focus
        // moves from one to the other.
        QWidget* next = index == 0 ? static_cast<QWidget*>(d->combo(QStringLiteral("MeterNumSet")))
                                   : d->combo(QStringLiteral("MeterType"), index);
        d->enter(b, typed, next);
        QTEST(b->text(), "shown");
        // An accepted value lets the focus go on; a refused one stays in the box as typed, and the
        // focus returns to it after a single message.
        if (title.isEmpty()) {
            QVERIFY(d->ui.boxes.isEmpty());
            QCOMPARE(d->focus(), next);
        } else {
            QCOMPARE(d->ui.titles(), QStringList{title});
            QTEST(d->ui.texts().first(), "text");
            QCOMPARE(d->ui.boxes.first().request.icon, Icon::Exclamation);
            QCOMPARE(d->focus(), b);
        }
        QVERIFY(d->isRed(b)); // every row's value differs from the model's
    }

    // Makes four edits, two on channels, one to the voltage and one to alarm 2, and applies them
    // together to see that each sets its own flag and no other.
    void applySetsOneFlagPerChannelOrAlarm() {
        d->enter(d->box(QStringLiteral("RealLowSetting"), 1), QStringLiteral("0"),
                 d->box(QStringLiteral("MeterLowSetting"), 1));
        // Tab 2 is the page of channel 3, whose type goes from 3 to 6 with Percent.
        d->clickTab(window()->SSTab1(), 2);
        QVERIFY(d->choose(d->combo(QStringLiteral("MeterType"), 3), QStringLiteral("Percent")));
        QCOMPARE(M.AnalogPendingEdit, 0);
        showAlarmTab();
        d->enter(vref(), QStringLiteral("499"), trip());
        // The alarm has to be chosen before its trip value is typed, because the trip box belongs
        // to whichever alarm is on show.
        QVERIFY(d->choose(window()->MeterAlarmNumSet(), QStringLiteral("2")));
        d->enter(trip(), QStringLiteral("7"), d->combo(QStringLiteral("MeterNumSet")));
        QVERIFY(d->isRed(trip()));
        M.DataSaved = true;

        d->click(d->button(QStringLiteral("Apply")));
        QVERIFY(d->ui.boxes.isEmpty());
        QCOMPARE(M.RealLow[1], QStringLiteral("0"));
        QCOMPARE(M.Meter[3], QStringLiteral("6"));
        QCOMPARE(M.Vref, QStringLiteral("499"));
        QCOMPARE(M.MeterSetPoint[2], QStringLiteral("7"));
        // Flags 1 and 3 belong to the edited channels, and flag 9 to the reference voltage, which
        // has no channel of its own.
        for (int i = 1; i <= 9; ++i) QCOMPARE(M.MeterChanged[i], i == 1 || i == 3 || i == 9);
        for (int i = 1; i <= 8; ++i) QCOMPARE(M.MeterAlarmChanged[i], i == 2);
        QVERIFY(!M.DataSaved);
        QCOMPARE(M.AnalogPendingEdit, -1);
        // Apply keeps alarm 2 on show instead of going back to alarm 1.
        QCOMPARE(window()->MeterAlarmNumSet()->currentText(), QStringLiteral("2"));
        QCOMPARE(trip()->text(), QStringLiteral("7"));
        QVERIFY(d->allBlack());
    }

    // Choosing another alarm first checks the trip value being left, then shows the other
    // alarm, keeping the pending edit; each alarm keeps its own working values.
    void alarmOnShowChangesWithoutAnEdit() {
        showAlarmTab();
        d->type(trip(), QStringLiteral("35001"));
        // The choice is refused because 35001 is one above the limit, and alarm 1 remains the
        // current one.
        QVERIFY(!d->choose(window()->MeterAlarmNumSet(), QStringLiteral("3")));
        QCOMPARE(d->ui.titles(), QStringList{"Meter Trip Value"});
        QCOMPARE(window()->analog().CurrentMeterAlarm, 1);

        d->type(trip(), QStringLiteral("300"));
        QVERIFY(d->choose(window()->MeterAlarmNumSet(), QStringLiteral("3")));
        // Still the value left by the trip edit: showing alarm 3 neither clears it nor counts as a
        // new edit.
        QCOMPARE(M.AnalogPendingEdit, 6);
        QCOMPARE(trip()->text(), QStringLiteral("A103"));
        QVERIFY(!d->isRed(trip()));
        // Alarm 3 has macro 13 in the model, so 90 is a real change and turns red.
        QVERIFY(d->choose(d->combo(QStringLiteral("MeterMacroSet")), QStringLiteral("90")));
        QVERIFY(d->isRed(d->combo(QStringLiteral("MeterMacroSet"))));
        QVERIFY(d->choose(window()->MeterAlarmNumSet(), QStringLiteral("1")));
        // The 300 typed earlier comes back from the working values and is red against the model's
        // A101, while alarm 1's macro is still the stored 5 and so black.
        QCOMPARE(trip()->text(), QStringLiteral("300"));
        QVERIFY(d->isRed(trip()));
        QVERIFY(!d->isRed(d->combo(QStringLiteral("MeterMacroSet"))));
        QCOMPARE(M.AnalogPendingEdit, 0);

        // Apply also stores the edit of alarm 3, which is not on show at this moment.
        d->click(d->button(QStringLiteral("Apply")));
        QCOMPARE(M.MeterSetPoint[1], QStringLiteral("300"));
        QCOMPARE(M.MeterMacro[3], QStringLiteral("90"));
        QVERIFY(M.MeterAlarmChanged[1] && M.MeterAlarmChanged[3]);
    }

    // A trip value goes into the model in capitals, as the loader reads it, so the controller
    // gets the same text before and after a reload; "a101" is the stored "A101" again.
    void tripValuesAreAppliedInCapitals_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<bool>("changed");
        QTest::newRow("a7") << "a7"
                            << "A7" << true;
        QTest::newRow("the stored value in lower case") << "a101"
                                                        << "A101" << false;
    }
    // Leaving the box keeps the letter as typed; the capital appears in the model and in the box
    // only after Apply. The comparison uses the capital form, so a101 sets no flag and leaves
    // DataSaved true, while a7 sets the flag and clears it.
    void tripValuesAreAppliedInCapitals() {
        QFETCH(QString, typed);
        QFETCH(bool, changed);
        showAlarmTab();
        d->enter(trip(), typed, d->combo(QStringLiteral("MeterNumSet")));
        QCOMPARE(trip()->text(), typed);
        M.DataSaved = true;
        d->click(d->button(QStringLiteral("Apply")));
        QVERIFY(d->ui.boxes.isEmpty());
        QTEST(M.MeterSetPoint[1], "applied");
        QTEST(trip()->text(), "applied");
        QCOMPARE(M.MeterAlarmChanged[1], changed);
        QCOMPARE(M.DataSaved, !changed);
    }

    // With a trip value waiting, Apply checks it before anything is copied.
    void doApplyChecksTheTripValueFirst() {
        showAlarmTab();
        // This voltage is valid and waiting, so it would reach the model if Apply copied before
        // checking.
        d->enter(vref(), QStringLiteral("100"), trip());
        QTest::keyClicks(trip(), QStringLiteral("x"));
        // Called directly so that the focus stays in the trip box: the check has to come from
        // DoApply() itself and not from leaving the box. The trip message comes first, then the
        // one saying that Apply failed.
        window()->DoApply();
        QCOMPARE(d->ui.titles(), (QStringList{"Meter Trip Value", "APPLY FAIL"}));
        QCOMPARE(M.Vref, QStringLiteral("500"));
        QVERIFY(!M.MeterChanged[9]);
        QCOMPARE(M.AnalogPendingEdit, 6);
    }

    // The typed value is out of range on purpose: clicking Cancel Changes must ask its question
    // without a range warning first.
    void cancelChanges() {
        d->type(d->box(QStringLiteral("RealLowSetting"), 1), QStringLiteral("99999"));
        // Used up in order, No by the first click and Yes by the second.
        d->ui.answers({Answer::No, Answer::Yes});
        d->click(d->button(QStringLiteral("CancelChanges")));
        QCOMPARE(d->ui.titles(), QStringList{"ANALOG CANCEL CHANGES"});
        QCOMPARE(d->ui.texts().first(),
                 QStringLiteral("This will cancel all Analog changes made since your last Analog "
                                "'Apply' or Analog 'Cancel Changes'\r\n\r\nYes to proceed, No "
                                "to return to editing without cancelling"));
        QCOMPARE(d->box(QStringLiteral("RealLowSetting"), 1)->text(), QStringLiteral("99999"));
        d->click(d->button(QStringLiteral("CancelChanges")));
        // After Yes the box is filled from the model again, where channel 1 has RealLow 11.
        QCOMPARE(d->box(QStringLiteral("RealLowSetting"), 1)->text(), QStringLiteral("11"));
        QCOMPARE(M.AnalogPendingEdit, -1);
        QVERIFY(d->allBlack());
        QVERIFY(!M.MeterChanged[1]);
    }
};

// The class is defined in this .cpp with Q_OBJECT, so the .moc file must be included here, after
// the class, for the test to link.
QTEST_MAIN(TestAnalogWindow)
#include "test_analog_window.moc"
