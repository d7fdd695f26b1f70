/*
 * Connects the widget-free table code to Qt boxes. Each filler fetches its item list and hands it
 * to the AppendItems overload for the box type, which stores text and number together;
 * SelectComboByItemData later finds an item again by that number. Edits take two steps: InsertInto
 * reads text and selection from the box and computes the new text and caret, then ApplyCaretEdit
 * writes both back. Filling the macro function list needs the working copy to have been rebuilt
 * first.
 */
#pragma once
// Widget side of the name/code tables: put filler contents into a combo or list box, select a
// combo item by its number, and apply an insert-at-caret edit to a text box. Each item's
// number is stored as its ItemNumberRole data.

#include "model/tables/caret_insert.h"
#include "model/tables/choice_tables.h"
#include "model/tables/init_dtmf.h"
#include "model/tables/init_ids.h"
#include "model/tables/init_macros.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace kvx {

// Must stay Qt::UserRole: QComboBox::addItem stores its data argument under that role, so another
// value here would make SelectComboByItemData read nothing from the combos.
inline constexpr int ItemNumberRole = Qt::UserRole;

// Appends, in order, without clearing the box first.
inline void AppendItems(QComboBox* box, const ListItems& items) {
    // The first item added to an empty combo becomes the current one, so currentIndexChanged can
    // fire during filling.
    for (const ListItem& i : items) box->addItem(i.text, i.itemNumber);
}
inline void AppendItems(QListWidget* box, const ListItems& items) {
    for (const ListItem& i : items) {
        // Naming the list as parent both appends the item and gives the list ownership, so nothing
        // here inserts or deletes it.
        auto* item = new QListWidgetItem(i.text, box);
        item->setData(ItemNumberRole, i.itemNumber);
    }
}

// The fillers, for a QComboBox or a QListWidget.
template <class Box> void LoadVocabularyList(Box* b) {
    // The overload is picked from the pointer type at compile time; a box that is neither a
    // QComboBox nor a QListWidget, nor derived from one, does not compile.
    AppendItems(b, VocabularyListItems());
}
template <class Box> void LoadCWCharList(Box* b) {
    AppendItems(b, CWCharListItems());
}
template <class Box> void LoadIDExtrasCombo(Box* b) {
    AppendItems(b, IDExtrasComboItems());
}
template <class Box> void LoadPortNumberCombo(Box* b) {
    AppendItems(b, PortNumberComboItems());
}
template <class Box> void LoadMacroNumberCombo(Box* b) {
    AppendItems(b, MacroNumberComboItems());
}
template <class Box> void LoadMacroFunctionList(Box* b) {
    // Adds nothing while the working copy is still empty, so a list filled before the first
    // database load has to be filled again afterwards.
    AppendItems(b, MacroFunctionListItems());
}
template <class Box> void LoadPortChoiceCombo(Box* b, int kind) {
    AppendItems(b, PortChoiceComboItems(kind));
}
template <class Box> void LoadRadioTypeCombo(Box* b) {
    AppendItems(b, RadioTypeComboItems());
}
template <class Box> void LoadYaesuTypeCombo(Box* b) {
    AppendItems(b, YaesuTypeComboItems());
}
template <class Box> void LoadMeterTypeCombo(Box* b) {
    AppendItems(b, MeterTypeComboItems());
}
template <class Box> void LoadAnalogAlarmTypeCombo(Box* b) {
    AppendItems(b, AnalogAlarmTypeComboItems());
}
template <class Box> void LoadMeterNumberCombo(Box* b) {
    AppendItems(b, MeterNumberComboItems());
}
template <class Box> void LoadMeterAlarmNumberCombo(Box* b) {
    AppendItems(b, MeterAlarmNumberComboItems());
}
template <class Box> void LoadCourtesyToneNumberCombo(Box* b) {
    AppendItems(b, CourtesyToneNumberComboItems());
}
template <class Box> void LoadPortAccessModeCombo(Box* b) {
    AppendItems(b, PortAccessModeComboItems());
}
template <class Box> void LoadSetpointNumberCombo(Box* b) {
    AppendItems(b, SetpointNumberComboItems());
}
template <class Box> void LoadScheduleDayCombo(Box* b) {
    AppendItems(b, ScheduleDayComboItems());
}
template <class Box> void LoadScheduleMonthCombo(Box* b) {
    AppendItems(b, ScheduleMonthComboItems());
}
template <class Box> void LoadScheduleHourCombo(Box* b) {
    AppendItems(b, ScheduleHourComboItems());
}
template <class Box> void LoadScheduleWeekCombo(Box* b) {
    AppendItems(b, ScheduleWeekComboItems());
}
template <class Box> void LoadMinuteCombo(Box* b) {
    AppendItems(b, MinuteComboItems());
}
template <class Box> void LoadTOTResetCombo(Box* b) {
    AppendItems(b, TOTResetComboItems());
}
template <class Box> void LoadTailMessageCombo(Box* b) {
    AppendItems(b, TailMessageComboItems());
}
template <class Box> void LoadDTMFKeyList(Box* b) {
    AppendItems(b, DTMFKeyListItems());
}

