// The Port Switches window driven through its real widgets: ticks, option pairs and the access
// mode, their colours, Apply's change flags and unsaved state, and Cancel Changes.

#include "editors/portswitches/portswitches_logic.h"
#include "model/tables/program_init.h"
#include "shell/widgets/editor_factory.h"
#include "tests/editors/test_specialcodes_input.h"
#include "tests/support/scripted_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace kvx;
using kvx::test::ScriptedUi;

namespace {

using kvx::test::isRed;

// Port p: every switch off but transmitter and receiver, carrier access, the first choice of
// each pair; speech with the terminator allowed.
void loadPortSwitchesModel() {
    // M is global and outlives each test, so the model is rebuilt before every one. ClearAllData
    // runs first and the values below are laid over it; the other way round it could undo them.
    ClearAllData();
    // The loop goes over the logic's own table, where row.setting(M, p) gives the stored text of
    // one switch for port p, counted from 1. The "0" means off for a tick, the first button of a
    // pair and Carrier for the access mode.
    for (const PortSwitchRow& row : PortSwitchesLogic::Rows())
        for (int p = 1; p <= 3; ++p) row.setting(M, p) = QStringLiteral("0");
    // This has to follow the loop, which has just written "0" into the receiver switches too.
    for (int p = 1; p <= 3; ++p) M.TxEnable[p] = M.RxEnable[p] = QStringLiteral("1");
    M.AllowTerminatorSpeech = QStringLiteral("1");
    M.DatFileLoaded = true;
}

} // namespace

// Each test edits real widgets and then compares three things: the widgets, the stored values in M
// and M.PortSwitchesPendingEdit. That word is -1 while nothing is unapplied and 0 after an edit.
// Red marks a control whose value differs from the stored one, so Apply and a confirmed Cancel
// Changes both have to end with no red anywhere.
class TestPortSwitchesWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorWindow> window;
    // Records the message boxes the window raises and gives them the answers queued beforehand. It
    // is made before the window and destroyed after it, so it is in place for the window's whole
    // life.
    std::unique_ptr<ScriptedUi> ui;

    // Per-port controls are named by switch and port number, such as "TxEnable2". The default type
    // is enough for a colour check; reading a tick or an entry needs the real widget class.
    template <class W = QWidget> W* w(const QString& name) const {
        return kvx::test::control<W>(window.get(), name);
    }
    void apply() { QTest::mouseClick(w<QPushButton>(QStringLiteral("Apply")), Qt::LeftButton); }
    // Going through QAbstractButton lets one helper serve both the check boxes and the radio
    // buttons.
    void click(const QString& name) const { kvx::test::tick(w<QAbstractButton>(name)); }
    // A failing QVERIFY returns only from this helper. The failure is recorded, but the calling
    // test carries on with its next line.
    static void choose(QComboBox* combo, const QString& text) {
        QVERIFY(kvx::test::choose(combo, text));
    }

