// The window answers while the link works: every fixed wait yields to the event loop in short
// slices, every line exchange yields however fast the controller answers, and Interrupt, Escape
// and the close box of the upload window are acted on at once during an upload to a controller
// that answers without delay.

#include "link/serial.h"
#include "link/widgets/update_dialog.h"
#include "model/seams/clock.h"
#include "model/tables/init_ids.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/link/upload_fixture.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <atomic>

using namespace kvx;

namespace {

// The system clock in place of the test's manual one for as long as it lives.
struct SystemClockInUse {
    SystemClockInUse() { setClock(nullptr); }
    ~SystemClockInUse() { setClock(nullptr); }
};

enum class Action { InterruptButton, EscapeKey, CloseBox };

} // namespace

Q_DECLARE_METATYPE(Action)

class TestLinkWaits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        InitVocabularyTable();
        InitCWCharTable();
    }

    // A fixed wait yields once per slice of at most WaitSliceMs, and lasts at least as asked,
    // however long the machine takes over each slice.
    void fixedWaitsYieldEverySlice_data() {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("yields");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("shorter than a slice") << 7 << 1;
        QTest::newRow("one slice") << WaitSliceMs << 1;
        QTest::newRow("just over a slice") << WaitSliceMs + 1 << 2;
        QTest::newRow("the courtesy-tone wait") << 50 << 3;
        QTest::newRow("the DVR wait") << 500 << 25;
    }
    void fixedWaitsYieldEverySlice() {
        QFETCH(int, ms);
        QFETCH(int, yields);
        test::ScriptedUi ui;
        bool timerRan = false;
        QTimer::singleShot(0, [&] { timerRan = true; });
        QElapsedTimer elapsed;
        elapsed.start();
        Sleep(ms);
        QVERIFY(elapsed.elapsed() >= ms);
        QCOMPARE(ui.yields, yields);
        QCOMPARE(timerRan, yields > 0); // queued events run inside the wait
    }

    // A controller that answers at once still leaves a yield after every line.
    void everyLineYields() {
        test::SimulatedLink link;
        OpenSerialPort();
        const int before = link.ui.yields;
        for (int i = 0; i < 5; ++i) {
            SendStr(QStringLiteral("1*1001123\r"));
            const int yieldsBeforeAnswer = link.ui.yields;
            CheckInput(QStringLiteral("1*1001123"));
            QVERIFY(!M.CommError);
            QVERIFY(link.ui.yields > yieldsBeforeAnswer);
        }
        QVERIFY(link.ui.yields - before >= 5);
    }

    // A press posted while a zero-delay controller takes a complete upload is handled before
    // the simulator has seen one more line, with or without a serial delay.
    void actedOnDuringAZeroDelayUpload_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("serialDelay");
        for (int delay : {0, 30}) {
            QTest::addRow("Interrupt, serial delay %d", delay) << Action::InterruptButton << delay;
            QTest::addRow("Escape, serial delay %d", delay) << Action::EscapeKey << delay;
            QTest::addRow("close box, serial delay %d", delay) << Action::CloseBox << delay;
        }
    }
    void actedOnDuringAZeroDelayUpload() {
        QFETCH(Action, action);
        QFETCH(int, serialDelay);
        constexpr int PostAtLine = 20;
        test::SimulatedLink link;
        SystemClockInUse realTime;
        test::loadUploadDatabase(link.home);
        M.SerialDelay = serialDelay;
        UpdateDialog d;
        d.show();

        // The simulator's own thread counts the lines and posts the press as line PostAtLine
        // comes in, while the program waits for its answer.
        std::atomic<int> seen{0};
        int linesWhenActedOn = -1;
        link.sim.setLineObserver([&](const kd900sim::TranscriptEntry&) {
            if (++seen != PostAtLine) return;
            QMetaObject::invokeMethod(
                &d,
                [&] {
                    linesWhenActedOn = int(link.sim.lines().size());
                    switch (action) {
                    case Action::InterruptButton:
                        d.interruptButton()->click();
                        break;
                    case Action::EscapeKey:
                        QTest::keyClick(&d, Qt::Key_Escape);
                        break;
                    case Action::CloseBox:
                        d.close();
                        break;
                    }
                },
                Qt::QueuedConnection);
        });
        link.ui.answers({Answer::Yes, Answer::Yes, Answer::OK, Answer::OK});

        QTest::mouseClick(d.completeButton(), Qt::LeftButton);
        link.sim.setLineObserver({});

        QCOMPARE(link.ui.titles(), (QStringList{"Send Complete Configuration", "Interrupt Update",
                                                "Wait", "Update Error"}));
        QVERIFY2(linesWhenActedOn >= PostAtLine && linesWhenActedOn <= PostAtLine + 1,
                 qPrintable(QStringLiteral("acted on at line %1").arg(linesWhenActedOn)));
        // The run stops with the item under way.
        QVERIFY(link.sim.lines().size() <= PostAtLine + 3);
        QVERIFY(!d.isVisible());
    }
};

QTEST_MAIN(TestLinkWaits)
#include "test_link_waits.moc"
