// The DTMF test pad through its window: keys by button and by typing, Tx and Rx, and the
// transmitter unkeyed when the pad closes.

#include "link/widgets/ttpad_window.h"
#include "model/settings_model.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kvx;
using namespace kvx::test;

namespace {

struct Pad {
    TestHome home;
    ManualClock clock;
    ScriptedUi ui;
    FakePttPort port;
    AirRecorder air{&port};
    std::unique_ptr<TTPad> window;
    Pad() {
        M = SettingsModel{};
        M.ComPort = 0;
        M.DTMFComPort = 2;
        M.WhichSend = 1;
        M.TxTemp = 300;
        window = std::make_unique<TTPad>();
        window->show();
    }
    QPushButton* button(const QString& name) const { return window->findChild<QPushButton*>(name); }
};

} // namespace

class TestTTPad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keypadButtons_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        const char* captions[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8",
                                  "9", "",  "*", "#", "A", "B", "C", "D"};
        for (int i = 0; i <= 16; ++i)
            if (i != 10) QTest::newRow(captions[i]) << i << captions[i];
    }
    void keypadButtons() {
        QFETCH(int, index);
        QFETCH(QString, caption);
        Pad p;
        QPushButton* b = p.button(QStringLiteral("cmdNum") + QString::number(index));
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(p.air.keys(), caption);
        QCOMPARE(p.window->txtNum()->text(), caption);
        QVERIFY(!p.window->findChild<QPushButton*>(QStringLiteral("cmdNum10")));
    }

    // A typed key reaches the pad's window from the window system once, whichever control has
    // the focus: it plays once and shows once, even when it is let go while its tone plays.
    void typedKeysPlayAndShowOnce_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("keypad button") << "cmdNum5";
        QTest::newRow("digit box") << "txtNum";
        QTest::newRow("Tx button") << "TxSet";
    }
    void typedKeysPlayAndShowOnce() {
        QFETCH(QString, focus);
        Pad p;
        p.window->findChild<QWidget*>(focus)->setFocus();
        QWindow* window = p.window->windowHandle();
        // The user lets each key go while its tone still plays.
        char held = 0;
        p.ui.onYield = [&] {
            if (!held) return;
            const char key = held;
            held = 0;
            QTest::keyRelease(window, key);
        };
        for (char c : {'1', 'a', 'x', 'b', '#', '7'}) {
            held = c;
            QTest::keyPress(window, c);
            if (held) QTest::keyRelease(window, c); // a key that plays nothing yields nowhere
        }
        QCOMPARE(p.air.keys(), QStringLiteral("1#7")); // lower-case letters sound nothing
        QCOMPARE(p.window->txtNum()->text(), QStringLiteral("1axb#7"));
        QTest::keyClick(window, 'D', Qt::ShiftModifier);
        QCOMPARE(p.window->txtNum()->text(), QStringLiteral("1axb#7D"));
        QTest::mouseClick(p.button(QStringLiteral("Clear")), Qt::LeftButton);
        QCOMPARE(p.window->txtNum()->text(), QString());
        QCOMPARE(p.air.keys(), QStringLiteral("1#7D"));
    }

    // Keys pressed while one plays (its wait lets the window answer) sound and show after it,
    // in the order they were pressed.
    void keysPressedDuringAToneFollowIt() {
        Pad p;
        QWindow* window = p.window->windowHandle();
        int yields = 0;
        p.ui.onYield = [&] {
            if (yields++ != 0) return;
            QTest::keyClick(window, '2');
            QTest::mouseClick(p.button(QStringLiteral("cmdNum3")), Qt::LeftButton);
        };
        QTest::mouseClick(p.button(QStringLiteral("cmdNum1")), Qt::LeftButton);
        QCOMPARE(p.air.keys(), QStringLiteral("123"));
        QCOMPARE(p.window->txtNum()->text(), QStringLiteral("123"));
    }

    // Clear pressed while typed keys still wait acts after them, in the order it was pressed,
    // by its button or by its mnemonic.
    void clearActsAfterTheKeysTypedBeforeIt_data() {
        QTest::addColumn<bool>("byMnemonic");
        QTest::newRow("button") << false;
        QTest::newRow("Alt+C") << true;
    }
    void clearActsAfterTheKeysTypedBeforeIt() {
        QFETCH(bool, byMnemonic);
        Pad p;
        QWindow* window = p.window->windowHandle();
        int yields = 0;
        p.ui.onYield = [&] {
            if (yields++ != 0) return;
            QTest::keyClick(window, '*');
            QTest::keyClick(window, '0');
            if (byMnemonic)
                QTest::keyClick(window, Qt::Key_C, Qt::AltModifier);
            else
                QTest::mouseClick(p.button(QStringLiteral("Clear")), Qt::LeftButton);
            QTest::keyClick(window, '5');
        };
        QTest::mouseClick(p.button(QStringLiteral("cmdNum1")), Qt::LeftButton);
        QCOMPARE(p.air.keys(), QStringLiteral("1*05"));
        QCOMPARE(p.window->txtNum()->text(), QStringLiteral("5"));
        // With nothing waiting it acts at once.
        QTest::mouseClick(p.button(QStringLiteral("Clear")), Qt::LeftButton);
        QCOMPARE(p.window->txtNum()->text(), QString());
    }

    void txKeysAfterTxTempAndRxUnkeys() {
        Pad p;
        QTest::mouseClick(p.button(QStringLiteral("TxSet")), Qt::LeftButton);
        QCOMPARE(p.clock.sleeps.first(), 300);
        QVERIFY(p.port.keyed());
        QTest::mouseClick(p.button(QStringLiteral("cmdNum1")), Qt::LeftButton);
        QVERIFY(p.air.allKeyed());
        QTest::mouseClick(p.button(QStringLiteral("RxSet")), Qt::LeftButton);
        QVERIFY(!p.port.isOpen());
    }

    void closingThePadUnkeys() {
        Pad p;
        QTest::mouseClick(p.button(QStringLiteral("TxSet")), Qt::LeftButton);
        QVERIFY(p.port.keyed());
        QTest::mouseClick(p.button(QStringLiteral("Exit")), Qt::LeftButton);
        QVERIFY(!p.window->isVisible());
        QVERIFY(!p.port.isOpen() && !p.port.dtr());

        // Destroyed while keyed (the program ends): unkeyed too.
        p.window = std::make_unique<TTPad>();
        p.window->pad().TxSet_Click();
        QVERIFY(p.port.keyed());
        p.window.reset();
        QVERIFY(!p.port.isOpen());
    }
};

QTEST_MAIN(TestTTPad)
#include "test_ttpad.moc"
