// Erase All Macros from the Macros window: the command lines on a simulated controller, a
// refused line, a port that cannot be opened, an unexpected failure, and the tone sequence
// sent by radio with the transmitter keyed around it.

#include "editors/macros/widgets/macros_window.h"
#include "link/upload.h"
#include "model/system_error.h"
#include "model/tables/program_init.h"
#include "shell/widgets/editor_factory.h"
#include "storage/file_load.h"
#include "tests/editors/test_macros_fixture.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/link/test_serial_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace kvx;
using kvx::test::NoneStored;

namespace {

// Box titles are compared whole and in order, so a changed title, an extra box or a missing one
// fails the test.
const QString Confirm = QStringLiteral("ERASING ALL MACROS and PORT RESTRICTIONS");
const QString Erased = QStringLiteral("MACROS ERASED");
const QString EraseFailure = QStringLiteral("MACRO ERASE FAILURE");
// Expected when the controller accepted the first erase line and a later one failed. If the first
// line itself fails, this box must not appear.
const QString LostMacrosText = QStringLiteral(
    "The command to erase all macros reached the controller, but a later erase command did "
    "not.\r\n\r\nThe controller may have lost its macros. KVX keeps them and has marked them to "
    "be sent again: use 'Update Changes Only' to put them back into the controller.");

// The whole model's macro group, to tell "nothing changed" from a partial change.
struct MacroGroup {
    // The 90 port entries are as many as the 40 macros and 50 short macros together.
    TextArray<40> macro, code;
    TextArray<50> shortMacro, shortCode;
    TextArray<90> ports;
    TextArray<3> active, inactive;
    FlagArray<40> macroFlags;
    FlagArray<3> activeFlags;
    bool dataSaved;
    // The values are matched to the fields by position alone. Several neighbours share a type,
    // such as macro and code or active and inactive, so a swap would still compile and then
    // compare the wrong arrays: keep both orders the same.
    static MacroGroup now() {
        return {M.Macro,
                M.MacroCode,
                M.ShortMacro,
                M.ShortMacroCode,
                M.PortToAllow,
                M.RcvMacroActive,
                M.RcvMacroInactive,
                M.MacroChanged,
                M.RcvMacroActiveChanged,
                M.DataSaved};
    }
    // The defaulted comparison goes field by field, so a field added to the struct is compared as
    // soon as now() fills it.
    bool operator==(const MacroGroup&) const = default;
};

// Every line the controller must hear, port digit first, as the simulator records them.
QList<QByteArray> eraseLines(const QByteArray& terminator) {
    return {"1*400499" + terminator,
            "1*400699#",
            "1*2113190",
            "1*2113090",
            "2*2113190",
            "2*2113090",
            "3*2113190",
            "3*2113090"};
}

// A port whose every write fails in a way nobody expects.
class ThrowingPort final : public SerialPort {
public:
    // Opening succeeds and is remembered, so the erase gets as far as its first write, and the
    // test can tell afterwards whether the port was closed again.
    bool open(const QString&, QString*) override { return open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    bool write(const QByteArray&) override {
        // The number 5 and this text must come back unchanged in the error box that
        // unexpectedFailureEndsTheProgram compares.
        throw KvxError(5, QStringLiteral("Invalid procedure call or argument"));
    }
    QByteArray readAll() override { return {}; }
    qint64 bytesAvailable() override { return 0; }
    bool waitForReadyRead(int) override { return false; }
    bool setDtr(bool) override { return open_; }
    bool setRts(bool) override { return open_; }
    bool dtr() const override { return false; }
    bool rts() const override { return false; }

private:
    bool open_ = false;
};

} // namespace

// Each test builds its fake link or radio, opens the window on a loaded model, queues the answers
// to the boxes and then clicks Erase. The results are read from three places: the boxes shown, the
// lines or tones that went out, and the model M together with the window. A MacroGroup taken
// before the click tells an untouched model from one that was changed or marked.
class TestEraseMacros : public QObject {
    Q_OBJECT

