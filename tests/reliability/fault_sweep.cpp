// Every line of a complete serial upload as a point of failure. For each line n of a complete
// upload of the full fixture database, the controller refuses line n (and, on a sample of
// lines, stays silent instead); then a changes-only upload runs on a sound link. Each pair of
// runs must leave:
//   - the failure reported, nothing sent after line n, and the port closed;
//   - no change flag cleared and no access code taken over for a line that did not get
//     through, and no other key of the database touched;
//   - a changes-only upload that sends exactly the items not yet acknowledged, nothing
//     acknowledged a second time (an item whose flag is shared with a line that failed goes
//     again as a whole), and leaves every flag it may clear cleared.
//
// KVX_SWEEP_EVERY=k refuses every k-th line only (1: every line, the default);
// KVX_SWEEP_SILENCE_EVERY=k makes every k-th line silent (default 25). The access-code lines
// and the last line are always in both. The figure (runs, failures) goes to the log.

#include "link/serial_timers.h"
#include "link/upload_dialog.h"
#include "model/tables/init_ids.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/link/upload_fixture.h"
#include "tests/reliability/upload_oracle.h"

#include <QElapsedTimer>
#include <QtTest>
#include <memory>

using namespace kvx;
using kd900sim::Fault;

namespace {

const QString CommErrorTitle = QStringLiteral("KD900 Communications Error");
const QString UpdateErrorTitle = QStringLiteral("Update Error");
const QString SelectiveTitle = QStringLiteral("Selective Update");

int every(const char* variable, int fallback) {
    bool ok = false;
    const int k = qEnvironmentVariableIntValue(variable, &ok);
    return ok && k > 0 ? k : fallback;
}

// The serial timers tick in step with the simulator, a tick of 100 ms of its clock per yield: an
// unanswered line fails after nine of them.
struct Sweep : test::SimulatedLink {
    test::SteppedTicks ticking{*this};
    test::NullView view;
    UpdateForm form{view};
    const QList<QByteArray> lines = test::completeUploadLines();
    test::PlanLines plan; // of the fixture database
    int runs = 0;
    QStringList failures; // one entry per failed run

    Sweep() {
        freshDatabase();
        plan = test::PlanLines();
    }

    // The fixture database opened afresh with every change flag set.
    void freshDatabase() {
        M = SettingsModel{};
        M.ComPort = 1;
        M.SerialDelay = 0;
        test::loadUploadDatabase(home);
        test::setEveryChangeFlag();
    }

    // The lines 1 to n of a complete upload: every k-th, the access codes and the last.
    QList<int> sample(int k) const {
        QList<int> out;
        for (int n = 1; n <= plan.total; ++n) {
            bool code = false;
            for (const test::PlanLines::Code& c : plan.codes) code = code || c.line == n;
            if ((n - 1) % k == 0 || code || n == plan.total) out.append(n);
        }
        return out;
    }

    // The lines the program wrote since the last clear, without the lone CR of each opening.
    QList<QByteArray> written() const {
        QList<QByteArray> out;
        for (const QByteArray& w : port.written)
            if (w != "\r") out.append(w.endsWith('\r') ? w.chopped(1) : w + "<no CR>");
        return out;
    }

    QList<QByteArray> linesNumbered(const QList<int>& numbers) const {
        QList<QByteArray> out;
        for (int n : numbers) out.append(lines.value(n - 1));
        return out;
    }

    // Where two lists of lines first part, for the report.
    static QString firstDifference(const QList<QByteArray>& got, const QList<QByteArray>& want) {
        qsizetype i = 0;
        while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
        return QStringLiteral("%1 lines, expected %2; first difference at %3: '%4' for '%5'")
            .arg(got.size())
            .arg(want.size())
            .arg(i + 1)
            .arg(QString::fromLatin1(got.value(i)), QString::fromLatin1(want.value(i)));
    }

