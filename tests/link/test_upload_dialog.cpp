// The upload window's handlers and the upload menu entry: confirmation, progress to 100 %,
// the reset after a complete upload, Interrupt, Close, the window's placement in kvx.ini, the
// database's firmware check and the controller's version reply.

#include "link/upload.h"
#include "link/upload_dialog.h"
#include "link/upload_entry.h"
#include "model/tables/init_ids.h"
#include "storage/ini.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/link/upload_fixture.h"

#include <QtTest>

using namespace kvx;

namespace {

// Runs the upload window's form and the menu entry against a simulated controller, a view that
// records what it is told and message boxes answered from a script. A test queues its answers and
// faults first, then calls a handler such as Complete_Click, which carries the whole run to its
// end before it returns, and afterwards compares the lines or keys sent, the box titles and the
// view's records. Whatever has to happen in the middle of a run is done from the onYield and onBox
// hooks. Settings and run flags are shared through the global M.
class FakeView final : public UpdateView {
public:
    void setProgressVisible(bool v) override { progressVisible = v; }
    void setProgressMaximum(int m) override { maximum = m; }
    int progressMaximum() const override { return maximum; }
    void setProgressValue(int v) override { value = v; }
    int progressValue() const override { return value; }
    // Kept as a list because the form writes 0% over the 100% text after a complete upload; with a
    // single string the 100% could no longer be checked.
    void setPercentText(const QString& t) override { percents.append(t); }
    void setRunning(bool r) override { running.append(r); }
    // Counted instead of flagged: an interrupted run hides the window twice, a finished one once.
    void hideWindow() override { ++hides; }
    WindowPlacement placement() const override { return place; }
    void setPlacement(const WindowPlacement& p) override { place = p; }

    // Starts as shown, so a test that finds false knows that the form itself has hidden the bar.
    bool progressVisible = true;
    int maximum = 100;
    int value = 0;
    QStringList percents;
    QList<bool> running;
    int hides = 0;
    // The order is width, height, top, left, state. placementInKvxIni relies on the height 2400
    // and the left 3000 given here, which must survive when the ini has no usable number for them.
    WindowPlacement place{7200, 2400, 1500, 3000, 0}; // twips
};

// The form is built on a reference to the view, so view has to stay declared before form: members
// are built in the order of their declaration. The database is loaded in the constructor body,
// when the base class and its home are complete.
struct Dialog : test::SimulatedLink {
    FakeView view;
    UpdateForm form{view};
    Dialog() {
        test::loadUploadDatabase(home);
        // The 702 of the version tests begins with these digits, the 690 of
        // entryDatabaseForOtherFirmware does not.
        M.SupportedFirmwarePrefix = QStringLiteral("70");
    }
};

// Reads the file itself and not the view or the model, so a value found here has really been
// written.
QString iniValue(const QString& file, const QString& key) {
    return ReadSetting(QStringLiteral("Update"), key, file, IniKind::ProgramSettings);
}

} // namespace

class TestUploadDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test function, so both tables are filled before a
    // fixture loads its database.
    void initTestCase() {
        InitVocabularyTable();
        InitCWCharTable();
    }

    void completeUploadThenReset() {
        Dialog d;
        // Answers are used in the order of the boxes: Yes to the confirmation, OK to the notice at
        // the end. Both must be queued before the click, which returns only when the run is over.
        d.ui.answers({Answer::Yes, Answer::OK});
        d.form.Complete_Click();
        QCOMPARE(d.ui.titles(), (QStringList{"Send Complete Configuration", "Complete Upload"}));
        QCOMPARE(d.ui.texts()[1], QStringLiteral("Complete Upload Is Done. The KD900 will now "
                                                 "reset.\r\n\r\nPLEASE WAIT UNTIL THE RESET IS "
                                                 "COMPLETE"));
        // The reset has to be the very last line, after the complete set of upload lines.
        QList<QByteArray> expected = test::completeUploadLines();
        expected.append("8*95420");
        // The reset line is not acknowledged: the run may end before the simulator has read it.
        QVERIFY(d.settle());
        QCOMPARE(d.sim.lines(), expected);
        // The bar's total is the run's own count: it ends at 100 %.
        QCOMPARE(d.form.TotalSteps(), UploadStepCount());
        QCOMPARE(d.view.maximum, UploadStepCount() + 1);
        // The last two texts belong together: 100% for the finished run, then 0% when the form
        // puts the bar back.
        QCOMPARE(d.view.percents.at(d.view.percents.size() - 2), QStringLiteral("100% Complete"));
        QCOMPARE(d.view.percents.last(), QStringLiteral("0% Complete"));
        QVERIFY(!d.view.progressVisible);
        // Switched on once at the start and off once at the end, with no flicker in between.
        QCOMPARE(d.view.running, (QList<bool>{true, false}));
        QCOMPARE(d.view.hides, 1);
        QVERIFY(!d.port.isOpen());
    }

    void answeringNoSendsNothing() {
        Dialog d;
        d.ui.answer(Answer::No);
        d.form.Complete_Click();
        QVERIFY(d.sim.lines().isEmpty());
        // The count also catches a port that was opened and closed again, which isOpen() at the
        // end would not show.
        QCOMPARE(d.port.opens, 0);
        QCOMPARE(d.view.hides, 1);
        // The run never starts, so the running state is not touched, although the window is hidden
        // as after a run.
        QVERIFY(d.view.running.isEmpty());
    }

    void failedUploadIsReportedAndNotReset() {
        Dialog d;
        d.sim.addFault(kd900sim::Fault::nack().onLine(20));
        // One Yes starts the run, then two boxes need an OK: the link reports its own error first,
        // the form the failed update after it.
        d.ui.answers({Answer::Yes, Answer::OK, Answer::OK});
        d.form.Complete_Click();
        QCOMPARE(d.ui.titles(), (QStringList{"Send Complete Configuration",
                                             "KD900 Communications Error", "Update Error"}));
        // The refused line is counted too. A repeat of it, or a further line, would make this 21
        // or more.
        QCOMPARE(d.sim.lines().size(), 20);
        QVERIFY(!d.sim.lines().contains("8*95420"));
        QCOMPARE(d.view.hides, 1);
    }

    void interruptDuringACompleteUpload() {
        Dialog d;
        test::SteppedTicks ticks(d);
        // Pressed as the first line of port 3's hang timers waits for its answer.
        const test::PlannedItem hang = test::plannedItem("DTMFSendHangTime1", 3);
        // Holding back the answer keeps the run waiting on this line, which gives the hook below a
        // yield in which to press Interrupt.
        d.sim.addFault(kd900sim::Fault::normal().delayed(60).onLine(hang.firstLine));
        bool pressed = false;
        ticks.onYield = [&] {
            if (!pressed && d.sim.lines().size() >= hang.firstLine) {
                // Set before the click, so a yield reached from inside Interrupt_Click cannot
                // press a second time.
                pressed = true;
                d.form.Interrupt_Click();
            }
        };
        // In order: start the upload, confirm the interruption, acknowledge the wait notice,
        // acknowledge the update error.
        d.ui.answers({Answer::Yes, Answer::Yes, Answer::OK, Answer::OK});
        d.form.Complete_Click();
        QCOMPARE(d.ui.titles(), (QStringList{"Send Complete Configuration", "Interrupt Update",
                                             "Wait", "Update Error"}));
        QCOMPARE(d.ui.texts()[2],
                 QStringLiteral("Please wait while I finish the current operation"));
        QCOMPARE(d.sim.lines().size(), hang.firstLine - 1 + hang.lines); // the item finishes
        QVERIFY(!d.sim.lines().contains("8*95420"));
        // The flag lives in the global model and must be down again after the run, or it would
        // still be up when the next upload starts.
        QVERIFY(!M.UpdateInterrupted);
        QCOMPARE(d.view.hides, 2); // by Interrupt, then at the end of the run
    }

    void closeDuringARunAsksToInterrupt() {
        Dialog d;
        test::SteppedTicks ticks(d);
        d.sim.addFault(kd900sim::Fault::normal().delayed(60).onLine(5));
        QList<bool> closed;
        ticks.onYield = [&] {
            if (closed.isEmpty() && d.sim.lines().size() >= 5)
                closed.append(d.form.closeRequested());
        };
        d.ui.answers({Answer::Yes, Answer::Yes, Answer::OK, Answer::OK});
        d.form.Complete_Click();
        // The request is refused with false while a run is active. Closing then goes through the
        // same question and the same boxes as the Interrupt button.
        QCOMPARE(closed, QList<bool>{false});
        QCOMPARE(d.ui.titles(), (QStringList{"Send Complete Configuration", "Interrupt Update",
                                             "Wait", "Update Error"}));
        QCOMPARE(d.sim.lines().size(), 5);
    }

    // Interrupt pressed in the middle of a radio command: the item under way goes out through
    // its last terminator, the lock code closes the exchange and the transmitter is off while
    // the question waits. No keys again, unlocks the group's port and goes on; Yes ends there.
    void interruptByRadioWaitsForTheCommandsEnd_data() {
        QTest::addColumn<bool>("stop");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void interruptByRadioWaitsForTheCommandsEnd() {
        QFETCH(bool, stop);
        QString uninterrupted;
        {
            // A run without interruption supplies the key sequence that the second run is measured
            // against. Its fixture lives in a block of its own, so it is gone before the next one
            // is built.
            test::RadioUpload r;
            FakeView view;
            UpdateForm form(view);
            r.ui.answers({Answer::Yes, Answer::OK});
            form.Complete_Click();
            uninterrupted = r.air.keys();
        }
        test::RadioUpload r;
        FakeView view;
        UpdateForm form(view);
        // Port 1's hang timers are one item: pressed in the second of its commands.
        const QString itemLast = test::plannedItem("DTMFSendHangTime1", 1).lastKeys + u'#';
        // Position just behind the item's closing #, found by searching for the item's last keys;
        // lastKeys comes without the terminator, which is why it is added above. left(itemEnd) is
        // then everything up to and including the item, mid(itemEnd) everything after it.
        const int itemEnd = int(uninterrupted.indexOf(itemLast) + itemLast.size());
        // With 26 keys played, indexes 0 to 25 are on the air. The check below wants the command
        // at index 22, so *100 has gone out and 0221# is still to come. If the upload's keys
        // change, that check fails instead of letting the press land between two commands.
        constexpr int PressedAtKey = 26;
        QVERIFY(uninterrupted.mid(PressedAtKey - 4, 9) == QLatin1String("*1000221#"));
        r.ui.onYield = [&] {
            // The count can stand at 26 for several yields; the request flag keeps the button from
            // being pressed again.
            if (r.air.played.size() == PressedAtKey && !UploadInterruptRequested())
                form.Interrupt_Click();
        };
        QString onAirAtQuestion;
        QList<bool> keyedAtBoxes;
        // The state has to be caught while each box is up, since the handler returns only after
        // the last one has been answered.
        r.ui.onBox = [&](const MessageBoxRequest& box) {
            if (box.title == QLatin1String("Interrupt Update")) onAirAtQuestion = r.air.keys();
            keyedAtBoxes.append(r.ptt.keyed());
        };
        // With No three boxes appear and the last OK is left over; with Yes all four answers are
        // used.
        r.ui.answers({Answer::Yes, stop ? Answer::Yes : Answer::No, Answer::OK, Answer::OK});
        form.Complete_Click();

        // The keys stop at the end of the item and not at key 26, and the lock code A0# is already
        // out when the question appears.
        QCOMPARE(onAirAtQuestion, uninterrupted.left(itemEnd) + QStringLiteral("A0#"));
        QVERIFY(!keyedAtBoxes.contains(true));
        QVERIFY(r.air.allKeyed());
        QVERIFY(!r.ptt.isOpen());
        if (stop) {
            QCOMPARE(r.ui.titles(), (QStringList{"Send Complete Configuration", "Interrupt Update",
                                                 "Wait", "Update Error"}));
            QCOMPARE(r.air.keys(), onAirAtQuestion); // locked before the question: nothing more
            QCOMPARE(view.hides, 2);
        } else {
            QCOMPARE(r.ui.titles(), (QStringList{"Send Complete Configuration", "Interrupt Update",
                                                 "Complete Upload"}));
            // After No the sequence is the uninterrupted one with eight keys put in at the item's
            // end: A0# to lock, 1357# to unlock again. No key of the upload is lost or repeated.
            QCOMPARE(r.air.keys(), uninterrupted.left(itemEnd) + QStringLiteral("A0#1357#") +
                                       uninterrupted.mid(itemEnd));
            QCOMPARE(r.ptt.opens, 3); // the upload, again after No, the reset
        }
        // Both marks of an interruption are cleared, whichever answer was given.
        QVERIFY(!M.UpdateInterrupted);
        QVERIFY(!UploadInterruptRequested());
    }

    // A question left open on the serial link is no time-out: the line under way has had its
    // answer before the question, no tick counts while it waits, and No goes on with the next
    // line.
    void interruptQuestionLeftOpenOnTheSerialLink() {
        Dialog d;
        test::SteppedTicks ticks(d);
        const test::PlannedItem hang = test::plannedItem("DTMFSendHangTime1", 3);
        d.sim.addFault(kd900sim::Fault::normal().delayed(60).onLine(hang.firstLine));
        ticks.onYield = [&] {
            // Presses only while the start confirmation is the one box shown so far. Without the
            // title count, the answer No could bring a second press on the same line, as the
            // request is no longer pending then.
            if (d.sim.lines().size() == hang.firstLine && !UploadInterruptRequested() &&
                d.ui.titles().size() == 1)
                d.form.Interrupt_Click();
        };
        // Impossible start values: if the question never came up, the comparisons below would fail
        // and not pass on a leftover 0.
        qsizetype linesAtQuestion = -1;
        int ticksWhileAsked = -1;
        d.ui.onBox = [&](const MessageBoxRequest& box) {
            if (box.title != QLatin1String("Interrupt Update")) return;
            linesAtQuestion = d.sim.lines().size();
            // A minute of the window's event loop: ticks, were the serial timer running.
            const int before = ticks.ticks;
            for (int i = 0; i < 60; ++i) d.ui.yield();
            ticksWhileAsked = ticks.ticks - before;
        };
        d.ui.answers({Answer::Yes, Answer::No, Answer::OK});
        d.form.Complete_Click();
        QCOMPARE(d.ui.titles(), (QStringList{"Send Complete Configuration", "Interrupt Update",
                                             "Complete Upload"}));
        // Port 3's hang timers, all answered.
        QCOMPARE(linesAtQuestion, hang.firstLine - 1 + hang.lines);
        QCOMPARE(ticksWhileAsked, 0);
        QList<QByteArray> expected = test::completeUploadLines();
        expected.append("8*95420");
        QVERIFY(d.settle());
        // The whole list equals that of an undisturbed upload, so the pause has neither dropped
        // nor doubled a line.
        QCOMPARE(d.sim.lines(), expected);
    }

    void changesOnly() {
        Dialog d;
        // The only change flagged, so a single line is expected: no other item, and no reset at
        // the end.
        M.FanTimeChanged = true;
        d.form.Update_Click();
        QCOMPARE(d.sim.lines(), QList<QByteArray>{"1*100445"});
        // One box in all. A selective update starts without a confirmation, which is why no answer
        // is queued.
        QCOMPARE(d.ui.titles(), QStringList{QStringLiteral("Selective Update")});
        QCOMPARE(d.ui.texts(), QStringList{QStringLiteral("Update Complete")});
        QCOMPARE(d.ui.boxes[0].request.icon, Icon::Information);
        QVERIFY(d.view.percents.isEmpty()); // no progress without a complete upload
        QVERIFY(!d.view.progressVisible);
    }

    void completeUploadByRadioEndsWithTheResetKeys() {
        test::RadioUpload r;
        M.TxTemp = 100;
        FakeView view;
        UpdateForm form(view);
        r.ui.answers({Answer::Yes, Answer::OK});
        form.Complete_Click();
        QCOMPARE(r.ui.titles(), (QStringList{"Send Complete Configuration", "Complete Upload"}));
        // Unlock port 1 with its code, reset; keyed throughout, unkeyed at the end.
        QVERIFY(r.air.keys().endsWith(QLatin1String("B1#B1#1357#*21999#")));
        QVERIFY(r.air.allKeyed());
        // One opening for the upload and a separate one for the reset.
        QCOMPARE(r.ptt.opens, 2);
        QVERIFY(!r.ptt.isOpen());
    }

    // Form_Load reads the placement and Close_Click writes it. The first half covers a usable
    // number, a text that is no number and a missing key; the second half covers saving.
    void placementInKvxIni() {
        Dialog d;
        const QString ini = d.home.file(QStringLiteral("kvx.ini"));
        QVERIFY(WriteSetting(QStringLiteral("Update"), QStringLiteral("Window Width"),
                             QStringLiteral("6000"), ini, IniKind::ProgramSettings) == Success);
        QVERIFY(WriteSetting(QStringLiteral("Update"), QStringLiteral("Window Height"),
                             QStringLiteral("tall"), ini, IniKind::ProgramSettings) == Success);
        QVERIFY(WriteSetting(QStringLiteral("Update"), QStringLiteral("Window Top"),
                             QStringLiteral("1500"), ini, IniKind::ProgramSettings) == Success);
        d.form.Form_Load();
        QVERIFY(!d.view.progressVisible);
        QCOMPARE(d.view.place.width, 6000);
        QCOMPARE(d.view.place.height, 2400); // not a number: the designed height stays
        QCOMPARE(d.view.place.top, 1500);
        QCOMPARE(d.view.place.left, 3000); // missing: stays

        // Four different sizes and positions, so two keys written the wrong way round would show
        // up.
        d.view.place = {7500, 3000, 450, 600, 0};
        d.form.Close_Click();
        QCOMPARE(iniValue(ini, QStringLiteral("Window Width")), QStringLiteral("7500"));
        QCOMPARE(iniValue(ini, QStringLiteral("Window Height")), QStringLiteral("3000"));
        QCOMPARE(iniValue(ini, QStringLiteral("Window Top")), QStringLiteral("450"));
        QCOMPARE(iniValue(ini, QStringLiteral("Window Left")), QStringLiteral("600"));
        QCOMPARE(iniValue(ini, QStringLiteral("Window State")), QStringLiteral("0"));
        QCOMPARE(d.view.hides, 1);

        // After a port failure the placement is not written.
        M.PortError = true;
        // Differs from the 7500 saved above, so a write that should not happen would be seen in
        // the file.
        d.view.place = {1500, 1500, 15, 15, 0};
        d.form.Close_Click();
        QCOMPARE(iniValue(ini, QStringLiteral("Window Width")), QStringLiteral("7500"));
    }

    // ---- the menu entry ----

    void entryWithoutADatabase() {
        // The bare link instead of Dialog, whose constructor would load a database.
        test::SimulatedLink link;
        int shown = 0;
        // The entry takes two callables. The number from the first must be 0 for the entry to go
        // on, and the second is called when the window is to open.
        mnuKD900Upload_Click({[] { return 0; }, [&] { ++shown; }});
        QCOMPARE(shown, 0);
        QCOMPARE(link.ui.titles(), QStringList{QStringLiteral("Controller Update Error")});
        QCOMPARE(link.ui.texts(),
                 QStringList{QStringLiteral("You do not have a DAT file open to be loaded to the "
                                            "controller")});
    }

    void entryStoppedByUnappliedChanges() {
        Dialog d;
        int shown = 0;
        // The 8 is enough to stop the entry before its version query, so the controller sees no
        // line at all.
        mnuKD900Upload_Click({[] { return 8; }, [&] { ++shown; }});
        QCOMPARE(shown, 0);
        QVERIFY(d.sim.lines().isEmpty());
    }

    // The limit lies between 701 and 702. The other rows vary the shape of the reply: line ends
    // are dropped, + marks its end, and a + without digits counts as no version.
    void entryVersionReplies_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<bool>("opens");
        QTest::newRow("702") << QByteArray("702+") << false << "702" << true;
        QTest::newRow("line ends around the digits")
            << QByteArray("\r\n702\r\n+") << false << "702" << true;
        QTest::newRow("in two pieces") << QByteArray("702+") << true << "702" << true;
        QTest::newRow("later firmware") << QByteArray("810+") << false << "810" << true;
        QTest::newRow("older firmware") << QByteArray("701+") << false << "701" << false;
        QTest::newRow("plus alone") << QByteArray("+") << false << "" << false;
    }
    void entryVersionReplies() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, split);
        QFETCH(QString, firmware);
        QFETCH(bool, opens);
        Dialog d;
        d.sim.setVersionReply(reply);
        // The pieces are 70 and 2+. The digits must be kept until the + arrives, or the version
        // would be taken from half a reply.
        if (split) d.sim.addFault(kd900sim::Fault::normal().on("GetVersion").splitAfter(2, 40));
        int shown = 0;
        mnuKD900Upload_Click({[] { return 0; }, [&] { ++shown; }});
        QCOMPARE(d.sim.lines(), QList<QByteArray>{"1GetVersion"});
        QCOMPARE(M.FirmwareVersion, firmware);
        QCOMPARE(shown, opens ? 1 : 0);
        // The query's port and timer are released whether the window opens or not.
        QVERIFY(!d.port.isOpen());
        QVERIFY(!serialTimers().serialTimerEnabled());
        if (!opens) {
            QCOMPARE(d.ui.titles(), QStringList{QStringLiteral("KVX")});
            // The message puts a point after the first digit, 701 becoming 7.01. Without digits
            // only the point is left.
            const QString inserted = firmware.isEmpty() ? QStringLiteral(".") : "7.01";
            QCOMPARE(d.ui.texts().first(),
                     QStringLiteral("The firmware version installed in your KD900 is ") + inserted +
                         QStringLiteral(" This version KVX is not compatible - Firmware Version "
                                        "must be 7.02 or later."));
        }
    }

    void entryVersionTimeOut() {
        Dialog d;
        test::SteppedTicks ticks(d);
        d.sim.addFault(kd900sim::Fault::silence().on("GetVersion"));
        int shown = 0;
        mnuKD900Upload_Click({[] { return 0; }, [&] { ++shown; }});
        QCOMPARE(shown, 0);
        // A single box: a reply that never comes is reported as a time-out and not, like the lone
        // +, as incompatible firmware.
        QCOMPARE(d.ui.titles(), QStringList{QStringLiteral("Serial Timeout")});
        QCOMPARE(ticks.ticks, 4);
        QVERIFY(!d.port.isOpen()); // closed after the time-out
        // The counter is put back to 0, so a later wait gets its full number of ticks.
        QCOMPARE(M.SerialTimerTicks, 0);
    }

    // A firmware other than the expected one gets the stop icon, none at all the question icon.
    // Yes always goes on to the controller and No never does, but KVXVersion does not follow the
    // answer alone: Yes gives 7.01 with the other firmware and 7.02 with none, No the reverse.
    void entryDatabaseForOtherFirmware_data() {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("writtenFirmware");
        QTest::addColumn<QString>("writtenKvx");
        QTest::addColumn<bool>("asks");
        QTest::newRow("other, yes") << "690" << int(Answer::Yes) << "stop"
                                    << "701"
                                    << "7.01" << true;
        QTest::newRow("other, no") << "690" << int(Answer::No) << "stop"
                                   << "690"
                                   << "7.02" << false;
        QTest::newRow("none, yes") << "" << int(Answer::Yes) << "question"
                                   << ""
                                   << "7.02" << true;
        QTest::newRow("none, no") << "" << int(Answer::No) << "question"
                                  << ""
                                  << "7.01" << false;
    }
    void entryDatabaseForOtherFirmware() {
        QFETCH(QString, firmware);
        QFETCH(int, answer);
        QFETCH(QString, icon);
        QFETCH(QString, writtenFirmware);
        QFETCH(QString, writtenKvx);
        QFETCH(bool, asks);
        Dialog d;
        M.FirmwareVersion = firmware;
        // Written to the file as well as to the model, so the value read back at the end has a
        // known starting point.
        QCOMPARE(WriteSetting(QStringLiteral("Version"), QStringLiteral("FirmwareVersion"),
                              firmware, M.DatFileName),
                 Success);
        d.ui.answer(Answer(answer));
        int shown = 0;
        mnuKD900Upload_Click({[] { return 0; }, [&] { ++shown; }});
        // Only the first box is compared, as the entry goes on to query the controller after Yes.
        QCOMPARE(d.ui.titles().first(), QStringLiteral("VERSION DIFFERENCE"));
        QCOMPARE(d.ui.boxes[0].request.icon, icon == "stop" ? Icon::Critical : Icon::Question);
        QCOMPARE(d.ui.boxes[0].request.defaultButton, 2);
        QCOMPARE(ReadSetting(QStringLiteral("Version"), QStringLiteral("FirmwareVersion"),
                             M.DatFileName),
                 writtenFirmware);
        QCOMPARE(
            ReadSetting(QStringLiteral("Version"), QStringLiteral("KVXVersion"), M.DatFileName),
            writtenKvx);
        QCOMPARE(d.sim.lines().isEmpty(), !asks);
        QCOMPARE(shown, asks ? 1 : 0);
    }

    void entryByRadioOpensTheWindowWithoutAQuery() {
        // Built from single parts because Dialog would bring a simulated serial link. The parts
        // are not handed to the entry; they have only to exist while it runs.
        test::TestHome home;
        test::ManualClock clock;
        test::ScriptedUi ui;
        test::FakePttPort ptt;
        // M is global and keeps what the previous test left in it. The reset must come before the
        // load, or it would wipe the loaded settings.
        M = SettingsModel{};
        test::loadUploadDatabase(home);
        // Selects the radio path. There is no reply to read on it, so the window opens without the
        // version check and the transmitter stays untouched.
        M.ComPort = 0;
        int shown = 0;
        mnuKD900Upload_Click({[] { return 0; }, [&] { ++shown; }});
        QCOMPARE(shown, 1);
        QCOMPARE(ptt.opens, 0);
        QVERIFY(ptt.written.isEmpty());
        QVERIFY(ui.boxes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUploadDialog)
#include "test_upload_dialog.moc"