    std::unique_ptr<MacrosWindow> window;

    // The model is loaded before the window is created so that the window opens on it. Tests set
    // M.ComPort, M.Terminator and the radio settings after this call, where loading cannot
    // overwrite them. The cast is unchecked and relies on EditorId::Macros yielding a
    // MacrosWindow.
    void openWindow() {
        test::loadMacrosModel();
        window.reset(static_cast<MacrosWindow*>(createEditorWindow(EditorId::Macros)));
        window->show();
    }
    // The click is delivered synchronously: when it returns, the whole erase with all its boxes is
    // over. Answers, faults and hooks must therefore be set up before the call.
    void clickErase() {
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Erase")), Qt::LeftButton);
    }
    // The model and the window show the erased group.
    void verifyErased() {
        // A failed QCOMPARE or QVERIFY leaves only this helper. The calling test goes on with its
        // next line, though Qt Test still records the failure.
        for (int i = 1; i <= 40; ++i) {
            QCOMPARE(M.Macro[i], NoneStored);
            QVERIFY(M.MacroChanged[i] && M.MacroCodeChanged[i]);
            // The code is 1090 with the macro number appended unpadded: macro 1 gets "10901" and
            // macro 40 gets "109040".
            QCOMPARE(M.MacroCode[i], QStringLiteral("1090") + QString::number(i));
        }
        for (int i = 1; i <= 50; ++i) {
            QCOMPARE(M.ShortMacro[i], NoneStored);
            QVERIFY(M.ShortMacroChanged[i] && M.ShortMacroCodeChanged[i]);
        }
        for (int i = 1; i <= 90; ++i) {
            // "123" lists all three ports, which the window's list shows as "All Ports" further
            // down.
            QCOMPARE(M.PortToAllow[i], QStringLiteral("123"));
            QVERIFY(M.PortToAllowChanged[i]);
        }
        for (int p = 1; p <= 3; ++p) {
            QCOMPARE(M.RcvMacroActive[p], QStringLiteral("90"));
            QCOMPARE(M.RcvMacroInactive[p], QStringLiteral("90"));
            QVERIFY(M.RcvMacroActiveChanged[p] && M.RcvMacroInactiveChanged[p]);
        }
        // The erase rewrote the model but saved no file, so the data counts as unsaved until the
        // user does it.
        QVERIFY(!M.DataSaved);
        QCOMPARE(M.MacrosPendingEdit, -1);
        QCOMPARE(window->macroBox(1)->text(), NoneStored);
        // Box 45 lies past the 40 entries of M.Macro, yet its code follows the same pattern: 1090
        // and 45 give "109045".
        QCOMPARE(window->macroBox(45)->text(), NoneStored);
        QCOMPARE(window->codeBox(45)->text(), QStringLiteral("109045"));
        // Both selectors return to their first entry wherever they stood;
        // serialEraseSendsEveryLine leaves this one on 17 before erasing.
        QCOMPARE(window->MacroNum()->currentText(), QStringLiteral("1"));
        QCOMPARE(window->RcvMacroPortSet()->currentText(), QStringLiteral("1"));
        auto* ports = window->findChild<QComboBox*>(QStringLiteral("PortToAllow"));
        QCOMPARE(ports->currentText(), QStringLiteral("All Ports"));
        QCOMPARE(window->findChild<QComboBox*>(QStringLiteral("RcvMacroActiveSet"))->currentText(),
                 QStringLiteral("90"));
    }

    // The window open on the macros, by radio: DTR on COM2, each port's unlock code its digit
    // three times, lock code 456.
    void openWindowForRadio() {
        openWindow();
        // With ComPort at 0 the erase goes out as tones; the serial tests set it to 1 or 2.
        M.ComPort = 0;
        M.DTMFComPort = 2;
        M.WhichSend = 1;
        // Each port has a different unlock code, so the recorded keys show which port a group of
        // commands was meant for.
        M.CurrentPortUnlock[1] = QStringLiteral("111");
        M.CurrentPortUnlock[2] = QStringLiteral("222");
        M.CurrentPortUnlock[3] = QStringLiteral("333");
        M.Lock = QStringLiteral("456");
    }

