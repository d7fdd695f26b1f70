// Rules every editor window keeps through the shared base, tried on the editors where they
// show: Apply checks every changed element and brings a refused one on show before its
// warning; the wheel over a control that chooses acts only on the focused one; another page
// brought forward leaves the focus on its tab, no box entered; a frame's colour is its
// caption's alone.

#include "editors/alarms/widgets/alarms_window.h"
#include "editors/analog/widgets/analog_window.h"
#include "editors/courtesy/widgets/courtesy_window.h"
#include "editors/id/widgets/id_window.h"
#include "model/key_registry.h"
#include "model/tables/program_init.h"
#include "storage/file_load.h"
#include "tests/editors/loaded_window.h"
#include "tests/editors/window_driver.h"
#include "tests/support/forwarding_ui.h"
#include "tests/support/test_home.h"

#include <QGroupBox>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <functional>

using namespace kvx;
using test::WindowDriver;

namespace {

// Boxes answered by the driver's scripted answers; `seen` runs as each box appears, to look at
// the window the user would see behind it.
class WatchingUi final : public test::ForwardingUi {
public:
    WatchingUi(UserInteraction& inner, std::function<void()> seen)
        : ForwardingUi(inner), seen_(std::move(seen)) {}
    Answer messageBox(const MessageBoxRequest& r) override {
        seen_();
        return ForwardingUi::messageBox(r);
    }

private:
    std::function<void()> seen_;
};

KeyElement keyNamed(const QString& name) {
    for (const KeyElement& e : KeysInWriteOrder(true))
        if (e.keyName() == name) return e;
    qFatal("no database key %s", qPrintable(name));
}

// Pixels of pure-looking red in part of a widget as it is drawn.
int redPixels(QWidget* w, const QRect& area) {
    const QImage image = w->grab(area).toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++n;
        }
    return n;
}

// Another element put on show, or another page brought forward, as if no check had run on the
// way (what a wheel turn over an unfocused selector used to do).
using Switch = std::function<void(EditorWindow*)>;

} // namespace

Q_DECLARE_METATYPE(EditorId)
Q_DECLARE_METATYPE(Switch)

class TestEditorWindowRules : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestHome> home;

