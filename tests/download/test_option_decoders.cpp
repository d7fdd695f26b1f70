// The option boards' dump records: tags, index parsing, value positions, pass order and the
// targets' ranges.

#include "download/option_decoders.h"
#include "model/seams/errors.h"
#include "model/settings_model.h"
#include "model/tables/program_init.h"

#include <QBuffer>
#include <QTest>
#include <memory>

using namespace kvx;

namespace {

// The model is kept beside the error number so that a decode cut short can still be checked for
// what it had stored. An error of 0 stands for a decode that threw nothing.
struct Outcome {
    std::unique_ptr<SettingsModel> model = std::make_unique<SettingsModel>();
    int error = 0;
};

// `file` is taken by value and outlives the buffer, which reads from it through a pointer. A
// KvxError ends up as a number in the result; an exception of another type passes on to the
// caller.
Outcome decode(bool rtc, QByteArray file) {
    Outcome o;
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    try {
        if (rtc)
            DecodeRTCRecords(buffer, *o.model);
        else
            DecodeAutopatchRecords(buffer, *o.model);
    } catch (const KvxError& e) {
        o.error = e.number();
    }
    return o;
}

// Turns the name in a data row into the model field it stands for. "AutoDial(12)" splits at the
// bracket into the stem "AutoDial" and i = 12. The reference points into the model, so it must not
// outlive it. A stem without an entry here ends the run through qFatal, so a new row may need a
// new line below.
QString& setting(SettingsModel& m, const QString& name) {
    const int i = name.section(QLatin1Char('('), 1).chopped(1).toInt();
    const QString stem = name.section(QLatin1Char('('), 0, 0);
    if (stem == QLatin1String("AutoDial")) return m.AutoDial[i];
    if (stem == QLatin1String("TollRestrict")) return m.TollRestrict[i];
    if (stem == QLatin1String("AnswerCode")) return m.AnswerCode;
    if (stem == QLatin1String("RingNumber")) return m.RingNumber;
    if (stem == QLatin1String("FreqString")) return m.FreqString[i];
    if (stem == QLatin1String("CTCSS")) return m.CTCSS[i];
    if (stem == QLatin1String("CTCSSMode")) return m.CTCSSMode[i];
    if (stem == QLatin1String("RadioMode")) return m.RadioMode[i];
    if (stem == QLatin1String("MessageMacro")) return m.MessageMacro[i];
    if (stem == QLatin1String("DTMFMemory")) return m.DTMFMemory[i];
    qFatal("unknown setting %s", qPrintable(name));
}

} // namespace

