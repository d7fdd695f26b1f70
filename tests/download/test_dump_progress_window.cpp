/*
 * Checks the real progress form that the dumps report through: its designed texts, the calls of
 * the ProgressWindow interface, and its Escape button and key. The form does not stop a dump
 * itself: either way of escaping sets the shared flag M.CancelDownload and leaves the form on
 * screen, for the dump to read the flag and hide the form. The tests look up child widgets by
 * object name, so those names are part of what they fix.
 */
#include "download/widgets/progress_bar_form.h"
#include "model/settings_model.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace kvx;

class TestDumpProgressWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formAsDesigned() {
        ProgressBarForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Download From KD-900"));
        QVERIFY(!form.isModal());
        const auto text = [&](const char* name) {
            return form.findChild<QLabel*>(QLatin1String(name))->text();
        };
        QCOMPARE(text("lblDownloading"), QStringLiteral("Downloading Data"));
        QCOMPARE(text("lblDecodeController"), QStringLiteral("Decoding Controller Data"));
        QCOMPARE(text("lblDecodeAP"), QStringLiteral("Decoding Autopatch Data"));
        QCOMPARE(text("lblDecodingRTC"), QStringLiteral("Decoding RTC Data"));
        QCOMPARE(text("Label1"), QStringLiteral("Please Wait"));
        QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("Cancel"))->text(),
                 QStringLiteral("&Escape"));
    }

    void drivenThroughItsInterface() {
        ProgressBarForm form;
        ProgressWindow& w = form;
        // A child widget counts as visible only while its window is shown, so the form comes up
        // before the label and bar checks.
        w.showModeless();
        QVERIFY(form.isVisible());
        w.setCaption(QStringLiteral("Downloading From RTC"));
        ShowOnlyProgressLabel(w, ProgressLabel::DecodingRTC);
        w.setBarMax(50);
        w.setBarValue(7);
        w.setBarVisible(true);
        QCOMPARE(form.windowTitle(), QStringLiteral("Downloading From RTC"));
        QVERIFY(form.findChild<QLabel*>(QStringLiteral("lblDecodingRTC"))->isVisible());
        QVERIFY(!form.findChild<QLabel*>(QStringLiteral("lblDownloading"))->isVisible());
        QCOMPARE(w.barMax(), 50);
        QCOMPARE(w.barValue(), 7);
        auto* bar = form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
        QVERIFY(bar->isVisible());
        w.setBarVisible(false);
        QVERIFY(!bar->isVisible());
        w.hide();
        QVERIFY(!form.isVisible());
    }

    void escapeAsksTheDumpToStop() {
        ProgressBarForm form;
        form.showModeless();
        M.CancelDownload = false;
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Cancel")), Qt::LeftButton);
        QVERIFY(M.CancelDownload);
        QVERIFY(form.isVisible()); // the dump hides it when it has stopped

        // Cleared again, or the mouse click above would make the key's check pass by itself.
        M.CancelDownload = false;
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(M.CancelDownload);
        QVERIFY(form.isVisible());
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestDumpProgressWindow)
#include "test_dump_progress_window.moc"
