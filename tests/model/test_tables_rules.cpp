// The rules for the texts the tables translate: word lists, macro texts, DTMF key sequences,
// insert-at-caret, and the field validators of the small choice tables.
#include "model/tables/caret_insert.h"
#include "model/tables/choice_tables.h"
#include "model/tables/init_dtmf.h"
#include "model/tables/init_ids.h"
#include "model/tables/init_macros.h"
#include "model/tables/program_init.h"

#include <QTest>

#include <functional>

using namespace kvx;

namespace {

// Builds texts of an exact word count for the length limits. There is one blank between words and
// none at the end, so the doubled-blank rule cannot cause the refusal instead.
QString repeated(const QString& token, int n) {
    QStringList l;
    for (int i = 0; i < n; ++i) l << token;
    return l.join(' ');
}

using Check = std::function<int(const QString&)>;

} // namespace

// The tests compare what the text functions return. Validators give 0 for an accepted text and 8
// for a refused one.
class TestTablesRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both calls are needed in this order: the first fills the tables, and the working copy of the
    // macro functions stays empty until the second.
    void initTestCase() {
        InitProgram();
        RebuildMacroFunctionList();
    }

    // Normalizing removes blanks at both ends and shrinks runs to one blank. It keeps the case and
    // does not look the words up.
    void normalizeWordList_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank runs") << "  one   TWO  "
                                    << "one TWO";
        QTest::newRow("blanks only") << "    "
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
        // A tab does not separate words, so "A\tB" stays one element and the blanks after it are
        // still reduced.
        QTest::newRow("tab stays in the element") << "A\tB  C"
                                                  << "A\tB C";
        QTest::newRow("already normal") << "K D NINE"
                                        << "K D NINE";
    }
    void normalizeWordList() {
        QFETCH(QString, text);
        QTEST(NormalizeWordList(text), "expected");
    }

    // NONE STORED in upper case means an empty list and counts 0. Any other spelling is ordinary
    // text and is counted word by word.
    void countWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("NONE STORED") << "NONE STORED" << 0;
        QTest::newRow("none stored lower case is two words") << "none stored" << 2;
        // Runs of blanks and a trailing blank add no empty words, so the text can be counted
        // before it is normalized.
        QTest::newRow("two words, two blanks, trailing blank") << "ONE  TWO " << 2;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("blanks") << "   " << 0;
    }
    void countWords() {
        QFETCH(QString, text);
        QTEST(CountWords(text), "count");
    }

    // The first two checks look at the words alone. The voice, CW and message checks also set
    // limits on how many there are.
    void wordTextValidators_data() {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        auto row = [](const char* tag, const char* c, const QString& t, int r) {
            QTest::newRow(tag) << c << t << r;
        };
        row("vocabulary: two words", "vocabulary", "ONE TWO", 0);
        // A doubled blank is refused although both words are known. Text that may contain one has
        // to go through NormalizeWordList first.
        row("vocabulary: doubled blank", "vocabulary", "ONE  TWO", 8);
        // Blanks alone pass this check, so it does not prove that there is a word. The voice check
        // below refuses them.
        row("vocabulary: blanks only", "vocabulary", "   ", 0);
        row("vocabulary: lower case words", "vocabulary", "one two", 0);
        row("vocabulary: DVR20", "vocabulary", "DVR20", 8);
        row("cw: letters and AR", "cw", "K D 9 AR", 0);
        row("cw: SK", "cw", "K SK", 8);
        // The limit is 22 words, and the next row with 23 is just past it.
        row("voice 22 words", "voice", repeated("HELLO", 22), 0);
        row("voice 23 words", "voice", repeated("HELLO", 23), 8);
        row("voice empty", "voice", "", 8);
        row("voice blanks only", "voice", "  ", 8);
        // A voice ID cannot be left empty by way of NONE STORED. A message can, as further down.
        row("voice NONE STORED", "voice", "NONE STORED", 8);
        row("voice unknown word", "voice", "K D NINE HUNDERD", 8);
        row("voice default", "voice", "K D NINE HUNDRED", 0);
        // The limit of 15 counts characters as the table names them. WORD_SPACE is one of them
        // despite its ten letters.
        row("cw 15", "cwid", repeated("WORD_SPACE", 15), 0);
        row("cw 16", "cwid", repeated("A", 16), 8);
        row("cw empty", "cwid", "", 8);
        row("cw default", "cwid", "K D 9 0 0", 0);
        // NONE STORED is how an empty message is written. An empty text is refused, and so is the
        // phrase in lower case.
        row("message NONE STORED", "message", "NONE STORED", 0);
        // Nine words are the most a message can hold, and the next row has ten.
        row("message 9 words", "message", repeated("DVR19", 9), 0);
        row("message 10 words", "message", repeated("DVR1", 10), 8);
        row("message DVR20", "message", "DVR20", 8);
        row("message empty", "message", "", 8);
        row("message none stored lower case", "message", "none stored", 8);
    }
    void wordTextValidators() {
        QFETCH(QString, check);
        QFETCH(QString, text);
        // The Check type lets the map hold these functions under one signature. A name missing
        // here would give an empty function, which throws when called.
        static const QMap<QString, Check> checks = {
            {"vocabulary", IsInvalidVocabularyText},
            {"cw", IsInvalidCWText},
            {"voice", IsInvalidVoiceID},
            {"cwid", IsInvalidCWID},
            {"message", IsInvalidMessageText},
        };
        QTEST(checks.value(check)(text), "result");
    }

    // The token gets a blank on both sides, with two exceptions: none in front at the start of the
    // text, and none behind when the caret is at the end of a text that is not empty. The new
    // caret stands after the inserted part.
    void insertAtCaret_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<int>("caret");
        auto row = [](const char* tag, const QString& t, int s, int l, const QString& tok,
                      const QString& n,
                      int c) { QTest::newRow(tag) << t << s << l << tok << n << c; };
        // "ONE" + " AND " + " TWO": the old blank stays next to the new one, so there are two. The
        // caret is at 3 + 5 = 8. The vocabulary check refuses such a text until it has been
        // normalized.
        row("word after ONE", "ONE TWO", 3, 0, "AND", "ONE AND  TWO", 8);
        // Replacing a selection counts as an insertion in the middle even when it reaches the end,
        // so the trailing blank is added: 4 + 5 = 9.
        row("word over selected TWO", "ONE TWO", 4, 3, "AND", "ONE  AND ", 9);
        // An empty box counts as the start of the text, so there is a blank behind the token
        // although the caret is also at the end.
        row("word into empty box", "", 0, 0, "HELLO", "HELLO ", 6);
        row("word at start", "ONE", 0, 0, "TWO", "TWO ONE", 4);
        row("word over selection at start", "ONE TWO", 0, 3, "SIX", "SIX  TWO", 4);
        row("word at end", "ONE", 3, 0, "TWO", "ONE TWO", 7);
        row("key into empty box", "", 0, 0, "5", "5 ", 2);
        row("key at end", "1 2", 3, 0, "#", "1 2 #", 5);
        row("key after the 1", "1 2", 1, 0, "9", "1 9  2", 4);
        // A start of 9 is reduced to 3, the length of the text, which leaves nothing to select.
        // The result is the same as for a key at the end.
        row("caret past the end is kept inside", "1 2", 9, 4, "#", "1 2 #", 5);
        // The selection is cut to the two characters after position 1, leaving "1" + " 9 ".
        row("selection past the end is cut", "1 2", 1, 9, "9", "1 9 ", 4);
    }
    void insertAtCaret() {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, token);
        QFETCH(QString, newText);
        QFETCH(int, caret);
        QCOMPARE(InsertAtCaret(text, start, length, token), (CaretEdit{newText, caret}));
    }

    // For NONE STORED or NONE the placeholder is replaced as a whole, and the given caret and
    // selection have no influence. Otherwise the result follows the InsertAtCaret rules.
    void insertFunctionStartsAfreshOnAnEmptyMacro_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<int>("caret");
        QTest::newRow("NONE STORED, caret at end") << "NONE STORED" << 11 << 0 << "042 " << 4;
        QTest::newRow("NONE STORED, part selected") << "NONE STORED" << 2 << 5 << "042 " << 4;
        QTest::newRow("NONE with blanks") << " NONE " << 3 << 0 << "042 " << 4;
        // Lower case is not taken for the placeholder here, so the code is appended: 4 + 1 + 3 =
        // 8. NormalizeMacroText, in contrast, does turn "none" into NONE STORED.
        QTest::newRow("lower case is a text") << "none" << 4 << 0 << "none 042" << 8;
        QTest::newRow("codes, caret inside") << "001 002" << 3 << 0 << "001 042  002" << 8;
    }
    void insertFunctionStartsAfreshOnAnEmptyMacro() {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, newText);
        QFETCH(int, caret);
        QCOMPARE(InsertFunctionAtCaret(text, start, length, QStringLiteral("042")),
                 (CaretEdit{newText, caret}));
    }

    // Brings typed text into the stored form. Whatever means "no macro" becomes NONE STORED, in
    // any of the spellings below, and other text has its blanks reduced.
    void normalizeMacroText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "NONE STORED";
        QTest::newRow("blanks") << "   "
                                << "NONE STORED";
        QTest::newRow("none lower case") << "none"
                                         << "NONE STORED";
        QTest::newRow("NONE STORED with blanks") << "  NONE STORED "
                                                 << "NONE STORED";
        QTest::newRow("None Stored mixed case") << "None Stored"
                                                << "NONE STORED";
        QTest::newRow("runs of blanks") << " 001   002  991 "
                                        << "001 002 991";
        // Unknown words pass through unchanged. Refusing them is left to IsInvalidMacroText.
        QTest::newRow("case kept") << "abc  001"
                                   << "abc 001";
    }
    void normalizeMacroText() {
        QFETCH(QString, text);
        QTEST(NormalizeMacroText(text), "expected");
    }

    // Accepts the exact text NONE STORED or a list of codes from the function table. One unknown
    // code makes the whole text invalid.
    void isInvalidMacroText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::newRow("NONE STORED") << "NONE STORED" << 0;
        QTest::newRow("001 991") << "001 991" << 0;
        // A doubled blank is allowed here, unlike in the vocabulary check.
        QTest::newRow("001  991") << "001  991" << 0;
        // Blanks alone pass but an empty text does not. NormalizeMacroText turns both into NONE
        // STORED, which is valid.
        QTest::newRow("blanks only") << "   " << 0;
        QTest::newRow("empty") << "" << 8;
        QTest::newRow("1") << "1" << 8;
        // 255 has three digits but is one of the gaps in the function table, as is 900 in the next
        // row.
        QTest::newRow("255") << "255" << 8;
        QTest::newRow("001 900") << "001 900" << 8;
        QTest::newRow("NONE") << "NONE" << 8;
        QTest::newRow("none stored") << "none stored" << 8;
    }
    void isInvalidMacroText() {
        QFETCH(QString, text);
        QTEST(IsInvalidMacroText(text), "result");
    }

    // A function costs one byte for each started block of 255: 1 to 255 take one, 256 to 510 two,
    // 511 to 765 three, 766 to 1020 four. Any other number takes five, including 0 and negative
    // ones.
    void macroMemoryBytes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::newRow("NONE STORED") << "NONE STORED" << 0;
        QTest::newRow("blanks") << "  " << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("000") << "000" << 5;
        QTest::newRow("001") << "001" << 1;
        // The cost follows from the number alone. 255 and 510 are not in the function table and
        // are still counted.
        QTest::newRow("255") << "255" << 1;
        QTest::newRow("256") << "256" << 2;
        QTest::newRow("510") << "510" << 2;
        QTest::newRow("511") << "511" << 3;
        QTest::newRow("765") << "765" << 3;
        QTest::newRow("766") << "766" << 4;
        QTest::newRow("1020") << "1020" << 4;
        QTest::newRow("1021") << "1021" << 5;
        QTest::newRow("negative") << "-3" << 5;
        // 001 costs 1 byte and 901 costs 4.
        QTest::newRow("001 901") << "001 901" << 5;
        // Words that are not numbers add nothing, so a count of 0 does not mean that the text is
        // empty or valid.
        QTest::newRow("not numbers count nothing") << "ABC 001  X1" << 1;
        QTest::newRow("fifteen one-byte functions") << repeated("001", 15) << 15;
        QTest::newRow("four four-byte functions") << repeated("991", 4) << 16;
    }
    void macroMemoryBytes() {
        QFETCH(QString, text);
        QTEST(MacroMemoryBytes(text), "bytes");
    }

    // Replaces the codes with their table texts, without the leading number, and joins them with "
    // | ". The placeholders for an empty macro give an empty description.
    void describeMacroText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("description");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("NONE") << "NONE"
                              << "";
        QTest::newRow("none selected") << "none selected"
                                       << "";
        QTest::newRow("NONE STORED") << "NONE STORED"
                                     << "";
        QTest::newRow("blanks only") << "    "
                                     << "";
        // An unknown code leaves a visible mark in its place, and the codes around it are still
        // described.
        QTest::newRow("001 999") << "001 999"
                                 << "Port 1 Carrier & Tone Access | ***ERROR***";
        // The doubled blank between the codes adds no entry. The text of 060 ends in two blanks,
        // so three stand before the bar, and the blank after NOT USED is kept as well.
        QTest::newRow("doubled blank, trailing blanks kept")
            << "060  334"
            << "Port 2 Courtesy Tone 2   | NOT USED ";
        QTest::newRow("one unknown") << "1"
                                     << "***ERROR***";
    }
    void describeMacroText() {
        QFETCH(QString, text);
        QTEST(DescribeMacroText(text), "description");
    }

    // The four digits are two macro numbers of two digits: "0190" means 01 to 90. Both must lie
    // between 1 and 90, and the first must not exceed the second.
    void isInvalidMacroRange_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::newRow("0190") << "0190" << 0;
        QTest::newRow("0505") << "0505" << 0;
        QTest::newRow("9001") << "9001" << 8;
        QTest::newRow("0091") << "0091" << 8;
        QTest::newRow("0100") << "0100" << 8;
        // The length must be exactly four. Without the leading zero it would be unclear where the
        // first number ends.
        QTest::newRow("191") << "191" << 8;
        QTest::newRow("01900") << "01900" << 8;
        QTest::newRow("01 9") << "01 9" << 8;
        // A number conversion would read "+1" as 1, so the digits have to be checked as
        // characters.
        QTest::newRow("+1+9") << "+1+9" << 8;
        QTest::newRow("empty") << "" << 8;
    }
    void isInvalidMacroRange() {
        QFETCH(QString, text);
        QTEST(IsInvalidMacroRange(text), "result");
    }

    // The memory number matters for the word NONE: it is accepted in memories 11, 12 and 40 but
    // refused in 1 and 10.
    void remoteBaseValidators_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("memory");
        QTest::addColumn<int>("result");
        auto row = [](const char* tag, const char* f, const char* v, int m, int r) {
            QTest::newRow(tag) << f << v << m << r;
        };
        row("freq NONE in 11", "freq", "NONE", 11, 0);
        row("freq NONE in 10", "freq", "NONE", 10, 8);
        row("freq digits", "freq", "146520", 3, 0);
        // This value does not fit into a 64-bit integer, so a frequency must be checked digit by
        // digit and not by converting it.
        row("freq long digits", "freq", "1465200000000000000000", 3, 0);
        row("freq decimal point", "freq", "146.52", 3, 8);
        // An empty text is refused even in a memory where NONE is allowed, so an unused memory has
        // to say NONE in upper case.
        row("freq empty", "freq", "", 20, 8);
        row("freq none lower case", "freq", "none", 20, 8);
        // 49 is the highest CTCSS code and 2 the highest CTCSS mode, each tested with its next
        // value.
        row("ctcss 49", "ctcss", "49", 1, 0);
        row("ctcss 50", "ctcss", "50", 1, 8);
        row("ctcss NONE in 40", "ctcss", "NONE", 40, 0);
        row("ctcss mode 2", "ctcssmode", "2", 1, 0);
        row("ctcss mode 3", "ctcssmode", "3", 1, 8);
        row("mode 0", "mode", "0", 5, 8);
        row("mode 1", "mode", "1", 5, 0);
        // The mode is read as a number from 1 to 5, so a leading zero does no harm. The schedule
        // checks, which compare text, would refuse it.
        row("mode 5", "mode", "05", 5, 0);
        row("mode 6", "mode", "6", 5, 8);
        row("mode NONE in 12", "mode", "NONE", 12, 0);
        row("mode NONE in 1", "mode", "NONE", 1, 8);
    }
    void remoteBaseValidators() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, memory);
        // These checks also take the memory number, so they need a pointer type of their own.
        static const QMap<QString, int (*)(const QString&, int)> checks = {
            {"freq", IsInvalidRBFrequency},
            {"ctcss", IsInvalidRBCTCSSCode},
            {"ctcssmode", IsInvalidRBCTCSSMode},
            {"mode", IsInvalidRBMode},
        };
        QTEST(checks.value(field)(value, memory), "result");
    }

    // A trip value is a number from 0 to 35000, with at most one A in front, in either case. Signs
    // and other letters are refused.
    void tripValue_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("result");
        QTest::newRow("A500") << "A500" << 0;
        QTest::newRow("a500") << "a500" << 0;
        QTest::newRow("500") << "500" << 0;
        QTest::newRow("35000") << "35000" << 0;
        QTest::newRow("A0") << "A0" << 0;
        // The letter is optional but the digits are not.
        QTest::newRow("A alone") << "A" << 8;
        QTest::newRow("35001") << "35001" << 8;
        QTest::newRow("AA5") << "AA5" << 8;
        QTest::newRow("B5") << "B5" << 8;
        QTest::newRow("empty") << "" << 8;
        QTest::newRow("-5") << "-5" << 8;
    }
    void tripValue() {
        QFETCH(QString, value);
        QTEST(IsInvalidTripValue(value), "result");
    }

    // The seconds may not exceed the minutes times 60, so 600 just fits into 10 minutes.
    void idSpeakTime_data() {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<int>("result");
        QTest::newRow("600 in 10") << "600"
                                   << "10" << 0;
        QTest::newRow("601 in 10") << "601"
                                   << "10" << 8;
        // With 0 minutes the product would be 0 and allow nothing, so a fixed limit of 15300
        // seconds, or 255 times 60, applies instead.
        QTest::newRow("15300 with 0") << "15300"
                                      << "0" << 0;
        QTest::newRow("15301 with 0") << "15301"
                                      << "0" << 8;
        // Empty minutes are not the same as 0 and make the pair invalid.
        QTest::newRow("minutes empty") << "30"
                                       << "" << 8;
        QTest::newRow("minutes not a number") << "30"
                                              << "ten" << 8;
        QTest::newRow("seconds empty") << ""
                                       << "10" << 8;
        // Blanks are refused around the seconds but ignored around the minutes, as the last row
        // shows with " 1 ".
        QTest::newRow("seconds with a blank") << " 30"
                                              << "10" << 8;
        QTest::newRow("minutes with blanks") << "60"
                                             << " 1 " << 0;
    }
    void idSpeakTime() {
        QFETCH(QString, seconds);
        QFETCH(QString, minutes);
        QTEST(IsInvalidIDSpeakTime(seconds, minutes), "result");
    }

    // Checks validity and key count separately, because a text can be invalid and still contain
    // keys to count.
    void dtmfSequences_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("invalid");
        QTest::addColumn<int>("keys");
        QTest::newRow("1 2 3") << "1 2 3" << 0 << 3;
        QTest::newRow("NONE STORED") << "NONE STORED" << 0 << 0;
        // The sequence must have single blanks and none in front, but the count ignores that and
        // still finds both keys.
        QTest::newRow("doubled blank") << "1  2" << 8 << 2;
        QTest::newRow("leading blank") << " 1 2" << 8 << 2;
        // Keys must stand apart. "12" is one word and not a key, so the count is 0. SpaceOutKeys
        // is what turns it into "1 2".
        QTest::newRow("12 unspaced") << "12" << 8 << 0;
        QTest::newRow("lower-case a") << "a" << 8 << 0;
        QTest::newRow("empty") << "" << 8 << 0;
        QTest::newRow("ten keys") << "1 2 3 4 5 6 7 8 9 0" << 0 << 10;
        // Ten keys are the limit for a valid sequence. The count is not capped, so it can tell how
        // many were entered.
        QTest::newRow("eleven keys") << "1 2 3 4 5 6 7 8 9 0 #" << 8 << 11;
        // The unknown x makes the text invalid and is left out of the count.
        QTest::newRow("1 x 2") << "1 x 2" << 8 << 2;
        QTest::newRow("all kinds") << "* # A B C D" << 0 << 6;
    }
    void dtmfSequences() {
        QFETCH(QString, text);
        QTEST(IsInvalidDTMFSequence(text), "invalid");
        QTEST(CountDTMFKeys(text), "keys");
    }

    // find gives the position of a key counted from 1, and code goes the other way. The 0 key has
    // number 10, so searching for "0" gives 10 and code "0" gives nothing.
    void dtmfKeyLookups_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected");
        QTest::newRow("find 0") << "find"
                                << "0"
                                << "10";
        QTest::newRow("find *") << "find"
                                << "*"
                                << "11";
        QTest::newRow("find empty") << "find"
                                    << ""
                                    << "-1";
        QTest::newRow("find a") << "find"
                                << "a"
                                << "-1";
        // The text has to be a single key. Here 11 is two keys, although it is a valid code,
        // namely that of the star key.
        QTest::newRow("find 11") << "find"
                                 << "11"
                                 << "-1";
        QTest::newRow("code 13") << "code"
                                 << "13"
                                 << "A";
        // Codes are compared without filling up or stripping zeros, unlike the vocabulary codes,
        // where short forms are accepted.
        QTest::newRow("code 013") << "code"
                                  << "013"
                                  << "";
        QTest::newRow("code 10") << "code"
                                 << "10"
                                 << "0";
        QTest::newRow("code 0") << "code"
                                << "0"
                                << "";
        // The codes end at 16, the number of keys.
        QTest::newRow("code 17") << "code"
                                 << "17"
                                 << "";
        QTest::newRow("code empty") << "code"
                                    << ""
                                    << "";
    }
    void dtmfKeyLookups() {
        QFETCH(QString, kind);
        QFETCH(QString, argument);
        // Anything other than "find" is treated as a code look-up, so a misspelt kind would go to
        // DTMFKeyFromCode.
        const QString actual =
            kind == "find" ? QString::number(FindDTMFKey(argument)) : DTMFKeyFromCode(argument);
        QTEST(actual, "expected");
    }

    // Drops the blanks that are there and puts one between neighbouring characters. Text that is
    // already spaced comes out unchanged, so a second call does no harm.
    void spaceOutKeys_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("12#") << "12#"
                             << "1 2 #";
        QTest::newRow("12AB") << "12AB"
                              << "1 2 A B";
        QTest::newRow("already spaced") << "1 2 #"
                                        << "1 2 #";
        QTest::newRow("odd blanks") << "  1   2 "
                                    << "1 2";
        QTest::newRow("empty") << ""
                               << "";
        // The placeholder is exempt. Spaced out letter by letter it would no longer be recognized
        // as an empty sequence.
        QTest::newRow("NONE STORED") << "NONE STORED"
                                     << "NONE STORED";
        // Spacing is no check, so the result still has to pass IsInvalidDTMFSequence.
        QTest::newRow("not checked against the keys") << "xy"
                                                      << "x y";
    }
    void spaceOutKeys() {
        QFETCH(QString, text);
        QTEST(SpaceOutKeys(text), "expected");
    }

    // The number of a list item is read from the start of its code, and an empty code gives 0.
    // That is why separators in the macro list have number 0.
    void itemNumbersReadCodesAsNumbers_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("number");
        QTest::newRow("09") << "09" << 9;
        QTest::newRow("-1") << "-1" << -1;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("123") << "123" << 123;
        QTest::newRow("leading digits") << "12AB" << 12;
        // 2.5 lies halfway between 2 and 3 and goes to the even one.
        QTest::newRow("half rounds to even") << "2.5" << 2;
    }
    void itemNumbersReadCodesAsNumbers() {
        QFETCH(QString, code);
        QTEST(ItemNumberOf(code), "number");
    }

    // Returns the index from 0 of the first item with that number, or -1. 99 occurs at 1 and 5,
    // and the earlier one wins.
    void selectByItemNumber() {
        const QList<int> numbers = {25, 99, 0, 1, 2, 99};
        QCOMPARE(FindItemByNumber(numbers, "99"), 1);
        QCOMPARE(FindItemByNumber(numbers, "00"), 2);
        // An empty text counts as 0 and therefore selects the item numbered 0 at index 2. In a
        // list without a 0 it would find nothing.
        QCOMPARE(FindItemByNumber(numbers, ""), 2);
        QCOMPARE(FindItemByNumber(numbers, "7"), -1);
        QCOMPARE(FindItemByNumber({}, "1"), -1);
        // No rounding takes place here. 1.5 rounded to 2 would have been found at index 4.
        QCOMPARE(FindItemByNumber(numbers, "1.5"), -1);
    }
};

// This file is a test program of its own with its own start-up, so nothing carries over from the
// other table tests.
QTEST_GUILESS_MAIN(TestTablesRules)
#include "test_tables_rules.moc"
