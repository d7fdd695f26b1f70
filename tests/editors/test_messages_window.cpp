// The Message Macros window through its real widgets: the message boxes with the vocabulary
// list and word counter, the RTC option's 70 messages or 40, Apply, Cancel Changes, and the
// DVR frame sending a sound file to the simulated controller.

#include "editors/messages/widgets/message_macros_window.h"
#include "model/tables/program_init.h"
#include "tests/editors/test_id_widget_driver.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/support/recording_audio.h"

#include <QListWidget>
#include <functional>

using namespace kvx;
using namespace kvx::test;

namespace {

// Call before the window is opened. Messages 41 and 70 lie beyond the 40 shown without the RTC
// option, so their texts tell the two cases apart.
void loadMessagesModel(bool rtc) {
    ClearAllData();
    M.HasRTC = rtc;
    for (int n = 1; n <= MessageMacroMax; ++n) M.MessageMacro[n] = QStringLiteral("NONE STORED");
    M.MessageMacro[1] = QStringLiteral("HELLO REPEATER");
    M.MessageMacro[3] = QStringLiteral("ONE");
    M.MessageMacro[12] = QStringLiteral("CALL");
    M.MessageMacro[41] = QStringLiteral("TEN");
    M.MessageMacro[70] = QStringLiteral("DVR19");
    M.DatFileLoaded = true;
}

// Each flag adds 0 or 1, so a sum of 1 next to a check of one flag proves that no other was set.
int messageFlagsSet() {
    int n = 0;
    for (int i = 1; i <= MessageMacroMax; ++i) n += M.MessageMacroChanged[i];
    return n;
}

// Valid words in turn, so that only their number can be wrong: words(3) is "one two one".
QString words(int n) {
    QStringList list;
    for (int i = 1; i <= n; ++i) list.append(i % 2 ? QStringLiteral("one") : QStringLiteral("two"));
    return list.join(QLatin1Char(' '));
}

} // namespace

// Each test works on a window opened by open() on a known model. The driver e clicks and types,
// records the message boxes in ui and hands out queued answers; the results of Apply are read from
// M. The DVR test also puts a serial port of its own in place and takes it out again.
class TestMessagesWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowDriver> e;

    MessageMacrosWindow* messages() const {
        return static_cast<MessageMacrosWindow*>(e->window.get());
    }
    QLineEdit* box(int n) const { return e->box(QStringLiteral("MessageSet"), n); }
    QComboBox* track() const {
        return e->window->findChild<QComboBox*>(QStringLiteral("DVRTrackSet"));
    }
    QString counter() const {
        return e->window->findChild<QLineEdit*>(QStringLiteral("CharCounter"))->text();
    }
    // The order matters: the old window goes before the model is cleared, alsoInModel changes the
    // model before the new window reads it, and the pending word is set to 1 so that -1 afterwards
    // can only come from the load.
    void open(bool rtc, const std::function<void()>& alsoInModel = {}) {
        e.reset();
        loadMessagesModel(rtc);
        if (alsoInModel) alsoInModel();
        M.MessageMacrosPendingEdit = 1;
        e = std::make_unique<WindowDriver>(EditorId::MessageMacros);
    }
    // Leaves a message box for a control that checks it and is no message box itself.
    void leaveBox() {
        e->click(track());
        // The click opens the track list, which would take the clicks that follow.
        track()->hidePopup();
    }
    void pick(const QString& word) { test::pick(*e, messages()->VocabList(), word); }