// Selects the first item whose number is the numeric value of `valueText`; no match leaves
// the selection as it was.
inline void SelectComboByItemData(QComboBox* box, const QString& valueText) {
    QList<int> numbers;
    // Numbers are gathered in index order, so the position found is also the combo's index. An
    // item without a stored number counts as 0 and can match "0" or an empty text.
    for (int i = 0; i < box->count(); ++i) numbers.append(box->itemData(i, ItemNumberRole).toInt());
    const int index = FindItemByNumber(numbers, valueText);
    if (index >= 0) box->setCurrentIndex(index);
}

// Storing the new text emits textChanged, so the box's change handling runs as for typing.
inline void ApplyCaretEdit(QLineEdit* box, const CaretEdit& edit) {
    // The text goes first because setText moves the cursor to the end, which would undo a caret
    // set earlier.
    box->setText(edit.text);
    box->setCursorPosition(edit.caret);
}
inline void ApplyCaretEdit(QPlainTextEdit* box, const CaretEdit& edit) {
    box->setPlainText(edit.text);
    // textCursor returns a copy, taken after the new text is in place; moving it has no effect on
    // the box until setTextCursor hands it back.
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(edit.caret);
    box->setTextCursor(cursor);
}

inline CaretEdit InsertInto(const QLineEdit* box, const QString& token, bool macroBox) {
    // selectionStart is -1 when a line edit has no selection, so the caret position stands in for
    // it, with length 0.
    const int start = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
    const int length = box->hasSelectedText() ? box->selectionLength() : 0;
    return macroBox ? InsertFunctionAtCaret(box->text(), start, length, token)
                    : InsertAtCaret(box->text(), start, length, token);
}
inline CaretEdit InsertInto(const QPlainTextEdit* box, const QString& token, bool macroBox) {
    const QTextCursor c = box->textCursor();
    // No test for a selection is needed here: without one, both ends equal the caret position and
    // the length comes out as 0.
    const int start = c.selectionStart();
    const int length = c.selectionEnd() - c.selectionStart();
    return macroBox ? InsertFunctionAtCaret(box->toPlainText(), start, length, token)
                    : InsertAtCaret(box->toPlainText(), start, length, token);
}

template <class Box> void InsertWordAtCaret(Box* box, const QString& word) {
    ApplyCaretEdit(box, InsertInto(box, word, false));
}
template <class Box> void InsertKeyAtCaret(Box* box, const QString& key) {
    ApplyCaretEdit(box, InsertInto(box, key, false));
}
// Shares its name with the text function that InsertInto calls for macro boxes; the argument count
// tells them apart. Passing true selects that function, where words and keys use InsertAtCaret.
template <class Box> void InsertFunctionAtCaret(Box* box, const QString& code) {
    ApplyCaretEdit(box, InsertInto(box, code, true));
}

} // namespace kvx
