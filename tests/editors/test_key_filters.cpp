// Every key filter of the editors' boxes holds however the text gets in: typed on the keyboard,
// pasted from the clipboard or dropped onto the box. Input goes to the window as the window
// system delivers it, at the size the window opens.

#include "model/settings_model.h"
#include "model/tables/program_init.h"
#include "shell/widgets/editor_factory.h"
#include "storage/file_load.h"
#include "tests/editors/test_specialcodes_input.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace kvx;

Q_DECLARE_METATYPE(EditorId)

namespace {

enum class Way { Typed, Pasted, Dropped };

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A click where the box is, delivered to its top-level window.
void click(QWidget* w, QPoint at = {}) {
    if (at.isNull()) at = w->rect().center();
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, at));
    settle();
}

// Every page holding the box brought forward by a click on its tab.
void bringForward(QWidget* box) {
    for (QWidget* w = box; w; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (!tabs || tabs->currentWidget() == w) continue;
        QTabBar* bar = tabs->tabBar();
        click(bar, bar->tabRect(tabs->indexOf(w)).center());
    }
}

void keyToWindow(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(w->window()->windowHandle(), key, modifiers);
    settle();
}

// The text dropped at the middle of the box, as a drag from another program ends there.
void drop(QLineEdit* box, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at = box->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(box, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(box, &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(box, &dropped);
    settle();
}

} // namespace

Q_DECLARE_METATYPE(Way)

class TestKeyFilters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InitProgram(); }

    void filtersHoldForEveryWayIn_data() {
        QTest::addColumn<EditorId>("editor");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // null: the box keeps what it held
        QTest::addColumn<int>("beeps");
        const struct {
            EditorId editor;
            const char* name;
            int index;
            const char* text;
            const char* shown;
            const char* pastedShown;
            int beeps;
        } filters[] = {
            // "|" separates the toll list's entries: kept out, with a beep.
            {EditorId::SpecialCodes, "TollRestrictSet", 0, "7|77", "777", "777", 1},
            // The minus key is the negative mark "A".
            {EditorId::Analog, "MeterSetPointSet", 0, "-250", "A250", "A250", 0},
            // Digits only: a typed letter is kept out, a pasted text holding one is refused.
            {EditorId::Timers, "HangTimer1", 1, "1a2", "12", nullptr, 0},
        };
        for (const auto& f : filters) {
            for (const auto& [way, label] :
                 {std::pair{Way::Typed, "typed"}, std::pair{Way::Pasted, "pasted"},
                  std::pair{Way::Dropped, "dropped"}}) {
                const char* shown = way == Way::Typed ? f.shown : f.pastedShown;
                QTest::addRow("%s %s", f.name, label)
                    << f.editor << QString::fromLatin1(f.name) << f.index << way
                    << QString::fromLatin1(f.text)
                    << (shown ? QString::fromLatin1(shown) : QString()) << f.beeps;
            }
        }
    }
    void filtersHoldForEveryWayIn() {
        QFETCH(EditorId, editor);
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(Way, way);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(int, beeps);

        // A whole database, as the program loads it: every box left on the way is valid.
        const test::TestHome home;
        M.DatFileName = home.file(QStringLiteral("kd900.dat"));
        QVERIFY(QFile::copy(test::fixture(QStringLiteral("commands/upload.dat")), M.DatFileName));
        QFile::setPermissions(M.DatFileName, QFile::ReadOwner | QFile::WriteOwner);
        FileLoad();
        QVERIFY(M.DatFileLoaded);
        test::ScriptedUi ui;
        const std::unique_ptr<EditorWindow> window = test::openEditor(editor);
        auto* box = qobject_cast<QLineEdit*>(window->control(name, index));
        QVERIFY(box);
        bringForward(box);
        click(box);
        QCOMPARE(QApplication::focusWidget(), box);
        keyToWindow(box, Qt::Key_A, Qt::ControlModifier); // everything chosen, to be replaced
        const QString before = box->text();

        switch (way) {
        case Way::Typed:
            for (QChar c : text) {
                QTest::keyClick(window->windowHandle(), c.toLatin1());
                settle();
            }
            break;
        case Way::Pasted:
            QGuiApplication::clipboard()->setText(text);
            keyToWindow(box, Qt::Key_V, Qt::ControlModifier);
            break;
        case Way::Dropped:
            box->clear();
            drop(box, text);
            break;
        }
        const QString expected =
            !shown.isNull() ? shown : (way == Way::Dropped ? QString() : before);
        QCOMPARE(box->text(), expected);
        QCOMPARE(ui.beeps, beeps);
    }
};

QTEST_MAIN(TestKeyFilters)
#include "test_key_filters.moc"
