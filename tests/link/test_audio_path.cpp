// The real sound path: a command played through the sound server's client library into a
// private null sink of the sound server, recorded from its monitor and decoded. Skipped when no
// sound server is reachable.

#include "link/adapters/sound_output.h"
#include "link/dtmf.h"
#include "link/dtmf_senders.h"
#include "model/settings_model.h"
#include "tests/link/dtmf_decoder.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/support/scripted_ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace kvx;

namespace {

QString run(const QString& program, const QStringList& args, bool* ok) {
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestAudioPath : public QObject {
    Q_OBJECT
    QString sink_;
    QString module_;
    QProcess recorder_;

private Q_SLOTS:
    void initTestCase() {
        bool ok = false;
        run(QStringLiteral("pactl"), {QStringLiteral("info")}, &ok);
        if (!ok) QSKIP("no sound server reachable");
        // A sink of our own, so that nothing else played on this machine reaches the recording.
        sink_ = QStringLiteral("kvx_dtmf_%1").arg(QCoreApplication::applicationPid());
        module_ = run(QStringLiteral("pactl"),
                      {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                       QStringLiteral("sink_name=") + sink_},
                      &ok);
        if (!ok) QSKIP("the sound server refused a null sink");
        QTRY_VERIFY_WITH_TIMEOUT(
            run(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}, &ok)
                .contains(sink_),
            5000);
    }

    void cleanupTestCase() {
        if (recorder_.state() != QProcess::NotRunning) {
            recorder_.kill();
            recorder_.waitForFinished(2000);
        }
        bool ok = false;
        if (!module_.isEmpty())
            run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module_}, &ok);
    }

    void keysThroughTheSoundCard() {
        recorder_.start(QStringLiteral("parec"),
                        {QStringLiteral("-d"), sink_ + QStringLiteral(".monitor"),
                         QStringLiteral("--format=s16le"), QStringLiteral("--rate=8000"),
                         QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
        QVERIFY(recorder_.waitForStarted(3000));
        QByteArray recorded;
        QTRY_VERIFY_WITH_TIMEOUT((recorded += recorder_.readAllStandardOutput()).size() > 800,
                                 5000);

        // A keyed transmission: unlock, one command, lock; then a key on its own.
        test::FakePttPort ptt;
        M = SettingsModel{};
        ClearAllData();
        M.ComPort = 0;
        M.DTMFDigitDelay = 0; // the keys still get their silence between them
        M.CurrentPortUnlock[1] = QStringLiteral("12");
        M.Lock = QStringLiteral("9");
        M.Terminator = QStringLiteral("#");
        M.TimeOut[2] = QStringLiteral("180");
        {
            SoundCardOutput out(sink_.toUtf8());
            setAudio(&out);
            KeyTransmitter(true);
            SendUnlockCode(1);
            QVERIFY(DTMFSend("DTMFSendTimeOut", 2));
            SendLockCode();
            KeyTransmitter(false);
            QVERIFY(!M.PortError);
            PlayDTMFDigit(QStringLiteral("5"));
            setAudio(nullptr);
        }
        // A sound file of another format: 8-bit mono at 11025 Hz.
        {
            const QByteArray img = test::DualToneWav(11025, 8, 852, 1633, 0.4, 0.15);
            const QString file = QDir::temp().filePath(sink_ + QStringLiteral(".wav"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(img) == img.size());
            f.close();
            SoundCardOutput out(sink_.toUtf8());
            QVERIFY(out.playFile(file));
            QFile::remove(file);
        }
        const QString command = QStringLiteral("12#*1001180#9#5C");
        QTest::qWait(300);
        recorded += recorder_.readAllStandardOutput();
        recorder_.kill();
        recorder_.waitForFinished(2000);
        recorded += recorder_.readAllStandardOutput();

        const auto heard = test::decodeDtmf(test::samplesFromS16(recorded), 8000);
        QCOMPARE(test::keysOf(heard), command);
        for (int i = 1; i < heard.size(); ++i)
            QVERIFY2(heard[i].startS - heard[i - 1].endS > 0.03, "keys run together");
    }

    // While a sound plays, and while the end of a session waits for what the sound card still
    // holds, the program's windows keep answering: the wait yields to the event loop all along.
    void theProgramAnswersWhileASoundPlays() {
        test::ScriptedUi ui;
        setUi(&ui);
        int yieldsWhilePlaying = 0;
        SoundCardOutput out(sink_.toUtf8());
        ui.onYield = [&] {
            if (out.isPlaying()) ++yieldsWhilePlaying;
        };
        const bool played = out.playWav(test::DualToneWav(8000, 16, 697, 1209, 0.25, 0.6));
        out.beginSession();
        const bool playedInSession = out.playWav(test::DualToneWav(8000, 16, 697, 1209, 0.25, 0.1));
        const int yieldsAfterSound = ui.yields;
        out.endSession();
        setUi(nullptr);
        QVERIFY(played && playedInSession);
        QVERIFY2(yieldsWhilePlaying >= 3, qPrintable(QString::number(yieldsWhilePlaying)));
        QVERIFY(ui.yields > yieldsAfterSound); // and while the session's end waited
    }
};

QTEST_GUILESS_MAIN(TestAudioPath)
#include "test_audio_path.moc"
