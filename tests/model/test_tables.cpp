// The name/code tables as start-up builds them: shapes, exact texts, look-ups and converters.
#include "model/seams/errors.h"
#include "model/settings_model.h"
#include "model/tables/choice_tables.h"
#include "model/tables/init_dtmf.h"
#include "model/tables/init_ids.h"
#include "model/tables/init_macros.h"
#include "model/tables/program_init.h"

#include <QSet>
#include <QTest>

#include <functional>

using namespace kvx;

namespace {

// The data-driven tests carry a table's name as text and resolve it here. The map holds addresses,
// so it can be built before or after InitProgram() fills the tables. A name that is not a key
// yields a null pointer, which the tests dereference, so a table used in a data row must be
// entered here first.
const QMap<QString, const NameCodeTable*>& tablesByName() {
    static const QMap<QString, const NameCodeTable*> m = {
        {"Vocabulary", &Vocabulary},
        {"CWChars", &CWChars},
        {"IDExtrasChoices", &IDExtrasChoices},
        {"MacroFunctions", &MacroFunctions},
        {"PortChoices", &PortChoices},
        {"RadioTypes", &RadioTypes},
        {"YaesuTypes", &YaesuTypes},
        {"MeterTypes", &MeterTypes},
        {"AnalogAlarmTypes", &AnalogAlarmTypes},
        {"PortAccessModes", &PortAccessModes},
        {"ScheduleHours", &ScheduleHours},
        {"ScheduleDays", &ScheduleDays},
        {"ScheduleMonths", &ScheduleMonths},
        {"ScheduleWeeks", &ScheduleWeeks},
        {"TailMessageChoices", &TailMessageChoices},
        {"TOTResetPoints", &TOTResetPoints},
    };
    return m;
}

// Separator rows have an empty code and count as 0. Real function codes start at 001, so 0 can
// stand for "no function".
int functionNumber(const TableRow& r) {
    return r.code.isEmpty() ? 0 : r.code.toInt();
}

} // namespace

