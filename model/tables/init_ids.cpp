/*
 * Keeps the spoken vocabulary, the CW characters and the ID extras as tables of names and codes,
 * and checks identification and message texts against them. The Init functions must fill the
 * tables before anything is looked up. A text is split at single blanks and each piece is searched
 * by name; on top of that the ID and message checks refuse empty texts and limit the number of
 * words. Vocabulary and CW share the same helpers and differ only in the table and in the width of
 * their codes.
 */
#include "model/tables/init_ids.h"

#include "model/text.h"

#include <QStringList>

#include <iterator>

namespace kvx {

namespace {

// Filled by the Init functions below and read elsewhere through the const references. Names in the
// first two tables must be upper case and free of blanks to be found, since texts are split at
// blanks and upper-cased before the search; hence "THANK_YOU" with an underscore.
NameCodeTable vocabulary;
NameCodeTable cwChars;
NameCodeTable idExtras;

// Rows in code order; the blank row with code -1 divides the spoken words from the DVR tracks.
constexpr RowData VocabularyRows[] = {
    {"ZERO", "000"},
    {"ONE", "001"},
    {"TWO", "002"},
    {"THREE", "003"},
    {"FOUR", "004"},
    {"FIVE", "005"},
    {"SIX", "006"},
    {"SEVEN", "007"},
    {"EIGHT", "008"},
    {"NINE", "009"},
    {"TEN", "010"},
    {"ELEVEN", "011"},
    {"TWELVE", "012"},
    {"THIRTEEN", "013"},
    {"FOURTEEN", "014"},
    {"FIFTEEN", "015"},
    {"SIXTEEN", "016"},
    {"SEVENTEEN", "017"},
    {"EIGHTEEN", "018"},
    {"NINETEEN", "019"},
    {"TWENTY", "020"},
    {"THIRTY", "021"},
    {"FOURTY", "022"},
    {"FIFTY", "023"},
    {"SIXTY", "024"},
    {"SEVENTY", "025"},
    {"EIGHTY", "026"},
    {"NINETY", "027"},
    {"HUNDRED", "028"},
    {"THOUSAND", "029"},
    {"A", "030"},
    {"B", "031"},
    {"C", "032"},
    {"D", "033"},
    {"E", "034"},
    {"F", "035"},
    {"G", "036"},
    {"H", "037"},
    {"I", "038"},
    {"J", "039"},
    {"K", "040"},
    {"L", "041"},
    {"M", "042"},
    {"N", "043"},
    {"O", "044"},
    {"P", "045"},
    {"Q", "046"},
    {"R", "047"},
    {"S", "048"},
    {"T", "049"},
    {"U", "050"},
    {"V", "051"},
    {"W", "052"},
    {"X", "053"},
    {"Y", "054"},
    {"Z", "055"},
    {"ABOVE", "056"},
    {"ACTIVE", "057"},
    {"AFTERNOON", "058"},
    {"ALERT", "059"},
    {"ALL", "060"},
    {"AMATEUR", "061"},
    {"AMPS", "062"},
    {"AND", "063"},
    {"ANSWER", "064"},
    {"APRIL", "065"},
    {"ASSOCIATION", "066"},
    {"AT", "067"},
    {"AUGUST", "068"},
    {"AUTO", "069"},
    {"AUTOMATIC", "070"},
    {"AUXILIARY", "071"},
    {"AVERAGE", "072"},
    {"A.M.", "073"},
    {"BAND", "074"},
    {"BASE", "075"},
    {"BATTERY", "076"},
    {"BELOW", "077"},
    {"BUSY", "078"},
    {"BY", "079"},
    {"CALIBRATE", "080"},
    {"CALL", "081"},
    {"CANCEL", "082"},
    {"CARRIER", "083"},
    {"CAUTION", "084"},
    {"CHANGE", "085"},
    {"CHECK", "086"},
    {"CLEAR", "087"},
    {"CLOCK", "088"},
    {"CODE", "089"},
    {"COMPLETE", "090"},
    {"COMPUTER", "091"},
    {"CONNECT", "092"},
    {"CONNECTED", "093"},
    {"CONTROL", "094"},
    {"CONTROLLER", "095"},
    {"CURRENT", "096"},
    {"DANGER", "097"},
    {"DATE", "098"},
    {"DAY", "099"},
    {"DECEMBER", "100"},
    {"DEGREES", "101"},
    {"DEVIATION", "102"},
    {"DIRECTION", "103"},
    {"DISCONNECTED", "104"},
    {"DOWN", "105"},
    {"EAST", "106"},
    {"ECHO", "107"},
    {"EMERGENCY", "108"},
    {"ENTER", "109"},
    {"EQUAL", "110"},
    {"ERROR", "111"},
    {"EVENING", "112"},
    {"FAILURE", "113"},
    {"FEBRUARY", "114"},
    {"FEET", "115"},
    {"FREQUENCY", "116"},
    {"FRIDAY", "117"},
    {"FROM", "118"},
    {"FULL", "119"},
    {"GET", "120"},
    {"GO", "121"},
    {"GOOD", "122"},
    {"HAM", "123"},
    {"HELLO", "124"},
    {"HELP", "125"},
    {"HERTZ", "126"},
    {"HIGH", "127"},
    {"HOLD", "128"},
    {"HOUR", "129"},
    {"INTERNET", "130"},
    {"INTRUDER", "131"},
    {"IS", "132"},
    {"JANUARY", "133"},
    {"JULY", "134"},
    {"JUNE", "135"},
    {"LEFT", "136"},
    {"LIGHT", "137"},
    {"LINE", "138"},
    {"LINK", "139"},
    {"LOCK", "140"},
    {"LOW", "141"},
    {"MANUAL", "142"},
    {"MARCH", "143"},
    {"MAXIMUM", "144"},
    {"MAY", "145"},
    {"MEETING", "146"},
    {"MEGA", "147"},
    {"MESSAGES", "148"},
    {"METER", "149"},
    {"MILES_PER_HOUR", "150"},
    {"MINIMUM", "151"},
    {"MINUS", "152"},
    {"MINUTES", "153"},
    {"MIX", "154"},
    {"MONDAY", "155"},
    {"MONITOR", "156"},
    {"MORNING", "157"},
    {"MUTE", "158"},
    {"NEGATIVE", "159"},
    {"NET", "160"},
    {"NIGHT", "161"},
    {"NO", "162"},
    {"NORTH", "163"},
    {"NOT", "164"},
    {"NOVEMBER", "165"},
    {"NUMBER", "166"},
    {"OCLOCK", "167"},
    {"OCTOBER", "168"},
    {"OF", "169"},
    {"OFF", "170"},
    {"ON", "171"},
    {"OPERATOR", "172"},
    {"OUT", "173"},
    {"OVER", "174"},
    {"PATCH", "175"},
    {"PERCENT", "176"},
    {"PHONE", "177"},
    {"PLEASE", "178"},
    {"PLUS", "179"},
    {"POINT", "180"},
    {"PORT", "181"},
    {"POWER", "182"},
    {"PROGRAM", "183"},
    {"P.M.", "184"},
    {"RADIO", "185"},
    {"READY", "186"},
    {"RECEIVE", "187"},
    {"REMOTE", "188"},
    {"REPEAT", "189"},
    {"REPEATER", "190"},
    {"SATURDAY", "191"},
    {"SECONDS", "192"},
    {"SELECT", "193"},
    {"SEPTEMBER", "194"},
    {"SET", "195"},
    {"SKYWARN", "196"},
    {"SOUTH", "197"},
    {"SQUELCH", "198"},
    {"START", "199"},
    {"STOP", "200"},
    {"SUNDAY", "201"},
    {"SYSTEM", "202"},
    {"TEMPERATURE", "203"},
    {"THANK_YOU", "204"},
    {"THE(LONG)", "205"},
    {"THE(SHORT)", "206"},
    {"THE_TIME_IS", "207"},
    {"THIS", "208"},
    {"THURSDAY", "209"},
    {"TIME", "210"},
    {"TIMEOUT", "211"},
    {"TIMER", "212"},
    {"TODAY", "213"},
    {"TOMORROW", "214"},
    {"TONE", "215"},
    {"TONIGHT", "216"},
    {"TRANSMIT", "217"},
    {"TUESDAY", "218"},
    {"UNDER", "219"},
    {"UP", "220"},
    {"USE(NOUN)", "221"},
    {"USE(VERB)", "222"},
    {"VOLTAGE", "223"},
    {"VOLTS", "224"},
    {"WAIT", "225"},
    {"WARNING", "226"},
    {"WATTS", "227"},
    {"WEATHER", "228"},
    {"WEDNESDAY", "229"},
    {"WELCOME", "230"},
    {"WEST", "231"},
    {"YESTERDAY", "232"},
    {"ZULU", "233"},
    {"-S(MAKES_PLURAL)", "234"},
    {"SILENCE(PAUSE)", "235"},
    {" ", "-1"},
    {"DVR1", "236"},
    {"DVR2", "237"},
    {"DVR3", "238"},
    {"DVR4", "239"},
    {"DVR5", "240"},
    {"DVR6", "241"},
    {"DVR7", "242"},
    {"DVR8", "243"},
    {"DVR9", "244"},
    {"DVR10", "245"},
    {"DVR11", "246"},
    {"DVR12", "247"},
    {"DVR13", "248"},
    {"DVR14", "249"},
    {"DVR15", "250"},
    {"DVR16", "251"},
    {"DVR17", "252"},
    {"DVR18", "253"},
    {"DVR19", "254"},
};
// 236 words with codes 000 to 235, the dividing row and 19 DVR tracks make 256. Up to the divider
// a row number is its code plus 1; behind it the distance is 2, so "DVR1" with code 236 is row
// 238. A row number therefore cannot stand in for a code.
static_assert(std::size(VocabularyRows) == 256);

// A letter's code is its telephone key and its place on that key; P-S and W-Z are the two
// four-letter keys (W, X, Y, Z are 91, 92, 93, 90).
constexpr RowData CWCharRows[] = {
    {"0", "00"},          {"1", "01"}, {"2", "02"}, {"3", "03"},  {"4", "04"}, {"5", "05"},
    {"6", "06"},          {"7", "07"}, {"8", "08"}, {"9", "09"},  {"A", "21"}, {"B", "22"},
    {"C", "23"},          {"D", "31"}, {"E", "32"}, {"F", "33"},  {"G", "41"}, {"H", "42"},
    {"I", "43"},          {"J", "51"}, {"K", "52"}, {"L", "53"},  {"M", "61"}, {"N", "62"},
    {"O", "63"},          {"P", "70"}, {"Q", "71"}, {"R", "72"},  {"S", "73"}, {"T", "81"},
    {"U", "82"},          {"V", "83"}, {"W", "91"}, {"X", "92"},  {"Y", "93"}, {"Z", "90"},
    {"WORD_SPACE", "11"}, {"-", "10"}, {"/", "12"}, {"AR", "13"}, {",", "14"}, {"?", "20"},
};
// Ten digits, 26 letters and six further signs. "WORD_SPACE" and "AR" are single entries, so each
// is written as one piece of a text and counts as one.
static_assert(std::size(CWCharRows) == 42);

// "M/A/E" is morning, afternoon, evening. Row 11 has two blanks after "Time".
constexpr RowData IDExtrasRows[] = {
    {"None Selected", "0"},
    {"Good M/A/E Before ID", "1"},
    {"Good M/A/E After ID", "2"},
    {"Time Before ID", "3"},
    {"Time After ID", "4"},
    {"Good M/A/E & Time Before ID", "5"},
    {"Good M/A/E & Time After ID", "6"},
    {"Good M/A/E Before & Time After ID", "7"},
    {"Time Before & Good M/A/E After ID", "8"},
    {"Time & Good M/A/E Before ID", "9"},
    {"Time  & Good M/A/E After ID", "10"},
    {"Random Rotation", "11"},
};
// The codes run from 0 to 11 while rows start at 1, so "Random Rotation" with code 11 is row 12.
// These codes are not padded, unlike those of the other two tables.
static_assert(std::size(IDExtrasRows) == 12);

// Stands for a message without content. It is compared exactly, so another case or an extra blank
// makes it ordinary text.
const QString NoneStored = QStringLiteral("NONE STORED");

// Row whose name equals the argument trimmed and upper-cased; -1 for an empty argument.
int findName(const NameCodeTable& table, const QString& name) {
    const QString key = AsciiUpper(TrimBlanks(name));
    // A blank argument stops here, so it cannot match the dividing row of the vocabulary, whose
    // name is a blank.
    if (key.isEmpty()) return -1;
    // Rows are numbered from 1 to count() inclusive. The stored name is compared as it stands;
    // only the argument was upper-cased, so "hello" finds "HELLO".
    for (int r = 1; r <= table.count(); ++r)
        if (table.row(r).name == key) return r;
    return -1;
}

QString codeOfName(const NameCodeTable& table, const QString& name) {
    // An unknown name gives a null string, which cannot be mistaken for a code such as "000".
    const int r = findName(table, name);
    return r < 0 ? QString() : table.row(r).code;
}

// Name of the row whose code equals the argument trimmed, upper-cased and padded on the left
// with zeros to `width` characters.
QString nameOfCode(const NameCodeTable& table, const QString& code, int width) {
    QString key = AsciiUpper(TrimBlanks(code));
    if (key.isEmpty()) return QString();
    // With width 3, "7" becomes "007" and finds "SEVEN". A code that is already longer is left
    // alone, so "0007" finds nothing. The divider's "-1" becomes "0-1" and is not found either,
    // which keeps its blank name from being returned as a word.
    if (key.size() < width) key = QString(width - key.size(), QLatin1Char('0')) + key;
    const int r = table.findCode(key);
    return r < 0 ? QString() : table.row(r).name;
}

// Checks each piece of a text with the given look-up, which must return -1 for an unknown piece.
// The first unknown piece decides the result.
int isInvalidTokens(const QString& text, int (*find)(const QString&)) {
    // Text without any words is accepted at this level; callers that need content test for it
    // themselves.
    if (TrimBlanks(text).isEmpty()) return 0;
    // Empty pieces are kept, and the look-ups reject them. "GOOD  MORNING" with two blanks splits
    // into "GOOD", "" and "MORNING" and gives 8, as does a leading or trailing blank.
    // NormalizeWordList turns such a text into one that passes.
    const QStringList elements = text.split(QLatin1Char(' '));
    for (const QString& e : elements)
        if (find(e) == -1) return 8;
    return 0;
}

} // namespace

// Views of the file-local tables; they show no rows until the matching Init function has run.
const NameCodeTable& Vocabulary = vocabulary;
const NameCodeTable& CWChars = cwChars;
const NameCodeTable& IDExtrasChoices = idExtras;

void InitVocabularyTable() {
    vocabulary.assign(VocabularyRows);
}
void InitCWCharTable() {
    cwChars.assign(CWCharRows);
}
void InitIDExtrasTable() {
    idExtras.assign(IDExtrasRows);
}

// The dividing row is part of the table, so it is handed to the list along with the words.
ListItems VocabularyListItems() {
    return vocabulary.items();
}
ListItems CWCharListItems() {
    return cwChars.items();
}
ListItems IDExtrasComboItems() {
    return idExtras.items();
}
ListItems PortNumberComboItems() {
    return NumberedItems(1, 3);
}

int FindVocabularyWord(const QString& word) {
    return findName(vocabulary, word);
}
QString VocabularyWordToCode(const QString& word) {
    return codeOfName(vocabulary, word);
}
// Vocabulary codes are three characters wide, so "30" is looked up as "030" and gives "A".
QString VocabularyCodeToWord(const QString& code) {
    return nameOfCode(vocabulary, code, 3);
}

int FindCWChar(const QString& character) {
    return findName(cwChars, character);
}
QString CWCharToCode(const QString& character) {
    return codeOfName(cwChars, character);
}
// CW codes are two characters wide, so "5" is looked up as "05" and gives the digit "5".
QString CWCodeToChar(const QString& code) {
    return nameOfCode(cwChars, code, 2);
}

// Searches by code, not by name, and does not pad: "1" gives row 2, "01" gives -1. An empty
// argument also ends in -1, since every row has a code.
int FindIDExtrasCode(const QString& code) {
    const QString key = AsciiUpper(TrimBlanks(code));
    for (int r = 1; r <= idExtras.count(); ++r)
        if (AsciiUpper(idExtras.row(r).code) == key) return r;
    return -1;
}

// Brings typed text into the form the checks expect, with exactly one blank between words. It
// neither changes the case nor checks the words, so unknown ones survive and are left for the
// validators to reject.
QString NormalizeWordList(const QString& text) {
    const QString trimmed = TrimBlanks(text);
    if (trimmed.isEmpty()) return QString();
    QStringList kept;
    for (const QString& e : trimmed.split(QLatin1Char(' ')))
        if (!TrimBlanks(e).isEmpty()) kept.append(TrimBlanks(e));
    return kept.join(QLatin1Char(' '));
}

int CountWords(const QString& text) {
    // Without this test the marker would count as two words.
    if (text == NoneStored) return 0;
    int n = 0;
    // Empty pieces are skipped, so extra blanks do not raise the count. Whether a piece is a known
    // word plays no part here.
    for (const QString& e : text.split(QLatin1Char(' ')))
        if (!TrimBlanks(e).isEmpty()) ++n;
    return n;
}

int IsInvalidVocabularyText(const QString& text) {
    // The marker "NONE STORED" fails this check, because "NONE" is not in the vocabulary.
    return isInvalidTokens(text, FindVocabularyWord);
}
int IsInvalidCWText(const QString& text) {
    // Each character has to be a piece of its own: "W 1 A W" passes, while "W1AW" is looked up as
    // one name and gives 8.
    return isInvalidTokens(text, FindCWChar);
}

// A text of blanks only counts as empty here: IsInvalidVocabularyText accepts it and it holds
// no words, so taking it as non-empty would pass an identification that says nothing.
int IsInvalidVoiceID(const QString& text) {
    if (TrimBlanks(text).isEmpty() || IsInvalidVocabularyText(text) != 0) return 8;
    // The limit is inclusive: 22 words pass and 23 fail.
    return CountWords(text) > 22 ? 8 : 0;
}

int IsInvalidCWID(const QString& text) {
    if (TrimBlanks(text).isEmpty() || IsInvalidCWText(text) != 0) return 8;
    // Counts pieces, so "WORD_SPACE" uses up one of the 15 places just like a letter.
    return CountWords(text) > 15 ? 8 : 0;
}

int IsInvalidMessageText(const QString& text) {
    // Has to come before the vocabulary check, which would reject the marker. The two ID checks
    // have no such exception, so there "NONE STORED" is invalid.
    if (text == NoneStored) return 0;
    if (TrimBlanks(text).isEmpty() || IsInvalidVocabularyText(text) != 0) return 8;
    // A message holds at most nine words, fewer than a voice ID, although both draw on the same
    // vocabulary.
    return CountWords(text) > 9 ? 8 : 0;
}

} // namespace kvx
