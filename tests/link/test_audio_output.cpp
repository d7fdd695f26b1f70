// The sound card's output over a scripted sink, which pulls sound as a sound server's stream
// would and is starved where the test says: a sink whose pulls stop for longer than what it
// holds, in the middle of a tone, fails the transmission (the sound box, the transmitter
// dropped, the item still to be sent); a shorter stall, or one in silence, costs nothing. And
// the stream stays open from one sound to the next.

#include "link/adapters/audio_sink.h"
#include "link/dtmf.h"
#include "link/upload_dialog.h"
#include "model/system_error.h"
#include "model/tables/program_init.h"
#include "tests/link/dtmf_decoder.h"
#include "tests/link/upload_fixture.h"

#include <QMutex>
#include <QTest>
#include <QTimer>

#include <atomic>

using namespace kvx;

namespace {

// What the scripted sinks heard and where they stall; shared with the output's worker thread.
struct SinkScript {
    // The sink stops pulling for stallMs once it has taken the first part of the n-th sound
    // (from 1), so in its middle; 0: after its first pull, before any sound; -1: never.
    int stallAtSound = -1;
    int stallMs = 0;
    // The sound server reports that it ran out of sound three pulls after the sink has taken
    // the whole n-th sound; -1: never. Drained: it had played all it held when it told so (it
    // asks for a whole buffer); else the report tells nothing of where it ran out.
    int underflowAfterSound = -1;
    bool underflowDrained = false;
    std::atomic<int> sinksMade = 0;
    QMutex mutex;
    QByteArray heard; // every byte pulled, silence included
};

// Pulls a period every millisecond, so sound plays about twenty times as fast as on a sound
// card, each sound in several pulls; it holds 32 periods (0.64 s of sound) ahead.
class ScriptedSink final : public QObject, public PcmSink {
public:
    static constexpr qint64 Period = 640;
    explicit ScriptedSink(SinkScript* script) : script_(script) {
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, [this] { pull(); });
    }
    bool start(QIODevice* source) override {
        source_ = source;
        timer_.start();
        return true;
    }
    qint64 bufferBytes() const override { return 32 * Period; }
    qint64 freeBytes() const override { return drained_ ? bufferBytes() : Period; }
    bool failed() const override { return false; }
    int underflows() const override { return underflows_; }
    // What it no longer holds is played.
    qint64 playedBytes() const override { return std::max<qint64>(pulled_ - bufferBytes(), 0); }

private:
    void pull() {
        const QByteArray chunk = source_->read(Period);
        pulled_ += chunk.size();
        const bool sound = chunk.count('\0') != chunk.size();
        if (sound && !inSound_) ++sounds_;
        const int at = script_->stallAtSound;
        const bool stall = at == 0 ? pulls_ == 0 : sound && !inSound_ && sounds_ == at;
        drained_ = false;
        if (!sound && inSound_ && sounds_ == script_->underflowAfterSound) reportAt_ = pulls_;
        if (reportAt_ >= 0 && pulls_ == reportAt_ + 3) {
            ++underflows_;
            drained_ = script_->underflowDrained;
        }
        inSound_ = sound;
        ++pulls_;
        {
            QMutexLocker lock(&script_->mutex);
            script_->heard += chunk;
        }
        if (stall) {
            timer_.stop();
            QTimer::singleShot(script_->stallMs, this, [this] { timer_.start(); });
        }
    }

    SinkScript* script_;
    QIODevice* source_ = nullptr;
    QTimer timer_;
    int pulls_ = 0;
    int sounds_ = 0;
    bool inSound_ = false;
    qint64 pulled_ = 0;
    int reportAt_ = -1;
    int underflows_ = 0;
    bool drained_ = false;
};

PcmSinkMaker scriptedSinks(SinkScript* script) {
    return [script](const QAudioFormat&, qint64) -> std::unique_ptr<PcmSink> {
        ++script->sinksMade;
        return std::make_unique<ScriptedSink>(script);
    };
}

QString keysHeard(SinkScript& script) {
    QMutexLocker lock(&script.mutex);
    QList<float> left;
    for (qsizetype at = 0; at + 4 <= script.heard.size(); at += 4)
        left.append(qFromLittleEndian<qint16>(script.heard.constData() + at) / 32768.0f);
    return test::keysOf(test::decodeDtmf(left, 8000));
}

