// The Courtesy Tones window through its real widgets: the tone selector, segment boxes and
// their checks, Apply and its segment flags, Cancel Changes, and the preview as it sounds.

#include "editors/courtesy/widgets/courtesy_window.h"
#include "model/tables/program_init.h"
#include "tests/editors/window_driver.h"
#include "tests/link/dtmf_decoder.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_audio.h"

#include <cmath>
#include <cstring>

using namespace kvx;
using namespace kvx::test;

namespace {

using Values = TextArray<10> ControllerSettings::*;
// Pointers to members let loops reach fields that have separate names. The arrays count from 0
// while segments and tones count from 1, hence the s - 1 and k - 1 where they are used.
const Values Delays[4] = {&ControllerSettings::Delay1, &ControllerSettings::Delay2,
                          &ControllerSettings::Delay3, &ControllerSettings::Delay4};
const Values Durations[4] = {&ControllerSettings::Dur1, &ControllerSettings::Dur2,
                             &ControllerSettings::Dur3, &ControllerSettings::Dur4};
// Two tones go with each segment: Tone1 and Tone2 with segment 1, up to Tone7 and Tone8 with
// segment 4.
const Values Tones[8] = {&ControllerSettings::Tone1, &ControllerSettings::Tone2,
                         &ControllerSettings::Tone3, &ControllerSettings::Tone4,
                         &ControllerSettings::Tone5, &ControllerSettings::Tone6,
                         &ControllerSettings::Tone7, &ControllerSettings::Tone8};

// Tone i, segment s: delay s*100+i ms, duration 500+s*10+i ms, tones 400+k*100+i Hz.
void loadCourtesyModel() {
    // The 160 values all differ: delays run from 101 to 410, durations from 511 to 550, and tones
    // from 501 to 510 and then from 601 upwards. Tone 3, for example, has Delay2 203, Dur2 523 and
    // Tone1 503, so a mixed-up field or index cannot pass unnoticed.
    ClearAllData();
    for (int i = 1; i <= 10; ++i) {
        for (int s = 1; s <= 4; ++s) {
            (M.*Delays[s - 1])[i] = QString::number(s * 100 + i);
            (M.*Durations[s - 1])[i] = QString::number(500 + s * 10 + i);
        }
        for (int k = 1; k <= 8; ++k) (M.*Tones[k - 1])[i] = QString::number(400 + k * 100 + i);
    }
    M.DatFileLoaded = true;
}

// Counts the flags over all ten tones and four segments. A test that finds its own flag set and a
// count of 1 has shown that no other flag was set.
int segmentFlagsSet() {
    int n = 0;
    for (int i = 1; i <= 10; ++i)
        n += M.CTSegment1Changed[i] + M.CTSegment2Changed[i] + M.CTSegment3Changed[i] +
             M.CTSegment4Changed[i];
    return n;
}

// Share of a sound's energy at one frequency: 1 for a pure tone there, 0.5 for each of two
// equal tones.
double share(const QList<float>& x, int rate, double f) {
    // This is the Goertzel recurrence, which gives the power at one frequency without a full
    // transform. The factor c depends on the sample rate, so the rate must be the one the sound
    // was made with.
    const double c = 2 * std::cos(2 * M_PI * f / rate);
    double s1 = 0, s2 = 0, energy = 0;
    for (float v : x) {
        const double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
        energy += double(v) * v;
    }
    // A sine of amplitude A over N samples has power A*A*N*N/4 here and energy A*A*N/2, so the
    // factor 2 makes the result 1. An empty or silent sound gives 0/0, which is not a number and
    // fails the comparison in verifySound().
    return 2 * (s1 * s1 + s2 * s2 - c * s1 * s2) / (x.size() * energy);
}

// Two frequencies in Hz, in either order, and the length in milliseconds.
struct Heard {
    int first, second, ms;
};

// Checks one played sound: two tones at these frequencies, this long.
void verifySound(const QByteArray& wav, const Heard& expected) {
    int rate = 0;
    const QList<float> x = samplesFromWav(wav, &rate);
    // The length check divides by the rate, so it must be known first. A failed QVERIFY leaves
    // only this helper: the test is marked as failed, but the caller goes on to the next sound.
    QVERIFY(rate > 0);
    // At 8000 samples a second, for example, 2000 samples are 250 ms; a difference of 1 ms is
    // allowed for rounding.
    QVERIFY2(std::abs(x.size() * 1000.0 / rate - expected.ms) <= 1.0,
             qPrintable(QStringLiteral("%1 samples").arg(x.size())));
    // Equal frequencies are counted once, as adding the same share twice would let a sound with
    // only half its energy there pass.
    const double heard = expected.first == expected.second
                             ? share(x, rate, expected.first)
                             : share(x, rate, expected.first) + share(x, rate, expected.second);
    QVERIFY2(heard > 0.95, qPrintable(QStringLiteral("%1 and %2 Hz carry %3")
                                          .arg(expected.first)
                                          .arg(expected.second)
                                          .arg(heard)));
}

} // namespace

