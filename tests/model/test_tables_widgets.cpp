// The widget side of the tables: fillers put their items and numbers into real boxes, the
// combo selector picks by number, and an insert at the caret runs the box's change handling.
#include "model/tables/program_init.h"
#include "model/tables/widgets/table_widgets.h"

#include <QSignalSpy>
#include <QTest>

using namespace kvx;

// The tests use real Qt widgets and check rows, item data, selection and caret as a user would
// find them. QTest runs the slots in the order they are declared.
class TestTablesWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this once before the first test, so all tests share the state these two calls
    // leave.
    void initTestCase() {
        InitProgram();
        RebuildMacroFunctionList();
    }

    void fillersAppendTextAndNumber() {
        QComboBox combo;
        // The item added first must survive, so the count of 27 is this one plus 26 filled rows,
        // and the filled rows start at index 1.
        combo.addItem("kept");
        LoadScheduleHourCombo(&combo);
        QCOMPARE(combo.count(), 27);
        QCOMPARE(combo.itemText(1), QStringLiteral("Disabled"));
        // The number under ItemNumberRole is not the row: row 1 carries 25 and row 2 carries 99.
        QCOMPARE(combo.itemData(1, ItemNumberRole).toInt(), 25);
        QCOMPARE(combo.itemData(2, ItemNumberRole).toInt(), 99);

        QListWidget list;
        LoadVocabularyList(&list);
        QCOMPARE(list.count(), 256);
        // A single blank with number -1 sits at row 236, and the last row, 255, carries 254. Code
        // must therefore read the number from the item, never from its row.
        QCOMPARE(list.item(236)->text(), QStringLiteral(" "));
        QCOMPARE(list.item(236)->data(ItemNumberRole).toInt(), -1);
        QCOMPARE(list.item(255)->data(ItemNumberRole).toInt(), 254);

        QListWidget functions;
        LoadMacroFunctionList(&functions);
        QCOMPARE(functions.count(), 879);
        // Six rows come before number 0, so row and number differ here too.
        QCOMPARE(functions.item(6)->data(ItemNumberRole).toInt(), 0);
        QCOMPARE(functions.item(878)->text(), QStringLiteral("991 Call Macro 90"));

        QComboBox ports;
        LoadPortChoiceCombo(&ports, 3);
        QCOMPARE(ports.count(), 8);
        QCOMPARE(ports.itemData(7, ItemNumberRole).toInt(), 99);
    }

    void selectComboByItemData() {
        QComboBox combo;
        LoadIDExtrasCombo(&combo);
        // Starting on row 3 shows that the call itself moves the selection.
        combo.setCurrentIndex(3);
        SelectComboByItemData(&combo, "10");
        QCOMPARE(combo.currentIndex(), 10);
        // A number that finds no match leaves the selection where it was, on row 10.
        SelectComboByItemData(&combo, "12");
        QCOMPARE(combo.currentIndex(), 10);
        // The leading zero does not matter: "05" picks row 5.
        SelectComboByItemData(&combo, "05");
        QCOMPARE(combo.currentIndex(), 5);
    }

    void insertWordRunsChangeHandlingAndPlacesCaret() {
        QLineEdit box("ONE TWO");
        QSignalSpy changed(&box, &QLineEdit::textChanged);
        // The word replaces the selection and brings a blank on each side. The blank before TWO
        // stays, hence two blanks before AND, and the caret ends at 4 + 5 = 9.
        box.setSelection(4, 3); // TWO
        InsertWordAtCaret(&box, "AND");
        QCOMPARE(box.text(), QStringLiteral("ONE  AND "));
        QCOMPARE(box.cursorPosition(), 9);
        QVERIFY(!box.hasSelectedText());
        // Exactly one signal: replacing the selection must reach listeners as one change, not as a
        // removal and an insert.
        QCOMPARE(changed.count(), 1);

        box.setText("ONE TWO");
        box.setSelection(7, -3); // selected backwards: the caret stands before TWO
        // The insert must start from the selection, not the caret, so both directions give the
        // same text.
        InsertWordAtCaret(&box, "AND");
        QCOMPARE(box.text(), QStringLiteral("ONE  AND "));
    }

    void insertKeyAndFunction() {
        QLineEdit keys("1 2");
        // With the caret after "1", " 9 " goes in at position 1, before the blank already there,
        // and the caret moves to 1 + 3 = 4.
        keys.setCursorPosition(1);
        InsertKeyAtCaret(&keys, "9");
        QCOMPARE(keys.text(), QStringLiteral("1 9  2"));
        QCOMPARE(keys.cursorPosition(), 4);

        // This text is replaced as a whole even with the caret in its middle, and no blank is put
        // before the function number.
        QLineEdit macro("NONE STORED");
        macro.setCursorPosition(5);
        InsertFunctionAtCaret(&macro, "042");
        QCOMPARE(macro.text(), QStringLiteral("042 "));
        QCOMPARE(macro.cursorPosition(), 4);

        QPlainTextEdit message;
        message.setPlainText("HELLO");
        QSignalSpy changed(&message, &QPlainTextEdit::textChanged);
        QTextCursor c = message.textCursor();
        c.setPosition(0);
        // textCursor() returns a copy, so the new position counts only once it is set back.
        message.setTextCursor(c);
        // At the start of the text no leading blank is added: seven letters and one blank put the
        // caret at 8.
        InsertWordAtCaret(&message, "WELCOME");
        QCOMPARE(message.toPlainText(), QStringLiteral("WELCOME HELLO"));
        QCOMPARE(message.textCursor().position(), 8);
        QVERIFY(changed.count() >= 1);
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestTablesWidgets)
#include "test_tables_widgets.moc"
