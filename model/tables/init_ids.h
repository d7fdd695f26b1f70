#pragma once
// Speech vocabulary, CW characters and identification extras: the tables that translate the
// readable identification and message texts (upper-case tokens joined by single blanks) into
// the controller's numbers and back, and the rules those texts follow.

#include "model/tables/name_code_table.h"

namespace kvx {

// Built once at start-up (InitProgram); read-only afterwards.
extern const NameCodeTable& Vocabulary;      // 256 rows: words "000".."235", " " (-1), DVR1..19
extern const NameCodeTable& CWChars;         // 42 rows, two-digit codes
extern const NameCodeTable& IDExtrasChoices; // 12 rows, codes "0".."11"

void InitVocabularyTable();
void InitCWCharTable();
void InitIDExtrasTable();

// Filler contents (text, item number), in row order.
ListItems VocabularyListItems();  // LoadVocabularyList: 256 items, separator -1
ListItems CWCharListItems();      // LoadCWCharList: 42 items
ListItems IDExtrasComboItems();   // LoadIDExtrasCombo: 12 items
ListItems PortNumberComboItems(); // LoadPortNumberCombo: "1".."3"

// Word and character look-ups trim blanks and upper-case the argument first; -1 / "" when
// absent or empty.
int FindVocabularyWord(const QString& word);
QString VocabularyWordToCode(const QString& word);
QString VocabularyCodeToWord(const QString& code); // "5" and "05" read as "005"
int FindCWChar(const QString& character);
QString CWCharToCode(const QString& character);
QString CWCodeToChar(const QString& code); // "9" reads as "09"
int FindIDExtrasCode(const QString& code); // "5" is row 6; "05" is not found

// Blanks trimmed and runs of blanks reduced to one; case unchanged; "" for blanks only.
QString NormalizeWordList(const QString& text);
// Elements that are not empty after trimming; "NONE STORED" counts 0.
int CountWords(const QString& text);

// 0 valid, 8 invalid. Every blank-separated element must be a word (character); an empty
// element left by a doubled or outer blank is not, so callers normalise first.
int IsInvalidVocabularyText(const QString& text);
int IsInvalidCWText(const QString& text);
int IsInvalidVoiceID(const QString& text);     // 1 to 22 vocabulary words
int IsInvalidCWID(const QString& text);        // 1 to 15 CW characters
int IsInvalidMessageText(const QString& text); // "NONE STORED", or 1 to 9 vocabulary words

} // namespace kvx
