// The ID Messages window through its real widgets: the word and CW character boxes with their
// shared lists and counter, the CW numbers, choices, Apply with its flags, Cancel Changes.

#include "editors/id/widgets/id_window.h"
#include "model/tables/program_init.h"
#include "tests/editors/test_id_widget_driver.h"

#include <QLabel>
#include <QListWidget>

using namespace kvx;
using namespace kvx::test;

namespace {

// Fills ports 1 to 3 with the same values from a cleared model. Arrays here are indexed from 1,
// like the port numbers. Because the ports start out alike, a test that must tell one port from
// another has to change a value first.
void loadIDModel() {
    ClearAllData();
    for (int p = 1; p <= 3; ++p) {
        M.VoiceID1[p] = QStringLiteral("HELLO REPEATER");
        M.VoiceID2[p] = QStringLiteral("ONE TWO");
        M.VoiceID3[p] = QStringLiteral("CALL");
        M.CWID1[p] = QStringLiteral("W 1 A W");
        M.CWID2[p] = QStringLiteral("A B");
        M.CWSpeed[p] = QStringLiteral("20");
        M.CWTone1[p] = QStringLiteral("800");
        M.CWTone2[p] = QStringLiteral("0");
        M.SpeechEnable[p] = QStringLiteral("1");
        M.ConstantID[p] = QStringLiteral("0");
        M.ID1Extras[p] = QStringLiteral("0");
        M.ID2Extras[p] = QStringLiteral("3");
        M.ID3Extras[p] = QStringLiteral("11");
    }
    M.DatFileLoaded = true;
}

// Adds up the thirteen change flags of each of the three ports, a set flag counting 1. A result of
// 1 beside a check of one named flag therefore proves that no other field and no other port was
// marked.
int idFlagsSet() {
    int n = 0;
    for (int p = 1; p <= 3; ++p)
        n += M.VoiceID1Changed[p] + M.VoiceID2Changed[p] + M.VoiceID3Changed[p] +
             M.CWID1Changed[p] + M.CWID2Changed[p] + M.CWSpeedChanged[p] + M.CWTone1Changed[p] +
             M.CWTone2Changed[p] + M.SpeechEnableChanged[p] + M.ConstantIDChanged[p] +
             M.ID1ExtrasChanged[p] + M.ID2ExtrasChanged[p] + M.ID3ExtrasChanged[p];
    return n;
}

// Joins n copies with single spaces, so words(3, "w") gives "w w w". It builds texts exactly at a
// limit and one past it.
QString words(int n, const QString& word) {
    QStringList list;
    for (int i = 0; i < n; ++i) list.append(word);
    return list.join(QLatin1Char(' '));
}

} // namespace

// Each test, and each data row, gets a freshly filled model and a new window from init(). The
// model M is global and outlives the window, so values a test leaves in it are removed only by the
// next loadIDModel().
class TestIDWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowDriver> e;

    // An unchecked cast, valid because init() always opens the driver with EditorId::ID. The
    // driver keeps ownership, so the pointer must not be kept past cleanup().
    IDWindow* id() const { return static_cast<IDWindow*>(e->window.get()); }
    QLineEdit* box(const QString& name, int port) const { return e->box(name, port); }
    // Gives null when the named control is not a check box, and the callers use the result without
    // testing it.
    QCheckBox* check(const QString& name, int port) const {
        return qobject_cast<QCheckBox*>(e->window->control(name, port));
    }
    // The value the window holds for a field between typing and Apply. It can differ from the text
    // in the box (case is raised here first) and from M, which takes the value only on Apply.
    QString working(const QString& name, int port) const {
        return id()->ids().working(id()->ids().findField(name, port), port);
    }
    // One counter serves the voice boxes and the CW boxes, so what it counts depends on which box
    // was entered last.
    QString counter() const {
        return e->window->findChild<QLineEdit*>(QStringLiteral("CharCounter"))->text();
    }
    // Asks whether the widget itself is hidden. isVisible() would also depend on its parents, and
    // so on whether the window is on screen.
    bool shown(const char* name) const {
        return !e->window->findChild<QWidget*>(QString::fromLatin1(name))->isHidden();
    }