    // Line n fails as the fault says; then a changes-only upload on a sound link.
    QStringList failAt(int n, Fault fault) {
        QStringList problems;
        freshDatabase();
        const IniDocument before = IniDocument::load(M.DatFileName);
        sim.clearFaults();
        sim.clearTranscript();
        sim.addFault(fault.onLine(n));
        port.written.clear();
        ui.boxes.clear();
        ui.answers({Answer::Yes, Answer::OK, Answer::OK});

        form.Complete_Click();

        const QStringList titles = ui.titles();
        if (titles != QStringList{QStringLiteral("Send Complete Configuration"), CommErrorTitle,
                                  UpdateErrorTitle})
            problems << QStringLiteral("complete upload showed ") + titles.join(u'|');
        QList<int> upToN;
        for (int l = 1; l <= n; ++l) upToN.append(l);
        const QList<QByteArray> sent = written();
        if (sent != linesNumbered(upToN))
            problems << QStringLiteral("complete upload sent ") +
                            firstDifference(sent, linesNumbered(upToN));
        if (port.isOpen()) problems << QStringLiteral("port left open after the complete upload");
        const QStringList cleared = test::clearedButNotSent(plan, n - 1);
        if (!cleared.isEmpty())
            problems << QStringLiteral("cleared but not sent: ") +
                            cleared.mid(0, 5).join(QStringLiteral(", "));
        problems += test::databaseProblems(plan, before, n - 1);
        if (M.CommError || M.UpdateInterrupted)
            problems << QStringLiteral("link flags left set after the complete upload");

        sim.clearFaults();
        port.written.clear();
        ui.boxes.clear();
        ui.answers({Answer::OK});

        form.Update_Click();

        if (ui.titles() != QStringList{SelectiveTitle})
            problems << QStringLiteral("changes-only upload showed ") + ui.titles().join(u'|');
        const QList<QByteArray> want = linesNumbered(plan.resent(n - 1));
        if (written() != want)
            problems << QStringLiteral("changes-only upload sent ") +
                            firstDifference(written(), want);
        if (port.isOpen())
            problems << QStringLiteral("port left open after the changes-only upload");
        const QStringList stillSet = test::clearedButNotSent(plan, plan.total);
        if (!stillSet.isEmpty())
            problems << QStringLiteral("cleared but never sent: ") +
                            stillSet.mid(0, 5).join(QStringLiteral(", "));
        for (const bool* f : plan.clearable(plan.total))
            if (*f)
                problems
                    << QStringLiteral("flag %1 still set").arg(test::changeFlagNames().value(f));
        // Access codes go only with a complete upload: the second run takes none over.
        for (const QString& p : test::databaseProblems(plan, before, n - 1))
            problems << QStringLiteral("after the changes-only upload: ") + p;
        return problems;
    }

    void sweep(const QList<int>& sample, const Fault& fault, const char* kind) {
        QElapsedTimer t;
        t.start();
        int failed = 0;
        for (int n : sample) {
            ++runs;
            const QStringList problems = failAt(n, fault);
            if (problems.isEmpty()) continue;
            ++failed;
            failures << QStringLiteral("%1 at line %2 (%3): %4")
                            .arg(QLatin1String(kind))
                            .arg(n)
                            .arg(QString::fromLatin1(lines.value(n - 1)),
                                 problems.join(QStringLiteral("; ")));
        }
        qInfo("%s: %d runs, %d failures, %lld s", kind, int(sample.size()), failed,
              t.elapsed() / 1000);
    }
};

} // namespace

class FaultSweep : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        InitVocabularyTable();
        InitCWCharTable();
        sweep_ = std::make_unique<Sweep>();
        QCOMPARE(sweep_->plan.total, int(sweep_->lines.size()));
        QCOMPARE(sweep_->plan.codes.size(), 5); // terminator, three unlock codes, lock code
    }

    void everyLineRefused() { run(Fault::nack(), "KVX_SWEEP_EVERY", 1, "refusal"); }
    void sampleOfLinesUnanswered() {
        run(Fault::silence(), "KVX_SWEEP_SILENCE_EVERY", 25, "silence");
    }

    void cleanupTestCase() {
        qInfo("fault sweep: %d runs, %d failures", sweep_->runs, totalFailures_);
        sweep_.reset();
    }

private:
    void run(const Fault& fault, const char* variable, int fallback, const char* kind) {
        sweep_->failures.clear();
        sweep_->sweep(sweep_->sample(every(variable, fallback)), fault, kind);
        const QStringList& failures = sweep_->failures;
        totalFailures_ += int(failures.size());
        for (const QString& f : failures.mid(0, 20)) qWarning("%s", qPrintable(f));
        QVERIFY2(failures.isEmpty(),
                 qPrintable(QStringLiteral("%1 runs failed").arg(failures.size())));
    }

    std::unique_ptr<Sweep> sweep_;
    int totalFailures_ = 0;
};

QTEST_GUILESS_MAIN(FaultSweep)
#include "fault_sweep.moc"
