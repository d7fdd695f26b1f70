// The sound card's output over a scripted sound server that plays in real time and records what
// its device played: a server that runs dry in front of a key, one that stalls, one whose
// answers come late, one that goes away and comes back, one that holds up the output's thread.
// A key cut or lost fails the transmission at once: nothing of it is handed over after the cut
// (neither the rest of the command nor its terminator), the transmitter drops, the box tells
// with the advice for what the output saw, and the item is still to be sent; a clean run raises
// no alarm. The stream is kept open for the tones whether or not a sound is asked for.

#include "link/adapters/sound_output.h"
#include "link/dtmf.h"
#include "link/tone.h"
#include "link/ttpad.h"
#include "link/upload_dialog.h"
#include "model/system_error.h"
#include "model/tables/program_init.h"
#include "tests/link/dtmf_decoder.h"
#include "tests/link/scripted_server.h"
#include "tests/link/upload_fixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QtEndian>

#include <functional>

using namespace kvx;

namespace {

QString keysHeard(test::ServerScript& script) {
    QMutexLocker lock(&script.mutex);
    QList<float> left;
    for (qsizetype at = 0; at + 4 <= script.heard.size(); at += 4)
        left.append(qFromLittleEndian<qint16>(script.heard.constData() + at) / 32768.0f);
    return test::keysOf(test::decodeDtmf(left, 8000));
}

void setUpRadio() {
    M.ComPort = 0;
    M.DTMFComPort = 3;
    M.WhichSend = 1;
    M.TxTemp = 0;
    M.DTMFDigitDelay = 0;
    // Short codes: fewer keys, each with its real gap.
    M.CurrentPortUnlock[1] = QStringLiteral("1");
    M.Lock = QStringLiteral("2");
    test::setEveryChangeFlag(false);
    M.HangTimeChanged[1] = true;
}

// The keys the upload of the rig plays, recorded without sound.
QString keysOfTheUpload() {
    test::TestHome home;
    test::ManualClock clock;
    test::ScriptedUi ui;
    test::FakePttPort ptt;
    test::AirRecorder air{&ptt};
    M = SettingsModel{};
    test::loadUploadDatabase(home);
    setUpRadio();
    test::NullView view;
    UpdateForm form(view);
    form.Update_Click();
    return air.keys();
}

// The fixture database in DTMF mode with one item changed, played through the output. The
// clock is the real one: the keys' gaps are silence on the stream.
struct Rig {
    test::TestHome home;
    test::ScriptedUi ui;
    test::FakePttPort ptt;
    test::ServerScript script;
    std::unique_ptr<SoundCardOutput> made;
    SoundCardOutput& out;
    QList<bool> keyedAtBox;
    QString errorBox; // the text of the last system error box
    // setUp scripts the server before the output first reaches it.
    explicit Rig(const std::function<void(test::ServerScript&)>& setUp = {})
        : made([&] {
              if (setUp) setUp(script);
              return std::make_unique<SoundCardOutput>(
                  std::make_unique<test::ScriptedServer>(&script));
          }()),
          out(*made) {
        M = SettingsModel{};
        test::loadUploadDatabase(home);
        setUpRadio();
        setAudio(&out);
        ui.onBox = [this](const MessageBoxRequest&) { keyedAtBox.append(ptt.keyed()); };
    }
    ~Rig() { setAudio(nullptr); }

    // Runs the upload; true when it succeeded.
    bool upload() {
        test::NullView view;
        UpdateForm form(view);
        form.Update_Click();
        const QStringList titles = ui.titles();
        const bool told = titles.contains(QLatin1String(SystemErrorTitle));
        const bool success = titles.contains(QStringLiteral("Selective Update"));
        [&] {
            QVERIFY(!ptt.isOpen());
            QVERIFY2(!keyedAtBox.contains(true), "a box waited while the transmitter was keyed");
            QCOMPARE(told, !success);
            errorBox =
                told ? ui.texts().at(titles.indexOf(QLatin1String(SystemErrorTitle))) : QString();
            if (told)
                QVERIFY(errorBox.contains(QStringLiteral(
                    "Error = Device I/O error: the sound output did not play the tones")));
        }();
        ui.boxes.clear();
        keyedAtBox.clear();
        return success;
    }
};

} // namespace

class TestAudioOutput : public QObject {
    Q_OBJECT
    QString all_; // the keys of the upload

private Q_SLOTS:
    void initTestCase() {
        InitProgram();
        all_ = keysOfTheUpload();
        QVERIFY(all_.size() > 20);
    }