// Qt Test runs the slots in the order they are declared, and all of them share the same global
// tables. A slot that changes those tables therefore affects the ones after it.
class TestTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the other slots. The order matters: the checks for an empty working copy
    // are valid only between InitProgram() and the rebuild.
    void initTestCase() {
        InitProgram();
        // The working copy waits for the first database load.
        QCOMPARE(MacroFunctionList.count(), 0);
        // Code 001 is row 1 of MacroFunctions at this point, so -1 shows that the search reads the
        // working copy and not the table itself.
        QCOMPARE(FindMacroFunction(QStringLiteral("001")), -1);
        QVERIFY(MacroFunctionListItems().isEmpty());
        // The later slots that search or list macro functions need this copy filled. Without it
        // findMacroFunction would get -1 for 001 instead of 1.
        RebuildMacroFunctionList();
    }

    // Start-up sets both texts, and the program version has to survive ClearAllData(). The slots
    // below run after that call, so they also depend on it leaving the name/code tables filled.
    void versionTexts() {
        QCOMPARE(M.ProgramVersion, QStringLiteral("7.02"));
        QCOMPARE(M.SupportedFirmwarePrefix, QStringLiteral("70"));
        ClearAllData();
        QCOMPARE(M.ProgramVersion, QStringLiteral("7.02"));
    }

    // One data row per table. Its tag doubles as the key for tablesByName(), so the two spellings
    // must agree.
    void tableShapes_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("firstCode");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("lastCode");
        // The values are streamed in the order of the addColumn() calls above, and their types
        // must fit those columns. The table name serves both as row tag and as first value.
        auto row = [](const char* t, int n, const char* fn, const char* fc, const char* ln,
                      const char* lc) { QTest::newRow(t) << t << n << fn << fc << ln << lc; };
        // 256 rows but the last code is 254: codes 000 to 235 fill 236 rows, one separator
        // follows, and DVR1 to DVR19 take 236 to 254. That gives 236 + 1 + 19 = 256.
        row("Vocabulary", 256, "ZERO", "000", "DVR19", "254");
        row("CWChars", 42, "0", "00", "?", "20");
        row("IDExtrasChoices", 12, "None Selected", "0", "Random Rotation", "11");
        // The 879 rows are 800 functions plus 79 separators, as macroFunctionTableShape counts
        // them. The name of a function row repeats its code at the front.
        row("MacroFunctions", 879, "001 Port 1 Carrier & Tone Access", "001", "991 Call Macro 90",
            "991");
        // Two of the nine rows are both named None, with codes 0 and 99. A name therefore does not
        // identify a row here, and FindPortChoice takes a kind to tell them apart.
        row("PortChoices", 9, "Port 1", "1", "None", "99");
        row("RadioTypes", 8, "Kenwood Serial", "1", "Kenwood TM-V71/D710", "9");
        row("YaesuTypes", 6, "Non-Yaesu", "0", "FT-897", "5");
        row("MeterTypes", 7, "OFF", "0", "Percent", "6");
        row("AnalogAlarmTypes", 3, "Disabled", "0", "High", "2");
        row("PortAccessModes", 2, "Carrier", "0", "Tone & Carrier", "1");
        // The first row holds code 25 and the last holds 23, so neither the row number nor the row
        // order can be worked out from an hour code.
        row("ScheduleHours", 26, "Disabled", "25", "11 PM", "23");
        row("ScheduleDays", 10, "Sunday", "7", "Everyday", "0");
        row("ScheduleMonths", 13, "EveryMonth", "0", "December", "12");
        row("ScheduleWeeks", 5, "1st", "1", "5th", "5");
        row("TailMessageChoices", 4, "NONE", "0", "3", "3");
        row("TOTResetPoints", 5, "After COS", "0", "After CT Seg 4", "4");
    }
    // Rows are numbered from 1 to count().
    void tableShapes() {
        QFETCH(QString, table);
        QFETCH(int, rows);
        const NameCodeTable& t = *tablesByName().value(table);
        // Compared first because a failed check leaves the function. With a wrong count, row(rows)
        // below could throw instead of reporting a plain mismatch.
        QCOMPARE(t.count(), rows);
        QTEST(t.row(1).name, "firstName");
        QTEST(t.row(1).code, "firstCode");
        QTEST(t.row(rows).name, "lastName");
        QTEST(t.row(rows).code, "lastCode");
        // Both neighbours of the valid range must throw. Row 0 is the likely slip for code that
        // counts from 0.
        QVERIFY_THROWS_EXCEPTION(KvxError, t.row(0));
        QVERIFY_THROWS_EXCEPTION(KvxError, t.row(rows + 1));
    }

    // InitProgram() already ran in initTestCase, so this is a second start-up. A table that
    // appended its rows again would double, for instance ScheduleHours from 26 to 52.
    void everyTableHasAllSixteenAfterStartUpAndARepeatAddsNothing() {
        // This 16 counts the entries of the map above, while the next one counts the DTMF keys.
        // The two are independent, and a new table changes only this one.
        QCOMPARE(tablesByName().size(), 16);
        QCOMPARE(DTMFKeys.size(), 16);
        InitProgram();
        QCOMPARE(Vocabulary.count(), 256);
        QCOMPARE(MacroFunctions.count(), 879);
        QCOMPARE(DTMFKeys.size(), 16);
        QCOMPARE(ScheduleHours.count(), 26);
    }

    // Name and code alternate in one flat list, so a table of n rows needs 2n strings. A missing
    // row, a swapped pair or a changed order all show up in a single comparison.
    void smallTablesReadExactly_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("pairs"); // name, code, name, code ...
        // The doubled blank in the text for code 10 belongs to the expected name. fillerItems
        // expects the same text, so tidying it in one place breaks the other test.
        QTest::newRow("IDExtrasChoices") << "IDExtrasChoices"
                                         << QStringList{"None Selected",
                                                        "0",
                                                        "Good M/A/E Before ID",
                                                        "1",
                                                        "Good M/A/E After ID",
                                                        "2",
                                                        "Time Before ID",
                                                        "3",
                                                        "Time After ID",
                                                        "4",
                                                        "Good M/A/E & Time Before ID",
                                                        "5",
                                                        "Good M/A/E & Time After ID",
                                                        "6",
                                                        "Good M/A/E Before & Time After ID",
                                                        "7",
                                                        "Time Before & Good M/A/E After ID",
                                                        "8",
                                                        "Time & Good M/A/E Before ID",
                                                        "9",
                                                        "Time  & Good M/A/E After ID",
                                                        "10",
                                                        "Random Rotation",
                                                        "11"};
        // The code of a combination is its port digits written side by side: ports 1 and 2 give
        // 12, all three give 123. The digits stand in ascending order, so 21 is no code.
        QTest::newRow("PortChoices")
            << "PortChoices"
            << QStringList{"Port 1",      "1",   "Port 2",      "2",  "Port 3",      "3",
                           "Ports 1 & 2", "12",  "Ports 1 & 3", "13", "Ports 2 & 3", "23",
                           "All Ports",   "123", "None",        "0",  "None",        "99"};
        // Code 6 is left out, so row and code part ways twice over: codes 1 to 5 sit in rows 1 to
        // 5, but code 7 is in row 6 and code 9 in row 8.
        QTest::newRow("RadioTypes") << "RadioTypes"
                                    << QStringList{"Kenwood Serial",
                                                   "1",
                                                   "Icom",
                                                   "2",
                                                   "Yaesu",
                                                   "3",
                                                   "Kenwood V7A",
                                                   "4",
                                                   "Brennick",
                                                   "5",
                                                   "Kenwood G707",
                                                   "7",
                                                   "Kenwood TM-271/281",
                                                   "8",
                                                   "Kenwood TM-V71/D710",
                                                   "9"};
        QTest::newRow("YaesuTypes")
            << "YaesuTypes" << QStringList{"Non-Yaesu", "0", "FT-100D", "1", "FT-817", "2",
                                           "FT-847",    "3", "FT-857",  "4", "FT-897", "5"};
        QTest::newRow("MeterTypes")
            << "MeterTypes"
            << QStringList{"OFF", "0",       "Volts", "1",   "Amps", "2",       "Watts",
                           "3",   "Degrees", "4",     "MPH", "5",    "Percent", "6"};
        QTest::newRow("AnalogAlarmTypes")
            << "AnalogAlarmTypes" << QStringList{"Disabled", "0", "Low", "1", "High", "2"};
        QTest::newRow("PortAccessModes")
            << "PortAccessModes" << QStringList{"Carrier", "0", "Tone & Carrier", "1"};
        // The two special codes come ahead of the real hours. Midnight is "00", and the morning
        // codes keep two digits, which matters because the hour check compares text.
        QStringList hours{"Disabled", "25", "Every Hour", "99", "12 AM", "00"};
        // Gives 1 AM with "01" up to 11 AM with "11".
        for (int h = 1; h <= 11; ++h)
            hours << QString::number(h) + " AM" << QString::asprintf("%02d", h);
        // Noon stands outside the loops because adding 12 to it, as for the other afternoon hours,
        // would give 24, which is no hour code.
        hours << "12 PM"
              << "12";
        // 1 PM becomes 13 and 11 PM becomes 23. The total is 3 + 11 + 1 + 11 = 26 rows, the count
        // tableShapes expects.
        for (int h = 1; h <= 11; ++h)
            hours << QString::number(h) + " PM" << QString::number(h + 12);
        QTest::newRow("ScheduleHours") << "ScheduleHours" << hours;
        // Sunday is listed first but has code 7, and Everyday is listed last with code 0.
        // Selecting a day by code must therefore search the table and not index into it.
        QTest::newRow("ScheduleDays")
            << "ScheduleDays"
            << QStringList{"Sunday",   "7", "Monday",   "1", "Tuesday",  "2", "Wednesday", "3",
                           "Thursday", "4", "Friday",   "5", "Saturday", "6", "Weekdays",  "8",
                           "Weekends", "9", "Everyday", "0"};
        QTest::newRow("ScheduleMonths")
            << "ScheduleMonths"
            << QStringList{"EveryMonth", "0", "January",   "1", "February", "2",  "March",    "3",
                           "April",      "4", "May",       "5", "June",     "6",  "July",     "7",
                           "August",     "8", "September", "9", "October",  "10", "November", "11",
                           "December",   "12"};
        QTest::newRow("ScheduleWeeks")
            << "ScheduleWeeks"
            << QStringList{"1st", "1", "2nd", "2", "3rd", "3", "4th", "4", "5th", "5"};
        // The numbered choices have names equal to their codes. In the first row they differ, and
        // a code look-up for NONE has to fail, as codeLookupsCompareExactText checks.
        QTest::newRow("TailMessageChoices")
            << "TailMessageChoices" << QStringList{"NONE", "0", "1", "1", "2", "2", "3", "3"};
        QTest::newRow("TOTResetPoints")
            << "TOTResetPoints"
            << QStringList{"After COS",      "0", "After CT Seg 1", "1", "After CT Seg 2", "2",
                           "After CT Seg 3", "3", "After CT Seg 4", "4"};
    }
    // Flattens the table in row order, so that the whole content is compared with the pairs at
    // once.
    void smallTablesReadExactly() {
        QFETCH(QString, table);
        QFETCH(QStringList, pairs);
        QStringList actual;
        for (const TableRow& r : tablesByName().value(table)->rows()) actual << r.name << r.code;
        QCOMPARE(actual, pairs);
    }

    // Covers the three parts of the table in turn: the words by code, one separator, then the DVR
    // tracks.
    void vocabularyRowsAreInCodeOrder() {
        for (int r = 1; r <= 236; ++r)
            QCOMPARE(Vocabulary.row(r).code, QString::asprintf("%03d", r - 1));
        // The separator is a single blank with code -1. It takes up row 237, so from here on a row
        // number is two more than its code instead of one more.
        QCOMPARE(Vocabulary.row(237), (TableRow{" ", "-1"}));
        // For n = 1 this is row 238 with code 236, for n = 19 row 256 with code 254. These codes
        // have three digits already and need no padding.
        for (int n = 1; n <= 19; ++n)
            QCOMPARE(Vocabulary.row(237 + n),
                     (TableRow{QStringLiteral("DVR%1").arg(n), QString::number(235 + n)}));
        // Names must be unique and upper case because words are looked up without regard to case.
        // Two names that differed in case alone would compete for the same typed word.
        QSet<QString> words;
        for (const TableRow& r : Vocabulary.rows()) {
            QVERIFY2(!words.contains(r.name), qPrintable(r.name));
            words.insert(r.name);
            QCOMPARE(r.name.toUpper(), r.name);
        }
    }

    // Spot checks at places where an inserted or dropped word would shift the codes. Brackets,
    // points, underscores and the leading hyphen are part of a word and have to be typed with it.
    void vocabularyWordsSitAtTheirCodes_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("code");
        const char* rows[][2] = {
            {"TWENTY", "020"},         {"THIRTY", "021"},      {"FOURTY", "022"},
            {"THOUSAND", "029"},       {"A", "030"},           {"Z", "055"},
            {"ABOVE", "056"},          {"A.M.", "073"},        {"MILES_PER_HOUR", "150"},
            {"P.M.", "184"},           {"THANK_YOU", "204"},   {"THE(LONG)", "205"},
            {"THE(SHORT)", "206"},     {"THE_TIME_IS", "207"}, {"USE(NOUN)", "221"},
            {"USE(VERB)", "222"},      {"ZULU", "233"},        {"-S(MAKES_PLURAL)", "234"},
            {"SILENCE(PAUSE)", "235"}, {"DVR1", "236"},
        };
        for (auto& r : rows) QTest::newRow(r[0]) << r[0] << r[1];
    }
    // Checks both directions, so a word and its code must lead to each other.
    void vocabularyWordsSitAtTheirCodes() {
        QFETCH(QString, word);
        QFETCH(QString, code);
        QCOMPARE(VocabularyWordToCode(word), code);
        QCOMPARE(VocabularyCodeToWord(code), word);
    }

    // Feeds the names back the way a user might type them, in lower case with blanks around, and
    // expects the same row, code and name again.
    void everyWordAndCharacterRoundTrips() {
        for (int r = 1; r <= Vocabulary.count(); ++r) {
            const TableRow& row = Vocabulary.row(r);
            // The separator cannot make the round trip: its name consists of a blank, and look-ups
            // by that name or by code -1 find nothing.
            if (row.code == QLatin1String("-1")) continue;
            const QString typed = " " + row.name.toLower() + " ";
            QCOMPARE(FindVocabularyWord(typed), r);
            QCOMPARE(VocabularyWordToCode(typed), row.code);
            QCOMPARE(VocabularyCodeToWord(row.code), row.name);
            // Turning the code into a number drops the leading zeros, so "005" is asked for as "5"
            // and must still give FIVE.
            QCOMPARE(VocabularyCodeToWord(QString::number(row.code.toInt())), row.name);
        }
        QSet<QString> codes;
        for (int r = 1; r <= CWChars.count(); ++r) {
            const TableRow& row = CWChars.row(r);
            // A repeated code would make CWCodeToChar ambiguous, since the code is the only thing
            // it is given.
            QVERIFY(!codes.contains(row.code));
            codes.insert(row.code);
            QCOMPARE(row.code.size(), 2);
            // The search gets the name without blanks around it, whereas CWCharToCode below gets
            // it with blanks.
            QCOMPARE(FindCWChar(row.name.toLower()), r);
            QCOMPARE(CWCharToCode(" " + row.name.toLower() + " "), row.code);
            QCOMPARE(CWCodeToChar(row.code), row.name);
            // The same check for two-digit codes: "09" is asked for as "9".
            QCOMPARE(CWCodeToChar(QString::number(row.code.toInt())), row.name);
        }
    }

    // A letter's code is its key number times ten plus a place on the key. Key 2 gives A = 21, B =
    // 22 and C = 23.
    void cwLettersFollowTheKeypad() {
        const QString keypad[] = {"ABC", "DEF", "GHI", "JKL", "MNO", "PQRS", "TUV", "WXYZ"};
        // Key 2 is at index 0, hence the k + 2 in the code below.
        for (int k = 0; k < 8; ++k)
            for (int p = 0; p < keypad[k].size(); ++p) {
                const QString letter = keypad[k].mid(p, 1);
                // Three-letter keys count places from 1. The four-letter keys need a place 0: on
                // key 7 the first letter takes it, so P = 70 and S = 73. On key 9 the last one
                // does, so W = 91, Y = 93 and Z = 90.
                const int place = keypad[k].size() == 4 ? (k == 7 ? (p + 1) % 4 : p) : p + 1;
                QCOMPARE(CWCharToCode(letter), QString::number((k + 2) * 10 + place));
            }
    }

    // Six look-ups share one data table. The kind column selects the function, and row numbers are
    // compared as text so that a single expected column serves them all.
    void wordAndCharacterLookups_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* tag, const char* k, const QString& a, const char* e) {
            QTest::newRow(tag) << k << a << e;
        };
        row("zero, lower case, blanks around", "findWord", " zero ", "1");
        // An empty word must not match the separator, whose name is a blank. The next row checks
        // the same for a lone blank.
        row("empty word", "findWord", "", "-1");
        row("one blank", "findWord", " ", "-1");
        // Blanks around a word are ignored but a tab is not, so text pasted with tabs is not
        // found.
        row("tab is part of the word", "findWord", "ZERO\t", "-1");
        // The searches report a miss with -1, the converters with an empty text.
        row("separator cannot be found", "wordToCode", " ", "");
        row("dvr19", "wordToCode", "dvr19", "254");
        row("DVR20", "wordToCode", "DVR20", "");
        row("code 0", "codeToWord", "0", "ZERO");
        row("code 5", "codeToWord", "5", "FIVE");
        row("code 35", "codeToWord", "35", "F");
        row("code 237", "codeToWord", "237", "DVR2");
        // The separator row does have this code, yet the converter must not hand out its blank
        // name as a word.
        row("separator code", "codeToWord", "-1", "");
        // The highest code is 254, for DVR19.
        row("code 255", "codeToWord", "255", "");
        row("empty code", "codeToWord", "", "");
        // Short codes are filled up to three digits, but a longer text is not cut down: "5" and
        // "005" give FIVE, "0005" gives nothing.
        row("code 0005", "codeToWord", "0005", "");
        row("z lower case", "charToCode", " z ", "90");
        row("SK", "charToCode", "SK", "");
        row("ar", "charToCode", "ar", "13");
        row("code 13", "codeToChar", "13", "AR");
        row("code 9", "codeToChar", "9", "9");
        row("code 11", "codeToChar", "11", "WORD_SPACE");
        // Codes have gaps. Key 6 starts with M at 61, so 60 belongs to no character.
        row("code 60", "codeToChar", "60", "");
        // CW codes have two digits, so "9" and "09" are accepted and "009" is too long.
        row("code 009", "codeToChar", "009", "");
        row("empty char", "findChar", "", "-1");
        // The result is the row number, here the last of 42, while the code of the same character
        // is 20.
        row("question mark", "findChar", "?", "42");
    }
    void wordAndCharacterLookups() {
        QFETCH(QString, kind);
        QFETCH(QString, argument);
        // The lambdas turn row numbers into text; the converters already return text. A kind
        // missing from this map would give an empty function, and calling that throws.
        static const QMap<QString, std::function<QString(const QString&)>> ops = {
            {"findWord", [](const QString& a) { return QString::number(FindVocabularyWord(a)); }},
            {"wordToCode", VocabularyWordToCode},
            {"codeToWord", VocabularyCodeToWord},
            {"findChar", [](const QString& a) { return QString::number(FindCWChar(a)); }},
            {"charToCode", CWCharToCode},
            {"codeToChar", CWCodeToChar},
        };
        QTEST(ops.value(kind)(argument), "expected");
    }

    // The expected value is a row number counted from 1, not the code: with codes that start at 0,
    // code 11 of the ID extras is in row 12.
    void codeLookupsCompareExactText_data() {
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("row");
        auto row = [](const char* l, const char* c, int r) {
            // The quotes around the code keep an empty code or one with blanks readable in the
            // test log.
            QTest::newRow(qPrintable(QStringLiteral("%1 '%2'").arg(l, c))) << l << c << r;
        };
        row("IDExtras", "11", 12);
        row("IDExtras", "5", 6);
        // The ID extras look-up ignores blanks around the code. The radio type look-up does not,
        // as " 7" below shows, so its callers must pass the bare code.
        row("IDExtras", " 5 ", 6);
        // Apart from those blanks the text must match exactly: a leading zero makes it a different
        // code.
        row("IDExtras", "05", -1);
        row("IDExtras", "12", -1);
        row("IDExtras", "", -1);
        // 6 is the gap in the radio type codes. The next row shows its effect, with code 7 found
        // in row 6.
        row("RadioType", "6", -1);
        row("RadioType", "7", 6);
        row("RadioType", "07", -1);
        row("RadioType", " 7", -1);
        row("RadioType", "", -1);
        row("YaesuType", "0", 1);
        row("YaesuType", "5", 6);
        row("YaesuType", "6", -1);
        row("MeterType", "6", 7);
        row("MeterType", "7", -1);
        row("AnalogAlarmType", "2", 3);
        row("AnalogAlarmType", "3", -1);
        row("PortAccessMode", "1", 2);
        row("PortAccessMode", "01", -1);
        row("TailMessage", "0", 1);
        row("TailMessage", "00", -1);
        // A name is not accepted in place of a code, even though the table contains it.
        row("TailMessage", "NONE", -1);
    }
    void codeLookupsCompareExactText() {
        QFETCH(QString, lookup);
        QFETCH(QString, code);
        // A look-up name missing from this map would give a null function pointer, so new data
        // rows need an entry here.
        static const QMap<QString, int (*)(const QString&)> ops = {
            {"IDExtras", FindIDExtrasCode},
            {"RadioType", FindRadioTypeCode},
            {"YaesuType", FindYaesuTypeCode},
            {"MeterType", FindMeterTypeCode},
            {"AnalogAlarmType", FindAnalogAlarmTypeCode},
            {"PortAccessMode", FindPortAccessModeCode},
            {"TailMessage", FindTailMessageCode},
        };
        QTEST(ops.value(lookup)(code), "row");
    }

    // The validators return 0 for a valid code and 8 for an invalid one.
    void scheduleValidators_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("result");
        auto row = [](const char* f, const char* c, int r) {
            QTest::newRow(qPrintable(QStringLiteral("%1 '%2'").arg(f, c))) << f << c << r;
        };
        // The code must have the table's own spelling: 5 AM is "05", so "5" is refused. Months
        // work the other way round, where "1" would be right and "01" is refused.
        row("hour", "5", 8);
        row("hour", "05", 0);
        // Disabled and Every Hour are valid although 25 and 99 lie outside a day's hours. 24 is
        // refused since midnight is "00".
        row("hour", "25", 0);
        row("hour", "99", 0);
        row("hour", "24", 8);
        row("hour", "", 8);
        row("day", "7", 0);
        // 0 is valid for a day because it stands for Everyday. Weeks have no such entry and start
        // at 1.
        row("day", "0", 0);
        row("day", "10", 8);
        row("month", "12", 0);
        row("month", "13", 8);
        row("month", "01", 8);
        row("week", "5", 0);
        row("week", "0", 8);
    }
    void scheduleValidators() {
        QFETCH(QString, field);
        QFETCH(QString, code);
        static const QMap<QString, int (*)(const QString&)> ops = {
            {"hour", IsInvalidScheduleHour},
            {"day", IsInvalidScheduleDay},
            {"month", IsInvalidScheduleMonth},
            {"week", IsInvalidScheduleWeek},
        };
        QTEST(ops.value(field)(code), "result");
    }

    // The list fillers are called while the data rows are built, which happens after initTestCase,
    // so the tables are already filled. The index counts from 0, one less than the table row.
    void fillerItems_data() {
        QTest::addColumn<ListItems>("items");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        auto row = [](const char* tag, const ListItems& items, int count, int index,
                      const char* text, int number) {
            QTest::newRow(tag) << items << count << index << text << number;
        };
        row("vocabulary first", VocabularyListItems(), 256, 0, "ZERO", 0);
        // Index 236 is table row 237, the separator. It stays in the list with number -1, and
        // every word after it has an index one higher than its code.
        row("vocabulary separator", VocabularyListItems(), 256, 236, " ", -1);
        row("vocabulary last", VocabularyListItems(), 256, 255, "DVR19", 254);
        row("cw nine", CWCharListItems(), 42, 9, "9", 9);
        // The item number comes from the code and not from the position: this character is at
        // index 36 but has code 11.
        row("cw word space", CWCharListItems(), 42, 36, "WORD_SPACE", 11);
        row("id extras", IDExtrasComboItems(), 12, 10, "Time  & Good M/A/E After ID", 10);
        row("port numbers", PortNumberComboItems(), 3, 2, "3", 3);
        row("macro numbers", MacroNumberComboItems(), 90, 89, "90", 90);
        // The kind decides which None is offered. Kind 1 has neither and keeps seven items, kind 2
        // adds the one with number 0, kind 3 the one with number 99.
        row("port choice kind 1", PortChoiceComboItems(1), 7, 6, "All Ports", 123);
        row("port choice kind 2", PortChoiceComboItems(2), 8, 7, "None", 0);
        // This None is row 9 of the table but index 7 of the list, because the other None is left
        // out. A table row can therefore not be used to select an item in this list.
        row("port choice kind 3", PortChoiceComboItems(3), 8, 7, "None", 99);
        row("port choice ports 2 & 3", PortChoiceComboItems(3), 8, 5, "Ports 2 & 3", 23);
        row("radio types", RadioTypeComboItems(), 8, 5, "Kenwood G707", 7);
        row("yaesu types", YaesuTypeComboItems(), 6, 0, "Non-Yaesu", 0);
        row("meter types", MeterTypeComboItems(), 7, 5, "MPH", 5);
        row("analog alarm types", AnalogAlarmTypeComboItems(), 3, 2, "High", 2);
        row("meter numbers", MeterNumberComboItems(), 8, 7, "8", 8);
        row("meter alarm numbers", MeterAlarmNumberComboItems(), 8, 0, "1", 1);
        row("courtesy tones", CourtesyToneNumberComboItems(), 10, 9, "10", 10);
        row("port access", PortAccessModeComboItems(), 2, 1, "Tone & Carrier", 1);
        row("setpoints", SetpointNumberComboItems(), 20, 19, "20", 20);
        row("days", ScheduleDayComboItems(), 10, 0, "Sunday", 7);
        row("months", ScheduleMonthComboItems(), 13, 12, "December", 12);
        row("hours disabled", ScheduleHourComboItems(), 26, 0, "Disabled", 25);
        row("hours every hour", ScheduleHourComboItems(), 26, 1, "Every Hour", 99);
        // Index 11 follows from the order of the rows: two special entries, then 12 AM at index 2,
        // so 9 AM is at 2 + 9. The number drops the leading zero of "09".
        row("hours 9 AM", ScheduleHourComboItems(), 26, 11, "9 AM", 9);
        row("weeks", ScheduleWeekComboItems(), 5, 2, "3rd", 3);
        // The text keeps two digits while the number is plain 7.
        row("minute 07", MinuteComboItems(), 60, 7, "07", 7);
        row("minute 59", MinuteComboItems(), 60, 59, "59", 59);
        row("tot reset", TOTResetComboItems(), 5, 4, "After CT Seg 4", 4);
        row("tail message", TailMessageComboItems(), 4, 0, "NONE", 0);
        // The 0 key comes after 9, so its item number is 10 and not 0.
        row("dtmf zero", DTMFKeyListItems(), 16, 9, "0", 10);
        row("dtmf D", DTMFKeyListItems(), 16, 15, "D", 16);
    }
    void fillerItems() {
        QFETCH(ListItems, items);
        QFETCH(int, index);
        // The count is checked before the index is used, because a failed check returns here. The
        // cast gives the value the int type that the count column has.
        QTEST(int(items.size()), "count");
        QTEST(items[index].text, "text");
        QTEST(items[index].itemNumber, "number");
    }

    // Walks the whole table once and checks the rules between neighbouring rows, then compares the
    // numbers found with the list of gaps.
    void macroFunctionTableShape() {
        // A separator normally has one blank as its name. After these function numbers it has two,
        // and the lists show that text unchanged.
        const QSet<int> twoBlankAfter = {6, 12, 18, 24, 30, 36, 42, 48, 58, 78, 168};
        // The numbers up to 991 that belong to no function.
        QSet<int> absent = {255, 510, 900, 965};
        for (int n = 554; n <= 560; ++n) absent.insert(n);
        for (int n = 562; n <= 569; ++n) absent.insert(n);
        for (int n = 601; n <= 604; ++n) absent.insert(n);
        for (int n = 692; n <= 859; ++n) absent.insert(n);
        // Guards the list itself: 4 + 7 + 8 + 4 + 168 = 191 gaps, and 991 - 191 leaves the 800
        // functions counted below.
        QCOMPARE(absent.size(), 191);

        int functions = 0, separators = 0, previous = 0;
        QList<int> present;
        for (int r = 1; r <= MacroFunctions.count(); ++r) {
            const TableRow& row = MacroFunctions.row(r);
            if (row.code.isEmpty()) {
                ++separators;
                // Has to come before the next check, which reads row r + 1. After the last row
                // that call would throw.
                QVERIFY(r > 1 && r < MacroFunctions.count());
                QVERIFY2(!MacroFunctions.row(r + 1).code.isEmpty(), "separators never adjoin");
                // Here previous is still the number of the last function above the separator.
                const QString expected = twoBlankAfter.contains(previous) ? "  " : " ";
                QVERIFY2(row.name == expected, qPrintable(QString::number(previous)));
                continue;
            }
            ++functions;
            QCOMPARE(row.code.size(), 3);
            // Strictly rising numbers rule out duplicates as well as disorder. As previous starts
            // at 0, a function 000 would fail too.
            QVERIFY2(functionNumber(row) > previous, qPrintable(row.code));
            // The name must begin with its own code and a blank. Those are four characters, so
            // more than 4 means that some text follows.
            QVERIFY2(row.name.startsWith(row.code + " ") && row.name.size() > 4,
                     qPrintable(row.name));
            previous = functionNumber(row);
            present << previous;
        }
        QCOMPARE(functions, 800);
        QCOMPARE(separators, 79);
        // Checks both directions: a listed gap must be missing and any other number present.
        // Together with the count of 800 this leaves no room for a function above 991.
        for (int n = 1; n <= 991; ++n) QCOMPARE(present.contains(n), !absent.contains(n));
    }

    // These texts are kept to the character, with their doubled or trailing blanks and uneven
    // spelling. DescribeMacroText passes the trailing blanks on.
    void macroFunctionTextsAreExact_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        // Several rows sit next to a gap, where the numbering in the text shifts. 964 calls macro
        // 64, but 965 is missing, so 966 calls macro 65. In the same way memory 30 is at 509 and
        // memory 31 at 511.
        const char* rows[] = {
            "002 Port 2 Carrier & Tone  Access",
            "003 Port 3 Carrier & Tone  Access",
            "006 Port 3 Carrier Only Access",
            "058 Port 1Courtesy Tone 10",
            "060 Port 2 Courtesy Tone 2  ",
            "068 Port 2 Courtesy Tone 10",
            "090 Read ADC Channel 4  ",
            "094 Read ADC Channel 8",
            "115 UF7 Pulse",
            "122 Unlink Port1 from Port 2",
            "145 Play DVR Track 20",
            "226 Play Message Macro 40",
            "227 Good Mor/After/Eve",
            "256 Port 1 Resume ID & TimeOut",
            "308 Don't Say Year",
            "334 NOT USED ",
            "335 NOT USED",
            "339 Enable Speech ID's Port 1",
            "346 User DVR Record, Don't Erase",
            "395 Extended Logic Output 32 ON",
            "427 Extended Logic Output 32 PULSE",
            "509 Remote Base Memory 30",
            "511 Remote Base Memory 31",
            "550 DTMF Memory 50",
            "561 Restart Controller",
            "580 Read ADC Channel 3 HighValue",
            "588 Disable Port 3 TimeOut 60 Min",
            "597 Outdoor Temp High (since Midnight)",
            "617 Port 3 Inact. Timer To Pgm Value",
            "639 Port 1 Next Courtesy Tone 10 ",
            "689 Port 3 Following Courtesy Tone 10 ",
            "691 DayLight Savings OFF",
            "860 Suspend Scheduler Setpoint 1",
            "899 Resume Scheduler Setpoint 20",
            "901 Call Macro 1",
            "964 Call Macro 64",
            "966 Call Macro 65",
        };
        // The code is cut from the first three characters, so a text added above must start with
        // its code.
        for (const char* t : rows) QTest::newRow(t) << QString(t).left(3) << t;
    }
    void macroFunctionTextsAreExact() {
        QFETCH(QString, code);
        const int r = MacroFunctions.findCode(code);
        // findCode must have found a row before row() is called, since row numbers start at 1 and
        // others throw.
        QVERIFY(r > 0);
        QTEST(MacroFunctions.row(r).name, "text");
    }

    void workingCopyMatchesTheTable() {
        // Compared before the rebuild on purpose. In a full run the copy has by now been through
        // ClearAllData() and a second InitProgram(), and it must still equal the table.
        QCOMPARE(MacroFunctionList.rows(), MacroFunctions.rows());
        // A second rebuild must replace the copy: if it appended, the count would be 1758.
        RebuildMacroFunctionList();
        QCOMPARE(MacroFunctionList.count(), 879);
        const ListItems items = MacroFunctionListItems();
        QCOMPARE(items.size(), 879);
        for (int i = 0; i < items.size(); ++i) {
            // List index i belongs to row i + 1. Separators stay in the list with number 0, so the
            // positions of list and table keep in step.
            const TableRow& row = MacroFunctions.row(i + 1);
            QCOMPARE(items[i].text, row.name);
            QCOMPARE(items[i].itemNumber, row.code.isEmpty() ? 0 : row.code.toInt());
        }
    }

    // Codes are compared as exact text, with neither zeros added nor blanks removed.
    void findMacroFunction_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("position");
        QTest::newRow("001") << "001" << 1;
        // Function 006 is followed by the first separator in row 7, which puts 007 in row 8.
        QTest::newRow("007 after the first separator") << "007" << 8;
        QTest::newRow("991 last") << "991" << 879;
        QTest::newRow("255 no function") << "255" << -1;
        QTest::newRow("900 no function") << "900" << -1;
        QTest::newRow("1 without zeros") << "1" << -1;
        QTest::newRow("blank around") << " 001" << -1;
        // An empty code equals the empty code of a separator, so the result is row 7 and not -1. A
        // caller that must treat empty input as not found has to test for it beforehand.
        QTest::newRow("empty matches first separator") << "" << 7;
    }
    void findMacroFunction() {
        QFETCH(QString, code);
        QTEST(FindMacroFunction(code), "position");
    }

    // The kind filters the two None rows: 0 is found with kind 2 alone and 99 with kind 3 alone.
    // The result is the row in the full table, whichever rows the kind hides.
    void findPortChoice_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("row");
        auto row = [](const char* c, int k, int r) {
            QTest::newRow(qPrintable(QStringLiteral("'%1' kind %2").arg(c).arg(k))) << c << k << r;
        };
        row("0", 1, -1);
        row("0", 2, 8);
        row("0", 3, -1);
        row("99", 1, -1);
        row("99", 2, -1);
        row("99", 3, 9);
        // Codes other than those of the None rows give the same result for all three kinds.
        for (int k = 1; k <= 3; ++k) {
            row("123", k, 7);
            row("01", k, -1);
            row("1", k, 1);
            row("", k, -1);
        }
        row("23", 2, 6);
        // The port digits are compared as text, so 21 is not read as ports 1 and 2.
        row("21", 1, -1);
    }
    void findPortChoice() {
        QFETCH(QString, code);
        QFETCH(int, kind);
        QTEST(FindPortChoice(code, kind), "row");
    }

    // A key's code is its position counted from 1, so "0" at index 9 has code 10 and D has 16.
    // FindDTMFKey returns that same number, and DTMFKeyFromCode reverses it.
    void dtmfKeys() {
        const QString keys = "1234567890*#ABCD";
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(DTMFKeys[i], (DTMFKeyRow{keys.mid(i, 1), qint16(i + 1)}));
            QCOMPARE(FindDTMFKey(keys.mid(i, 1)), i + 1);
            QCOMPARE(DTMFKeyFromCode(QString::number(i + 1)), keys.mid(i, 1));
        }
    }
};

// Runs the tests with a core application and no GUI. The moc include below is needed because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestTables)
#include "test_tables.moc"
