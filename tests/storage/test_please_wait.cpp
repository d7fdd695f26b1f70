/*
 * Checks that the please-wait window is up during a database save and gone afterwards, whether the
 * save succeeds or fails. The test body runs again only after FileWrite returns, so a spy is
 * registered in the window's place: it passes each call on and records whether the real window
 * became visible.
 */
#include "storage/file_write.h"
#include "storage/save_wait.h"
#include "storage/widgets/please_wait.h"
#include "tests/storage/storage_test_util.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QLabel>
#include <QMainWindow>
#include <QTest>

using namespace kvx;

class TestPleaseWait : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The window is up while the file is written, and gone afterwards, on success and failure.
    void shownWhileSavingAndHiddenAfter() {
        test::TestHome home;
        test::ScriptedUi ui;
        test::InitProgramOnce();
        QMainWindow main;
        main.show();
        PleaseWait* wait = InstallPleaseWait(&main);
        QCOMPARE(saveWaitWindow(), wait);
        QCOMPARE(wait->windowTitle(), QStringLiteral("Saving Database"));
        QCOMPARE(wait->findChild<QLabel*>()->text(),
                 QStringLiteral("Please wait while your database is saved"));
        QVERIFY(main.isEnabled());

        bool visibleDuringSave = false;
        struct Spy final : SaveWaitWindow {
            PleaseWait* real;
            bool* seen;
            void showWaiting() override {
                // The window must be shown before it is looked at, or the record would be false.
                real->showWaiting();
                *seen = real->isVisible();
            }
            void hideWaiting() override { real->hideWaiting(); }
        } spy;
        spy.real = wait;
        spy.seen = &visibleDuringSave;
        setSaveWaitWindow(&spy);

        M.DatFileName = home.file(QStringLiteral("w.dat"));
        QCOMPARE(FileWrite(), Success);
        QVERIFY(visibleDuringSave);
        QVERIFY(!wait->isVisible());

        // Cleared so that the first save's result cannot satisfy the check after the second.
        visibleDuringSave = false;
        M.DatFileName = home.file(QStringLiteral("missing/w.dat"));
        QCOMPARE(FileWrite(), Failure);
        QVERIFY(visibleDuringSave);
        QVERIFY(!wait->isVisible());

        // The real window is registered again so that deleting it shows that its destruction
        // clears the registration.
        setSaveWaitWindow(wait);
        delete wait;
        QCOMPARE(saveWaitWindow(), nullptr);
    }
};

QTEST_MAIN(TestPleaseWait)
#include "test_please_wait.moc"
