// The access-code dialog, headless: its boxes, checks and conflicts, Save, Record, Cancel and
// Close, and Send over the serial link (a simulated controller on a pseudo-terminal) and as
// DTMF tones (a recording sound card and a fake push-to-talk port).

#include "editors/unlock/unlock_logic.h"
#include "model/system_error.h"
#include "model/text.h"
#include "tests/editors/test_unlock_fixture.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_audio.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QSignalSpy>
#include <QTest>

using namespace kvx;
using namespace kvx::test;

namespace {

// Items are numbered from 0: ports 1 to 3 are 0 to 2, then the lock code (3) and the terminator
// (4). The entry lists in the test data use the same order.
constexpr int Lock = UnlockLogic::LockItem;
constexpr int Term = UnlockLogic::TerminatorItem;

// Asked after the terminator check and before anything is transmitted, so it is the first box of a
// send that gets that far.
const QString UpdateQuestionTitle = QStringLiteral("UPDATE CONTROLLER");

// Enters a code as typing it and leaving the box would; false when the box refused it.
bool enter(UnlockLogic& dialog, int item, const QString& text) {
    // change stores the text and marks the edit; validate then judges what was stored, so the
    // order matters. A refusal shows a box, which needs a ScriptedUi to be alive.
    dialog.change(item, text);
    return dialog.validate(item);
}

// What the model holds of an item: current, new and the send flag.
struct Code {
    QString current;
    QString fresh;
    bool send;
    bool operator==(const Code&) const = default;
};
Code code(int item) {
    // Goes through the dialog's own row table, so the zero-based item is matched to the right
    // model field, such as item 1 to port 2.
    const AccessCodeRow& row = UnlockLogic::Rows()[item];
    return {row.current(), row.fresh(), row.send()};
}
// Found by QCOMPARE through the argument's namespace to print a mismatch, for example "A45/5555/S"
// for a code waiting to be sent and "77//-" for one at rest. The test library frees the returned
// text.
char* toString(const Code& c) {
    return QTest::toString(c.current + QLatin1Char('/') + c.fresh + QLatin1Char('/') +
                           (c.send ? QLatin1Char('S') : QLatin1Char('-')));
}

// DTMF mode on a fake push-to-talk port with a recording sound card.
struct Air {
    TestHome home;
    ManualClock clock;
    ScriptedUi ui;
    FakePttPort ptt;
    RecordingAudio audio;
    Air() {
        // The model is reset before the codes are loaded; the other way round, the reset would
        // wipe them.
        M = SettingsModel{};
        ClearAllData();
        // Port 0 means no serial link, which sends the dialog down the DTMF path; Wire sets 1 for
        // the opposite.
        M.ComPort = 0;
        // Shows up in the port's log as /dev/ttyUSB1.
        M.DTMFComPort = 2;
        M.WhichSend = 1;
        // Milliseconds waited after keying the transmitter; the first recorded sleep is compared
        // with this 300.
        M.TxTemp = 300;
        loadAccessCodes(home);
    }
};

// The serial link to the simulated controller.
struct Wire : SimulatedLink {
    Wire() {
        ClearAllData();
        M.ComPort = 1;
        loadAccessCodes(home);
    }
};

} // namespace