    // The model keeps its values, and every item of the group is marked to be sent again.
    static void verifyMarkedForResend(const MacroGroup& before) {
        // The values must equal the snapshot while the flags must all be set, including those that
        // were clear before. That is why the snapshot cannot simply be compared as a whole here.
        QCOMPARE(M.Macro, before.macro);
        QCOMPARE(M.ShortMacro, before.shortMacro);
        QCOMPARE(M.PortToAllow, before.ports);
        QCOMPARE(M.RcvMacroActive, before.active);
        QCOMPARE(M.RcvMacroInactive, before.inactive);
        // Marking items for sending changes no stored value, so it must not make the data file
        // count as unsaved.
        QCOMPARE(M.DataSaved, before.dataSaved);
        for (int i = 1; i <= 40; ++i) QVERIFY(M.MacroChanged[i] && M.MacroCodeChanged[i]);
        for (int i = 1; i <= 50; ++i) QVERIFY(M.ShortMacroChanged[i] && M.ShortMacroCodeChanged[i]);
        for (int i = 1; i <= 90; ++i) QVERIFY(M.PortToAllowChanged[i]);
        for (int p = 1; p <= 3; ++p)
            QVERIFY(M.RcvMacroActiveChanged[p] && M.RcvMacroInactiveChanged[p]);
    }

private Q_SLOTS:
    void initTestCase() { InitProgram(); }
    // Runs after each data row, when the test function has returned and its local link, ui and
    // ports are already destroyed. The window therefore outlives them and is closed only here.
    void cleanup() { window.reset(); }

    void serialEraseSendsEveryLine_data() {
        QTest::addColumn<QString>("terminator");
        QTest::newRow("hash terminator") << "#";
        // Line 1 ends with the terminator; line 2 keeps its "#".
        QTest::newRow("star terminator") << "*";
    }
    void serialEraseSendsEveryLine() {
        QFETCH(QString, terminator);
        test::SimulatedLink link;
        openWindow();
        M.Terminator = terminator;
        M.ComPort = 1;
        // Unapplied edits go with the erase.
        QVERIFY(!window->macroBox(3)->text().isEmpty());
        // Typed but never applied. If the erase left the box alone, it would still read "001" at
        // the end instead of the empty-macro text.
        window->macroBox(3)->setText(QStringLiteral("001"));
        // The list counts from 0 and the handler from 1, so index 16 and argument 17 name the same
        // macro.
        window->MacroNum()->setCurrentIndex(16);
        window->macros().MacroNum_Click(17);
        // Only the first of the three boxes offers a choice, so a single answer is queued.
        link.ui.answer(Answer::Yes);

        clickErase();
        QCOMPARE(link.sim.lines(), eraseLines(terminator.toLatin1()));
        QCOMPARE(link.ui.titles(),
                 (QStringList{Confirm, QStringLiteral("Erase All Macros"), Erased}));
        QCOMPARE(link.ui.texts()[0],
                 QStringLiteral("This will IMMEDIATELY erase all macros and all port restrictions "
                                "IN THE CONTROLLER\r\n\r\nAre you sure you want to proceed?\r\nYES "
                                "to erase ALL, NO to return to editing"));
        QCOMPARE(link.ui.boxes[0].request.icon, Icon::Critical);
        QCOMPARE(link.ui.boxes[0].request.buttons, Buttons::YesNo);
        QCOMPARE(link.ui.texts()[1], QStringLiteral("The macros were erased in the controller"));
        QCOMPARE(link.ui.boxes[1].request.icon, Icon::Information);
        QCOMPARE(link.ui.texts()[2],
                 QStringLiteral("All Macros have been erased, both in KVX and in the KD900. You "
                                "should save your dat file now to reflect these changes"));
        QCOMPARE(link.ui.boxes[2].request.icon, Icon::Critical);
        // The last line sent was "3*2113090"; the model keeps it without the star, as "32113090".
        QCOMPARE(M.LastCommand, QStringLiteral("32113090"));
        verifyErased();
        QCOMPARE(window->macroBox(3)->text(), NoneStored);
        QVERIFY(!link.realPort.isOpen());
        QVERIFY(!M.CommError);
    }

