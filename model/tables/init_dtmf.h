#pragma once
// The sixteen DTMF keys and the rules for key sequences as the configuration stores them:
// single-character keys separated by single blanks, "NONE STORED" for an empty sequence.

#include "model/tables/name_code_table.h"

#include <QList>

namespace kvx {

struct DTMFKeyRow {
    QString key;
    qint16 code; // "0" is 10, "*" 11, "#" 12, "A".."D" 13..16
    bool operator==(const DTMFKeyRow&) const = default;
};

// Built once at start-up; rows 1-16 are DTMFKeys[0..15].
extern const QList<DTMFKeyRow>& DTMFKeys;

void InitDTMFKeyTable();

ListItems DTMFKeyListItems(); // LoadDTMFKeyList: the 16 keys with their codes

// Row 1-16 whose key equals the text exactly (upper case only), or -1.
int FindDTMFKey(const QString& key);
// Key whose code in decimal equals the text exactly ("13" gives "A", "013" gives ""), or "".
QString DTMFKeyFromCode(const QString& code);
// Blank-separated pieces that are keys; 0 for "NONE STORED" or "".
int CountDTMFKeys(const QString& sequence);
// 0 for "NONE STORED" or 1 to 10 keys separated by single blanks; else 8.
int IsInvalidDTMFSequence(const QString& sequence);
// Every non-blank character followed by one blank, the result trimmed; "NONE STORED" as is.
QString SpaceOutKeys(const QString& text);

} // namespace kvx
