// Every road to the controller by radio, under a push-to-talk line that cannot be raised, one
// that cannot be dropped again, and a sound output that refuses to play: nothing is played
// unkeyed, nothing the controller did not hear is taken as heard, the transmitter is dropped
// before a box waits for the user, and every failure is told.

#include "editors/courtesy/courtesy_logic.h"
#include "editors/dvr/dvr_recording.h"
#include "editors/macros/macros_logic.h"
#include "editors/scheduler/scheduler_logic.h"
#include "editors/unlock/unlock_logic.h"
#include "link/manual_send.h"
#include "link/ttpad.h"
#include "link/upload_dialog.h"
#include "model/system_error.h"
#include "model/tables/program_init.h"
#include "storage/ini.h"
#include "tests/link/upload_fixture.h"

#include <QTest>
#include <functional>
#include <memory>

using namespace kvx;

namespace {

// Runs each way of sending by radio against a faked keying port and a recording sound output, with
// one fault set per row. roads() gives for each name an action, a snapshot function and a success
// text; everyRoad_data() crosses the names with the faults, and everyRoad() looks the name up
// again. There a fresh Rig is built, the fault set, the snapshot taken, the action run, and then
// the boxes, the port, the recorded sounds and a second snapshot are checked. The roads work on
// the global model M, so the Rig, which resets M, has to exist before a snapshot or an action.
enum class LinkFault { RaiseRefused, DropRefused, SoundRefused };

// Both keying faults show a box with this title, so the checks tell them apart by the start of the
// text.
const QString PttTitle = QStringLiteral("Com Port for PTT Port Error");

// The fixture database in DTMF mode, keyed by DTR on COM3.
struct Rig {
    test::TestHome home;
    test::ManualClock clock;
    test::ScriptedUi ui;
    test::FakePttPort ptt;
    // Holds the address of ptt, so it is declared after it: built later, destroyed earlier.
    test::AirRecorder air{&ptt};
    QList<bool> keyedAtBox; // the transmitter's state as each box showed
    // Set by the test pad road alone, which copies it out before its pad is destroyed.
    QString shown;          // what a window showed at the end of its road
    Rig() {
        // M outlives the Rig, so each row starts from a default model and inherits nothing from
        // the row before.
        M = SettingsModel{};
        test::loadUploadDatabase(home);
        // Set after the load so that these values stand whatever the database holds. Port 3 is the
        // COM3 that the expected box texts name.
        M.ComPort = 0;
        M.DTMFComPort = 3;
        M.WhichSend = 1;
        M.TxTemp = 300;
        // The line is sampled while the box is showing, since a look after the run could not tell
        // whether it was dropped before or after the user was asked.
        ui.onBox = [this](const MessageBoxRequest&) { keyedAtBox.append(ptt.keyed()); };
    }
    // Reads the file afresh on each call, so it shows what was saved, not what the model holds.
    QString databaseKey(const char* section, const char* key) const {
        return IniDocument::load(M.DatFileName).read(QLatin1String(section), QLatin1String(key));
    }
};

// One road: what it does, what of the model or the database it changes once the controller
// has heard it, and the box that tells of its success.
struct Road {
    std::function<void(Rig&)> run;
    // Called before and after the run, and the two strings must match if the controller heard
    // nothing. A road with nothing to compare returns an empty string.
    std::function<QString(const Rig&)> state;
    // Empty if the road has no such text to look for; the last check of everyRoad() is then
    // skipped.
    QString successText;
    bool keys = true; // false: plays through the sound output without a transmitter
};

// Joins the changed flags with the texts, so a flag cleared too early shows up as well as an
// erased macro. The arrays are read from index 1.
QString macroGroup() {
    QStringList s;
    for (int i = 1; i <= 40; ++i) s << M.Macro[i] << (M.MacroChanged[i] ? "1" : "0");
    for (int i = 1; i <= 90; ++i) s << M.PortToAllow[i];
    for (int p = 1; p <= 3; ++p) s << M.RcvMacroActive[p] << M.RcvMacroInactive[p];
    return s.join(u'|');
}

QHash<QString, Road> roads() {
    QHash<QString, Road> r;
    r[QStringLiteral("changes-only upload")] = {
        [](Rig& rig) {
            test::NullView view;
            UpdateForm form(view);
            rig.ui.answer(Answer::OK);
            form.Update_Click();
        },
        [](const Rig&) { return test::setChangeFlags().join(u','); },
        QStringLiteral("Update Complete")};
    r[QStringLiteral("manual sender")] = {[](Rig&) {
                                              ManualSender sender;
                                              sender.ManualSendData_Change(QStringLiteral("123"));
                                              sender.SendManualCommand();
                                          },
                                          [](const Rig&) { return QString(); }, QString()};
    r[QStringLiteral("test pad")] = {[](Rig& rig) {
                                         TestPad pad;
                                         pad.TxSet_Click();
                                         // With the line not raised no digit is pressed. With the
                                         // sound refused the digit is pressed, yet txtNum must
                                         // still end up empty, because shown was empty in the
                                         // first snapshot.
                                         if (pad.keyed()) {
                                             pad.cmdNum_Click(1);
                                             pad.RxSet_Click();
                                         }
                                         rig.shown = pad.txtNum;
                                     },
                                     [](const Rig& rig) { return rig.shown; }, QString()};
    r[QStringLiteral("clock setting")] = {[](Rig&) { SchedulerLogic::ClockSet_Click(); },
                                          [](const Rig&) { return QString(); },
                                          QStringLiteral("Clock and Calendar have been "
                                                         "successfully set")};
    r[QStringLiteral("DVR recording")] = {[](Rig&) {
                                              DVRRecording dvr;
                                              dvr.WavFileName =
                                                  QStringLiteral("/sounds/club net.wav");
                                              dvr.SendTo900_Click();
                                          },
                                          [](const Rig& rig) { return rig.air.files.join(u','); },
                                          QStringLiteral("Wav File Upload Complete.")};
    r[QStringLiteral("erase all macros")] = {
        [](Rig& rig) {
            MacrosLogic macros;
            macros.load();
            // Answers are queued first, because Erase_Click() runs through its boxes before it
            // returns.
            rig.ui.answers({Answer::Yes, Answer::Yes});
            macros.Erase_Click();
        },
        [](const Rig&) { return macroGroup(); },
        QStringLiteral("All Macros have been erased, both in KVX and in the KD900. You should save "
                       "your dat file now to reflect these changes")};
    r[QStringLiteral("access codes")] = {
        [](Rig& rig) {
            UnlockLogic dialog;
            dialog.Form_Load();
            dialog.change(UnlockLogic::LockItem, QStringLiteral("1"));
            // A failure here leaves only this lambda: the row is marked failed, but everyRoad()
            // goes on to its own checks.
            QVERIFY(dialog.validate(UnlockLogic::LockItem));
            rig.ui.answer(Answer::Yes);
            // The snapshot pairs the lock code in the model with the one in the file, so neither
            // may change unless the code was heard.
            dialog.cmdSend_Click();
        },
        [](const Rig& rig) { return M.Lock + u'|' + rig.databaseKey("Unlock", "Lock"); },
        QString()};
    r[QStringLiteral("courtesy preview")] = {[](Rig&) {
                                                 CourtesyLogic courtesy;
                                                 courtesy.load();
                                                 courtesy.Preview_Click();
                                             },
                                             [](const Rig&) { return QString(); }, QString(),
                                             false};
    return r;
}

} // namespace