    // A refused line ends the erase: nothing more is sent, the port is closed, and nothing in
    // the model claims an erase. Once the controller has accepted the erase of its macros, the
    // model keeps them marked to be sent again, the user is told, and "Update Changes Only"
    // puts them back.
    void refusedLineStopsTheErase_data() {
        QTest::addColumn<int>("refused");
        QTest::addColumn<bool>("macrosLost");
        QTest::newRow("erase macros") << 1 << false;
        QTest::newRow("erase port restrictions") << 2 << true;
        QTest::newRow("port 2 receiver macro") << 5 << true;
    }
    void refusedLineStopsTheErase() {
        QFETCH(int, refused);
        QFETCH(bool, macrosLost);
        test::SimulatedLink link;
        openWindow();
        M.ComPort = 1;
        link.sim.addFault(kd900sim::Fault::nack().onLine(refused));
        // Taken after the model is loaded and before the click, so any difference found later is
        // the erase's doing.
        const MacroGroup before = MacroGroup::now();
        link.ui.answer(Answer::Yes);

        clickErase();
        QCOMPARE(link.sim.lines(), eraseLines("#").mid(0, refused));
        QStringList titles{Confirm, "KD900 Communications Error"};
        if (macrosLost) titles << EraseFailure;
        QCOMPARE(link.ui.titles(), titles);
        // The box shows the command without its port digit, "*400699#", where the simulator
        // recorded "1*400699#".
        if (refused == 2)
            QVERIFY(link.ui.texts()[1].contains(
                QStringLiteral("The command string send was: \r\n*400699#\r\r\n")));
        QCOMPARE(window->macroBox(1)->text(), QStringLiteral("001 002"));
        QVERIFY(!link.realPort.isOpen());
        QVERIFY(!M.CommError);
        // With nothing lost the model must be untouched, flags included. The test ends here
        // because no third box was shown, and the text read next would not exist.
        if (!macrosLost) {
            QVERIFY(MacroGroup::now() == before);
            return;
        }
        QCOMPARE(link.ui.texts()[2], LostMacrosText);
        verifyMarkedForResend(before);

        // The next changes-only upload puts the controller back as the model has it.
        link.sim.clearFaults();
        // The transcript is emptied so that the lines read below belong to the upload alone and
        // not to the broken-off erase.
        link.sim.clearTranscript();
        QCOMPARE(fSendUpdate(false), Success);
        const QList<QByteArray> sent = link.sim.lines();
        // A sample is looked for, in no particular order and with other lines allowed between. The
        // first one shows macro 1, "001 002", with its space dropped: "1*4002", then "01", then
        // "001002".
        for (const QByteArray& line :
             {QByteArray("1*400201001002"), QByteArray("1*400212256"), QByteArray("1*400302"),
              QByteArray("1*400245020021"), QByteArray("1*40050212"), QByteArray("2*2113105"),
              QByteArray("3*2113090"), QByteArray("1*20500410904")})
            QVERIFY2(sent.contains(line), line.constData());
        // Sent items lose their mark. One element is tried from each of three arrays, the last one
        // for the ports and the receiver macros.
        QVERIFY(!M.MacroChanged[2] && !M.PortToAllowChanged[90] && !M.RcvMacroActiveChanged[3]);
    }