// Follows a code through the dialog without a window. change puts the typed text into Entered,
// validate settles the Effective code, and Save, Send or Record carries it into the global model M
// and, depending on the button, into the database file. Most tests create a TestHome and a
// ScriptedUi, load the codes and call Form_Load, in that order; Air and Wire bundle this for tone
// and serial sends. There is no init or cleanup, so each test has to load the codes itself rather
// than count on what M holds.
class TestUnlockLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadShowsPendingCodesRedAndCloseHidesAtOnce() {
        TestHome home;
        ScriptedUi ui;
        loadAccessCodes(home);
        // Set between loading and Form_Load, as a code saved earlier but not sent would be.
        M.NewLock = QStringLiteral("55");
        UnlockLogic dialog;
        dialog.Form_Load();
        QCOMPARE(dialog.UnlockPendingEdit, -1);
        QCOMPARE(dialog.newText(Lock), QStringLiteral("55"));
        QVERIFY(dialog.isRed(Lock));
        // Effective is the code that would be in use: the new one where there is one, otherwise
        // the current one, as for port 2 in the next line.
        QCOMPARE(dialog.Effective[Lock], QStringLiteral("55"));
        QCOMPARE(dialog.Effective[1], QStringLiteral("A45"));
        QCOMPARE(dialog.currentText(1), QStringLiteral("A45"));
        for (int i : {0, 1, 2, Term}) QVERIFY(!dialog.isRed(i));
        // Red does not mean pending. The lock is shown red, but UnlockPendingEdit is -1, so
        // closing is allowed without a question.
        QVERIFY(dialog.cmdClose_Click());
        QVERIFY(ui.boxes.isEmpty());
    }

    void typedCodesAreTrimmedInCapitalsAndRedUntilEmptied() {
        TestHome home;
        ScriptedUi ui;
        loadAccessCodes(home);
        UnlockLogic dialog;
        dialog.Form_Load();
        dialog.change(0, QStringLiteral(" 12ab "));
        // The trimmed capitals are kept apart from the box's own text, which stays as typed so
        // that it does not change under the user's cursor.
        QCOMPARE(dialog.Entered[0], QStringLiteral("12AB"));
        QCOMPARE(dialog.newText(0), QStringLiteral(" 12ab "));
        QVERIFY(dialog.isRed(0));
        // Names the kind of the last edit: 1 for an unlock code, 3 for the terminator, 2 for the
        // lock code.
        QCOMPARE(dialog.UnlockPendingEdit, 1);
        dialog.change(Term, QStringLiteral("d"));
        QCOMPARE(dialog.UnlockPendingEdit, 3);
        // Not compared with the model: a typed current code is red as well.
        dialog.change(Lock, QStringLiteral("77"));
        QVERIFY(dialog.isRed(Lock));
        QCOMPARE(dialog.UnlockPendingEdit, 2);
        // Blanks alone trim to nothing, so the box counts as empty and loses its red.
        dialog.change(Lock, QStringLiteral("  "));
        QVERIFY(!dialog.isRed(Lock));
    }

    // An empty title marks a row that must be accepted; the others give the box expected on
    // refusal.
    void boxesRefuseWhatIsNoCodeOfTheirKind_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const QString unlock =
            QStringLiteral("Unlock invalid.  Must be between 1 and 8 DTMF characters");
        const QString lock =
            QStringLiteral("Lock code invalid.  Must be between 1 and 4 DTMF characters");
        const QString term =
            QStringLiteral("Terminator Digit invalid.  Must be a single DTMF character");
        QTest::newRow("unlock of nine") << 1 << "123456789"
                                        << "Unlock Code Port 2" << unlock;
        QTest::newRow("unlock with E") << 2 << "12E"
                                       << "Unlock Code Port 3" << unlock;
        // Only the ends are trimmed, so a blank in the middle remains and is no DTMF character.
        QTest::newRow("unlock with a blank inside") << 0 << "12 3"
                                                    << "Unlock Code Port 1" << unlock;
        QTest::newRow("lock of five") << Lock << "12345"
                                      << "Lock Code" << lock;
        QTest::newRow("lock with a sign") << Lock << "1+"
                                          << "Lock Code" << lock;
        QTest::newRow("terminator of two") << Term << "##"
                                           << "Terminator Code" << term;
        QTest::newRow("terminator letter") << Term << "E"
                                           << "Terminator Code" << term;
        // Exactly at the limit of eight, and with A to D, which are valid keys besides the digits.
        QTest::newRow("unlock of eight") << 0 << "1234ABCD"
                                         << ""
                                         << "";
        QTest::newRow("lower-case keys") << 1 << "abcd"
                                         << ""
                                         << "";
        // Holds "#", the terminator in use, and is still accepted here: a box is checked for
        // length and characters, while the conflict is left to Save and Send.
        QTest::newRow("lock of four") << Lock << "*#0D"
                                      << ""
                                      << "";
        QTest::newRow("terminator") << Term << "*"
                                    << ""
                                    << "";
    }
    void boxesRefuseWhatIsNoCodeOfTheirKind() {
        QFETCH(int, item);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, message);
        TestHome home;
        ScriptedUi ui;
        loadAccessCodes(home);
        UnlockLogic dialog;
        dialog.Form_Load();
        // Attached after loading so that just the request caused by the refusal is counted.
        QSignalSpy focus(&dialog, &UnlockLogic::focusRequested);
        const bool valid = enter(dialog, item, text);
        QCOMPARE(valid, title.isEmpty());
        if (valid) {
            QVERIFY(ui.boxes.isEmpty());
            // The accepted code is held in capitals: "abcd" becomes "ABCD".
            QCOMPARE(dialog.Effective[item], AsciiUpper(text));
            return;
        }
        QCOMPARE(ui.titles(), QStringList{title});
        QCOMPARE(ui.texts(), QStringList{message});
        QCOMPARE(ui.boxes[0].request.icon, Icon::Exclamation);
        QCOMPARE(focus.size(), 1);
        QCOMPARE(focus[0][0].toInt(), item);
        // The item keeps the code it would have had.
        QCOMPARE(dialog.Effective[item], UnlockLogic::Rows()[item].current());
    }

    void emptiedBoxFallsBackToTheCurrentCode() {
        TestHome home;
        ScriptedUi ui;
        loadAccessCodes(home);
        // Model arrays count ports from 1, the dialog's items from 0: port 3 is item 2.
        M.NewPortUnlock[3] = QStringLiteral("3333");
        UnlockLogic dialog;
        dialog.Form_Load();
        QCOMPARE(dialog.Effective[2], QStringLiteral("3333"));
        // An empty box is valid. It gives up the stored new code as well, so the effective code
        // goes back to 9C and not to 3333.
        QVERIFY(enter(dialog, 2, QString()));
        QCOMPARE(dialog.Effective[2], QStringLiteral("9C"));
    }

    void closeWaitsForApplyOrCancel() {
        TestHome home;
        ScriptedUi ui;
        loadAccessCodes(home);
        UnlockLogic dialog;
        dialog.Form_Load();
        enter(dialog, 0, QStringLiteral("4444"));
        // Returns false to keep the dialog open; the user gets a notice and no choice to discard.
        QVERIFY(!dialog.cmdClose_Click());
        QCOMPARE(ui.titles(), QStringList{"Unapplied Changes"});
        QCOMPARE(ui.texts(),
                 QStringList{"You have unapplied changes\r\n\r\nEither apply them or cancel them"});

        ui.answer(Answer::No);
        dialog.cmdCancel_Click();
        QCOMPARE(ui.titles().last(), QStringLiteral("CANCEL UPDATE"));
        QCOMPARE(
            ui.texts().last(),
            QStringLiteral("This will cancel all changes that have not yet been sent to the "
                           "controller\r\n\r\nYES to proceed, NO to continue editing the data"));
        QCOMPARE(ui.boxes.last().request.buttons, Buttons::YesNo);
        // No leaves the typed code in place, so the close that follows is refused again.
        QCOMPARE(dialog.Entered[0], QStringLiteral("4444"));
        QVERIFY(!dialog.cmdClose_Click());

        ui.answer(Answer::Yes);
        dialog.cmdCancel_Click();
        // Yes clears the box and the pending mark together, and the next close goes through.
        QCOMPARE(dialog.Entered[0], QString());
        QCOMPARE(dialog.UnlockPendingEdit, -1);
        QVERIFY(dialog.cmdClose_Click());
    }

    // Send and Save stop at the first code holding the terminator it is to be used with; the
    // codes before it have been taken over already.
    void codesHoldingTheTerminatorStopSendAndSave_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QStringList>("entries"); // ports 1-3, lock, terminator
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString unlockTitle = QStringLiteral("Unlock Code and Terminator Conflict");
        const QString lockTitle = QStringLiteral("Lock Code and Terminator Conflict");
        const QString lockText = QStringLiteral("Lock Code cannot contain the Terminator Digit");
        // Save and Send run the same conflict check, so both get the same rows and expected
        // messages.
        for (bool save : {false, true}) {
            const char* how = save ? "save: " : "send: ";
            // Port 1's 1111 does not hold the new terminator 4 and is taken over; port 2 has
            // nothing new, but its current A45 holds the 4 and stops the run at item 1.
            QTest::addRow("%snew terminator in port 2's code", how)
                << save << QStringList{"1111", "", "", "", "4"} << 1 << unlockTitle
                << "Port 2 Unlock Code cannot contain the Terminator Digit'4'";
            QTest::addRow("%snew port 3 code holds the terminator", how)
                << save << QStringList{"", "", "3#3", "", ""} << 2 << unlockTitle
                << "Port 3 Unlock Code cannot contain the Terminator Digit'#'";
            // The small c is compared as C, which port 3's current 9C contains.
            QTest::addRow("%snew terminator typed small, in port 3's code", how)
                << save << QStringList{"", "", "", "", "c"} << 2 << unlockTitle
                << "Port 3 Unlock Code cannot contain the Terminator Digit'C'";
            QTest::addRow("%snew lock holds the new terminator", how)
                << save << QStringList{"", "", "", "1D", "d"} << Lock << lockTitle << lockText;
            // Nothing new for the lock: its current 77 is compared with the terminator just
            // entered.
            QTest::addRow("%snew terminator equals the lock's key", how)
                << save << QStringList{"", "", "", "", "7"} << Lock << lockTitle << lockText;
        }
    }
    void codesHoldingTheTerminatorStopSendAndSave() {
        QFETCH(bool, save);
        QFETCH(QStringList, entries);
        QFETCH(int, focus);
        QFETCH(QString, title);
        QFETCH(QString, text);
        TestHome home;
        ScriptedUi ui;
        loadAccessCodes(home);
        // Kept to show that a stopped Send leaves the file unchanged byte for byte.
        const QByteArray before = readBytes(M.DatFileName);
        UnlockLogic dialog;
        dialog.Form_Load();
        for (int i = 0; i < UnlockLogic::ItemCount; ++i)
            if (!entries[i].isEmpty()) QVERIFY(enter(dialog, i, entries[i]));
        // Created after the codes are entered, so the single signal counted below comes from the
        // conflict.
        QSignalSpy focused(&dialog, &UnlockLogic::focusRequested);
        save ? dialog.cmdSave_Click() : dialog.cmdSend_Click();

        QCOMPARE(ui.titles(), QStringList{title});
        QCOMPARE(ui.texts(), QStringList{text});
        QCOMPARE(focused.size(), 1);
        QCOMPARE(focused[0][0].toInt(), focus);
        // The edit stays pending, so the dialog still refuses to close over the unresolved codes.
        QVERIFY(dialog.UnlockPendingEdit != -1);
        // Items before the conflicting one are taken over; nothing after it.
        for (int i = 0; i < UnlockLogic::ItemCount; ++i) {
            // In the first row the focus is 1, so item 0 is taken with 1111, while the terminator
            // 4, item 4, is not, although it caused the conflict.
            const bool taken = i < focus && !entries[i].isEmpty();
            QCOMPARE(code(i).fresh, taken ? AsciiUpper(entries[i]) : QString());
            // Send marks the codes it takes over for transmission; Save does not.
            QCOMPARE(code(i).send, taken && !save);
        }
        if (!save) QCOMPARE(readBytes(M.DatFileName), before);
        // Save writes as it goes, so the code before the conflict is already in the file when the
        // run stops. In this data, focus 1 occurs in the row that enters 1111 for port 1.
        if (save && focus == 1)
            QCOMPARE(databaseKey(QStringLiteral("NewPortUnlock(1)")), QStringLiteral("1111"));
    }

    void aNewLockOrTerminatorResolvesTheLocksConflict() {
        TestHome home;
        ScriptedUi ui;
        loadAccessCodes(home);
        // Both are now "#", so the stored codes conflict before anything has been typed.
        M.Lock = M.Terminator;
        UnlockLogic dialog;
        dialog.Form_Load();
        dialog.cmdSave_Click();
        QCOMPARE(ui.titles(), QStringList{"Lock Code and Terminator Conflict"});
        QVERIFY(enter(dialog, Term, QStringLiteral("D")));
        dialog.cmdSave_Click();
        // Still the one box from the first Save: the lock is compared with the new D and no longer
        // with the current "#".
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(M.NewTerminator, QStringLiteral("D"));
    }

    // No and Cancel have to end the same way: nothing is transmitted, and the codes stay queued in
    // the model.
    void sendNotConfirmedKeepsTheCodesAsNewWithoutWritingTheDatabase_data() {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("No") << Answer::No;
        QTest::newRow("Cancel") << Answer::Cancel;
    }
    void sendNotConfirmedKeepsTheCodesAsNewWithoutWritingTheDatabase() {
        QFETCH(Answer, answer);
        TestHome home;
        ScriptedUi ui;
        FakePttPort ptt;
        loadAccessCodes(home);
        // The file as loaded, for comparison once the question has been declined.
        const QByteArray before = readBytes(M.DatFileName);
        UnlockLogic dialog;
        dialog.Form_Load();
        enter(dialog, 1, QStringLiteral("5555"));
        enter(dialog, Term, QStringLiteral("*"));
        ui.answer(answer);
        dialog.cmdSend_Click();
        QCOMPARE(ui.titles(), (QStringList{UpdateQuestionTitle, "CONTROLLER NOT UPDATED"}));
        const MessageBoxRequest& question = ui.boxes[0].request;
        QCOMPARE(question.buttons, Buttons::YesNoCancel);
        QCOMPARE(question.icon, Icon::Question);
        // The third of Yes, No and Cancel, so pressing Enter does not start a transmission.
        QCOMPARE(question.defaultButton, 3);
        QCOMPARE(question.text,
                 QStringLiteral(
                     "Are you connected to the controller (serial mode)/ready to transmit updates "
                     "(DTMF mode) at this time?\r\n\r\nYES, I am connected/ready to transmit and "
                     "want to update the controller\r\nNO, I am not connected/not ready to "
                     "transmit\r\nCANCEL, I do not want to update anything at this time\r\n\r\nDo "
                     "not answer yes if you are not connected/not ready to transmit or you risk "
                     "blocking further updates to the controller"));
        QCOMPARE(ui.texts()[1], QStringLiteral("The controller was NOT updated"));
        QCOMPARE(ui.boxes[1].request.icon, Icon::Information);
        // Current code untouched, new code kept and flagged: a later Send can still deliver it.
        // Items without an entry get no flag.
        QCOMPARE(code(1), (Code{"A45", "5555", true}));
        QCOMPARE(code(Term), (Code{"#", "*", true}));
        QCOMPARE(code(0), (Code{"123", "", false}));
        QCOMPARE(code(Lock), (Code{"77", "", false}));
        QCOMPARE(readBytes(M.DatFileName), before);
        // The question comes before the transmitter's port is opened.
        QVERIFY(ptt.log.isEmpty());
    }

    void saveWritesOnlyTheNewKeys() {
        TestHome home;
        ScriptedUi ui;
        loadAccessCodes(home);
        M.SendLock = true; // left from an earlier Send that was not confirmed
        UnlockLogic dialog;
        dialog.Form_Load();
        enter(dialog, 2, QStringLiteral("b6"));
        enter(dialog, Lock, QStringLiteral("9"));
        dialog.cmdSave_Click();
        QVERIFY(ui.boxes.isEmpty());
        // Saving stores the new code without asking for it to be sent.
        QCOMPARE(code(2), (Code{"9C", "B6", false}));
        // The flag set above survives: Save neither sets nor clears it.
        QCOMPARE(code(Lock), (Code{"77", "9", true}));
        QCOMPARE(databaseKey(QStringLiteral("NewPortUnlock(3)")), QStringLiteral("B6"));
        QCOMPARE(databaseKey(QStringLiteral("NewLock")), QStringLiteral("9"));
        // The controller still uses the old codes, so the current keys in the file must stay as
        // they were.
        QCOMPARE(databaseKey(QStringLiteral("CurrentPortUnlock(3)")), QStringLiteral("9C"));
        QCOMPARE(databaseKey(QStringLiteral("Lock")), QStringLiteral("77"));
        QVERIFY(M.DataSaved);
        QCOMPARE(dialog.UnlockPendingEdit, -1);
        QVERIFY(dialog.isRed(2)); // saved new codes come back red
        QCOMPARE(dialog.Entered[2], QStringLiteral("B6"));
    }

    // Record writes down codes the controller already has, so a new code becomes the current one
    // at once and its new key is emptied.
    void recordMakesCodesCurrentWithoutChecksOrTransmission() {
        TestHome home;
        ScriptedUi ui;
        FakePttPort ptt;
        RecordingAudio audio;
        loadAccessCodes(home);
        // Selects tones, so the empty port log and empty sound list below show that nothing was
        // sent on that path.
        M.ComPort = 0;
        UnlockLogic dialog;
        dialog.Form_Load();
        enter(dialog, Term, QStringLiteral("7")); // held by the lock: no conflict test here
        dialog.cmdRecord_Click();
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(code(Term), (Code{"7", "", false}));
        QCOMPARE(databaseKey(QStringLiteral("Terminator")), QStringLiteral("7"));
        QCOMPARE(databaseKey(QStringLiteral("NewTerminator")), QString());
        // An item with no entry keeps its current code; an empty box does not erase it.
        QCOMPARE(code(0), (Code{"123", "", false}));
        QVERIFY(ptt.log.isEmpty());
        QVERIFY(audio.wavs.isEmpty());
        QCOMPARE(dialog.UnlockPendingEdit, -1);
        QVERIFY(M.DataSaved);
    }

    void aDatabaseThatCannotBeWrittenIsReported() {
        TestHome home;
        ScriptedUi ui;
        loadAccessCodes(home);
        // The folder does not exist, so writing fails. It has to be set after loadAccessCodes,
        // which points M.DatFileName at a file it can write.
        M.DatFileName = home.file(QStringLiteral("missing/folder/repeater.dat"));
        UnlockLogic dialog;
        dialog.Form_Load();
        enter(dialog, 0, QStringLiteral("4"));
        dialog.cmdRecord_Click();
        // The failed writes are reported one by one, and the first box names the place and the
        // key.
        QCOMPARE(ui.titles(), (QStringList{SystemErrorTitle, SystemErrorTitle}));
        QVERIFY(ui.texts()[0].contains(QStringLiteral("Location = frmUnlock: cmdRecord_Click: "
                                                      "CurrentPortUnlock(1)")));
        // The key is shown without its value, which keeps the access code off the screen.
        QVERIFY(!ui.texts()[0].contains(QStringLiteral("=4")));
        // A failed write does not undo the change in the model.
        QCOMPARE(M.CurrentPortUnlock[1], QStringLiteral("4"));
        QVERIFY(!M.DataSaved); // the model holds what the file does not
    }

    // Serial: one line per new code, each acknowledged; a code becomes current (model and
    // database) only once the controller has accepted it.
    void serialSendTakesOverWhatTheControllerAccepts_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<QByteArray>>("lines");
        // A line is a port digit, a command and the code: 2*9000 with 4567 for port 2, and 1*9010
        // with 89 for the lock.
        QTest::newRow("port 2 and lock")
            << QStringList{"", "4567", "", "89", ""} << QList<QByteArray>{"2*90004567", "1*901089"};
        // Lines go out in item order, the terminator last. The lock and terminator lines begin
        // with 1 whichever ports are changed.
        QTest::newRow("everything")
            << QStringList{"1", "2B", "3C", "D", "*"}
            << QList<QByteArray>{"1*90001", "2*90002B", "3*90003C", "1*9010D", "1*9020*"};
        QTest::newRow("terminator only")
            << QStringList{"", "", "", "", "b"} << QList<QByteArray>{"1*9020B"};
    }
    void serialSendTakesOverWhatTheControllerAccepts() {
        QFETCH(QStringList, entries);
        QFETCH(QList<QByteArray>, lines);
        Wire w;
        UnlockLogic dialog;
        dialog.Form_Load();
        for (int i = 0; i < UnlockLogic::ItemCount; ++i)
            if (!entries[i].isEmpty()) QVERIFY(enter(dialog, i, entries[i]));
        w.ui.answer(Answer::Yes);
        dialog.cmdSend_Click();

        QCOMPARE(w.ui.titles(), QStringList{UpdateQuestionTitle});
        QCOMPARE(w.sim.lines(), lines);
        // The port must be closed again after a completed send, or the next user of it would find
        // it taken.
        QVERIFY(!w.realPort.isOpen());
        for (int i = 0; i < UnlockLogic::ItemCount; ++i) {
            const AccessCodeRow& row = UnlockLogic::Rows()[i];
            const QString expected =
                entries[i].isEmpty() ? code(i).current : AsciiUpper(entries[i]);
            // An accepted code moves from new to current and loses its flag. An item without an
            // entry takes its expected value from the model, which then has to agree with the
            // file.
            QCOMPARE(code(i), (Code{expected, "", false}));
            QCOMPARE(databaseKey(row.currentKey), expected);
            QCOMPARE(databaseKey(row.newKey), QString());
        }
        QCOMPARE(dialog.UnlockPendingEdit, -1);
        QVERIFY(!M.CommError);
        QVERIFY(M.DataSaved);
    }

    void serialSendStopsAtTheFirstRefusal() {
        Wire w;
        // The simulated controller refuses the second line it receives, here the one for port 3.
        w.sim.addFault(kd900sim::Fault::nack().onLine(2));
        UnlockLogic dialog;
        dialog.Form_Load();
        enter(dialog, 0, QStringLiteral("1111"));
        enter(dialog, 2, QStringLiteral("3333"));
        enter(dialog, Term, QStringLiteral("D"));
        w.ui.answer(Answer::Yes);
        dialog.cmdSend_Click();

        // The terminator's line is missing: a refusal ends the run instead of going on to the next
        // code.
        QCOMPARE(w.sim.lines(), (QList<QByteArray>{"1*90001111", "3*90003333"}));
        QCOMPARE(w.ui.titles(), (QStringList{UpdateQuestionTitle, "KD900 Communications Error"}));
        // The box names the command without the code.
        QVERIFY(w.ui.texts()[1].contains(QStringLiteral("3*9000xxxx")));
        QVERIFY(!w.ui.texts()[1].contains(QStringLiteral("3333")));
        // Accepted before the refusal, so port 1's code is current in both model and file; the
        // later failure does not roll it back.
        QCOMPARE(code(0), (Code{"1111", "", false}));
        QCOMPARE(databaseKey(QStringLiteral("CurrentPortUnlock(1)")), QStringLiteral("1111"));
        // The refused code stays new and flagged, ready for another Send.
        QCOMPARE(code(2), (Code{"9C", "3333", true}));
        QCOMPARE(databaseKey(QStringLiteral("CurrentPortUnlock(3)")), QStringLiteral("9C"));
        // Empty because Send keeps unsent codes in the model and does not write them to the file
        // as new ones.
        QCOMPARE(databaseKey(QStringLiteral("NewPortUnlock(3)")), QString());
        QCOMPARE(code(Term), (Code{"#", "D", true}));
        QVERIFY(!w.realPort.isOpen());
        // The error flag is down again after the dialog has dealt with it, so it cannot affect the
        // next transfer.
        QVERIFY(!M.CommError);
        // What was not sent comes back into its box.
        QCOMPARE(dialog.Entered[2], QStringLiteral("3333"));
        QCOMPARE(dialog.Entered[0], QString());
    }

    void serialPortThatCannotOpenChangesNothing() {
        Wire w;
        // Maps COM1 to a device that does not exist. Written after Wire is set up, so it takes the
        // place of the simulated link's mapping.
        writeBytes(w.home.file(QStringLiteral("kvx.ini")),
                   "[Ports]\r\nCOM1=/dev/kvx-no-such-port\r\n");
        UnlockLogic dialog;
        dialog.Form_Load();
        enter(dialog, 0, QStringLiteral("1111"));
        w.ui.answer(Answer::Yes);
        dialog.cmdSend_Click();
        QCOMPARE(w.ui.titles(), (QStringList{UpdateQuestionTitle, "Serial Port Error"}));
        // The code was taken over as new and flagged before the port was tried, so it is not lost.
        QCOMPARE(code(0), (Code{"123", "1111", true}));
        QCOMPARE(databaseKey(QStringLiteral("CurrentPortUnlock(1)")), QStringLiteral("123"));
        // Both error flags have to be down once the failure has been shown.
        QVERIFY(!M.PortError);
        QVERIFY(!M.CommError);
        QVERIFY(w.sim.lines().isEmpty());
    }

    // DTMF: each new code is preceded by an unlock code and followed by a lock sequence, and
    // the run ends with one more lock sequence; nothing is acknowledged.
    void dtmfSendPlaysEachCodeBetweenUnlockAndLock_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("keys");
        // Port 2 is opened with its own unlock code A45, so the command has no leading port digit
        // as it has on the serial line. 77# follows the code, and the second 77# ends the run.
        QTest::newRow("port 2") << QStringList{"", "4567", "", "", ""}
                                << "A45#"
                                   "*90004567#"
                                   "77#"
                                   "77#";
        // Later steps use what earlier ones changed: port 1 is opened with 123 first and with its
        // new 89 the second time, and once the lock has become 0, both closing sequences are 0#.
        QTest::newRow("port 1 then lock") << QStringList{"89", "", "", "0", ""}
                                          << "123#"
                                             "*900089#"
                                             "77#"
                                             "89#"
                                             "*90100#"
                                             "0#"
                                             "0#";
        // The command that changes the terminator still ends with the old "#"; the lock sequences
        // after it already end with D.
        QTest::newRow("terminator") << QStringList{"", "", "", "", "D"}
                                    << "123#"
                                       "*9020D#"
                                       "77D"
                                       "77D";
    }
    void dtmfSendPlaysEachCodeBetweenUnlockAndLock() {
        QFETCH(QStringList, entries);
        QFETCH(QString, keys);
        Air a;
        UnlockLogic dialog;
        dialog.Form_Load();
        for (int i = 0; i < UnlockLogic::ItemCount; ++i)
            if (!entries[i].isEmpty()) QVERIFY(enter(dialog, i, entries[i]));
        a.ui.answer(Answer::Yes);
        dialog.cmdSend_Click();

        QCOMPARE(a.ui.titles(), QStringList{UpdateQuestionTitle});
        // One character per sound played; a sound that does not decode to a single key would show
        // as "?".
        QCOMPARE(heard(a.audio), keys);
        // The transmitter's port is opened before the first entry of any other kind, and closing
        // it is the last step, with the key released.
        QCOMPARE(a.ptt.log.first(), QStringLiteral("open /dev/ttyUSB1"));
        QVERIFY(a.ptt.log.contains(QStringLiteral("dtr on")));
        QCOMPARE(a.ptt.log.last(), QStringLiteral("close"));
        QVERIFY(!a.ptt.keyed());
        QCOMPARE(a.clock.sleeps.first(), 300); // the transmitter's key-up time
        for (int i = 0; i < UnlockLogic::ItemCount; ++i) {
            // The entries in these rows are already in capitals, so they are compared as they
            // stand.
            const QString expected = entries[i].isEmpty() ? code(i).current : entries[i];
            QCOMPARE(code(i), (Code{expected, "", false}));
            QCOMPARE(databaseKey(UnlockLogic::Rows()[i].currentKey), expected);
        }
    }

    void dtmfTransmitterThatCannotBeKeyedChangesNothing() {
        Air a;
        // The port fails to open, so the transmitter cannot be keyed.
        a.ptt.refuseOpen = true;
        UnlockLogic dialog;
        dialog.Form_Load();
        enter(dialog, Lock, QStringLiteral("1"));
        a.ui.answer(Answer::Yes);
        dialog.cmdSend_Click();
        QCOMPARE(a.ui.titles(), (QStringList{UpdateQuestionTitle, "Com Port for PTT Port Error"}));
        // No tones may be played when they could not go on the air.
        QVERIFY(a.audio.wavs.isEmpty());
        // As with a failed serial port, the code stays new and flagged while the current one
        // remains in the file.
        QCOMPARE(code(Lock), (Code{"77", "1", true}));
        QCOMPARE(databaseKey(QStringLiteral("Lock")), QStringLiteral("77"));
        QVERIFY(!M.PortError);
    }

    // A new code holding the terminator in force would end its own command early.
    void dtmfRefusesACodeHoldingTheTerminatorInForce() {
        Air a;
        UnlockLogic dialog;
        dialog.Form_Load();
        // The ordinary conflict check compares this code with the new terminator D and lets it
        // pass. During the send "#" is still in force, so *90001#2# would end after the 1.
        enter(dialog, 0, QStringLiteral("1#2"));
        enter(dialog, Term, QStringLiteral("D"));
        QSignalSpy focused(&dialog, &UnlockLogic::focusRequested);
        a.ui.answer(Answer::Yes);
        dialog.cmdSend_Click();
        QCOMPARE(a.ui.titles(),
                 (QStringList{UpdateQuestionTitle, "Unlock Code and Terminator Conflict"}));
        // This check is made after the user has answered Yes but before the port is opened, so
        // nothing has been transmitted when it refuses.
        QVERIFY(a.ui.texts()[1].startsWith(
            QStringLiteral("Port 1 Unlock Code cannot contain the Terminator Digit in use now")));
        // The message leaves out the terminator itself, unlike the ordinary conflict text, which
        // quotes it.
        QVERIFY(!a.ui.texts()[1].contains(QLatin1Char('#')));
        QCOMPARE(focused.size(), 1);
        QVERIFY(a.ptt.log.isEmpty());
        QVERIFY(a.audio.wavs.isEmpty());
        // The code had been taken over as new before this check, so it keeps its flag, and the
        // current 123 stays valid.
        QCOMPARE(code(0), (Code{"123", "1#2", true}));
        QCOMPARE(dialog.Entered[0], QStringLiteral("1#2")); // left for the user to change
    }
};

// A core application without a display is enough, since the dialog's logic creates no widgets and
// its boxes are scripted.
QTEST_GUILESS_MAIN(TestUnlockLogic)
#include "test_unlock_logic.moc"
