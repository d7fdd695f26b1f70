// The upload under a failing link, from the upload window's buttons: a refusal at lines of
// each kind, silence, a dropped line, garbage, split and slow replies, and by radio a sound
// card or a transmitter that fails part way. Whatever happens, no success is reported after a
// failure, no change flag is cleared for an item that did not get through, the transmitter is
// never left keyed, the port is closed and the database is never half written.

#include "link/upload.h"
#include "link/upload_dialog.h"
#include "model/key_registry.h"
#include "model/system_error.h"
#include "model/tables/init_ids.h"
#include "storage/ini.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/link/upload_fixture.h"
#include "tests/reliability/upload_oracle.h"

#include <QHash>
#include <QSet>
#include <QtTest>
#include <functional>

using namespace kvx;
using kd900sim::Fault;
using test::changeFlagNames;
using test::checkAfterRun;
using test::NullView;
using test::PlanLines;

namespace {

const QString UpdateErrorTitle = QStringLiteral("Update Error");
const QStringList SuccessTitles = {QStringLiteral("Complete Upload"),
                                   QStringLiteral("Selective Update")};
const QByteArray ResetLine = "8*95420";

// The serial timers tick in step with the simulator, a tick of 100 ms of its clock per yield: an
// unanswered line fails after nine of them.
struct SerialRig : test::SimulatedLink {
    test::SteppedTicks ticking{*this};
    test::NullView view;
    UpdateForm form{view};
    IniDocument before;
    SerialRig() {
        test::loadUploadDatabase(home);
        test::setEveryChangeFlag();
        before = IniDocument::load(M.DatFileName);
    }
};

// The sound card of a radio upload: hears each key while the transmitter is keyed, and fails
// in the way chosen from the key the trigger picks on (it sees the keys heard so far), or the
// user presses Interrupt there. FoundLater takes that key and every later one but tells only
// forty keys later (some items on), or when asked to settle, that the sound server did not play
// it whole.
class FailingAir final : public AudioOutput {
public:
    enum Failure { None, Refuses, Throws, Interrupted, FoundLater };
    using Trigger = std::function<bool(const QString& heard, int plays)>;
    FailingAir(const test::FakePttPort& ptt, Failure failure, Trigger trigger)
        : ptt_(ptt), failure_(failure), trigger_(std::move(trigger)) {
        setAudio(this);
    }
    ~FailingAir() override { setAudio(nullptr); }
    FailingAir(const FailingAir&) = delete;
    FailingAir& operator=(const FailingAir&) = delete;

    bool playWav(const QByteArray& wav) override {
        if (!ptt_.keyed()) ++unkeyed;
        ++plays;
        const QString key = test::decodeImages({wav});
        if (failing_ || (failure_ != None && trigger_(heard + key, plays))) {
            if (!failing_) cutSound_ = plays;
            failing_ = true;
            if (failure_ == FoundLater) {
                if (plays >= cutSound_ + 40) told_ = true;
                return true;
            }
            if (failure_ == Refuses) return false;
            if (failure_ == Throws)
                throw KvxError(err::DeviceIO, QStringLiteral("Device I/O error"));
            M.UpdateInterrupted = true;
        }
        heard += key;
        return true;
    }
    bool playFile(const QString&) override { return false; }
    void stop() override {}
    bool isPlaying() const override { return false; }
    void endSession() override { settle(); }
    qint64 soundsGiven() const override { return plays; }
    qint64 firstFoundCut(qint64 from) const override {
        return told_ && cutSound_ >= from ? cutSound_ : 0;
    }
    void settle() override { told_ = told_ || (failing_ && failure_ == FoundLater); }

