// The upload window itself: its captions, its buttons while an upload runs, its close box
// during a run, and the menu entry that opens it.

#include "link/widgets/update_dialog.h"
#include "model/tables/init_ids.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/link/upload_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kvx;

// Drives the upload window with simulated mouse clicks while a simulated controller answers its
// lines. The run test looks at the window from inside a running upload: the ticks fixture calls
// back while the engine waits, and the callback records the window's state before closing it.
// Those records are compared once the click that started the run has returned. The menu test uses
// a timer instead, because the call that opens the modal window comes back only after that window
// has closed.
class TestUpdateDialogWidget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        InitVocabularyTable();
        InitCWCharTable();
    }

    void captions() {
        test::TestHome home;
        UpdateDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Send To KD900"));
        QCOMPARE(d.completeButton()->text(), QStringLiteral("&Send Complete Config"));
        QCOMPARE(d.updateButton()->text(), QStringLiteral("&Update Changes Only"));
        QCOMPARE(d.interruptButton()->text(), QStringLiteral("&Interrupt Upload"));
        QCOMPARE(d.closeButton()->text(), QStringLiteral("&Close"));
        d.show();
        QVERIFY(!d.progressBar()->isVisible());
        QVERIFY(!d.percentLabel()->isVisible());
    }

    // While a run goes on only Interrupt can be pressed, and the close box interrupts. The
    // buttons stay where they were when the progress bar appears, so a click aimed at
    // Interrupt finds it.
    void duringARun() {
        test::SimulatedLink link;
        test::loadUploadDatabase(link.home);
        test::SteppedTicks ticks(link);
        link.sim.addFault(kd900sim::Fault::normal().delayed(60).onLine(12));
        UpdateDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const auto buttonPlaces = [&d] {
            QList<QRect> places;
            // Positions are taken relative to the dialog, so moving the window as a whole would
            // not count as a change.
            for (QPushButton* b :
                 {d.completeButton(), d.updateButton(), d.interruptButton(), d.closeButton()})
                places.append(QRect(b->mapTo(&d, QPoint()), b->size()));
            return places;
        };
        const QList<QRect> placesBefore = buttonPlaces();
        const QSize sizeBefore = d.size();
        QList<QRect> placesDuring;
        QList<bool> enabled;
        bool closed = false;
        ticks.onYield = [&] {
            // The callback comes many times; it acts once, from the twelfth line on. The flag is
            // set before the close, which may itself yield and come back here.
            if (closed || link.sim.lines().size() < 12) return;
            closed = true;
            placesDuring = buttonPlaces();
            enabled = {d.completeButton()->isEnabled(), d.updateButton()->isEnabled(),
                       d.closeButton()->isEnabled(), d.interruptButton()->isEnabled()};
            QVERIFY(d.progressBar()->isVisible());
            QVERIFY(d.progressBar()->value() > 0);
            d.close(); // the close box
        };
        // One answer for each box, in the order of the titles checked below: start the complete
        // upload, confirm the interruption, then acknowledge the two notices that follow.
        link.ui.answers({Answer::Yes, Answer::Yes, Answer::OK, Answer::OK});
        QTest::mouseClick(d.completeButton(), Qt::LeftButton);
        QCOMPARE(enabled, (QList<bool>{false, false, false, true}));
        QCOMPARE(placesDuring, placesBefore);
        QCOMPARE(d.size(), sizeBefore);
        QCOMPARE(link.ui.titles(), (QStringList{"Send Complete Configuration", "Interrupt Update",
                                                "Wait", "Update Error"}));
        QCOMPARE(link.sim.lines().size(), 12);
        QVERIFY(!d.isVisible());
        QVERIFY(d.completeButton()->isEnabled());
    }

    void menuOpensTheWindow() {
        test::SimulatedLink link;
        test::loadUploadDatabase(link.home);
        M.SupportedFirmwarePrefix = QStringLiteral("70");
        QString title;
        QTimer poll; // the window opens only after the version reply
        poll.setInterval(10);
        // Until the modal window is up the cast gives null and the timer simply tries again.
        // Polling stops before the click, so the window is closed once.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<UpdateDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            poll.stop();
            title = d->windowTitle();
            QTest::mouseClick(d->closeButton(), Qt::LeftButton);
        });
        poll.start();
        RunUploadMenu(nullptr, [] { return 0; });
        QCOMPARE(title, QStringLiteral("Send To KD900"));
        QCOMPARE(link.sim.lines(), QList<QByteArray>{"1GetVersion"});
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestUpdateDialogWidget)
#include "test_update_dialog_widget.moc"
