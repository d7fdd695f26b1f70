/*
 * Pins down which texts the input checks accept. Each check returns 0 for valid text and 8 for
 * invalid text, so a result used as a condition is true on bad input. The tests are table-driven:
 * a _data slot lists texts with their limits and the expected code, and the slot of the same name
 * runs once per row. The checks judge the text as typed, so blanks, signs and foreign digits are
 * refused rather than cleaned up.
 */
#include "model/validators.h"

#include <QTest>

using namespace kvx;

class TestValidators : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void number_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("result");
        QTest::newRow("empty") << "" << 0 << 255 << 8;
        QTest::newRow("zero") << "0" << 0 << 255 << 0;
        QTest::newRow("max") << "255" << 0 << 255 << 0;
        QTest::newRow("leading zero") << "0255" << 0 << 255 << 0;
        // Length alone does not disqualify a number: 25 characters, but the value is 255.
        QTest::newRow("many leading zeros") << "0000000000000000000000255" << 0 << 255 << 0;
        QTest::newRow("above max") << "256" << 0 << 255 << 8;
        // Both limits are inclusive: with 5 to 9, "4" fails and "5" passes.
        QTest::newRow("below min") << "4" << 5 << 9 << 8;
        QTest::newRow("min") << "5" << 5 << 9 << 0;
        QTest::newRow("leading blank") << " 5" << 0 << 255 << 8;
        QTest::newRow("trailing blank") << "5 " << 0 << 255 << 8;
        QTest::newRow("inner blank") << "1 5" << 0 << 255 << 8;
        QTest::newRow("tab") << "5\t" << 0 << 255 << 8;
        QTest::newRow("point") << "2.5" << 0 << 255 << 8;
        // The value would be whole, but any character other than a digit makes the text invalid.
        QTest::newRow("whole with point") << "2." << 0 << 255 << 8;
        QTest::newRow("minus") << "-1" << 0 << 255 << 8;
        QTest::newRow("plus") << "+1" << 0 << 255 << 8;
        // The value lies inside -5 to 5, yet the minus sign alone rules it out, so a negative
        // minimum admits no negative input.
        QTest::newRow("negative in negative range") << "-3" << -5 << 5 << 8;
        QTest::newRow("exponent") << "1E2" << 0 << 255 << 8;
        QTest::newRow("hex") << "&HFF" << 0 << 255 << 8;
        QTest::newRow("letter") << "12A" << 0 << 255 << 8;
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0662") << 0 << 255 << 8;
        QTest::newRow("fullwidth digit") << QString::fromUtf8("\uff15") << 0 << 255 << 8;
        // This number is too large even for 64 bits, so it must be refused without wrapping into
        // the range.
        QTest::newRow("25 digits") << "1234567890123456789012345" << 0 << 32767 << 8;
        QTest::newRow("25 nines at int max") << QString(25, u'9') << 0 << INT_MAX << 8;
        // With the limits swapped no value fits, not even one equal to a limit, as the next row
        // shows.
        QTest::newRow("min above max") << "5" << 9 << 1 << 8;
        QTest::newRow("min above max, bound") << "9" << 9 << 1 << 8;
        QTest::newRow("int16 top") << "32767" << 0 << 32767 << 0;
        QTest::newRow("int16 past top") << "32768" << 0 << 32767 << 8;
    }
    void number() {
        QFETCH(QString, text);
        QFETCH(int, min);
        QFETCH(int, max);
        // Both checks must agree on the whole table, so a change to one has to be matched in the
        // other.
        QTEST(IsInvalidNumber(text, min, max), "result");
        QTEST(IsInvalidNumberLong(text, min, max), "result");
    }

    // These rows go only to the long variant and cover limits beyond 16 bits.
    void numberLong_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("min");
        QTest::addColumn<qint32>("max");
        QTest::addColumn<int>("result");
        QTest::newRow("trip value top") << "35000" << 0 << 35000 << 0;
        QTest::newRow("past trip value") << "35001" << 0 << 35000 << 8;
        QTest::newRow("int32 top") << "2147483647" << 0 << INT_MAX << 0;
        // One above the 32-bit top: parsed into a plain int it would not fit, so the comparison
        // needs a wider type.
        QTest::newRow("past int32") << "2147483648" << 0 << INT_MAX << 8;
        QTest::newRow("20 digits") << "99999999999999999999" << 0 << INT_MAX << 8;
        // Leading zeros are ignored right up to the limit, so 14 characters still give the valid
        // top value.
        QTest::newRow("leading zeros to top") << "00002147483647" << 0 << INT_MAX << 0;
        QTest::newRow("min above max") << "100" << INT_MAX << 0 << 8;
    }
    void numberLong() {
        QFETCH(QString, text);
        QFETCH(qint32, min);
        QFETCH(qint32, max);
        QTEST(IsInvalidNumberLong(text, min, max), "result");
    }

    void flag_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("1") << "1" << 0;
        QTest::newRow("empty") << "" << 8;
        // Unlike in the number checks, leading zeros are refused: a flag is exactly one character,
        // 0 or 1, so comparing by value would wrongly accept this row.
        QTest::newRow("00") << "00" << 8;
        QTest::newRow("01") << "01" << 8;
        QTest::newRow("blank 1") << " 1" << 8;
        QTest::newRow("1 blank") << "1 " << 8;
        QTest::newRow("2") << "2" << 8;
        QTest::newRow("-1") << "-1" << 8;
        QTest::newRow("true") << "True" << 8;
        QTest::newRow("arabic-indic one") << QString::fromUtf8("\u0661") << 8;
    }
    void flag() {
        QFETCH(QString, text);
        QTEST(IsInvalidFlag(text), "result");
    }

    void dtmfString_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minLength");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<int>("result");
        QTest::newRow("four keys") << "1*#A" << 1 << 4 << 0;
        QTest::newRow("letters B C D and 0 9") << "BCD0" << 1 << 4 << 0;
        // These sixteen characters are the whole accepted set; E and plus are refused below.
        QTest::newRow("all sixteen") << "0123456789*#ABCD" << 1 << 16 << 0;
        // Lower case is not folded, so callers must convert to upper case before checking.
        QTest::newRow("lower-case letter") << "1*#a" << 1 << 4 << 8;
        QTest::newRow("blank for a key") << "1 #A" << 1 << 4 << 8;
        QTest::newRow("fifth key") << "1*#A2" << 1 << 4 << 8;
        // Empty text is invalid even when the minimum length is 0, so a caller with an optional
        // field has to handle empty itself.
        QTest::newRow("empty with min 0") << "" << 0 << 4 << 8;
        QTest::newRow("empty") << "" << 1 << 4 << 8;
        QTest::newRow("shorter than min") << "12" << 3 << 4 << 8;
        QTest::newRow("E is no key") << "E" << 1 << 4 << 8;
        QTest::newRow("plus is no key") << "+" << 1 << 4 << 8;
        QTest::newRow("non-ascii digit") << QString::fromUtf8("\u0661") << 1 << 4 << 8;
        // Three keys lie between 2 and 4, but the limits are not swapped back, so nothing passes.
        QTest::newRow("min above max") << "123" << 4 << 2 << 8;
        QTest::newRow("25 keys") << QString(25, u'1') << 1 << 8 << 8;
    }
    void dtmfString() {
        QFETCH(QString, text);
        QFETCH(int, minLength);
        QFETCH(int, maxLength);
        QTEST(IsInvalidDTMFString(text, minLength, maxLength), "result");
    }
};

// The checks work on plain strings, so no GUI application is created.
QTEST_GUILESS_MAIN(TestValidators)
#include "test_validators.moc"