    // By radio the same holds once the erase of the macros was played whole and the sound
    // output then refused: nothing more goes out, the transmitter drops, and both the sound
    // failure and the lost macros are told.
    void dtmfSoundFailureAfterTheEraseMarksTheMacros_data() {
        // The point of loss is the end of "*400499#". The first row stops inside that command, at
        // "*4004"; the second has it whole and stops two keys into the next command.
        QTest::addColumn<QString>("refusedFrom"); // keys heard before the sound output refuses
        QTest::addColumn<bool>("macrosLost");
        QTest::newRow("before the erase") << "111#*4004" << false;
        QTest::newRow("after the erase") << "111#*400499#*4" << true;
        QTest::newRow("in port 3's receiver macros")
            << "111#*400499#*400699#456#111#*2113190#*2113090#456#222#*2113190#*2113090#456#"
               "333#*21"
            << true;
    }
    void dtmfSoundFailureAfterTheEraseMarksTheMacros() {
        QFETCH(QString, refusedFrom);
        QFETCH(bool, macrosLost);
        test::TestHome home;
        test::ManualClock clock;
        test::ScriptedUi ui;
        test::FakePttPort ptt;
        test::AirRecorder air(&ptt);
        // The refusal starts one key after those listed. "111#*4004" is nine keys, so the tenth is
        // refused and exactly nine are recorded.
        air.refuseFrom(int(refusedFrom.size()) + 1);
        openWindowForRadio();
        const MacroGroup before = MacroGroup::now();
        // Two questions are asked by radio: the general confirmation, then whether the radio is
        // connected and tuned.
        ui.answers({Answer::Yes, Answer::Yes});

        clickErase();
        QCOMPARE(air.keys(), refusedFrom);
        QStringList titles{Confirm, QStringLiteral("ERASE ALL MACROS"),
                           QString::fromLatin1(SystemErrorTitle)};
        // The sound failure is reported first and the lost macros after it, so the text with the
        // location is always the third.
        if (macrosLost) titles << EraseFailure;
        QCOMPARE(ui.titles(), titles);
        QVERIFY(ui.texts()[2].contains(QStringLiteral("sound output")));
        QVERIFY(ui.texts()[2].contains(QStringLiteral("Location = Macros: EraseMacros_DTMF")));
        // The port must be closed on the failure path too, or the transmitter would stay keyed
        // after the tones stop.
        QVERIFY(!ptt.isOpen());
        if (macrosLost)
            verifyMarkedForResend(before);
        else
            QVERIFY(MacroGroup::now() == before);
    }

    // A transmitter that cannot be keyed plays nothing and erases nothing.
    void dtmfTransmitterThatCannotBeKeyedPlaysNothing_data() {
        QTest::addColumn<bool>("refuseOpen");
        QTest::newRow("port refused") << true;
        QTest::newRow("line refused") << false;
    }
    void dtmfTransmitterThatCannotBeKeyedPlaysNothing() {
        QFETCH(bool, refuseOpen);
        test::TestHome home;
        test::ManualClock clock;
        test::ScriptedUi ui;
        test::FakePttPort ptt;
        test::AirRecorder air(&ptt);
        ptt.refuseOpen = refuseOpen;
        // Exactly one of the two failures is active in each row: either the port does not open, or
        // it opens and its line cannot be raised. Both must end in the same box.
        ptt.refuseRaise = !refuseOpen;
        openWindow();
        M.ComPort = 0;
        const MacroGroup before = MacroGroup::now();
        ui.answers({Answer::Yes, Answer::Yes});
        clickErase();
        QCOMPARE(ui.titles(), (QStringList{Confirm, QStringLiteral("ERASE ALL MACROS"),
                                           QStringLiteral("Com Port for PTT Port Error")}));
        // No tone went out, so the controller still has its macros and nothing needs marking for
        // another send.
        QVERIFY(air.played.isEmpty());
        QVERIFY(!ptt.isOpen());
        QVERIFY(MacroGroup::now() == before);
    }