private Q_SLOTS:
    void initTestCase() { InitProgram(); }
    // The model must be filled before the driver is made, since the window takes its values from M
    // when it opens.
    void init() {
        loadIDModel();
        // A leftover value other than -1, so that the load test can prove that opening the window
        // resets it.
        M.IDPendingEdit = 2;
        e = std::make_unique<WindowDriver>(EditorId::ID);
    }
    void cleanup() { e.reset(); }

    void loadShowsEveryPortAllBlack() {
        QCOMPARE(e->window->windowTitle(), QStringLiteral("ID Messages"));
        QCOMPARE(M.IDPendingEdit, -1);
        // Tab indexes start at 0 and ports at 1, so index 0 is port 1 and index 2 is port 3.
        QCOMPARE(id()->SSTab1()->currentIndex(), 0);
        QCOMPARE(id()->SSTab1()->tabText(2), QStringLiteral("Port 3"));
        QCOMPARE(box(QStringLiteral("VoiceID1Set"), 2)->text(), QStringLiteral("HELLO REPEATER"));
        QCOMPARE(box(QStringLiteral("CwTone2Set"), 3)->text(), QStringLiteral("0"));
        // The model holds the extras as codes and the window shows their text: "3" set by
        // loadIDModel() appears as "Time Before ID", and "11" as "Random Rotation".
        QCOMPARE(e->combo(QStringLiteral("ID2ExtrasSet"), 1)->currentText(),
                 QStringLiteral("Time Before ID"));
        QCOMPARE(e->combo(QStringLiteral("ID3ExtrasSet"), 3)->currentText(),
                 QStringLiteral("Random Rotation"));
        QVERIFY(check(QStringLiteral("SpeechEnabled"), 2)->isChecked());
        QVERIFY(!check(QStringLiteral("ConstantIDSet"), 2)->isChecked());
        // The vocabulary list shows, not yet usable; the CW list is away.
        QVERIFY(shown("VocabList") && shown("VocabLabel") && shown("WordCharLabel"));
        QVERIFY(!id()->VocabList()->isEnabled());
        QVERIFY(!shown("CwList") && !shown("CwLabel") && !shown("CWCharLabel"));
        // Rows are counted here, so the 256 include the blank separator row.
        QCOMPARE(id()->VocabList()->count(), 256);
        QCOMPARE(id()->CwList()->count(), 42);
        QVERIFY(e->allBlack());
        QVERIFY(e->ui.boxes.isEmpty());
    }

    void typedWordsAreKeptUpperAndLeavingNormalisesThem() {
        QLineEdit* voice = box(QStringLiteral("VoiceID1Set"), 1);
        // The double space is deliberate: it must not count as a word, and it must stay in the box
        // until the box is left.
        e->type(voice, QStringLiteral("hello  repeater call"));
        QCOMPARE(working(QStringLiteral("VoiceID1Set"), 1), QStringLiteral("HELLO  REPEATER CALL"));
        QCOMPARE(voice->text(), QStringLiteral("hello  repeater call"));
        QCOMPARE(counter(), QStringLiteral("3"));
        QVERIFY(id()->VocabList()->isEnabled());
        QVERIFY(e->isRed(voice));
        // The pending edit number follows the field, not the port: 1 for this box, 6 for
        // CWSpeedSet on port 3 in the cancel test. Choices and check boxes give 0, and -1 means
        // nothing is unapplied.
        QCOMPARE(M.IDPendingEdit, 1);

        // Moving the focus away is what runs the check and the tidying. The speed box has no word
        // list of its own, so the vocabulary list stays in view, disabled, and the counter keeps
        // its value.
        e->click(box(QStringLiteral("CWSpeedSet"), 1));
        QVERIFY(e->ui.boxes.isEmpty());
        QCOMPARE(voice->text(), QStringLiteral("HELLO REPEATER CALL"));
        QCOMPARE(counter(), QStringLiteral("3"));
        QVERIFY(!id()->VocabList()->isEnabled()); // put away, still in sight
        QVERIFY(shown("VocabList"));

        // Set to true first, so that finding it false afterwards shows that Apply cleared it.
        M.DataSaved = true;
        e->click(e->button(QStringLiteral("Apply")));
        QCOMPARE(M.VoiceID1[1], QStringLiteral("HELLO REPEATER CALL"));
        QVERIFY(M.VoiceID1Changed[1]);
        QCOMPARE(idFlagsSet(), 1);
        QVERIFY(!M.DataSaved);
        QCOMPARE(M.IDPendingEdit, -1);
        QVERIFY(e->allBlack());
    }

    void fieldsAreCheckedWhenLeft_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<QString>("message"); // "" when accepted
        QTest::addColumn<QString>("title");
        // The two voice messages differ only in the capital of "Contents". The comparison is
        // case-sensitive, so VoiceID1Set needs its own string.
        const QString voice1 = "Invalid Voice ID contents or contains more than 22 words";
        const QString voice = "Invalid Voice ID Contents or contains more than 22 words";
        const QString cw = "Invalid CW ID Contents or contains more than 15 characters";
        // Rows come in pairs around a limit: 22 words pass and 23 fail, 15 CW characters pass and
        // 16 fail. Lower-case input also shows that the box is raised to upper case on leaving,
        // even when the content is refused, as in "not a word".
        QTest::newRow("22 words") << "VoiceID1Set" << 1 << words(22, "one") << words(22, "ONE")
                                  << ""
                                  << "";
        QTest::newRow("23 words") << "VoiceID1Set" << 1 << words(23, "ONE") << words(23, "ONE")
                                  << voice1 << "Voice ID1 Port 1";
        QTest::newRow("not a word") << "VoiceID2Set" << 2 << "hello xyzzy"
                                    << "HELLO XYZZY" << voice << "Voice ID2 Port 2";
        QTest::newRow("empty voice ID") << "VoiceID3Set" << 3 << ""
                                        << "" << voice << "Voice ID3 Port 3";
        // Spaces do not count towards the limit: fifteen W with fourteen spaces between them are
        // 29 letters of text, yet accepted.
        QTest::newRow("15 characters") << "CWID2Set" << 2 << words(15, "w") << words(15, "W") << ""
                                       << "";
        QTest::newRow("16 characters")
            << "CWID1Set" << 1 << words(16, "A") << words(16, "A") << cw << "CW ID1 Port 1";
        QTest::newRow("not a CW character") << "CWID2Set" << 3 << "A ."
                                            << "A ." << cw << "CW ID2 Port 3";
        // An empty number box is not an error, unlike an empty voice ID. It is filled with the
        // lowest allowed value without a message: 5 for speed, 200 for tone 1, 0 for tone 2.
        QTest::newRow("empty speed") << "CWSpeedSet" << 1 << ""
                                     << "5"
                                     << ""
                                     << "";
        QTest::newRow("speed 51") << "CWSpeedSet" << 1 << "51"
                                  << "51"
                                  << "Entry must be whole number between 5 and 50"
                                  << "CW Speed Port 1";
        QTest::newRow("empty tone 1") << "CWTone1Set" << 2 << ""
                                      << "200"
                                      << ""
                                      << "";
        QTest::newRow("tone 1 at 3501") << "CWTone1Set" << 2 << "3501"
                                        << "3501"
                                        << "Entry must be whole number between 200 and 3500"
                                        << "CW Tone 1 Port 2";
        QTest::newRow("empty tone 2") << "CwTone2Set" << 3 << ""
                                      << "0"
                                      << ""
                                      << "";
        // Zero is recognised by its value and not by its spelling, and the accepted text is left
        // as typed.
        QTest::newRow("tone 2 off as 00") << "CwTone2Set" << 3 << "00"
                                          << "00"
                                          << ""
                                          << "";
        // Tone 2 has a gap in its range: 0 is allowed, 1 to 199 are not.
        QTest::newRow("tone 2 at 150") << "CwTone2Set" << 3 << "150"
                                       << "150"
                                       << "Entry must be whole number between 200 and 3500, or 0"
                                       << "CW Tone 2 Port 3";
        QTest::newRow("tone 2 at 3501") << "CwTone2Set" << 1 << "3501"
                                        << "3501"
                                        << "Entry must be whole number between 200 and 3500, or 0"
                                        << "CW Tone 2 Port 1";
    }
    void fieldsAreCheckedWhenLeft() {
        QFETCH(QString, field);
        QFETCH(int, port);
        QFETCH(QString, text);
        QFETCH(QString, message);
        e->clickTab(id()->SSTab1(), port - 1);
        QLineEdit* b = box(field, port);
        e->type(b, text);
        // The box clicked next must differ from the one under test, or the focus would not move
        // and no check would run. It is on the same port, so no tab change gets involved.
        const QString other = field == QLatin1String("VoiceID1Set") ? QStringLiteral("CWID1Set")
                                                                    : QStringLiteral("VoiceID1Set");
        e->click(box(other, port));
        QTEST(b->text(), "shownAfter");
        // An accepted entry lets the focus go on to the box that was clicked. The lines after this
        // branch are for refused entries only.
        if (message.isEmpty()) {
            QVERIFY(e->ui.boxes.isEmpty());
            QCOMPARE(e->focus(), box(other, port));
            return;
        }
        QCOMPARE(e->ui.texts(), QStringList{message});
        QTEST(e->ui.titles().first(), "title");
        QCOMPARE(e->ui.boxes[0].request.icon, Icon::Exclamation);
        // A refused entry pulls the focus back to its own box, which stays red with the text still
        // there to correct.
        QCOMPARE(e->focus(), b);
        QVERIFY(e->isRed(b));
    }

    // A word goes in at the caret or over the selection the box had when the list was entered.
    void pickedWordGoesInAtTheCaret_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("count");
        QTest::newRow("at the start") << 0 << 0 << "CALL HELLO REPEATER" << 3;
        QTest::newRow("at the end") << 14 << 0 << "HELLO REPEATER CALL" << 3;
        // A space is added on each side that has text, without looking for one already there. With
        // the caret after HELLO the rest is " REPEATER", so CALL is followed by two spaces. The
        // selection row gets its double space the same way. Tidying waits until the box is left.
        QTest::newRow("in the middle") << 5 << 0 << "HELLO CALL  REPEATER" << 3;
        QTest::newRow("over a selection") << 0 << 5 << "CALL  REPEATER" << 2;
    }
    void pickedWordGoesInAtTheCaret() {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, result);
        e->clickTab(id()->SSTab1(), 1);
        QLineEdit* voice = box(QStringLiteral("VoiceID1Set"), 2);
        e->click(voice);
        if (length)
            voice->setSelection(start, length);
        else
            voice->setCursorPosition(start);
        // The double-click moves the focus into the list, so the window must remember the caret or
        // selection the voice box had before that.
        test::pick(*e, id()->VocabList(), QStringLiteral("CALL"));
        QCOMPARE(e->focus(), id()->VocabList());
        QCOMPARE(voice->text(), result);
        QCOMPARE(working(QStringLiteral("VoiceID1Set"), 2), result);
        QTEST(counter().toInt(), "count");
        QVERIFY(e->isRed(voice));
        QVERIFY(e->ui.boxes.isEmpty()); // the list does not check the box

        // A second pick follows the first; leaving for another box then checks and tidies.
        QFETCH(int, count);
        test::pick(*e, id()->VocabList(), QStringLiteral("ONE"));
        QCOMPARE(counter().toInt(), count + 1);
        e->click(box(QStringLiteral("CWSpeedSet"), 2));
        QVERIFY(e->ui.boxes.isEmpty());
        QVERIFY(!voice->text().contains(QStringLiteral("  ")));
        // split() keeps empty parts, so a double space left in the text would make this count too
        // high.
        QCOMPARE(voice->text().split(QLatin1Char(' ')).size(), count + 1);
    }

    void separatorRowPicksNothing() {
        QLineEdit* voice = box(QStringLiteral("VoiceID3Set"), 1);
        e->click(voice);
        QListWidgetItem* separator = separatorRow(id()->VocabList());
        QVERIFY(separator);
        doubleClick(*e, id()->VocabList(), separator);
        QCOMPARE(voice->text(), QStringLiteral("CALL"));
        // Still -1, so the double-click was not taken as an edit that happened to leave the text
        // unchanged.
        QCOMPARE(M.IDPendingEdit, -1);
    }

    void cwBoxBringsTheCwList() {
        QLineEdit* cw = box(QStringLiteral("CWID1Set"), 1);
        e->click(cw);
        QVERIFY(shown("CwList") && shown("CwLabel") && shown("CWCharLabel"));
        QVERIFY(id()->CwList()->isEnabled());
        QVERIFY(!shown("VocabList") && !shown("VocabLabel") && !shown("WordCharLabel"));
        QCOMPARE(e->window->findChild<QLabel*>(QStringLiteral("CWCharLabel"))->text(),
                 QStringLiteral("CW Characters (max 15)"));
        QCOMPARE(counter(), QStringLiteral("4"));

        // Sets the caret explicitly, because the click above places it wherever the mouse landed.
        cw->setCursorPosition(cw->text().size());
        test::pick(*e, id()->CwList(), QStringLiteral("AR"));
        QCOMPARE(cw->text(), QStringLiteral("W 1 A W AR"));
        // AR is a single entry of the list and counts as one character, so four become five
        // although two letters were added.
        QCOMPARE(counter(), QStringLiteral("5"));

        // Going straight from a CW box to a voice box swaps the lists and enables the new one.
        e->click(box(QStringLiteral("VoiceID2Set"), 1));
        QVERIFY(e->ui.boxes.isEmpty());
        QVERIFY(shown("VocabList") && id()->VocabList()->isEnabled() && !shown("CwList"));
        QCOMPARE(e->window->findChild<QLabel*>(QStringLiteral("WordCharLabel"))->text(),
                 QStringLiteral("Words  (max 22)"));
        QCOMPARE(counter(), QStringLiteral("2"));
    }

    // An ID extra alone is an unapplied change like any other choice: the guard holds it.
    void extraIsAnEditThatApplySetsItsFlagFor() {
        QComboBox* extra = e->combo(QStringLiteral("ID1ExtrasSet"), 1);
        QVERIFY(e->choose(extra, QStringLiteral("Time After ID")));
        QVERIFY(e->isRed(extra));
        // 0 rather than -1: no text box is waiting to be checked, but there is something to apply.
        QCOMPARE(M.IDPendingEdit, 0);
        M.DataSaved = true;
        e->click(e->button(QStringLiteral("Apply")));
        QCOMPARE(M.ID1Extras[1], QStringLiteral("4"));
        QVERIFY(M.ID1ExtrasChanged[1]);
        QCOMPARE(idFlagsSet(), 1);
        QVERIFY(!M.DataSaved);
        QCOMPARE(M.IDPendingEdit, -1);
    }

    void constantIDOfOnePort() {
        e->clickTab(id()->SSTab1(), 1);
        QCheckBox* constant = check(QStringLiteral("ConstantIDSet"), 2);
        e->click(constant, QPoint(6, constant->height() / 2)); // on the box, not beside it
        QCOMPARE(M.IDPendingEdit, 0);
        M.DataSaved = true;
        e->click(e->button(QStringLiteral("Apply")));
        QCOMPARE(M.ConstantID[2], QStringLiteral("1"));
        QVERIFY(M.ConstantIDChanged[2]);
        QCOMPARE(idFlagsSet(), 1);
        QVERIFY(!M.DataSaved);
        // Apply leaves the user on the tab of the port that was being edited.
        QCOMPARE(id()->SSTab1()->currentIndex(), 1);
    }

    void applyWithoutEditsFollowsTheWaitingFlags_data() {
        QTest::addColumn<bool>("flagWaiting");
        QTest::newRow("flag waiting") << true;
        QTest::newRow("no flag") << false;
    }
    void applyWithoutEditsFollowsTheWaitingFlags() {
        QFETCH(bool, flagWaiting);
        // Set straight in the model, with no edit in the window. Apply must then mark the data
        // unsaved because of the waiting flag alone, and must leave that flag set. Without a flag
        // it changes nothing.
        M.CWTone2Changed[3] = flagWaiting;
        M.DataSaved = true;
        e->click(e->button(QStringLiteral("Apply")));
        QCOMPARE(M.DataSaved, !flagWaiting);
        QCOMPARE(idFlagsSet(), flagWaiting ? 1 : 0);
    }

    // Apply checks the pending field on the tab in front, where the edit may not have been.
    void applyChecksThePendingFieldOfThePortInFront() {
        // XYZZY is not in the vocabulary, so port 2 now holds a value that cannot pass the check.
        // The window is already open and has the old value, which is why Cancel Changes is needed
        // to load this one.
        M.VoiceID1[2] = QStringLiteral("XYZZY");
        // The answer has to be queued before the click that brings up the question.
        e->ui.answer(Answer::Yes);
        e->click(e->button(QStringLiteral("CancelChanges"))); // the window takes the new model
        e->type(box(QStringLiteral("VoiceID1Set"), 1), QStringLiteral("CALL"));
        e->clickTab(id()->SSTab1(), 1);
        QCOMPARE(id()->ids().CurrentPort, 2);
        // The pending edit is the valid CALL on port 1, but port 2 is in front, so its XYZZY is
        // the value that gets checked.
        e->window->DoApply();
        QCOMPARE(e->ui.titles(),
                 (QStringList{"ID CANCEL CHANGES", "Voice ID1 Port 2", "APPLY FAIL"}));
        QCOMPARE(e->ui.texts().last(), QStringLiteral("Changes were NOT applied due to errors"));
        QCOMPARE(e->focus(), box(QStringLiteral("VoiceID1Set"), 2));
        // A failed Apply writes nothing, not even the valid entry on port 1, and the edit stays
        // pending.
        QCOMPARE(M.VoiceID1[1], QStringLiteral("HELLO REPEATER"));
        QCOMPARE(M.IDPendingEdit, 1);
    }

    void cancelChangesAsksAndRestoresEveryPort() {
        e->type(box(QStringLiteral("VoiceID2Set"), 1), QStringLiteral("call"));
        e->clickTab(id()->SSTab1(), 2);
        e->type(box(QStringLiteral("CWSpeedSet"), 3), QStringLiteral("30"));
        // One answer for each of the two clicks on Cancel Changes: No keeps the edits, then Yes
        // drops them.
        e->ui.answers({Answer::No, Answer::Yes});
        e->click(e->button(QStringLiteral("CancelChanges")));
        QCOMPARE(e->ui.titles(), QStringList{"ID CANCEL CHANGES"});
        QCOMPARE(e->ui.texts().first(),
                 QStringLiteral("This will cancel all ID changes made to all ports since your "
                                "last ID 'Apply' or 'Cancel'\r\n\r\nYes to proceed, No to return "
                                "to editing without cancelling"));
        QVERIFY(e->isRed(box(QStringLiteral("VoiceID2Set"), 1)));
        // After No the edits on both ports remain, and the number is that of the speed box, the
        // last one typed in.
        QCOMPARE(M.IDPendingEdit, 6);

        e->click(e->button(QStringLiteral("CancelChanges")));
        QCOMPARE(box(QStringLiteral("VoiceID2Set"), 1)->text(), QStringLiteral("ONE TWO"));
        QCOMPARE(box(QStringLiteral("CWSpeedSet"), 3)->text(), QStringLiteral("20"));
        QVERIFY(e->allBlack());
        QCOMPARE(M.IDPendingEdit, -1);
        // The reload covers ports out of sight as well, yet the tab in front stays where it was.
        QCOMPARE(id()->SSTab1()->currentIndex(), 2);
        QCOMPARE(idFlagsSet(), 0);
    }
};

// The moc include has to come after the class, because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestIDWindow)
#include "test_id_window.moc"