// Each test gets a new window on the generated values, with tone 1 on show. Tests edit through the
// widgets and then read M, where an edit may appear only after Apply; the preview tests read what
// the recording clock and audio have collected.
class TestCourtesyWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowDriver> e;

    // The cast relies on init() having opened EditorId::Courtesy.
    CourtesyWindow* courtesy() const { return static_cast<CourtesyWindow*>(e->window.get()); }
    QLineEdit* box(const QString& name) const { return e->box(name); }
    QComboBox* tone() const { return e->combo(QStringLiteral("CTSet"), 1); }

private Q_SLOTS:
    void initTestCase() { InitProgram(); }
    void init() {
        loadCourtesyModel();
        // A leftover value set before the window opens, so that the load test can see it replaced
        // by -1.
        M.CourtesyPendingEdit = 4;
        e = std::make_unique<WindowDriver>(EditorId::Courtesy);
    }
    // Destroys the old window before the next init() changes the model under it.
    void cleanup() { e.reset(); }

    void loadShowsToneOneOfThePoolAllBlack() {
        QCOMPARE(e->window->windowTitle(), QStringLiteral("Courtesy Tones"));
        QCOMPARE(M.CourtesyPendingEdit, -1);
        QTabWidget* tabs = courtesy()->SSTab1();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Courtesy Tone Pool"));
        QCOMPARE(tabs->currentIndex(), 0);
        // The tone pool is the only page that can be used; the other two tabs are present but
        // disabled.
        QVERIFY(!tabs->isTabEnabled(1) && !tabs->isTabEnabled(2));
        QCOMPARE(tone()->count(), 10);
        QCOMPARE(tone()->currentText(), QStringLiteral("1"));
        QCOMPARE(box("Delay3Set")->text(), QStringLiteral("301"));
        QCOMPARE(box("Dur4Set")->text(), QStringLiteral("541"));
        QCOMPARE(box("Tone6Set")->text(), QStringLiteral("1001"));
        QVERIFY(e->allBlack());
        QVERIFY(e->ui.boxes.isEmpty());
    }

    // Rows come from both sides of the limits: 10001 and 10000 for times, 3501 and 3500 for tones.
    // An empty message means the value is accepted.
    void outOfRangeWarnsAndKeepsTheFocus_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("delay 1") << "Delay1Set"
                                 << "10001"
                                 << "Delay invalid, must be between 0 and 10000"
                                 << "WhichPort 1: Delay1";
        QTest::newRow("duration 3") << "Dur3Set"
                                    << "10001"
                                    << "Duration invalid, must be between 0 and 10000"
                                    << "WhichPort 1: Dur3";
        QTest::newRow("tone 6") << "Tone6Set"
                                << "3501"
                                << "Tone invalid, must be between 0 and 3500"
                                << "WhichPort 1: Tone6";
        QTest::newRow("tone 1 top") << "Tone1Set"
                                    << "3500"
                                    << ""
                                    << "";
        QTest::newRow("delay 4 top") << "Delay4Set"
                                     << "10000"
                                     << ""
                                     << "";
    }
    void outOfRangeWarnsAndKeepsTheFocus() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QLineEdit* b = box(field);
        e->type(b, text);
        QCOMPARE(b->text(), text);
        // The red colour marks a difference from the model and appears while typing, before the
        // range is checked.
        QVERIFY(e->isRed(b));
        // None of the rows edits Dur1Set, so this click takes the focus out of the box under test
        // and starts its check.
        e->click(box(QStringLiteral("Dur1Set")));
        if (message.isEmpty()) {
            QVERIFY(e->ui.boxes.isEmpty());
            QCOMPARE(e->focus(), box(QStringLiteral("Dur1Set")));
            return;
        }
        QCOMPARE(e->ui.texts(), QStringList{message});
        QTEST(e->ui.titles().first(), "title");
        QCOMPARE(e->ui.boxes[0].request.icon, Icon::Exclamation);
        QCOMPARE(e->focus(), b);

        // Apply cannot run past it; once corrected it does.
        e->click(e->button(QStringLiteral("Apply")));
        // The second box is the same check running again as the click on Apply tries to leave the
        // field.
        QCOMPARE(e->ui.boxes.size(), 2);
        QCOMPARE(e->focus(), b);
        QVERIFY(!segmentFlagsSet());
    }

    void emptiedBoxBecomesZeroWhenLeft() {
        QLineEdit* dur = box(QStringLiteral("Dur1Set"));
        e->type(dur, QString());
        e->click(box(QStringLiteral("Tone1Set")));
        QCOMPARE(dur->text(), QStringLiteral("0"));
        QVERIFY(e->isRed(dur));
        // The number follows the box edited last: 5 for Dur1 here, 6 for Dur2, 13 for Tone5 and 14
        // for Tone6 in the tests below.
        QCOMPARE(M.CourtesyPendingEdit, 5);
        QVERIFY(e->ui.boxes.isEmpty());
    }

    // An edit waits while other tones are shown; Apply flags just its segment of its tone.
    void editOfAnotherToneWaitsRedAndSetsOnlyItsSegmentFlag() {
        QVERIFY(e->choose(tone(), QStringLiteral("3")));
        // 500 + 2*10 + 3 gives 523 for tone 3; tone 5 shows 525 in the same box further down.
        QCOMPARE(box(QStringLiteral("Dur2Set"))->text(), QStringLiteral("523"));
        e->type(box(QStringLiteral("Dur2Set")), QStringLiteral("777"));
        QCOMPARE(M.CourtesyPendingEdit, 6);

        QVERIFY(e->choose(tone(), QStringLiteral("5")));
        QCOMPARE(box(QStringLiteral("Dur2Set"))->text(), QStringLiteral("525"));
        QVERIFY(e->allBlack());
        QCOMPARE(M.CourtesyPendingEdit, 6); // choosing a tone is not an edit

        QVERIFY(e->choose(tone(), QStringLiteral("3")));
        QCOMPARE(box(QStringLiteral("Dur2Set"))->text(), QStringLiteral("777"));
        QVERIFY(e->isRed(box(QStringLiteral("Dur2Set"))));
        // Colour is decided box by box, so an edit to one duration leaves the others of the same
        // tone black.
        QVERIFY(!e->isRed(box(QStringLiteral("Dur1Set"))));

        M.DataSaved = true;
        e->click(e->button(QStringLiteral("Apply")));
        QVERIFY(e->ui.boxes.isEmpty());
        QCOMPARE(M.Dur2[3], QStringLiteral("777"));
        QVERIFY(M.CTSegment2Changed[3]);
        QCOMPARE(segmentFlagsSet(), 1);
        QVERIFY(!M.DataSaved);
        QCOMPARE(M.CourtesyPendingEdit, -1);
        // Apply keeps the chosen tone on show, now with the applied value in black.
        QCOMPARE(tone()->currentText(), QStringLiteral("3"));
        QCOMPARE(box(QStringLiteral("Dur2Set"))->text(), QStringLiteral("777"));
        QVERIFY(e->allBlack());
    }

    // The segment of tone k is (k + 1) / 2 in whole numbers: 2 for Tone3, 4 for Tone8 and 1 for
    // Tone2. A delay carries the number of its own segment.
    void changedToneSetsTheFlagOfItsSegment_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("segment");
        QTest::newRow("tone 3") << "Tone3Set" << 2;
        QTest::newRow("tone 8") << "Tone8Set" << 4;
        QTest::newRow("delay 3") << "Delay3Set" << 3;
        QTest::newRow("tone 2") << "Tone2Set" << 1;
    }
    void changedToneSetsTheFlagOfItsSegment() {
        QFETCH(QString, field);
        QFETCH(int, segment);
        QVERIFY(e->choose(tone(), QStringLiteral("7")));
        // 1234 is valid both as a delay and as a tone, and lies above all the generated values, so
        // it is a change in whichever box the row names.
        e->type(box(field), QStringLiteral("1234"));
        e->click(e->button(QStringLiteral("Apply")));
        FlagArray<10> ChangeFlags::*const flags[4] = {
            &ChangeFlags::CTSegment1Changed, &ChangeFlags::CTSegment2Changed,
            &ChangeFlags::CTSegment3Changed, &ChangeFlags::CTSegment4Changed};
        // The flag is looked up under tone 7, the one chosen above, and the count then rules out a
        // second flag.
        QVERIFY((M.*flags[segment - 1])[7]);
        QCOMPARE(segmentFlagsSet(), 1);
    }

    // An Apply that changes nothing still leaves the model unsaved while a segment waits for
    // an upload, and leaves it alone otherwise.
    void applyWithoutChangesFollowsTheWaitingFlags_data() {
        QTest::addColumn<bool>("flagWaiting");
        QTest::newRow("flag waiting") << true;
        QTest::newRow("no flag") << false;
    }
    void applyWithoutChangesFollowsTheWaitingFlags() {
        QFETCH(bool, flagWaiting);
        // Tone 9 is not on show, so Apply has to look at the flags of all tones and not just the
        // visible one.
        M.CTSegment4Changed[9] = flagWaiting;
        M.DataSaved = true;
        e->click(e->button(QStringLiteral("Apply")));
        QCOMPARE(M.DataSaved, !flagWaiting);
        // Apply neither clears the waiting flag nor sets one of its own.
        QCOMPARE(segmentFlagsSet(), flagWaiting ? 1 : 0);
        QCOMPARE(M.CourtesyPendingEdit, -1);
    }

    void cancelChangesAsksAndRestores() {
        QLineEdit* b = box(QStringLiteral("Tone5Set"));
        e->type(b, QStringLiteral("99999"));
        // The first click is answered No and keeps the edit; the second is answered Yes and drops
        // it.
        e->ui.answers({Answer::No, Answer::Yes});
        e->click(e->button(QStringLiteral("CancelChanges")));
        QCOMPARE(e->ui.titles(), QStringList{"COURTESY TONE CANCEL CHANGES"});
        QCOMPARE(e->ui.texts().first(),
                 QStringLiteral("This will cancel all Courtesy Tone changes made since your last "
                                "Courtesy Tone 'Apply' or Courtesy Tone 'Cancel Changes'\r\n\r\n"
                                "Yes to proceed, No to return to editing without cancelling"));
        QCOMPARE(e->ui.boxes[0].request.buttons, Buttons::YesNo);
        QCOMPARE(b->text(), QStringLiteral("99999"));
        QVERIFY(e->isRed(b));
        QCOMPARE(M.CourtesyPendingEdit, 13);

        e->click(e->button(QStringLiteral("CancelChanges")));
        QCOMPARE(e->ui.boxes.size(), 2); // no warning on the way
        // 400 + 5*100 + 1, the value Tone5 of tone 1 was loaded with.
        QCOMPARE(b->text(), QStringLiteral("901"));
        QVERIFY(!e->isRed(b));
        QCOMPARE(M.CourtesyPendingEdit, -1);
        QCOMPARE(M.Tone5[1], QStringLiteral("901"));
        QCOMPARE(segmentFlagsSet(), 0);
    }

    // The tone on show, as edited: each segment's delay, then its two tones for its duration.
    void previewPlaysTheToneOnShowAsEdited() {
        // Neither object is handed to the window; it is enough that they exist while Preview runs.
        // They record the waits and the sounds, so the test does not have to sit through a delay
        // of ten seconds.
        ManualClock clock;
        RecordingAudio audio;
        M.Delay1[2] = QStringLiteral("0");
        M.Dur1[2] = QStringLiteral("250");
        M.Tone1[2] = QStringLiteral("440");
        M.Tone2[2] = QStringLiteral("880");
        M.Delay2[2] = QStringLiteral("40");
        // A full second gives the 1 Hz tone one whole cycle. The other frequencies also fit a
        // whole number of cycles into their durations, such as 110 cycles of 440 Hz in 250 ms, so
        // the shares of two tones add up to nearly 1.
        M.Dur2[2] = QStringLiteral("1000");
        M.Tone3[2] = QStringLiteral("0"); // sounded as 1 Hz
        M.Tone4[2] = QStringLiteral("800");
        M.Delay3[2] = QStringLiteral("0");
        M.Dur3[2] = QStringLiteral("500");
        M.Tone5[2] = QStringLiteral("1000");
        M.Tone6[2] = QStringLiteral("1000");
        M.Delay4[2] = QStringLiteral("10000");
        M.Dur4[2] = QStringLiteral("100");
        M.Tone7[2] = QStringLiteral("3500");
        M.Tone8[2] = QStringLiteral("1200");
        // The open window still holds the values it loaded, so without this the preview would play
        // those.
        e->window->CancelChanges_Click(); // answered Yes: the window takes the new model
        QVERIFY(e->choose(tone(), QStringLiteral("2")));
        // The model keeps 1000 here, so the 2000 Hz expected in the third sound can only come from
        // the edited box.
        e->type(box(QStringLiteral("Tone6Set")), QStringLiteral("2000"));

        e->click(e->button(QStringLiteral("Preview")));
        // One wait for each segment, with delays of 0 passed on too; the durations of the sounds
        // are not among them.
        QCOMPARE(clock.sleeps, (QList<int>{0, 40, 0, 10000}));
        QCOMPARE(audio.wavs.size(), 4);
        verifySound(audio.wavs[0], {440, 880, 250});
        verifySound(audio.wavs[1], {1, 800, 1000});
        verifySound(audio.wavs[2], {1000, 2000, 500});
        verifySound(audio.wavs[3], {3500, 1200, 100});
        QCOMPARE(M.Tone6[2], QStringLiteral("1000")); // heard, not applied
        // Playing the tone leaves the edit waiting for Apply or Cancel Changes.
        QCOMPARE(M.CourtesyPendingEdit, 14);
    }

    // The click on Preview takes the focus from a box holding 20000, above the limit of 10000. The
    // warning stops the preview before its first wait, so both recordings stay empty.
    void previewChecksTheBoxBeingLeftFirst() {
        ManualClock clock;
        RecordingAudio audio;
        e->type(box(QStringLiteral("Delay2Set")), QStringLiteral("20000"));
        e->click(e->button(QStringLiteral("Preview")));
        QCOMPARE(e->ui.titles(), QStringList{"WhichPort 1: Delay2"});
        QVERIFY(audio.wavs.isEmpty());
        QVERIFY(clock.sleeps.isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need; the .moc include must follow the
// class because its Q_OBJECT is in this .cpp.
QTEST_MAIN(TestCourtesyWindow)
#include "test_courtesy_window.moc"