    // The erase waits for each answer with the window live: a second press meanwhile starts
    // nothing.
    void pressedAgainWhileErasing() {
        test::SimulatedLink link;
        openWindow();
        M.ComPort = 1;
        link.ui.answer(Answer::Yes);
        // Keeps the hook to one extra press. The hook runs on every yield, including those inside
        // the nested click, and would otherwise press again each time.
        bool pressedAgain = false;
        link.ui.onYield = [&] {
            // Waiting for the first recorded line puts the second press in the middle of the
            // erase, not before it has begun.
            if (pressedAgain || link.sim.lines().isEmpty()) return;
            pressedAgain = true;
            clickErase();
        };
        clickErase();
        QVERIFY(pressedAgain);
        // A second erase would show up either as repeated lines here or as another confirmation
        // among the titles.
        QCOMPARE(link.sim.lines(), eraseLines("#"));
        QCOMPARE(link.ui.titles(),
                 (QStringList{Confirm, QStringLiteral("Erase All Macros"), Erased}));
    }

    void portThatCannotBeOpened() {
        test::SimulatedLink link;
        // Maps COM2 to a device path that does not exist, so opening the port chosen by M.ComPort
        // = 2 fails without touching real hardware.
        test::writeBytes(link.home.file(QStringLiteral("kvx.ini")),
                         "[Ports]\r\nCOM2=/nonexistent/kvx-tty\r\n");
        openWindow();
        M.ComPort = 2;
        const MacroGroup before = MacroGroup::now();
        link.ui.answer(Answer::Yes);

        clickErase();
        // Two boxes follow the question: one about the port itself, then one saying that the erase
        // did not happen.
        QCOMPARE(link.ui.titles(),
                 (QStringList{Confirm, "Serial Port Error", "MACRO ERASE FAILURE"}));
        QCOMPARE(link.ui.texts()[2],
                 QStringLiteral("The program could not communicate with the controller and did "
                                "not erase the macro data in the controller"));
        QCOMPARE(link.ui.boxes[2].request.icon, Icon::Critical);
        // Nothing reached the controller, so unlike a refusal at a later line this leaves even the
        // change flags as they were.
        QVERIFY(MacroGroup::now() == before);
    }

    // Any other failure during the serial erase ends the program after saying so.
    void unexpectedFailureEndsTheProgram() {
        test::SimulatedLink link;
        ThrowingPort port;
        // Takes the place of the link's own port, so the erase meets the exception at its first
        // write.
        setSerialPort(&port);
        int ends = 0;
        // Ending the program is replaced by a counter, which lets the test go on and see that it
        // was asked for exactly once.
        setProgramEnd([&] { ++ends; });
        openWindow();
        M.ComPort = 1;
        link.ui.answer(Answer::Yes);

        clickErase();
        // Reset straight after the click, before any check can leave the function, because the
        // hook refers to the local counter.
        setProgramEnd(nullptr);
        QCOMPARE(ends, 1);
        QCOMPARE(link.ui.titles(), (QStringList{Confirm, QString::fromLatin1(SystemErrorTitle)}));
        // The number and the error text come from ThrowingPort::write, and the location names the
        // serial routine, as the radio test's names EraseMacros_DTMF.
        QCOMPARE(link.ui.texts()[1],
                 QStringLiteral("Error Number = 5\r\nError = Invalid procedure call or "
                                "argument\r\nLocation = Macros: EraseMacros_Serial\r\n\r\nAn error "
                                "occurred during serial communications with the controller\r\nThe "
                                "program will terminate\r\nPlease run the program again.  If the "
                                "error continues, please notify Kestova and make sure you give "
                                "them the information above."));
        QCOMPARE(link.ui.boxes[1].request.icon, Icon::Critical);
        // open() had set this to true, so false here means the failure path closed the port before
        // the program's end.
        QVERIFY(!port.isOpen());
        // The throwing port is destroyed when this function returns, so the program is pointed
        // back to the link's port first.
        setSerialPort(&link.port);
    }

    void noChangesNothing() {
        test::SimulatedLink link;
        openWindow();
        M.ComPort = 1;
        const MacroGroup before = MacroGroup::now();
        link.ui.answer(Answer::No);
        clickErase();
        QCOMPARE(link.ui.titles(), QStringList{Confirm});
        QVERIFY(link.sim.lines().isEmpty());
        // Counts attempts to open, so it also rules out a port that was opened and closed again
        // before the answer.
        QCOMPARE(link.port.opens, 0);
        QVERIFY(MacroGroup::now() == before);
    }