// The fixture database in DTMF mode with one item changed, played through the output. The
// clock is the real one: the keys' gaps are silence on the stream.
struct Rig {
    test::TestHome home;
    test::ScriptedUi ui;
    test::FakePttPort ptt;
    SinkScript script;
    QtAudioOutput out{scriptedSinks(&script)};
    QList<bool> keyedAtBox;
    Rig() {
        M = SettingsModel{};
        test::loadUploadDatabase(home);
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
        setAudio(&out);
        ui.onBox = [this](const MessageBoxRequest&) { keyedAtBox.append(ptt.keyed()); };
    }
    ~Rig() { setAudio(nullptr); }
};

} // namespace

class TestAudioOutput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InitProgram(); }

    void stalledSinkDuringAnUpload_data() {
        QTest::addColumn<int>("stallAtSound");
        QTest::addColumn<int>("stallMs");
        QTest::addColumn<bool>("fails");
        QTest::newRow("runs dry in silence before the first key") << 0 << 1000 << false;
        QTest::newRow("runs dry in the middle of the first key") << 1 << 1000 << true;
        QTest::newRow("runs dry in the middle of the fourth key") << 4 << 1000 << true;
        QTest::newRow("stalls in the middle of a key for less than it holds") << 4 << 200 << false;
    }
    void stalledSinkDuringAnUpload() {
        QFETCH(int, stallAtSound);
        QFETCH(int, stallMs);
        QFETCH(bool, fails);
        Rig rig;
        rig.script.stallAtSound = stallAtSound;
        rig.script.stallMs = stallMs;
        checkUpload(rig, fails);
    }

    // The sound server's own report that it ran out, which comes after the sink has been
    // handed the sound: the sounds it may have held then were not heard whole. The report may
    // come after the item's flags were cleared; they are set again.
    void serverRanOutDuringAnUpload_data() {
        QTest::addColumn<int>("afterSound");
        QTest::addColumn<bool>("drained");
        QTest::addColumn<bool>("fails");
        QTest::newRow("in the silence after the fourth key") << 4 << true << false;
        QTest::newRow("while it may have held the fourth key") << 4 << false << true;
        QTest::newRow("while it may have held the item's last key") << 29 << false << true;
    }
    void serverRanOutDuringAnUpload() {
        QFETCH(int, afterSound);
        QFETCH(bool, drained);
        QFETCH(bool, fails);
        Rig rig;
        rig.script.underflowAfterSound = afterSound;
        rig.script.underflowDrained = drained;
        checkUpload(rig, fails);
    }

    // Single keys outside a transmission share one stream, which the first key opened.
    void singleKeysShareOneStream() {
        Rig rig;
        for (QChar k : QStringLiteral("1#5")) PlayDTMFDigit(QString(k));
        QCOMPARE(rig.script.sinksMade.load(), 1);
        QCOMPARE(keysHeard(rig.script), QStringLiteral("1#5"));
        QVERIFY(rig.ui.titles().isEmpty());
    }

private:
    static void checkUpload(Rig& rig, bool fails) {

        test::NullView view;
        UpdateForm form(view);
        form.Update_Click();

        const QStringList titles = rig.ui.titles();
        QVERIFY(!rig.ptt.isOpen());
        QVERIFY2(!rig.keyedAtBox.contains(true), "a box waited while the transmitter was keyed");
        const bool told = titles.contains(QLatin1String(SystemErrorTitle));
        const bool success = titles.contains(QStringLiteral("Selective Update"));
        QCOMPARE(told, fails);
        QCOMPARE(success, !fails);
        // The item the controller may not have heard is still to be sent.
        QCOMPARE(M.HangTimeChanged[1], fails);
        if (fails)
            QVERIFY(rig.ui.texts()
                        .at(titles.indexOf(QLatin1String(SystemErrorTitle)))
                        .contains(QStringLiteral("the sound output did not play the tones")));
        else
            QVERIFY(keysHeard(rig.script).size() > 4);
    }
};

QTEST_MAIN(TestAudioOutput)
#include "test_audio_output.moc"