private Q_SLOTS:
    void initTestCase() { InitProgram(); }
    // Qt Test calls this before each test function and again before each data row, so no edit
    // carries over. The model is filled before the window opens, because the window takes its
    // values from M on opening.
    void init() {
        loadPortSwitchesModel();
        ui = std::make_unique<ScriptedUi>();
        window = kvx::test::openEditor(EditorId::PortSwitches);
    }
    void cleanup() {
        window.reset();
        ui.reset();
    }

    void loadShowsEveryPortAllBlack() {
        QCOMPARE(window->windowTitle(), QStringLiteral("Port Switches"));
        QCOMPARE(M.PortSwitchesPendingEdit, -1);
        // The expected state follows from the loaded texts: "1" ticks the transmitter, "0" leaves
        // Kerchunk off, picks IDCOSSelect and PLLow as the first of their pairs, and shows the
        // access mode as Carrier.
        for (int p = 1; p <= 3; ++p) {
            const QString n = QString::number(p);
            QVERIFY(w<QCheckBox>(QStringLiteral("TxEnable") + n)->isChecked());
            QVERIFY(!w<QCheckBox>(QStringLiteral("Kerchunk") + n)->isChecked());
            QVERIFY(w<QRadioButton>(QStringLiteral("IDCOSSelect") + n)->isChecked());
            QVERIFY(!w<QRadioButton>(QStringLiteral("IDPTTSelect") + n)->isChecked());
            QVERIFY(w<QRadioButton>(QStringLiteral("PLLow") + n)->isChecked());
            QCOMPARE(w<QComboBox>(QStringLiteral("AccessMode") + n)->currentText(),
                     QStringLiteral("Carrier"));
        }
        QCOMPARE(w<QCheckBox>(QStringLiteral("TxEnable1"))->text(),
                 QStringLiteral("Transmitter Enable"));
        QVERIFY(w<QCheckBox>(QStringLiteral("AllowTerminatorSpeechSet"))->isChecked());
        // Looks at all child widgets, not just the switches, so a stray red label would fail too.
        for (QWidget* c : window->findChildren<QWidget*>()) QVERIFY(!isRed(c));
        QVERIFY(ui->boxes.isEmpty());
    }

    // Colour comes from comparing with the stored value, not from having been touched: off to on
    // turns red, on to off turns black again. The pending word does not follow it back and stays 0
    // after the second click, though nothing differs any more.
    void tickTurnsRedAndBackBlackKeepingTheWord() {
        // The window from init() already shows port 2 as on, so changing M needs a fresh window
        // before the test can start from an unticked box.
        M.TxEnable[2] = QStringLiteral("0");
        M.PortSwitchesPendingEdit = -1;
        window = kvx::test::openEditor(EditorId::PortSwitches);
        // Looked up after the reopening, because the widgets of the replaced window are gone with
        // it.
        QCheckBox* tx = w<QCheckBox>(QStringLiteral("TxEnable2"));
        click(QStringLiteral("TxEnable2"));
        QVERIFY(tx->isChecked());
        QVERIFY(isRed(tx));
        QCOMPARE(M.PortSwitchesPendingEdit, 0);
        QVERIFY(!isRed(w(QStringLiteral("TxEnable1"))));
        click(QStringLiteral("TxEnable2"));
        QVERIFY(!isRed(tx));
        QCOMPARE(M.PortSwitchesPendingEdit, 0);
    }

    // Both buttons stand for one stored setting, so they change colour together. PTT moves port 1
    // from "0" to "1" and reddens the pair; COS brings back "0" and blackens it. The same pair on
    // port 2 must not react.
    void anOptionColoursBothButtonsOfItsPair() {
        QRadioButton* ptt = w<QRadioButton>(QStringLiteral("IDPTTSelect1"));
        QRadioButton* cos = w<QRadioButton>(QStringLiteral("IDCOSSelect1"));
        click(QStringLiteral("IDPTTSelect1"));
        QVERIFY(ptt->isChecked() && !cos->isChecked());
        QVERIFY(isRed(ptt) && isRed(cos));
        QVERIFY(!isRed(w(QStringLiteral("IDPTTSelect2"))));
        click(QStringLiteral("IDCOSSelect1"));
        QVERIFY(!isRed(ptt) && !isRed(cos));
    }

    // One edit, one flag: Apply copies the value and marks the database unsaved.
    void applySetsTheFlagOfWhatChanged_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("entry"); // combos only
        // Key of the row in PortSwitchesLogic::Rows(). It often differs from the control's name:
        // PLCT2 edits CTCSSCT on port 2.
        QTest::addColumn<QString>("setting");
        // Port 0 marks the one setting that belongs to no port, the terminator speech, which is
        // checked in M directly.
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("value");
        QTest::newRow("Tone & Carrier on port 3") << "AccessMode3"
                                                  << "Tone & Carrier"
                                                  << "PLAccess" << 3 << "1";
        QTest::newRow("speech ID override of port 3") << "SpeechIDOverride3"
                                                      << ""
                                                      << "SpeechIDOverride" << 3 << "1";
        // The receiver and the terminator speech are loaded as "1", so one click stores "0"; the
        // other rows go from "0" to "1".
        QTest::newRow("receiver off on port 1") << "RxEnable1"
                                                << ""
                                                << "RxEnable" << 1 << "0";
        QTest::newRow("timer starts after CT on port 2") << "PLCT2"
                                                         << ""
                                                         << "CTCSSCT" << 2 << "1";
        QTest::newRow("high polarity on port 1") << "PLHigh1"
                                                 << ""
                                                 << "PLEncodePolarity" << 1 << "1";
        QTest::newRow("evaluate on tone on port 3") << "PLCloseSet3"
                                                    << ""
                                                    << "COSClose" << 3 << "1";
        QTest::newRow("ID timer on PTT on port 2") << "IDPTTSelect2"
                                                   << ""
                                                   << "IDStartSelect" << 2 << "1";
        QTest::newRow("tone on during ID, port 1") << "PLID1"
                                                   << ""
                                                   << "CTCSSID" << 1 << "1";
        QTest::newRow("speech with terminator") << "AllowTerminatorSpeechSet"
                                                << ""
                                                << "AllowTerminatorSpeech" << 0 << "0";
    }
    void applySetsTheFlagOfWhatChanged() {
        QFETCH(QString, control);
        QFETCH(QString, entry);
        QFETCH(QString, setting);
        QFETCH(int, port);
        QFETCH(QString, value);
        // Starts as saved, so that finding it false at the end can only come from the edit and its
        // Apply.
        M.DataSaved = true;
        if (entry.isEmpty())
            click(control);
        else
            choose(w<QComboBox>(control), entry);
        QCOMPARE(M.PortSwitchesPendingEdit, 0);
        apply();

        QVERIFY(ui->boxes.isEmpty());
        // Counts the flags over the model, so a neighbouring port or switch flagged by mistake
        // fails here even when the right flag is set.
        QCOMPARE(kvx::test::changeFlagsSet(), 1);
        if (port == 0) {
            QCOMPARE(M.AllowTerminatorSpeech, value);
            QVERIFY(M.AllowTerminatorSpeechChanged);
        } else {
            const PortSwitchRow* row = nullptr;
            for (const PortSwitchRow& r : PortSwitchesLogic::Rows())
                if (r.setting.key == setting) row = &r;
            // Stops at a key that is not in the table, before the null row is used.
            QVERIFY(row);
            QCOMPARE(row->setting(M, port), value);
            QVERIFY(row->flag.at(M, port));
        }
        QVERIFY(!M.DataSaved);
        QCOMPARE(M.PortSwitchesPendingEdit, -1);
        for (QWidget* c : window->findChildren<QWidget*>()) QVERIFY(!isRed(c));
    }

    // A flag still waiting for an upload keeps the database unsaved through an empty Apply;
    // only the sixteen per-port switches count, not the ID timer start.
    void applyWithoutEditsMarksUnsavedWhileAFlagWaits_data() {
        QTest::addColumn<bool>("kerchunk");
        QTest::addColumn<bool>("idStart");
        QTest::addColumn<bool>("unsaved");
        QTest::newRow("kerchunk of port 1 waits") << true << false << true;
        QTest::newRow("only the ID timer start waits") << false << true << false;
        QTest::newRow("nothing waits") << false << false << false;
    }
    void applyWithoutEditsMarksUnsavedWhileAFlagWaits() {
        QFETCH(bool, kerchunk);
        QFETCH(bool, idStart);
        QFETCH(bool, unsaved);
        // The flags are planted straight in the model, as if left by an earlier Apply, so the
        // window itself has no edit. DataSaved then stays true unless the waiting flags alone make
        // Apply clear it.
        M.KerchunkChanged[1] = kerchunk;
        M.IDStartSelectChanged[2] = idStart;
        M.DataSaved = true;
        apply();
        QCOMPARE(M.DataSaved, !unsaved);
        QCOMPARE(M.PortSwitchesPendingEdit, -1);
    }

    void anAccessModeWithoutEntryShowsNoneAndKeepsItsValue() {
        // No access mode has the code "5", so the combo shows no selection. Apply must not read
        // that empty selection back as a value: "5" survives and the database stays saved.
        // Choosing Carrier afterwards is a real change from "5" to "0" and sets the flag.
        M.PLAccess[2] = QStringLiteral("5");
        window = kvx::test::openEditor(EditorId::PortSwitches);
        QCOMPARE(w<QComboBox>(QStringLiteral("AccessMode2"))->currentIndex(), -1);
        M.DataSaved = true;
        apply();
        QCOMPARE(M.PLAccess[2], QStringLiteral("5"));
        QVERIFY(M.DataSaved);
        choose(w<QComboBox>(QStringLiteral("AccessMode2")), QStringLiteral("Carrier"));
        apply();
        QCOMPARE(M.PLAccess[2], QStringLiteral("0"));
        QVERIFY(M.PLAccessChanged[2]);
    }

    void cancelChangesAsksThenRestoresAllPorts() {
        // Three kinds of edit on different ports: a tick, one button of a pair and the setting
        // without a port.
        click(QStringLiteral("MonMix1"));
        click(QStringLiteral("PLHigh3"));
        click(QStringLiteral("AllowTerminatorSpeechSet"));

        // The answer is queued before the click, because the question is asked and answered while
        // the click is being handled. After No, the edits are still red and pending.
        ui->answer(Answer::No);
        QTest::mouseClick(w<QPushButton>(QStringLiteral("CancelChanges")), Qt::LeftButton);
        QCOMPARE(ui->titles(), QStringList{"PORT SWITCH CANCEL CHANGES"});
        QCOMPARE(ui->texts(),
                 QStringList{"This will cancel all Port Switch changes made since your last Port "
                             "Switch 'Apply' or Port Switch 'Cancel Changes'\r\n\r\nYes to "
                             "proceed, No to return to editing without cancelling"});
        QVERIFY(isRed(w(QStringLiteral("MonMix1"))));
        QCOMPARE(M.PortSwitchesPendingEdit, 0);

        ui->answer(Answer::Yes);
        QTest::mouseClick(w<QPushButton>(QStringLiteral("CancelChanges")), Qt::LeftButton);
        QVERIFY(!w<QCheckBox>(QStringLiteral("MonMix1"))->isChecked());
        QVERIFY(w<QRadioButton>(QStringLiteral("PLLow3"))->isChecked());
        QVERIFY(w<QCheckBox>(QStringLiteral("AllowTerminatorSpeechSet"))->isChecked());
        for (QWidget* c : window->findChildren<QWidget*>()) QVERIFY(!isRed(c));
        QCOMPARE(M.PortSwitchesPendingEdit, -1);
        // Nothing was applied, so going back to the stored values must leave no change flag
        // behind.
        QCOMPARE(kvx::test::changeFlagsSet(), 0);
    }
};

// Widgets need a QApplication, which this form of the main macro creates.
QTEST_MAIN(TestPortSwitchesWindow)
#include "test_portswitches_window.moc"