    // A clean run, also when the server's answers reach the output late: no alarm.
    void cleanRun_data() {
        QTest::addColumn<int>("reportDelayMs");
        QTest::newRow("answers at once") << 0;
        QTest::newRow("answers 50 ms late") << 50;
        // As a sound server under heavy load answers now and then: a key waits for the answer
        // on the one before, and is not taken for lost.
        QTest::newRow("answers 200 ms late") << 200;
    }
    void cleanRun() {
        QFETCH(int, reportDelayMs);
        Rig rig;
        rig.script.reportDelayMs = reportDelayMs;
        QVERIFY(rig.upload());
        QCOMPARE(keysHeard(rig.script), all_);
        QVERIFY(!M.HangTimeChanged[1]);
        QCOMPARE(rig.out.firstFoundCut(1), 0);
    }

    // A write that reaches the server after its place (the server was slow to take it in): the
    // server runs dry in front of the key and says so. Nothing more of the transmission is
    // handed over; the item is still to be sent.
    void serverRunsDryAtAKey_data() {
        QTest::addColumn<int>("sound");
        QTest::newRow("the unlock code's first key") << 1;
        QTest::newRow("a key in the middle of a command") << 6;
        QTest::newRow("a command's terminator") << 10;
    }
    void serverRunsDryAtAKey() {
        QFETCH(int, sound);
        Rig rig;
        rig.script.lateSound = sound;
        rig.script.lateMs = 400;
        QVERIFY(!rig.upload());
        QVERIFY(M.HangTimeChanged[1]);
        checkNothingAfterTheCut(rig, sound);
        QVERIFY(rig.out.firstFoundCut(1) != 0 && rig.out.firstFoundCut(1) <= sound);
    }

    // A server that stops taking sound (and answering) in the middle of a key is found within
    // a key: at most one more sound is handed over while it stalls, and what it held of the
    // transmission beyond the cut is not played when it goes on.
    void serverStalls() {
        Rig rig;
        rig.script.stallAtSound = 6;
        rig.script.stallMs = 1000;
        QVERIFY(!rig.upload());
        QVERIFY(M.HangTimeChanged[1]);
        QVERIFY2(rig.script.soundsWrittenInStall <= 1,
                 qPrintable(QString::number(rig.script.soundsWrittenInStall)));
        QTest::qWait(1200); // what the server plays once it goes on
        checkNothingAfterTheCut(rig, 6);
        QCOMPARE(rig.out.firstFoundCut(1), 6);
    }

    // The server goes away in the middle of an upload: the upload fails at once with the box.
    // While it is away, with the program's event loop running, a transmission fails at once;
    // once it is back, the next one plays.
    void serverGoesAwayAndComesBack() {
        Rig rig;
        rig.script.awayAtSound = 5;
        QElapsedTimer took;
        took.start();
        QVERIFY(!rig.upload());
        QVERIFY(M.HangTimeChanged[1]);
        QVERIFY(took.elapsed() < 5000);
        QTest::qWait(300);

        took.start();
        QVERIFY(!rig.upload());
        QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
        {
            QMutexLocker lock(&rig.script.mutex);
            rig.script.away = false;
            rig.script.heard.clear();
        }
        QTest::qWait(300);
        QVERIFY(rig.upload());
        QCOMPARE(keysHeard(rig.script), all_);
        QVERIFY(!M.HangTimeChanged[1]);
    }

    // The box's advice fits what the output saw: the program held up (its thread did not run
    // while the queued silence ran out), the server gone in the middle, no server at all, or a
    // server that ran dry by itself.
    void theBoxTellsTheCause_data() {
        QTest::addColumn<int>("holdAtSound");
        QTest::addColumn<int>("awayAtSound");
        QTest::addColumn<bool>("noServer");
        QTest::addColumn<int>("lateSound");
        QTest::addColumn<QString>("advice");
        QTest::newRow("the program held up")
            << 6 << -1 << false << -1 << QStringLiteral("The program was held up");
        QTest::newRow("the server went away")
            << -1 << 5 << false << -1 << QStringLiteral("The sound server went away");
        QTest::newRow("no sound server")
            << -1 << -1 << true << -1 << QStringLiteral("No sound server was found");
        QTest::newRow("the server ran dry")
            << -1 << -1 << false << 6 << QStringLiteral("not held by another program");
    }
    void theBoxTellsTheCause() {
        QFETCH(int, holdAtSound);
        QFETCH(int, awayAtSound);
        QFETCH(bool, noServer);
        QFETCH(int, lateSound);
        QFETCH(QString, advice);
        Rig rig([&](test::ServerScript& s) {
            s.holdAtSound = holdAtSound;
            s.holdMs = int(SoundCardOutput::LatencyUs / 1000) + 400;
            s.awayAtSound = awayAtSound;
            s.away = noServer;
            s.lateSound = lateSound;
            s.lateMs = 400;
        });
        QVERIFY(!rig.upload());
        QVERIFY(M.HangTimeChanged[1]);
        QVERIFY2(rig.errorBox.contains(advice), qPrintable(rig.errorBox));
        for (const QString& other : {QStringLiteral("The program was held up"),
                                     QStringLiteral("The sound server went away"),
                                     QStringLiteral("No sound server was found"),
                                     QStringLiteral("not held by another program")})
            if (other != advice) QVERIFY2(!rig.errorBox.contains(other), qPrintable(rig.errorBox));
    }