    // By radio: the transmitter is keyed before the first unlock code and released after the
    // last lock code; each port's receiver macros follow that port's unlock code.
    void dtmfEraseKeysTheTransmitterAroundTheTones() {
        test::TestHome home;
        test::ManualClock clock;
        test::ScriptedUi ui;
        test::FakePttPort ptt;
        test::AirRecorder air(&ptt);
        // Tones are written into the same log as the port's own events, which makes their order
        // comparable by index.
        air.log = &ptt.log;
        openWindowForRadio();
        M.TxTemp = 700;
        M.DTMFDigitDelay = 60;
        ui.answers({Answer::Yes, Answer::Yes});

        clickErase();
        QCOMPARE(ui.titles(), (QStringList{Confirm, QStringLiteral("ERASE ALL MACROS"), Erased}));
        QCOMPARE(ui.texts()[1],
                 QStringLiteral("KVX Prepared to send commands to controller to erase all "
                                "macros\r\nIs your computer connected to the radio and is the "
                                "radio tuned to the proper frequency for repeater control?\r\n\r\n"
                                "YES to proceed and send the erase command, NO to cancel without "
                                "sending the erase command"));
        QCOMPARE(ui.boxes[1].request.icon, Icon::Question);
        // Four groups, each opened by an unlock code and closed by the lock code 456#. The first
        // erases macros and port restrictions under port 1's code; the other three carry the
        // receiver macros. There is no port digit as on the serial line: the unlock code selects
        // the port.
        QCOMPARE(air.keys(), QStringLiteral("111#*400499#*400699#456#"
                                            "111#*2113190#*2113090#456#"
                                            "222#*2113190#*2113090#456#"
                                            "333#*2113190#*2113090#456#"));
        QVERIFY(air.allKeyed());
        const qsizetype keyed = ptt.log.indexOf(QStringLiteral("dtr on"));
        const qsizetype released = ptt.log.lastIndexOf(QStringLiteral("close"));
        QVERIFY(ptt.log.first().startsWith(QStringLiteral("open ")));
        // Opening is entry 0, so keying must come later; the test for more than 0 also rejects the
        // -1 of an entry not found. The first tone must come after it.
        QVERIFY(keyed > 0 && keyed < ptt.log.indexOf(QRegularExpression(QStringLiteral("tone ."))));
        // The last close is compared with the last tone, so no key may sound once the transmitter
        // has been released.
        QVERIFY(released > ptt.log.lastIndexOf(QRegularExpression(QStringLiteral("tone ."))));
        QVERIFY(!ptt.isOpen());
        // The first wait is the 700 set in M.TxTemp above, which shows that the setting is used
        // and comes before the other waits.
        QCOMPARE(clock.sleeps.first(), 700);
        QCOMPARE(clock.sleeps.count(500), 2);
        verifyErased();
    }

    void dtmfNoSendsNothing() {
        test::TestHome home;
        test::ManualClock clock;
        test::ScriptedUi ui;
        test::FakePttPort ptt;
        test::AirRecorder air(&ptt);
        openWindow();
        M.ComPort = 0;
        const MacroGroup before = MacroGroup::now();
        // The general question is accepted and the radio question declined, so this tests the
        // second way out, where noChangesNothing tests the first.
        ui.answers({Answer::Yes, Answer::No});
        clickErase();
        QCOMPARE(ui.titles(), (QStringList{Confirm, QStringLiteral("ERASE ALL MACROS")}));
        QVERIFY(air.played.isEmpty());
        // The port was not even opened, so declining cannot key the transmitter for a moment.
        QCOMPARE(ptt.opens, 0);
        QVERIFY(MacroGroup::now() == before);
    }
};

QTEST_MAIN(TestEraseMacros)
#include "test_erase_macros.moc"