private Q_SLOTS:
    void initTestCase() { InitProgram(); }
    // The test database, loaded as the program loads it (with the RTC option).
    void init() {
        home = std::make_unique<test::TestHome>();
        M.DatFileName = home->file(QStringLiteral("kd900.dat"));
        QVERIFY(QFile::copy(test::fixture(QStringLiteral("commands/upload.dat")), M.DatFileName));
        QFile::setPermissions(M.DatFileName, QFile::ReadOwner | QFile::WriteOwner);
        FileLoad();
        QVERIFY(M.DatFileLoaded);
    }
    void cleanup() { home.reset(); }

    // A value the user left without its check (the focus went elsewhere, another element came
    // on show) is still refused by Apply, in sight: its page forward, its element chosen, its
    // box holding it with the focus, when its warning appears.
    void applyBringsARefusedValueOnShowBeforeItsWarning_data() {
        QTest::addColumn<EditorId>("editor");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("invalid");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("selector"); // the combo that must show it again, if any
        QTest::addColumn<Switch>("away");
        QTest::addColumn<QString>("later"); // a valid edit made afterwards, if any
        QTest::addColumn<QString>("laterText");
        QTest::addColumn<QString>("key");

        const auto page = [](int index) {
            return Switch([index](EditorWindow* w) {
                w->findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(index);
            });
        };
        QTest::newRow("Analog alarm 1, then the reference voltage")
            << EditorId::Analog << 8 << "MeterSetPointSet" << 0 << "35001"
            << "Meter Trip Value"
            << "MeterAlarmNumSet" << Switch([](EditorWindow* w) {
                   static_cast<AnalogWindow*>(w)->analog().MeterAlarmNumSet_Click(2);
                   static_cast<AnalogWindow*>(w)->MeterAlarmNumSet()->setCurrentIndex(1);
               })
            << "VrefSetting"
            << "499"
            << "MeterSetPoint(1)";
        QTest::newRow("Courtesy tone 1, tone 3 on show")
            << EditorId::Courtesy << -1 << "Delay1Set" << 0 << "10001"
            << "WhichPort 1: Delay1"
            << "CTSet1" << Switch([](EditorWindow* w) {
                   static_cast<CourtesyWindow*>(w)->courtesy().CTSet_Click(3);
               })
            << ""
            << ""
            << "P1Delay1(1)";
        QTest::newRow("Alarms memory 1, memory 15 on show")
            << EditorId::Alarms_Remote << -1 << "OtherFreqStringSet" << 0 << "1465X"
            << "Remote Base Frequency"
            << "OtherMemoryNum" << Switch([](EditorWindow* w) {
                   static_cast<AlarmsWindow*>(w)->alarms().OtherMemoryNum_Click(15);
               })
            << "RemoteBasePrefixSet"
            << "A3"
            << "FreqString(1)";
        QTest::newRow("Macro 4, the last page forward")
            << EditorId::Macros << -1 << "MacroSet" << 4 << "999"
            << "Macro 4"
            << "" << page(6) << ""
            << ""
            << "Macro(4)";
        QTest::newRow("DTMF memory 25, the first page forward")
            << EditorId::DTMF << 1 << "DTMFSet" << 25 << "12E"
            << "DTMF Memory 25"
            << "" << page(0) << ""
            << ""
            << "DTMF(25)";
        QTest::newRow("ID port 2, port 1 forward")
            << EditorId::ID << 1 << "VoiceID1Set" << 2 << "HELLO XYZZY"
            << "Voice ID1 Port 2"
            << "" << page(0) << ""
            << ""
            << "VoiceID1(2)";
        QTest::newRow("Timers port 2, Global forward")
            << EditorId::Timers << 1 << "HangTimer1" << 2 << "999"
            << "Port 2: Hang Timer"
            << "" << page(3) << ""
            << ""
            << "HangTime1(2)";
        QTest::newRow("Message 15, the first page forward")
            << EditorId::MessageMacros << 1 << "MessageSet" << 15 << "XYZZY"
            << "Message Macro 15"
            << "" << page(0) << ""
            << ""
            << "MessageMacro(15)";
    }
    void applyBringsARefusedValueOnShowBeforeItsWarning() {
        QFETCH(EditorId, editor);
        QFETCH(int, page);
        QFETCH(QString, field);
        QFETCH(int, control);
        QFETCH(QString, invalid);
        QFETCH(QString, title);
        QFETCH(QString, selector);
        QFETCH(Switch, away);
        QFETCH(QString, later);
        QFETCH(QString, laterText);
        QFETCH(QString, key);

        WindowDriver d(editor);
        auto* tabs = d.child<QTabWidget>(QStringLiteral("SSTab1"));
        if (page >= 0) d.clickTab(tabs, page);
        QLineEdit* box = d.box(field, control);
        auto* combo = selector.isEmpty() ? nullptr : d.child<QComboBox>(selector);
        const int pageShown = tabs ? tabs->currentIndex() : -1;
        const int itemShown = combo ? combo->currentIndex() : -1;
        const QString stored = keyNamed(key).value();
        d.type(box, invalid);

        // The focus leaves the window (no check runs), another element comes on show.
        box->clearFocus();
        d.settle();
        away(d.window.get());
        d.settle();
        QVERIFY(d.ui.boxes.isEmpty());
        if (!later.isEmpty()) d.type(d.box(later), laterText); // the issue's own steps
        QVERIFY(d.ui.boxes.isEmpty());

        struct Sight {
            int page, item;
            QString text;
            bool focused;
        };
        QList<Sight> sights;
        WatchingUi watching(d.ui, [&] {
            sights.append({tabs ? tabs->currentIndex() : -1, combo ? combo->currentIndex() : -1,
                           box->text(), box->hasFocus()});
        });
        d.window->DoApply();
        QCOMPARE(d.ui.titles(), (QStringList{title, QStringLiteral("APPLY FAIL")}));
        QCOMPARE(sights.size(), 2);
        QCOMPARE(sights[0].page, pageShown);
        QCOMPARE(sights[0].item, itemShown);
        QCOMPARE(QString(sights[0].text).remove(QLatin1Char(' ')),
                 QString(invalid).remove(QLatin1Char(' ')));
        QVERIFY(sights[0].focused);
        QCOMPARE(d.focus(), box);
        QVERIFY(M.DataSaved);
        QCOMPARE(keyNamed(key).value(), stored);
    }

    // A message box closed where no window manager gives the activation back leaves no
    // window active; the box the user was in is still the field being left.
    void aBoxLeftWhileNoWindowIsActiveIsCheckedByTheNextClick() {
        WindowDriver d(EditorId::Macros);
        QLineEdit* box = d.box(QStringLiteral("MacroSet"), 4);
        d.type(box, QStringLiteral("999"));
        // Each box takes the activation with it and nothing gives it back.
        WatchingUi noManager(d.ui, [] { QApplication::setActiveWindow(nullptr); });
        d.click(d.button(QStringLiteral("Apply")));
        QCOMPARE(d.ui.titles(), QStringList{QStringLiteral("Macro 4")});
        QVERIFY(!QApplication::focusWidget());
        d.click(d.button(QStringLiteral("Apply")));
        QCOMPARE(d.ui.titles(),
                 (QStringList{QStringLiteral("Macro 4"), QStringLiteral("Macro 4")}));
        QCOMPARE(M.Macro[4], QStringLiteral("104 304"));
    }

    // An unfocused control that chooses leaves the wheel to the page, which scrolls; once the
    // user has clicked into it, the wheel chooses there. Values and elements alike.
    void theWheelChoosesOnlyInTheFocusedControl_data() {
        QTest::addColumn<EditorId>("editor");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("combo");
        QTest::newRow("Analog alarm number") << EditorId::Analog << 8 << "MeterAlarmNumSet";
        QTest::newRow("Analog macro of the alarm") << EditorId::Analog << 8 << "MeterMacroSet";
        QTest::newRow("Timers TOT reset point") << EditorId::Timers << 0 << "TOTResetSet1";
        QTest::newRow("Scheduler setpoint") << EditorId::Scheduler << -1 << "SetPointNumSet";
    }
    void theWheelChoosesOnlyInTheFocusedControl() {
        QFETCH(EditorId, editor);
        QFETCH(int, page);
        QFETCH(QString, combo);
        // In a work area shorter than the editor, as the main window shows it when small.
        QScrollArea area;
        QString failure;
        std::unique_ptr<EditorWindow> owned = test::loadedEditorWindow(editor, failure);
        QVERIFY2(owned, qPrintable(failure));
        EditorWindow* window = owned.get();
        area.setWidget(owned.release());
        area.resize(500, 260);
        area.show();
        area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        if (page >= 0)
            window->findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(page);
        auto* box = window->findChild<QComboBox*>(combo);
        QVERIFY(box);
        area.ensureWidgetVisible(box);
        QApplication::processEvents();
        const int before = box->currentIndex();
        const int scrolled = area.verticalScrollBar()->value();

        test::ScriptedUi ui;
        const auto wheel = [&](int notches) {
            const QPointF at = box->mapTo(&area, box->rect().center());
            QWheelEvent e(at, area.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&e);
            qApp->notify(area.windowHandle(), &e);
            QApplication::processEvents();
        };
        wheel(-1);
        QCOMPARE(box->currentIndex(), before);
        QVERIFY(!box->hasFocus());
        QVERIFY(area.verticalScrollBar()->value() != scrolled);
        QCOMPARE(PendingEditWord(editor), -1);

        area.ensureWidgetVisible(box);
        QApplication::processEvents();
        QTest::mouseClick(area.windowHandle(), Qt::LeftButton, {},
                          box->mapTo(&area, box->rect().center()));
        QApplication::processEvents();
        box->hidePopup();
        QApplication::processEvents();
        QVERIFY(box->hasFocus());
        wheel(-1);
        QCOMPARE(box->currentIndex(), before + 1);
    }

    // Another page of the editor's own tabs brought forward leaves the focus on the page's tab,
    // not in one of its boxes: nothing is emptied, coloured or pending, the word lists stay.
    // A Tab into a box enters it.
    void anotherPageIsNoBoxEntered_data() {
        QTest::addColumn<EditorId>("editor");
        QTest::addColumn<QString>("start"); // the box the user was in, on the first page
        QTest::addColumn<int>("startControl");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("entered"); // where Qt puts the focus on that page
        QTest::addColumn<int>("enteredControl");
        QTest::newRow("DTMF memories 21-40")
            << EditorId::DTMF << "DTMFSet" << 1 << 1 << "DTMFSet" << 21;
        QTest::newRow("message macros 11-20")
            << EditorId::MessageMacros << "MessageSet" << 1 << 1 << "MessageSet" << 11;
        QTest::newRow("macros 11-20")
            << EditorId::Macros << "MacroSet" << 1 << 1 << "MacroSet" << 11;
        QTest::newRow("ID port 2") << EditorId::ID << "CWID1Set" << 1 << 1 << "VoiceID1Set" << 2;
    }
    void anotherPageIsNoBoxEntered() {
        QFETCH(EditorId, editor);
        QFETCH(QString, start);
        QFETCH(int, startControl);
        QFETCH(int, page);
        QFETCH(QString, entered);
        QFETCH(int, enteredControl);
        // An empty memory, message and macro where the focus lands.
        M.DTMFMemory[21] = M.MessageMacro[11] = M.Macro[11] = QStringLiteral("NONE STORED");

        WindowDriver d(editor);
        auto* tabs = d.child<QTabWidget>(QStringLiteral("SSTab1"));
        d.click(d.box(start, startControl));
        const auto* id = editor == EditorId::ID ? static_cast<IDWindow*>(d.window.get()) : nullptr;
        if (id) QVERIFY(id->CwList()->isVisible());
        QLineEdit* target = d.box(entered, enteredControl);
        const QString text = target->text();

        d.clickTab(tabs, page);
        QCOMPARE(d.focus(), tabs->tabBar()); // the page's tab keeps it
        QCOMPARE(target->text(), text);
        QCOMPARE(PendingEditWord(editor), -1);
        QVERIFY(d.allBlack());
        if (id) QVERIFY(id->CwList()->isVisible() && !id->VocabList()->isVisible());
        QVERIFY(d.ui.boxes.isEmpty());

        // In from the tab with Tab: entered.
        d.key(Qt::Key_Tab);
        QCOMPARE(d.focus(), target);
        if (id) {
            QVERIFY(id->VocabList()->isVisible() && !id->CwList()->isVisible());
        } else {
            QCOMPARE(target->text(), QString()); // "NONE STORED" emptied for typing
            QVERIFY(PendingEditWord(editor) > 0);
        }
    }

    // A red frame is a red caption: the list, its heading, its buttons and options stay black.
    void aFrameIsRedInItsCaptionOnly_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("action");
        QTest::newRow("a toll number added") << "Frame2"
                                             << "TollAdd";
        QTest::newRow("an option chosen") << "DTMF_Mute_Select_Frame"
                                          << "FirstDigitSet"; // the test database holds the second
    }
    void aFrameIsRedInItsCaptionOnly() {
        QFETCH(QString, frame);
        QFETCH(QString, action);
        WindowDriver d(EditorId::SpecialCodes);
        if (action == QLatin1String("TollAdd"))
            d.type(d.child<QLineEdit>(QStringLiteral("TollRestrictSet")), QStringLiteral("1976"));
        auto* button = d.button(action);
        d.click(button,
                action == QLatin1String("TollAdd") ? QPoint() : QPoint(6, button->height() / 2));
        QCOMPARE(PendingEditWord(EditorId::SpecialCodes), 0);

        auto* box = d.child<QGroupBox>(frame);
        const QRect inside = box->contentsRect();
        QVERIFY(redPixels(box, QRect(0, 0, box->width(), inside.top())) > 0);
        QCOMPARE(redPixels(box, inside), 0);
        for (QWidget* w : box->findChildren<QWidget*>())
            QVERIFY2(!WindowDriver::isRed(w), qPrintable(w->objectName()));

        // Back to black once applied.
        d.click(d.button(QStringLiteral("Apply")));
        QCOMPARE(redPixels(box, box->rect()), 0);
    }
};

QTEST_MAIN(TestEditorWindowRules)
#include "test_editor_window_rules.moc"