// Lets QTest carry the enum in a data column; it has to stand outside any namespace and before the
// first use in addColumn and QFETCH.
Q_DECLARE_METATYPE(LinkFault)

class TestRadioFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InitProgram(); }

    void everyRoad_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<LinkFault>("failure");
        const QHash<QString, Road> all = roads();
        QStringList names = all.keys();
        // QHash has no fixed order, so sorting keeps the rows in the same order from run to run.
        names.sort();
        for (const QString& name : names) {
            // Seven roads key the transmitter and get three rows each; the courtesy preview gets
            // only the sound row, which makes 22.
            if (all[name].keys) {
                QTest::addRow("%s, PTT line not raised", qPrintable(name))
                    << name << LinkFault::RaiseRefused;
                QTest::addRow("%s, PTT line not dropped", qPrintable(name))
                    << name << LinkFault::DropRefused;
            }
            QTest::addRow("%s, sound output refuses", qPrintable(name))
                << name << LinkFault::SoundRefused;
        }
    }
    void everyRoad() {
        QFETCH(QString, road);
        QFETCH(LinkFault, failure);
        const Road r = roads().value(road);
        Rig rig;
        rig.ptt.refuseRaise = failure == LinkFault::RaiseRefused;
        rig.ptt.refuseDrop = failure == LinkFault::DropRefused;
        if (failure == LinkFault::SoundRefused) rig.air.refuseFrom(1);
        // Comes after the Rig, which resets M, and before the snapshot: with every flag set, one
        // that is wrongly cleared makes the snapshots differ.
        test::setEveryChangeFlag();
        const QString before = r.state(rig);

        r.run(rig);

        // Titles and texts run in parallel, so the index of a title also finds the text of its
        // box.
        const QStringList titles = rig.ui.titles();
        const QStringList texts = rig.ui.texts();
        const auto boxesTitled = [&](const QString& title) { return titles.count(title); };
        QVERIFY(!rig.ptt.isOpen());
        // A refused drop leaves the line up, so the box telling of it cannot help showing while
        // keyed; that fault alone is excused.
        QVERIFY2(!rig.keyedAtBox.contains(true) || failure == LinkFault::DropRefused,
                 "a box waited for the user while the transmitter was keyed");
        switch (failure) {
        case LinkFault::RaiseRefused:
            // Told once; nothing played, nothing taken as heard, no success.
            QCOMPARE(boxesTitled(PttTitle), 1);
            QVERIFY(texts[titles.indexOf(PttTitle)].startsWith(
                QStringLiteral("COM3 could not be opened to key the transmitter")));
            // Proves that the road really tried to key and met the refusal, rather than stopping
            // earlier for another reason.
            QVERIFY(rig.ptt.log.contains(QStringLiteral("dtr on refused")));
            QVERIFY(rig.air.played.isEmpty());
            QCOMPARE(r.state(rig), before);
            break;
        // The snapshot is not compared here: the tones were heard, so the road may take its
        // changes as sent and report success.
        case LinkFault::DropRefused: {
            // Everything went out keyed; the transmitter that may still be on the air is told.
            QVERIFY(!rig.air.played.isEmpty());
            QVERIFY(rig.air.allKeyed());
            QCOMPARE(boxesTitled(PttTitle), 1);
            QVERIFY(texts[titles.indexOf(PttTitle)].startsWith(
                QStringLiteral("COM3 could not release the transmitter, which may still be "
                               "transmitting")));
            break;
        }
        case LinkFault::SoundRefused: {
            // The index is -1 when no such box came up, so it is checked before it is used on
            // texts.
            const qsizetype box = titles.indexOf(QLatin1String(SystemErrorTitle));
            QVERIFY2(box >= 0, qPrintable(titles.join(u'|')));
            QVERIFY(texts[box].startsWith(QStringLiteral(
                "Error Number = 57\r\nError = Device I/O error: the sound output did not play "
                "the tones\r\n")));
            QVERIFY(rig.air.played.isEmpty());
            // An empty played list alone would also fit a road that never reached the sound
            // output.
            QVERIFY(rig.air.refused > 0);
            QCOMPARE(r.state(rig), before);
            break;
        }
        }
        if (failure != LinkFault::DropRefused && !r.successText.isEmpty())
            QVERIFY2(!texts.contains(r.successText), qPrintable(titles.join(u'|')));
    }
};

QTEST_MAIN(TestRadioFaults)
#include "test_radio_faults.moc"