class TestOptionDecoders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InitProgram(); }

    void records_data() {
        QTest::addColumn<bool>("rtc");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        // Two characters of tag, three of index, then the value: "RA", "012", "5551212".
        QTest::newRow("autodial 12") << false << QByteArray("RA0125551212\r\n") << "AutoDial(12)"
                                     << "5551212";
        // The last record of a file counts even with no line end after it.
        QTest::newRow("autodial 200") << false << QByteArray("RA200911") << "AutoDial(200)"
                                      << "911";
        QTest::newRow("autodial index blanks") << false << QByteArray("RA 1 7\r\n") << "AutoDial(1)"
                                               << "7";
        // The index field is "2x9". Reading stops at the letter and gives 2, yet the 9 still
        // belongs to the field, so the value is "123" and not "9123".
        QTest::newRow("autodial index stops at letter")
            << false << QByteArray("RA2x9123\r\n") << "AutoDial(2)"
            << "123";
        QTest::newRow("toll restrict 100")
            << false << QByteArray("RT100976\r\n") << "TollRestrict(100)"
            << "976";
        QTest::newRow("later answer code wins")
            << false << QByteArray("RS11\r\nRS22\r\n") << "AnswerCode"
            << "22";
        // A lone CR ends a line, and the RI record leaves the ring number as it was.
        QTest::newRow("ring number") << false << QByteArray("RR3\rRIx\r") << "RingNumber"
                                     << "3";
        QTest::newRow("lone lf is part of a value")
            << false << QByteArray("RS12\n34\r\n") << "AnswerCode"
            << "12\n34";
        QTest::newRow("other lines ignored")
            << false << QByteArray("\r\nComplete\r\nXX\r\nR\r\nRS9") << "AnswerCode"
            << "9";
        // T1 records count their memories from 10, so "00" is memory 10 and "30" is memory 40.
        // Behind the number stand seven characters of frequency, two of CTCSS, one of CTCSS mode
        // and one of radio mode: "1462201", "12", "3", "4".
        QTest::newRow("memory 10 from n 00")
            << true << QByteArray("T1001462201123411\r\n") << "FreqString(10)"
            << "1462201";
        QTest::newRow("memory 40 ctcss")
            << true << QByteArray("T1301462201123411\r\n") << "CTCSS(40)"
            << "12";
        QTest::newRow("memory ctcss mode")
            << true << QByteArray("T1011462201123411\r\n") << "CTCSSMode(11)"
            << "3";
        QTest::newRow("memory radio mode")
            << true << QByteArray("T1011462201123411\r\n") << "RadioMode(11)"
            << "4";
        // The line ends after one CTCSS character. That field is stored cut to "1", and the mode
        // behind it comes out empty without an error.
        QTest::newRow("short line ctcss cut")
            << true << QByteArray("T10114622011\r\n") << "CTCSS(11)"
            << "1";
        QTest::newRow("short line mode empty")
            << true << QByteArray("T10114622011\r\n") << "CTCSSMode(11)"
            << "";
        // T2 adds 40 to its number, so "05" is macro 45. The bytes behind it are word codes, and a
        // blank follows each word, the last one included.
        QTest::newRow("message 45") << true << QByteArray("T205\x05\x1E\r\n") << "MessageMacro(45)"
                                    << "FIVE A ";
        // A code that has no word adds just its blank, which is why the text starts with one.
        QTest::newRow("message unknown word")
            << true << QByteArray("T201\xFF\x01\r\n") << "MessageMacro(41)"
            << " ONE ";
        // The length is passed because the zero byte would otherwise end the literal.
        QTest::newRow("message zero code")
            << true << QByteArray("T230\x00", 5) << "MessageMacro(70)"
            << "ZERO ";
        // T3 adds 20, and the last two characters of the record are not taken as keys: "1234x"
        // loses "4x" and leaves 1, 2 and 3.
        QTest::newRow("dtmf memory 30") << true << QByteArray("T3101234x\r\n") << "DTMFMemory(30)"
                                        << "1 2 3 ";
        QTest::newRow("dtmf memory without keys")
            << true << QByteArray("T301ab\r\n") << "DTMFMemory(21)"
            << "";
        QTest::newRow("later memory wins")
            << true << QByteArray("T30512ab\r\nT30534ab\r\n") << "DTMFMemory(25)"
            << "3 4 ";
    }
    void records() {
        QFETCH(bool, rtc);
        QFETCH(QByteArray, file);
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        Outcome o = decode(rtc, file);
        QCOMPARE(o.error, 0);
        // The fetched variable `setting` hides the function of that name, so the call needs the
        // leading `::`.
        QCOMPARE(::setting(*o.model, setting), expected);
    }

    // A target outside its range stops the decode; every record handled before it stays, and
    // the tags are handled pass by pass, so a later tag's records are not reached.
    void outOfRangeStops_data() {
        QTest::addColumn<bool>("rtc");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("notReached");
        QTest::newRow("autodial 000")
            << false << QByteArray("RA0015\r\nRA0001\r\nRS9\r\n") << "AutoDial(1)"
            << "AnswerCode";
        QTest::newRow("autodial 201") << false << QByteArray("RA2011\r\nRA0015\r\n") << ""
                                      << "AutoDial(1)";
        // RT101 stands first in the file, but the RA pass has gone through the file before the RT
        // pass meets it, so AutoDial(1) is stored.
        QTest::newRow("toll 101 after autodial pass")
            << false << QByteArray("RT1011\r\nRA0015\r\nRR2\r\n") << "AutoDial(1)"
            << "RingNumber";
        QTest::newRow("memory 41") << true << QByteArray("T1311462201\r\nT2011\x01\r\n") << ""
                                   << "MessageMacro(41)";
        QTest::newRow("message 71")
            << true << QByteArray("T1011462201\r\nT231\x01\r\nT3011ab\r\n") << "FreqString(11)"
            << "DTMFMemory(21)";
        // 20 + 31 = 51 is refused although there is no key to store. With both names empty, the
        // row checks the error number alone.
        QTest::newRow("dtmf 51 without keys") << true << QByteArray("T331\r\n") << ""
                                              << "";
    }
    void outOfRangeStops() {
        QFETCH(bool, rtc);
        QFETCH(QByteArray, file);
        QFETCH(QString, kept);
        QFETCH(QString, notReached);
        Outcome o = decode(rtc, file);
        QCOMPARE(o.error, 9);
        // An empty field counts as not stored, so `kept` has to name a record whose value is not
        // empty.
        if (!kept.isEmpty()) QVERIFY(!::setting(*o.model, kept).isEmpty());
        if (!notReached.isEmpty()) QVERIFY(::setting(*o.model, notReached).isEmpty());
    }

    // T299 would be macro 40 + 99 = 139, outside the range, but with no word code behind the
    // number it raises no error. A T3 record without keys does raise one.
    void emptyMessageRecordIsNotTested() {
        Outcome o = decode(true, "T299\r\nT205\x05\r\n");
        QCOMPARE(o.error, 0);
        QCOMPARE(o.model->MessageMacro[45], QStringLiteral("FIVE "));
    }

    void emptyFileStoresNothing() {
        Outcome o = decode(false, QByteArray());
        QCOMPARE(o.error, 0);
        QVERIFY(o.model->AnswerCode.isEmpty());
    }

    // A full autopatch dump: 200 autodial and 100 toll entries, then the single records.
    void longAutopatchDump() {
        QByteArray file;
        // The index is padded to three digits because the value starts at a fixed place: entry 1
        // is "RA0011". The second line end leaves an empty line between records, which the decoder
        // has to pass over.
        for (int i = 1; i <= 200; ++i)
            file += "RA" + QByteArray::number(i).rightJustified(3, '0') + QByteArray::number(i) +
                    "\r\n\r\n";
        for (int i = 1; i <= 100; ++i)
            file += "RT" + QByteArray::number(i).rightJustified(3, '0') + "9" +
                    QByteArray::number(i) + "\r\n";
        file += "RS1234\r\nRR5\r\nRI\r\nComplete\r\n";
        Outcome o = decode(false, file);
        QCOMPARE(o.error, 0);
        QCOMPARE(o.model->AutoDial[1], QStringLiteral("1"));
        QCOMPARE(o.model->AutoDial[200], QStringLiteral("200"));
        QCOMPARE(o.model->TollRestrict[100], QStringLiteral("9100"));
        QCOMPARE(o.model->AnswerCode, QStringLiteral("1234"));
        QCOMPARE(o.model->RingNumber, QStringLiteral("5"));
    }

    // 0 is also the result when no digit comes before the end or a foreign character, so it cannot
    // be told from a written zero.
    void recordIndex_data() {
        QTest::addColumn<QByteArray>("chars");
        QTest::addColumn<int>("index");
        QTest::newRow("leading zeros") << QByteArray("012") << 12;
        QTest::newRow("blanks skipped") << QByteArray(" 1 2") << 12;
        QTest::newRow("stops at letter") << QByteArray("1x2") << 1;
        QTest::newRow("no digit") << QByteArray("ab") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("sign stops") << QByteArray("-5") << 0;
    }
    void recordIndex() {
        QFETCH(QByteArray, chars);
        QFETCH(int, index);
        QCOMPARE(RecordIndex(chars), index);
    }
};

QTEST_GUILESS_MAIN(TestOptionDecoders)
#include "test_option_decoders.moc"
