// The parts of the editor base the Timers editor does not use: a field showing one element
// at a time, option buttons, values without a control, and collections the RTC option shrinks.

#include "editors/common/editor_logic.h"
#include "model/validators.h"
#include "tests/support/scripted_ui.h"

#include <QSignalSpy>
#include <QTest>

using namespace kvx;
using kvx::test::ScriptedUi;

namespace {

// A memory editor: one box shows the memory on show; an option pair and a hidden value.
class MemoryEditor final : public EditorLogic {
public:
    MemoryEditor()
        : EditorLogic(
              EditorId::DTMF,
              {{.name = QStringLiteral("MemoryText"),
                .setting = settingOf(&ControllerSettings::DTMFMemory, "DTMF", DTMFMemoryCount),
                .index = IndexMode::OnShow,
                .code = 1,
                .validator = [](const EditorLogic&, const QString& v,
                                int) { return IsInvalidDTMFString(v, 1, 8); },
                .message = QStringLiteral("bad memory"),
                .title = numberedTitle(QStringLiteral("Memory ")),
                .flag = flagOf(&ChangeFlags::DTMFChanged)},
               {.name = QStringLiteral("DurationSet"),
                .kind = FieldKind::Option,
                .setting = KVX_SETTING(DTMFDur),
                .index = IndexMode::Single,
                .flag = flagOf(&ChangeFlags::DTMFDurChanged)},
               {.name = QStringLiteral("Delay"),
                .kind = FieldKind::Value,
                .setting = KVX_SETTING(DTMFDelay),
                .index = IndexMode::Single,
                .flag = flagOf(&ChangeFlags::DTMFDelayChanged)}}) {}

    int shown = 1;
    void show(int memory) {
        shown = memory;
        setControlText(0, 0, working(0, memory));
    }
    void setDelay(const QString& v) { work(2, 1) = v; }

protected:
    int elementOnShow(const Field&) const override { return shown; }
    void showElement(const Field&, int memory) override { show(memory); }
};

} // namespace

class TestEditorBase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        ClearAllData();
        M.HasRTC = false;
        for (int i = 1; i <= DTMFMemoryMax; ++i) M.DTMFMemory[i] = QStringLiteral("1");
        M.DTMFDur = QStringLiteral("2");
        M.DTMFDelay = QStringLiteral("5");
    }

    // The memory typed into is checked again on Apply even when another one is on show.
    void applyChecksTheElementThatWasEdited() {
        ScriptedUi ui;
        MemoryEditor e;
        e.load();
        e.show(3);
        e.change(0, 0, QStringLiteral("12X"));
        QCOMPARE(e.working(0, 3), QStringLiteral("12X"));
        e.show(5);
        QCOMPARE(e.controlText(0, 0), QStringLiteral("1"));
        QSignalSpy shown(&e, &EditorLogic::onShowChanged);
        QVERIFY(!e.Apply_Click());
        QCOMPARE(ui.titles(), (QStringList{"Memory 3", "APPLY FAIL"}));
        QCOMPARE(M.DTMFMemory[3], QStringLiteral("1"));
        QCOMPARE(M.DTMFPendingEdit, 1);
        // The warning speaks of memory 3, so memory 3 is on show.
        QCOMPARE(e.shown, 3);
        QCOMPARE(e.controlText(0, 0), QStringLiteral("12X"));
        QCOMPARE(shown.size(), 1);

        e.show(3);
        e.change(0, 0, QStringLiteral("12"));
        QVERIFY(e.Apply_Click());
        QCOMPARE(M.DTMFMemory[3], QStringLiteral("12"));
        QVERIFY(M.DTMFChanged[3]);
    }

    // Every changed element is checked, also when the pending-edit word names another field
    // or element since: the first refused one comes on show, nothing at all is copied.
    void applyChecksEveryChangedElement() {
        ScriptedUi ui;
        MemoryEditor e;
        e.load();
        e.show(3);
        e.change(0, 0, QStringLiteral("12X"));
        e.show(7);
        e.change(0, 0, QStringLiteral("12Y"));
        e.show(5);
        e.change(0, 0, QStringLiteral("55"));
        e.click(1, 0, 4);
        QCOMPARE(M.DTMFPendingEdit, 0);
        QVERIFY(!e.Apply_Click());
        QCOMPARE(ui.titles(), (QStringList{"Memory 3", "APPLY FAIL"}));
        QCOMPARE(e.shown, 3);
        QCOMPARE(M.DTMFMemory[5], QStringLiteral("1"));
        QCOMPARE(M.DTMFDur, QStringLiteral("2"));
        QVERIFY(!M.DTMFChanged[5] && !M.DTMFDurChanged);
        QVERIFY(M.DataSaved);

        e.change(0, 0, QStringLiteral("3"));
        QVERIFY(!e.Apply_Click());
        QCOMPARE(ui.titles().mid(2), (QStringList{"Memory 7", "APPLY FAIL"}));
        QCOMPARE(e.controlText(0, 0), QStringLiteral("12Y"));
        e.change(0, 0, QStringLiteral("7"));
        QVERIFY(e.Apply_Click());
        QCOMPARE(M.DTMFMemory[3], QStringLiteral("3"));
        QCOMPARE(M.DTMFMemory[5], QStringLiteral("55"));
        QCOMPARE(M.DTMFMemory[7], QStringLiteral("7"));
        QCOMPARE(M.DTMFDur, QStringLiteral("4"));
    }

    void optionsAndValuesWithoutControls() {
        ScriptedUi ui;
        MemoryEditor e;
        e.load();
        e.click(1, 0, 4);
        QCOMPARE(e.working(1, 1), QStringLiteral("4"));
        QVERIFY(e.isRed(1, 0));
        QCOMPARE(M.DTMFPendingEdit, 0);
        e.setDelay(QStringLiteral("6"));
        QVERIFY(e.Apply_Click());
        QCOMPARE(M.DTMFDur, QStringLiteral("4"));
        QCOMPARE(M.DTMFDelay, QStringLiteral("6"));
        QVERIFY(M.DTMFDurChanged && M.DTMFDelayChanged);
        QVERIFY(!M.DataSaved);
    }

    // Apply copies only the elements in use; the rest of the model stays as loaded.
    void applyStopsAtTheElementsInUse() {
        ScriptedUi ui;
        MemoryEditor e;
        e.load();
        e.show(DTMFMemoryWithoutRTC + 1);
        e.change(0, 0, QStringLiteral("9"));
        e.show(DTMFMemoryWithoutRTC);
        e.change(0, 0, QStringLiteral("8"));
        QVERIFY(e.Apply_Click());
        QCOMPARE(M.DTMFMemory[DTMFMemoryWithoutRTC], QStringLiteral("8"));
        QCOMPARE(M.DTMFMemory[DTMFMemoryWithoutRTC + 1], QStringLiteral("1"));
        QVERIFY(!M.DTMFChanged[DTMFMemoryWithoutRTC + 1]);
    }
};

QTEST_GUILESS_MAIN(TestEditorBase)
#include "test_editor_base.moc"