private Q_SLOTS:
    void initTestCase() { InitProgram(); }
    void init() { open(true); }
    void cleanup() { e.reset(); }

    void loadShowsTheMessagesOfTheOption_data() {
        QTest::addColumn<bool>("rtc");
        QTest::newRow("RTC: 70 messages") << true;
        QTest::newRow("no RTC: 40 messages") << false;
    }
    void loadShowsTheMessagesOfTheOption() {
        QFETCH(bool, rtc);
        open(rtc);
        QCOMPARE(e->window->windowTitle(), QStringLiteral("Message Macros"));
        QCOMPARE(M.MessageMacrosPendingEdit, -1);
        QTabWidget* tabs = messages()->SSTab1();
        QCOMPARE(tabs->count(), 7);
        QCOMPARE(tabs->tabText(6), QStringLiteral("61-70"));
        QCOMPARE(tabs->currentIndex(), 0);
        // Tabs 0 to 3 hold messages 1 to 40 and stay enabled; tabs 4 to 6 need the RTC option.
        for (int k = 0; k < 7; ++k) QCOMPARE(tabs->isTabEnabled(k), k < 4 || rtc);
        QCOMPARE(box(1)->text(), QStringLiteral("HELLO REPEATER"));
        QCOMPARE(box(40)->text(), QStringLiteral("NONE STORED"));
        QCOMPARE(box(41)->text(), rtc ? QStringLiteral("TEN") : QString());
        QCOMPARE(box(70)->text(), rtc ? QStringLiteral("DVR19") : QString());
        QCOMPARE(track()->count(), 19);
        QCOMPARE(track()->currentText(), QStringLiteral("1"));
        QCOMPARE(track()->itemText(18), QStringLiteral("19"));
        QVERIFY(e->allBlack());

        // Apply compares and copies only the messages the option has.
        M.MessageMacro[41] = QStringLiteral("ELEVEN");
        e->type(box(3), QStringLiteral("two"));
        e->click(e->button(QStringLiteral("Apply")));
        QVERIFY(M.MessageMacroChanged[3]);
        // The model was changed behind the window's back, so box 41 still says "TEN". With RTC,
        // Apply sees the difference, copies "TEN" back and flags it, two flags with message 3;
        // without RTC, "ELEVEN" stays and only message 3 is flagged.
        QCOMPARE(M.MessageMacroChanged[41], rtc);
        QCOMPARE(M.MessageMacro[41], rtc ? QStringLiteral("TEN") : QStringLiteral("ELEVEN"));
        QCOMPARE(messageFlagsSet(), rtc ? 2 : 1);
    }

    // Blanks and letter case are tidied at load: black now, written back at the next Apply.
    void untidyLoadedMessageIsWrittenBackTidy() {
        open(true, [] { M.MessageMacro[2] = QStringLiteral(" one  Two"); });
        // Set by hand so that the check at the end shows Apply clearing it.
        M.DataSaved = true;
        // Only the blanks change in the box; upper case comes with the Apply below, which writes
        // "ONE TWO".
        QCOMPARE(box(2)->text(), QStringLiteral("one Two"));
        QVERIFY(!e->isRed(box(2)));
        e->click(e->button(QStringLiteral("Apply")));
        QCOMPARE(M.MessageMacro[2], QStringLiteral("ONE TWO"));
        QVERIFY(M.MessageMacroChanged[2]);
        QCOMPARE(messageFlagsSet(), 1);
        QVERIFY(!M.DataSaved);
    }

    void emptyMessageIsEmptiedForTypingAndRestoredWhenLeft() {
        e->click(box(5));
        QCOMPARE(box(5)->text(), QString());
        QVERIFY(e->isRed(box(5)));
        QCOMPARE(counter(), QStringLiteral("0"));
        // Merely entering the box counts as an edit, before a key is pressed.
        QCOMPARE(M.MessageMacrosPendingEdit, 1);
        leaveBox();
        QCOMPARE(box(5)->text(), QStringLiteral("NONE STORED"));
        QVERIFY(!e->isRed(box(5)));
        QCOMPARE(M.MessageMacrosPendingEdit, 1); // still reported as unapplied
        QVERIFY(e->ui.boxes.isEmpty());
        e->click(e->button(QStringLiteral("Apply")));
        QCOMPARE(messageFlagsSet(), 0);
        QCOMPARE(M.MessageMacrosPendingEdit, -1);
    }

    void typedWordsAreTidiedWhenLeft() {
        e->type(box(3), QStringLiteral("  repeater   controller "));
        // Words are counted and not blanks, so the untidy text gives 2 before it is tidied as well
        // as after.
        QCOMPARE(counter(), QStringLiteral("2"));
        QVERIFY(e->isRed(box(3)));
        leaveBox();
        QCOMPARE(box(3)->text(), QStringLiteral("REPEATER CONTROLLER"));
        QCOMPARE(counter(), QStringLiteral("2"));
        QVERIFY(e->ui.boxes.isEmpty());
        M.DataSaved = true;
        e->click(e->button(QStringLiteral("Apply")));
        QCOMPARE(M.MessageMacro[3], QStringLiteral("REPEATER CONTROLLER"));
        QVERIFY(M.MessageMacroChanged[3]);
        QCOMPARE(messageFlagsSet(), 1);
        QVERIFY(!M.DataSaved);
        QVERIFY(e->allBlack());
    }

    void messagesAreCheckedWhenLeft_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Nine words are the most a message may hold, so nine and ten stand on either side of the
        // limit; DVR19 and DVR20 do the same for the DVR words.
        QTest::newRow("nine words") << words(9) << true;
        QTest::newRow("ten words") << words(10) << false;
        QTest::newRow("DVR19") << "dvr19" << true;
        QTest::newRow("DVR20") << "DVR20" << false;
        QTest::newRow("not a word") << "hello xyzzy" << false;
        QTest::newRow("emptied") << "" << true;
    }
    void messagesAreCheckedWhenLeft() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        e->clickTab(messages()->SSTab1(), 1);
        e->type(box(12), text);
        leaveBox();
        if (valid) {
            QVERIFY(e->ui.boxes.isEmpty());
            // An accepted message lets the focus go on to the track box; a refused one takes it
            // back, as checked below.
            QCOMPARE(e->focus(), track());
            return;
        }
        QCOMPARE(e->ui.titles(), QStringList{"Message Macro 12"});
        QCOMPARE(e->ui.texts().first(),
                 QStringLiteral("Invalid Message Macro Contents or Message Macro contains 'DVR20' "
                                "(not allowed in Message Macros) or Message Macro contains more "
                                "than 9 words"));
        QCOMPARE(e->ui.boxes[0].request.icon, Icon::Exclamation);
        QCOMPARE(e->focus(), box(12));

        // Called with the bad text still in the box: Apply fails, nothing is copied and message 12
        // keeps "CALL" in the model.
        e->window->DoApply();
        QCOMPARE(e->ui.titles().last(), QStringLiteral("APPLY FAIL"));
        QCOMPARE(messageFlagsSet(), 0);
        QCOMPARE(M.MessageMacro[12], QStringLiteral("CALL"));
    }

    void pickedWordsGoIntoTheMessageEnteredLast() {
        pick(QStringLiteral("CALL")); // none entered yet: message 1
        QCOMPARE(box(1)->text(), QStringLiteral("HELLO REPEATER CALL"));
        QCOMPARE(counter(), QStringLiteral("3"));

        e->click(box(7));
        pick(QStringLiteral("ONE"));
        pick(QStringLiteral("TWO"));
        // Two blanks stand between the picked words because picking does not tidy; that waits
        // until the box is left.
        QCOMPARE(box(7)->text(), QStringLiteral("ONE  TWO"));
        QCOMPARE(counter(), QStringLiteral("2"));
        QVERIFY(e->ui.boxes.isEmpty());

        // A separator row carries no word, so the text must not change.
        doubleClick(*e, messages()->VocabList(), separatorRow(messages()->VocabList()));
        QCOMPARE(box(7)->text(), QStringLiteral("ONE  TWO"));
        leaveBox();
        QCOMPARE(box(7)->text(), QStringLiteral("ONE TWO"));
        QVERIFY(e->ui.boxes.isEmpty());
    }

    void cancelChangesAsksAndRestores() {
        // Ten words are one too many, yet the cancel button asks only its own question and does
        // not check the message first.
        e->type(box(12), QStringLiteral("one two three four five six seven eight nine ten"));
        e->ui.answers({Answer::No, Answer::Yes});
        e->click(e->button(QStringLiteral("CancelChanges")));
        QCOMPARE(e->ui.titles(), QStringList{"MESSAGE MACRO CANCEL CHANGES"});
        QCOMPARE(e->ui.texts().first(),
                 QStringLiteral("This will cancel all Message Macro changes made since your last "
                                "Message Macro 'Apply' or Message Macro 'Cancel'\r\n\r\nYes to "
                                "proceed, No to return to editing without cancelling"));
        QVERIFY(e->isRed(box(12)));
        e->click(e->button(QStringLiteral("CancelChanges")));
        QCOMPARE(e->ui.boxes.size(), 2);
        QCOMPARE(box(12)->text(), QStringLiteral("CALL"));
        QVERIFY(e->allBlack());
        QCOMPARE(M.MessageMacrosPendingEdit, -1);
        QCOMPARE(messageFlagsSet(), 0);
    }

    // The DVR frame: track and file chosen in the window, the recording sent to the simulated
    // controller; like every other control it checks the message box being left first.
    void sendToTheControllerFromTheWindow() {
        TestHome home;
        ManualClock clock;
        SerialTimers timers{24 * 3600 * 1000};
        kd900sim::Simulator sim;
        QtSerialPort realPort;
        CountingPort port{realPort};
        // The window sends through the port set here. CountingPort wraps the real one, counting
        // opens and keeping what is written.
        setSerialPort(&port);
        RecordingAudio audio;
        // COM1 is mapped to the simulator's device in the test's own kvx.ini, and ComPort 1
        // selects it.
        writeBytes(home.file(QStringLiteral("kvx.ini")),
                   "[Ports]\r\nCOM1=" + sim.devicePath().toUtf8() + "\r\n");
        M.ComPort = 1;
        M.SerialDelay = 0;

        QVERIFY(e->choose(track(), QStringLiteral("12")));
        // The answer to the file dialogue is queued first, because the click on GetFile asks for
        // it at once.
        e->ui.openFile(QStringLiteral("/sounds/net.wav"));
        e->click(e->button(QStringLiteral("GetFile")));
        QCOMPARE(e->ui.fileChoices.first().title, QStringLiteral("Open Wav File"));

        e->type(box(4), QStringLiteral("DVR20"));
        e->click(e->button(QStringLiteral("SendTo900")));
        QCOMPARE(e->ui.titles(), QStringList{"Message Macro 4"});
        // The refused "DVR20" stops the sending before the port is opened even once.
        QCOMPARE(port.opens, 0);

        e->type(box(4), QStringLiteral("DVR19"));
        e->click(e->button(QStringLiteral("SendTo900")));
        // The track chosen above, 12, ends both of the longer commands.
        QCOMPARE(port.written, (QList<QByteArray>{"\r", "1*700212\r", "1*700112\r", "G", "S"}));
        QCOMPARE(audio.files, QStringList{"/sounds/net.wav"});
        QCOMPARE(e->ui.texts().last(), QStringLiteral("Wav File Upload Complete."));
        QVERIFY(!serialPort().isOpen());
        // port is a local object, so the global pointer to it has to be cleared before the
        // function returns.
        setSerialPort(nullptr);
    }
};

QTEST_MAIN(TestMessagesWindow)
#include "test_messages_window.moc"