    QString heard; // the keys that reached the air
    int plays = 0;
    int unkeyed = 0; // keys played while the transmitter was not keyed

private:
    const test::FakePttPort& ptt_;
    Failure failure_;
    Trigger trigger_;
    bool failing_ = false;
    int cutSound_ = 0;
    bool told_ = false;
};

// Change flags cleared by a radio run for items whose keys were not all heard.
QStringList clearedWithoutBeingHeard(const std::vector<UploadStep>& plan, const QString& heard) {
    const QHash<const bool*, QString> names = changeFlagNames();
    QStringList wrong;
    for (const UploadStep& s : plan) {
        if (s.kind != UploadStep::Send) continue;
        bool allHeard = true;
        for (const UploadStep::Row& r : s.rows)
            for (const Command& c : RenderCommand(*r.row, r.n))
                if (c.hasKeys && !heard.contains(c.keys)) allHeard = false;
        if (allHeard) continue;
        for (const bool* f : s.clears)
            if (!*f) wrong << names.value(f);
    }
    return wrong;
}

int lineOf(const QByteArray& line) {
    return int(test::completeUploadLines().indexOf(line)) + 1;
}

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(FailingAir::Trigger)

class TestUploadFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        InitVocabularyTable();
        InitCWCharTable();
    }

    // The oracle agrees with a clean run: every line counted, every flag it may clear cleared.
    void planAgreesWithACleanRun() {
        SerialRig rig;
        const PlanLines plan;
        rig.ui.answers({Answer::Yes, Answer::OK});
        rig.form.Complete_Click();
        QCOMPARE(plan.total, int(test::completeUploadLines().size()));
        QVERIFY(rig.settle());
        QCOMPARE(rig.sim.lines().size(), plan.total + 1); // and the reset
        const QSet<const bool*> cleared = plan.clearable(plan.total);
        for (const bool* f : cleared) QVERIFY(!*f);
    }

    void serialFaults_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("failingLine"); // 0: the run succeeds
        const int last = int(test::completeUploadLines().size());
        const int middle = last / 2;
        QTest::newRow("refused first line") << Fault::nack().onLine(1) << 1;
        QTest::newRow("refused middle line") << Fault::nack().onLine(middle) << middle;
        const int unlock2 = lineOf("2*90008642");
        QTest::newRow("refused new unlock code") << Fault::nack().onLine(unlock2) << unlock2;
        const int lock = lineOf("1*9010B1");
        QTest::newRow("refused new lock code") << Fault::nack().onLine(lock) << lock;
        QTest::newRow("refused last line") << Fault::nack().onLine(last) << last;
        QTest::newRow("refusal after a line end") << Fault::reply("\r\n-").onLine(middle) << middle;
        QTest::newRow("silence") << Fault::silence().onLine(middle) << middle;
        QTest::newRow("garbage reply") << Fault::reply("?").onLine(middle) << middle;
        QTest::newRow("reply later than the time-out")
            << Fault::normal().delayed(3000).onLine(middle) << middle;
        QTest::newRow("line dropped") << Fault::disconnect().onLine(middle) << middle;
        QTest::newRow("split replies")
            << Fault::normal().withCrLfBefore().withCrLfAfter().splitAfter(1, 20).times(40) << 0;
        QTest::newRow("slow controller") << Fault::normal().delayed(150).times(15) << 0;
    }
    void serialFaults() {
        QFETCH(Fault, fault);
        QFETCH(int, failingLine);
        SerialRig rig;
        const PlanLines plan;
        rig.sim.addFault(fault);
        rig.ui.answers({Answer::Yes, Answer::OK, Answer::OK});

        rig.form.Complete_Click();

        const QStringList titles = rig.ui.titles();
        const int accepted = failingLine ? failingLine - 1 : plan.total;
        if (failingLine) {
            QVERIFY2(titles.contains(UpdateErrorTitle), qPrintable(titles.join(u'|')));
            for (const QString& t : SuccessTitles) QVERIFY(!titles.contains(t));
            // Nothing goes out after the failing line, least of all the reset.
            QVERIFY(rig.settle());
            QCOMPARE(rig.sim.lines().size(), failingLine);
        } else {
            QVERIFY2(titles.contains(SuccessTitles[0]), qPrintable(titles.join(u'|')));
            QVERIFY(!titles.contains(UpdateErrorTitle));
            QVERIFY(rig.settle());
            QCOMPARE(rig.sim.lines().size(), plan.total + 1);
            QCOMPARE(rig.sim.lines().last(), ResetLine);
        }
        QVERIFY(!rig.port.isOpen());
        checkAfterRun(plan, rig.before, accepted);
        if (!failingLine || !rig.sim.isRunning()) return; // a pulled cable stays pulled

        // A changes-only upload on a sound link then sends what was left: nothing is lost.
        rig.sim.clearFaults();
        rig.sim.clearTranscript();
        rig.ui.answers({Answer::OK});
        rig.form.Update_Click();
        QVERIFY2(rig.ui.titles().last() == SuccessTitles[1],
                 qPrintable(rig.ui.titles().join(u'|')));
        for (const bool* f : plan.clearable(plan.total)) QVERIFY(!*f);
        QVERIFY(!rig.port.isOpen());
    }

    void radioFaults_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<FailingAir::Trigger>("trigger");
        QTest::addColumn<bool>("uploaded"); // the failure comes in the reset after the upload
        const FailingAir::Trigger firstKey = [](const QString&, int) { return true; };
        const FailingAir::Trigger middle = [](const QString&, int plays) { return plays >= 3000; };
        // The last key of port 2's new unlock code: the controller never hears it whole.
        const FailingAir::Trigger newCode = [](const QString& heard, int) {
            return heard.endsWith(QLatin1String("*90008642"));
        };
        // The controller reset after the upload: its unlock code for port 1, then *21999.
        const FailingAir::Trigger reset = [](const QString& heard, int) {
            return heard.endsWith(QLatin1String("*2199"));
        };
        const struct {
            const char* name;
            FailingAir::Failure failure;
        } failures[] = {{"sound card refuses", FailingAir::Refuses},
                        {"sound card error", FailingAir::Throws},
                        {"interrupted", FailingAir::Interrupted},
                        {"sound found cut later", FailingAir::FoundLater}};
        for (const auto& f : failures) {
            QTest::addRow("%s at the first key", f.name) << int(f.failure) << firstKey << false;
            QTest::addRow("%s mid-run", f.name) << int(f.failure) << middle << false;
            QTest::addRow("%s in a new access code", f.name) << int(f.failure) << newCode << false;
        }
        QTest::addRow("sound card refuses in the reset")
            << int(FailingAir::Refuses) << reset << true;
        QTest::addRow("sound card error in the reset") << int(FailingAir::Throws) << reset << true;
    }
    void radioFaults() {
        QFETCH(int, failure);
        QFETCH(FailingAir::Trigger, trigger);
        QFETCH(bool, uploaded);
        test::RadioUpload r;
        M.DTMFComPort = 3;
        M.TxTemp = 300;
        M.DTMFDigitDelay = 0;
        test::setEveryChangeFlag();
        FailingAir air(r.ptt, FailingAir::Failure(failure), trigger);
        test::NullView view;
        UpdateForm form(view);
        const std::vector<UploadStep> plan = UploadPlan();
        const IniDocument before = IniDocument::load(M.DatFileName);
        r.ui.answers({Answer::Yes, Answer::OK, Answer::OK});
        // No failure box waits for the user while the transmitter is keyed.
        bool keyedAtABox = false;
        r.ui.onBox = [&](const MessageBoxRequest& box) {
            if (box.title != QLatin1String("Interrupt Update") &&
                box.title != QLatin1String("Wait"))
                keyedAtABox = keyedAtABox || r.ptt.keyed();
        };

        form.Complete_Click();

        const QStringList titles = r.ui.titles();
        if (uploaded) {
            // The upload itself was heard whole; a reset that fails is reported as an error,
            // one that names the sound output when it refused.
            QVERIFY2(titles.contains(SuccessTitles[0]), qPrintable(titles.join(u'|')));
            QVERIFY2(titles.last() == QLatin1String(SystemErrorTitle),
                     qPrintable(titles.join(u'|')));
            QCOMPARE(r.ui.texts().last().contains(QStringLiteral("sound output")),
                     failure == FailingAir::Refuses);
        } else {
            QVERIFY2(titles.contains(UpdateErrorTitle), qPrintable(titles.join(u'|')));
            for (const QString& t : SuccessTitles) QVERIFY(!titles.contains(t));
            if (failure == FailingAir::Refuses || failure == FailingAir::FoundLater)
                QVERIFY(r.ui.texts().join(u'|').contains(QStringLiteral("sound output")));
        }
        QVERIFY(!keyedAtABox);
        QVERIFY(!r.ptt.keyed());
        QVERIFY(!r.ptt.isOpen());
        QCOMPARE(air.unkeyed, 0);
        const QStringList wrong = clearedWithoutBeingHeard(plan, air.heard);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("cleared but not heard: ") +
                                             wrong.mid(0, 10).join(QStringLiteral(", "))));
        // An access code is taken over only when the controller heard it whole.
        const IniDocument after = IniDocument::load(M.DatFileName);
        const QString unlock2 = after.read(QStringLiteral("Unlock"), "CurrentPortUnlock(2)");
        QCOMPARE(M.CurrentPortUnlock[2], unlock2);
        QCOMPARE(unlock2 == QLatin1String("8642"), air.heard.contains(QLatin1String("*90008642")));
        for (const KeyElement& e : KeysInWriteOrder(true)) {
            const QString section = QLatin1String(e.key->section);
            if (section == QLatin1String("Unlock")) continue;
            QVERIFY2(after.read(section, e.keyName()) == before.read(section, e.keyName()),
                     qPrintable(e.keyName()));
        }
        QVERIFY(!M.CommError && !M.UpdateInterrupted);
    }
};

QTEST_GUILESS_MAIN(TestUploadFaults)
#include "test_upload_faults.moc"