    // In DTMF mode the stream for the tones is open before any sound is asked for, and is opened
    // again, without a sound, after a sound of another format and once a server that went away
    // is back.
    void theStreamIsKeptReady() {
        Rig rig;
        UpdateKeysReady();
        QTRY_COMPARE_WITH_TIMEOUT(rig.script.streamsOpened.load(), 1, 5000);
        QVERIFY(rig.out.playWav(test::DualToneWav(11025, 8, 852, 1633, 0.4, 0.15)));
        QTRY_COMPARE_WITH_TIMEOUT(rig.script.streamsOpened.load(), 3, 5000);
        {
            QMutexLocker lock(&rig.script.mutex);
            rig.script.away = true;
        }
        QTest::qWait(300);
        {
            QMutexLocker lock(&rig.script.mutex);
            rig.script.away = false;
        }
        QTRY_COMPARE_WITH_TIMEOUT(rig.script.streamsOpened.load(), 4, 5000);
        const int before = RefusedTones();
        PlayDTMFDigit(QStringLiteral("5"));
        QCOMPARE(RefusedTones(), before);
        QCOMPARE(rig.script.streamsOpened.load(), 4);
    }

    // On the serial link no key comes unasked: nothing is held at the sound server until a
    // sound is asked for, or the test pad is opened; it is held again in DTMF mode.
    void onlyKeysThatMayComeKeepItReady() {
        Rig rig;
        M.ComPort = 1;
        UpdateKeysReady();
        QTest::qWait(300);
        QCOMPARE(rig.script.streamsOpened.load(), 0);
        {
            TestPad pad;
            QTRY_COMPARE_WITH_TIMEOUT(rig.script.streamsOpened.load(), 1, 5000);
        }
        rig.out.playWav(test::DualToneWav(11025, 8, 852, 1633, 0.4, 0.15));
        QTRY_COMPARE_WITH_TIMEOUT(rig.script.streamsOpened.load(), 2, 5000);
        QTest::qWait(300);
        QCOMPARE(rig.script.streamsOpened.load(), 2); // not opened again for the tones
        M.ComPort = 0;
        UpdateKeysReady();
        QTRY_COMPARE_WITH_TIMEOUT(rig.script.streamsOpened.load(), 3, 5000);
    }

    // Single keys outside a transmission share one stream, which the first key opened; each
    // returns once it has been heard.
    void singleKeysShareOneStream() {
        Rig rig;
        for (QChar k : QStringLiteral("1#5")) {
            const int before = RefusedTones();
            PlayDTMFDigit(QString(k));
            QCOMPARE(RefusedTones(), before);
            QVERIFY(!rig.out.isPlaying());
        }
        QCOMPARE(rig.script.streamsOpened.load(), 1);
        QCOMPARE(keysHeard(rig.script), QStringLiteral("1#5"));
        QVERIFY(rig.ui.titles().isEmpty());
    }

    // A transmission found cut refuses its later keys at once, without their wait, until it
    // ends; the next transmission plays.
    void aCutTransmissionRefusesAtOnce() {
        Rig rig;
        rig.script.lateSound = 2;
        rig.script.lateMs = 400;
        KeyTransmitter(true);
        const ToneWatch tones;
        for (QChar k : QStringLiteral("12345")) PlayDTMFDigit(QString(k));
        QTRY_VERIFY_WITH_TIMEOUT(rig.out.sessionCut(), 2000);
        QElapsedTimer took;
        took.start();
        for (int i = 0; i < 20; ++i) PlayDTMFDigit(QStringLiteral("9"));
        QVERIFY2(took.elapsed() < 200, qPrintable(QString::number(took.elapsed())));
        KeyTransmitter(false);
        QVERIFY(tones.refused());
        QVERIFY(!rig.out.sessionCut());
        {
            QMutexLocker lock(&rig.script.mutex);
            rig.script.heard.clear();
        }
        KeyTransmitter(true);
        const ToneWatch next;
        for (QChar k : QStringLiteral("*7#")) PlayDTMFDigit(QString(k));
        KeyTransmitter(false);
        QVERIFY(!next.refused());
        QCOMPARE(keysHeard(rig.script), QStringLiteral("*7#"));
    }

private:
    // The keys heard are those before the cut, perhaps with a piece of the cut key: nothing
    // after it, so no command is completed by a later key or its terminator.
    void checkNothingAfterTheCut(Rig& rig, int sound) {
        const QString heard = keysHeard(rig.script);
        QVERIFY2(heard.size() <= sound && all_.startsWith(heard),
                 qPrintable(heard + QStringLiteral(" of ") + all_));
    }
};

QTEST_MAIN(TestAudioOutput)
#include "test_audio_output.moc"
