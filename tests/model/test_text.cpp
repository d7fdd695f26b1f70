/*
 * Pins down the exact results of the text and number helpers: trimming, ASCII case, digit strings,
 * leading numbers, rounding, clamping and Latin-1 conversion. Most tests come in pairs, where a
 * slot ending in _data fills a table and QTest runs the slot of the same name once for each row.
 * QFETCH reads the row's input and QTEST compares a result with the named column. Column names and
 * types must therefore match between the two slots. Many rows hold input on which Qt's own
 * Unicode-aware functions would answer differently.
 */
#include "model/text.h"

#include <QTest>
#include <cfloat>

using namespace kvx;

class TestText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trimRemovesBlanksOnly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("both");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
        QTest::newRow("blanks only") << "   "
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("around") << "  a b  "
                                << "a b"
                                << "a b  "
                                << "  a b";
        // QString::trimmed() would remove these tabs; here only the blank character counts.
        QTest::newRow("tabs stay") << "\ta\t"
                                   << "\ta\t"
                                   << "\ta\t"
                                   << "\ta\t";
        // Trimming stops at the first character that is not a blank, so the outer blanks go while
        // those behind the tabs stay.
        QTest::newRow("tab inside blanks") << " \t x \t "
                                           << "\t x \t"
                                           << "\t x \t "
                                           << " \t x \t";
        // QChar::isSpace() is true for U+00A0, so a trim built on it would fail this row.
        QTest::newRow("no-break space stays")
            << QString(QChar(0xA0)) + "1" << QString(QChar(0xA0)) + "1"
            << QString(QChar(0xA0)) + "1" << QString(QChar(0xA0)) + "1";
    }
    void trimRemovesBlanksOnly() {
        QFETCH(QString, text);
        QTEST(TrimBlanks(text), "both");
        QTEST(LTrimBlanks(text), "left");
        QTEST(RTrimBlanks(text), "right");
    }

    void caseChangesAsciiLettersOnly() {
        // QString::toUpper() would change all three of the last letters, even turning the sharp s
        // into two letters. Here they must come back untouched, which also keeps the length.
        const QString mixed = QStringLiteral("abz AZ 09 *# \u00e9\u00df\u0131");
        QCOMPARE(AsciiUpper(mixed), QStringLiteral("ABZ AZ 09 *# \u00e9\u00df\u0131"));
        QCOMPARE(AsciiLower(QStringLiteral("ABZ az \u00c9I")), QStringLiteral("abz az \u00c9i"));
    }

    void digitsAreAsciiOnly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("digits");
        // Minus one is free to mark a missing result, since digits without a sign cannot give a
        // negative number.
        QTest::addColumn<qint64>("value"); // -1: no value
        QTest::newRow("empty") << "" << false << qint64(-1);
        QTest::newRow("zero") << "0" << true << qint64(0);
        QTest::newRow("leading zeros") << "000255" << true << qint64(255);
        QTest::newRow("blank") << " 1" << false << qint64(-1);
        QTest::newRow("sign") << "-1" << false << qint64(-1);
        QTest::newRow("point") << "1.0" << false << qint64(-1);
        // QChar::isDigit() accepts these digits and the fullwidth one below, so the check has to
        // compare with '0' to '9' itself.
        QTest::newRow("arabic-indic") << QString::fromUtf8("\u0661\u0662") << false << qint64(-1);
        QTest::newRow("fullwidth") << QString::fromUtf8("\uff11") << false << qint64(-1);
        QTest::newRow("superscript") << QString::fromUtf8("\u00b2") << false << qint64(-1);
        // Too many digits are still digits: the check says true and the value stops at the cap
        // instead of wrapping.
        QTest::newRow("25 digits saturate")
            << "1234567890123456789012345" << true << DigitsValueCap;
        // Saturation depends on the value, not the length: 28 characters, yet the result is 42.
        QTest::newRow("zeros then small") << "0000000000000000000000000042" << true << qint64(42);
        // This value must come back exact, so the cap may lie no lower.
        QTest::newRow("18 nines") << "999999999999999998" << true << qint64(999999999999999998);
    }
    void digitsAreAsciiOnly() {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QTEST(IsAsciiDigits(text), "digits");
        const auto v = AsciiDigitsValue(text);
        if (value < 0)
            QVERIFY(!v.has_value());
        else
            QCOMPARE(*v, value);
    }

    void valReadsTheLeadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("plain") << "250" << 250.0;
        QTest::newRow("leading zero") << "05" << 5.0;
        QTest::newRow("stops at letter") << "12AB" << 12.0;
        QTest::newRow("letter first") << "A12" << 0.0;
        // Blanks and tabs are skipped even between digits, so three separate digits read as 123.
        QTest::newRow("blanks skipped everywhere") << "  1 2\t3" << 123.0;
        QTest::newRow("sign") << "-42" << -42.0;
        QTest::newRow("plus") << "+7" << 7.0;
        QTest::newRow("fraction") << "2.5x" << 2.5;
        QTest::newRow("point only") << "." << 0.0;
        QTest::newRow("exponent") << "1E3" << 1000.0;
        // D works as an exponent mark like E, in lower case too: 2 times 10 to the power 2 is 200.
        QTest::newRow("D exponent") << "2d2" << 200.0;
        // An exponent mark with no digits after it ends the number and leaves the 5.
        QTest::newRow("E without digits") << "5E" << 5.0;
        QTest::newRow("25 digits") << "1234567890123456789012345" << 1234567890123456789012345.0;
        // Overflow gives the largest finite double with the right sign, not infinity, so callers
        // can go on calculating and clamping.
        QTest::newRow("overflow") << "9E999" << DBL_MAX;
        QTest::newRow("negative overflow") << "-9E999" << -DBL_MAX;
        QTest::newRow("underflow") << "9E-999" << 0.0;
        // The same limit holds when the size comes from plain digits with no exponent.
        QTest::newRow("400 digits") << QString(400, u'9') << DBL_MAX;
        // The value is 1E-401, below the smallest double, so it becomes zero.
        QTest::newRow("tiny fraction") << "0." + QString(400, u'0') + "1" << 0.0;
        QTest::newRow("non-ascii digit") << QString::fromUtf8("\u0661") << 0.0;
    }
    void valReadsTheLeadingNumber() {
        QFETCH(QString, text);
        // QTEST compares doubles with a small relative tolerance, so the last bits of a long
        // number are not checked.
        QTEST(Val(text), "value");
    }

    void roundsHalfToEven_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        // Ties go to the even neighbour: 0.5 gives 0 and 2.5 gives 2, where std::round would give
        // 1 and 3.
        QTest::newRow("0.5") << 0.5 << 0.0;
        QTest::newRow("1.5") << 1.5 << 2.0;
        QTest::newRow("2.5") << 2.5 << 2.0;
        QTest::newRow("3.5") << 3.5 << 4.0;
        QTest::newRow("2.51") << 2.51 << 3.0;
        QTest::newRow("2.49") << 2.49 << 2.0;
        // A result of minus zero would pass as well, since it compares equal to zero.
        QTest::newRow("-0.5") << -0.5 << 0.0;
        QTest::newRow("-1.5") << -1.5 << -2.0;
        QTest::newRow("-2.5") << -2.5 << -2.0;
        QTest::newRow("-2.6") << -2.6 << -3.0;
        QTest::newRow("whole") << 7.0 << 7.0;
    }
    void roundsHalfToEven() {
        QFETCH(double, value);
        QTEST(RoundHalfEven(value), "rounded");
    }

    void valClampedStaysInRange() {
        // The tie rounds to the even 2 before the range is applied. Text without a number counts
        // as 0, which the last case lifts to the minimum of 1.
        QCOMPARE(ValClamped(u"2.5", 0, 100), qint64(2));
        QCOMPARE(ValClamped(u"99999999999999999999999", -32768, 32767), qint64(32767));
        QCOMPARE(ValClamped(u"-9E999", -32768, 32767), qint64(-32768));
        QCOMPARE(ValClamped(u"x", 1, 9), qint64(1));
    }

    void latin1RoundTripsBytes() {
        QByteArray all;
        // The counter is an int because an 8-bit one could never reach 256. Byte 0 is included, so
        // the conversions must not stop at a null.
        for (int b = 0; b < 256; ++b) all += char(b);
        QCOMPARE(ToLatin1(FromLatin1(all)), all);
        // The euro sign lies outside Latin-1 and turns into a question mark, so this direction can
        // lose text.
        QCOMPARE(ToLatin1(QStringLiteral("\u20ac1")), QByteArray("?1"));
    }
};

// Nothing here needs a GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestText)
#include "test_text.moc"
