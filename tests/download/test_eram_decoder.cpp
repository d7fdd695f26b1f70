// The main memory image decoder on images made in memory: the section layout against the
// image's field list, a round trip through an independent encoder, every field kind's rules
// at the lines where they stand, and the failures with the location they report.

#include "download/eram_decoder.h"
#include "download/eram_layout.h"
#include "download/image_lines.h"
#include "download/single_bits.h"
#include "model/key_registry.h"
#include "model/settings_model.h"
#include "model/tables/program_init.h"
#include "tests/download/image_encoder.h"
#include "tests/download/line_numbering.h"
#include "tests/support/test_home.h"

#include <QBuffer>
#include <QTest>
#include <memory>

using namespace kvx;

namespace {

// Marks a setting as untouched: decode() puts it into the settings beforehand, so one that still
// holds it afterwards was not stored.
const QString Sentinel = QStringLiteral("~");

// What one decode left behind, after a failure too: the model with the settings stored up to then,
// the location last reported and the number of the error.
struct Outcome {
    std::unique_ptr<SettingsModel> model = std::make_unique<SettingsModel>();
    QString location;
    int error = 0; // 0 when the decode ran to its end
};

// Every setting of `m`, scratch counters included, set to the sentinel.
void fillWithSentinel(SettingsModel& m) {
    // Elements count from 1 to the key's dimension. Keys of another kind than Setting are passed
    // over; the length counters are filled by the second loop, as they are compared apart from the
    // keys.
    for (const DatabaseKey& k : DatabaseKeys())
        if (k.kind == KeyKind::Setting)
            for (int i = 1; i <= k.dimension; ++i) k.value(i, m) = Sentinel;
    for (auto* a :
         {&m.CWID1Length, &m.CWID2Length, &m.VoiceID1Length, &m.VoiceID2Length, &m.VoiceID3Length})
        a->fill(Sentinel);
}

// Runs the decoder on an image in memory. The model and the location are handed over by reference,
// so they keep what the decoder wrote before it threw. Only KvxError is turned into a number;
// another exception would leave this function.
Outcome decode(const QByteArray& file) {
    Outcome o;
    fillWithSentinel(*o.model);
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    try {
        DecodeEramImage(buffer, *o.model, o.location);
    } catch (const KvxError& e) {
        o.error = e.number();
    }
    return o;
}

QList<QByteArray> knownValues() {
    SettingsModel config;
    test::FillKnownConfiguration(config);
    return test::EncodeEramValues(config);
}

// The known image with the lines from `firstLine` on replaced.
QByteArray patched(int firstLine, const QStringList& values) {
    // Lines count from 1 and list elements from 0, so patched(33, {"40", "0"}) replaces elements
    // 32 and 33. The lines not named keep their known values, so the rest of the image still
    // decodes.
    QList<QByteArray> lines = knownValues();
    for (qsizetype i = 0; i < values.size(); ++i) lines[firstLine - 1 + i] = values[i].toLatin1();
    return test::EramFile(lines);
}

// "Hours(1)" or "SayHour" in `m`.
QString& setting(SettingsModel& m, const QString& name) {
    // For "Hours(12)" the parenthesis is at 5: the stem is "Hours", and mid(6) gives "12)", which
    // chopped(1) cuts to "12". A name without a parenthesis means element 1, as for "SayHour". A
    // name the registry does not know ends the whole test program through qFatal.
    const qsizetype paren = name.indexOf(QLatin1Char('('));
    const QString stem = paren < 0 ? name : name.left(paren);
    const int index = paren < 0 ? 1 : name.mid(paren + 1).chopped(1).toInt();
    const DatabaseKey* key = FindSetting(stem);
    if (!key) qFatal("no setting %s", qPrintable(stem));
    return key->value(index, m);
}

QStringList numbers(std::initializer_list<int> values) {
    QStringList list;
    for (int v : values) list << QString::number(v);
    return list;
}

QStringList repeated(int value, int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) list << QString::number(value);
    return list;
}

// Settings the image does not carry, and the elements of the RTC option's lists beyond what the
// image holds (the layout lists both, each with its reason); the decoder leaves them as the
// model held them.
bool carried(const DatabaseKey& k, int index) {
    // Entries are matched by address, so `k` has to be the registry's own entry and not a copy of
    // it. `from` is the first element the image leaves out: with 1 the whole setting is outside,
    // with 11 the elements 1 to 10 are still carried.
    for (const SettingReason& outside : SettingsOutsideTheImage())
        if (&RequireSetting(QLatin1String(outside.setting)) == &k && index >= outside.from)
            return false;
    return true;
}

// Decodes `file` and checks that every setting the image carries came back as `config` holds
// it, and that the others kept the sentinel.
void expectCarriedSettingsBack(SettingsModel& config, const QByteArray& file) {
    // A failed check in here returns from this helper only, and the test that called it runs on.
    const Outcome o = decode(file);
    QCOMPARE(o.error, 0);
    // The location still names the last section after a decode that succeeded, which shows that
    // the decoder got that far.
    QCOMPARE(o.location, QStringLiteral("TOT Reset Timer (4083, 4084, 4085)"));
    int compared = 0;
    for (const DatabaseKey& k : DatabaseKeys()) {
        if (k.kind != KeyKind::Setting) continue;
        for (int i = 1; i <= k.dimension; ++i) {
            const QString expected = carried(k, i) ? k.value(i, config) : Sentinel;
            // QFAIL with a text of its own names the key and the element, which a plain QCOMPARE
            // in this loop would not show.
            if (k.value(i, *o.model) != expected)
                QFAIL(qPrintable(k.keyName(i) + QStringLiteral(": decoded \"") +
                                 k.value(i, *o.model) + QStringLiteral("\", expected \"") +
                                 expected + QLatin1Char('"')));
            ++compared;
        }
    }
    // Keeps the loop from passing on a registry that lists few settings or none.
    QVERIFY(compared > 1500);
    QCOMPARE(o.model->CWID1Length, config.CWID1Length);
    QCOMPARE(o.model->CWID2Length, config.CWID2Length);
    QCOMPARE(o.model->VoiceID1Length, config.VoiceID1Length);
    QCOMPARE(o.model->VoiceID2Length, config.VoiceID2Length);
    QCOMPARE(o.model->VoiceID3Length, config.VoiceID3Length);
}

} // namespace

// Many of these tests go the same way: take the known image, change a few lines, decode it into a
// model full of sentinels and look at one setting, the error or the location. Others call the line
// reader, the numbering check, the whole-image check and the bit helpers directly. Line numbers
// count from 1, while the index written before a line's comma counts from 0 in the known image.
class TestEramDecoder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Comes before the known configuration is first filled, as in make_known_image.
    void initTestCase() { InitProgram(); }

    void layoutMatchesTheImage_data() {
        QTest::addColumn<int>("firstLine");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("location");
        const struct {
            int first, lines;
            const char* location;
        } rows[] = {
            {1, 4, "PreAccess Prefix (0-3)"},
            {5, 6, "TT Pad Test Prefix/DTMF Test Prefix (4-9)"},
            {11, 1, "Say Hour (10)"},
            {12, 3, "Hang Time (11, 12, 13)"},
            {15, 3, "Hang Time2 (14, 15, 16)"},
            {18, 3, "Hang Time3 (17, 18, 19)"},
            {21, 3, "IID Time (20, 21, 22)"},
            {24, 3, "PID Time (21, 22, 23)"},
            {27, 3, "TX Enable (24, 25, 26)"},
            {30, 3, "DTMF Covertone (27, 28, 29)"},
            {33, 6, "Covertone Time (30 - 35)"},
            {39, 3, "Kerchunk (36-38)"},
            {42, 6, "Kerchunk Time (39-44)"},
            {48, 1, "One blank after Kerchunk Time (45)"},
            {49, 3, "PLID (46, 47, 48)"},
            {52, 3, "PLCT (49, 50, 51)"},
            {55, 1, "TimeoutLink (52)"},
            {56, 2, "SpeakDelay/XmtDelay (53, 54)"},
            {58, 3, "PLEncodePolarity (55, 56, 57)"},
            {61, 5, "Macro Subset (58-62)"},
            {66, 3, "DTMF Evaluate COS/CTCSS (63, 64, 65)"},
            {69, 3, "DTMF Enable (66, 67, 68)"},
            {72, 3, "DTMF Need PL (69, 70, 71)"},
            {75, 27, "Current Port Unlock (72-98)"},
            {102, 3, "Speech ID Override (99, 100, 101)"},
            {105, 21, "CW ID (102-120)"},
            {126, 9, "Voice ID (112-128)"},
            {135, 3, "PL Access (132, 133, 134)"},
            {138, 3, "MonMix (135, 136, 137)"},
            {141, 6, "Aux Time (138 - 143)"},
            {147, 3, "Inactive Time (144, 145, 146)"},
            {150, 3, "Speech Override (147, 148, 149)"},
            {153, 3, "CTCSS Time (150, 151, 152)"},
            {156, 3, "Repeat/Non-Repeat (153, 154, 155)"},
            {159, 6, "Time Out (156- 161)"},
            {165, 3, "DTMF Mute (162, 163, 164)"},
            {168, 5, "Logic Alarm Enabled (165 - 169)"},
            {173, 10, "Logic Alarm Macros (170 - 179)"},
            {183, 2, "VRef (180, 181)"},
            {185, 80, "Meters (182-271)"},
            {265, 8, "Meter Alarms (272-281)"},
            {273, 8, "Meter Alarm Type (282-291)"},
            {281, 32, "Meter Alarm Setpoint (292-331)"},
            {313, 8, "Meter Alarm Macro (310- 317)"},
            {321, 6, "Rcv Macros (318 - 323)"},
            {327, 90, "CW ID (324 - 413)"},
            {417, 396, "Voice ID (416 - 811)"},
            {813, 20, "Sched DOW (812 - 831)"},
            {833, 20, "Sched Months (832 - 851)"},
            {853, 20, "Sched Hours (852 - 871)"},
            {873, 20, "Sched Minutes (872 - 891)"},
            {893, 20, "Sched Macro (892 - 911)"},
            {913, 20, "Sched Resume/Suspend (912 - 931)"},
            {933, 320, "Courtesy Tone(912 - 1252)"},
            {1253, 1, "Radio Type (1252)"},
            {1254, 1, "Yaesu Type (1253)"},
            {1255, 1, "Fan Timeout (1254)"},
            {1256, 7, "DTMF Regen Prefix (1255 - 1261)"},
            {1263, 1, "Clock 12/24 (1262)"},
            {1264, 1, "Fan Active Select (1263)"},
            {1265, 1, "DTMF Duration (1264)"},
            {1266, 1, "DTMF PauseTime (1265)"},
            {1267, 220, "DTMF Memories (1266 - 1485)"},
            {1487, 64, "DVR Seconds (1486 - 1549)"},
            {1551, 20, "DVR Track (1550 - 1569)"},
            {1571, 40, "DVR Rows Used (1570 - 1609)"},
            {1611, 1, "Allow Speech w/ Terminator (1610)"},
            {1612, 10, "Radio Mode (1611 -1620)"},
            {1622, 6, "Port Inactivity Macro (1621 - 1626)"},
            {1628, 1, "AP Allowed Port(s) (1627)"},
            {1629, 1, "AP Mute (1628)"},
            {1630, 6, "General Timers (1629 - 1634)"},
            {1636, 6, "General Timers4-6 (1635 - 1640)"},
            {1642, 3, "General Timer Macro (1641 - 1643)"},
            {1645, 3, "General Timer Macro4-6 (1644 - 1646)"},
            {1648, 5, "PreProgram Prefix (1647 -1651)"},
            {1653, 400, "Message Macros (2060 - 2459)"},
            {2053, 9, "ID Extras (2460 - 2468)"},
            {2062, 640, "Macros 1 - 40 (2469 - 3108)"},
            {2702, 200, "Macro 1-40 Code (3109 - 3308)"},
            {2902, 350, "Macro 41-90 (3309 - 3558)"},
            {3252, 250, "Macro 41-90 Code (3559- 3808)"},
            {3502, 90, "Macro Port Allow (3809 - 3898)"},
            {3592, 6, "Speak Pending ID Time (3899 - 3904)"},
            {3598, 3, "Speech ID Enable (3905, 3906, 3907)"},
            {3601, 1, "Macro Subset Enable (3908)"},
            {3602, 6, "Remote Base Prefix (3909 - 3914)"},
            {3608, 5, "Lock Code (3915 - 3919)"},
            {3613, 2, "Terminator (3920 - 3921)"},
            {3615, 2, "Clock Correction (3922, 3923)"},
            {3617, 1, "Say Year(3924)"},
            {3618, 12, "Tail Messages (3925 - 3936)"},
            {3630, 6, "Tail Timer (3937 - 3942)"},
            {3636, 3, "Tail Counter (3943, 3944, 3945)"},
            {3639, 100, "RB Memories (3946 - 4025)"},
            {3739, 1, "DTMF Memory Port (4046)"},
            {3740, 1, "DTMF Regen Message (4047)"},
            {3741, 6, "AP Prefix (4048 - 4053)"},
            {3747, 1, "DR1x Mode (4054)"},
            {3748, 3, "TOT Reset(4055, 4056, 4057)"},
            {3751, 3, "Kerchunk Timeout(4058, 4059, 4060)"},
            {3754, 1, "Wind Direction Select (4061)"},
            {3755, 3, "Constant ID (4062,4063.4064)"},
            {3758, 3, "ID Start COS/PTT (4065,4066.4067)"},
            {3761, 3, "TOT Reset Timer (4083, 4084, 4085)"},
        };
        // The same count is asked of the layout in the test itself, so a section added there needs
        // its row here.
        QCOMPARE(std::size(rows), std::size_t(105));
        for (const auto& r : rows)
            QTest::newRow(r.location) << r.first << r.lines << QString::fromLatin1(r.location);
    }
    void layoutMatchesTheImage() {
        QFETCH(int, firstLine);
        QFETCH(int, lines);
        QFETCH(QString, location);
        const std::vector<ImageSection>& layout = EramLayout();
        QCOMPARE(layout.size(), std::size_t(105));
        int line = 1;
        // Walks the layout and adds up its lines until a section starts where the row says: "Hang
        // Time (11, 12, 13)" comes at 1 + 4 + 6 + 1 = 12. A section whose size changes moves the
        // start of those after it, so their rows fail along with its own.
        for (const ImageSection& s : layout) {
            if (line == firstLine) {
                QCOMPARE(QString::fromLatin1(s.location), location);
                QCOMPARE(SectionLines(s), lines);
                return;
            }
            line += SectionLines(s);
        }
        QFAIL("no section starts at this line");
    }
    // The image fixture other tests read is the known configuration's image.
    void fixtureIsTheKnownImage() {
        // Compared byte for byte, so indexes and line ends count as well as values.
        QCOMPARE(test::readBytes(test::fixture(QStringLiteral("download/known.mem"))),
                 test::EramFile(knownValues()));
    }

    void layoutEndsAtLine3763() {
        int total = 0;
        for (const ImageSection& s : EramLayout()) total += SectionLines(s);
        QCOMPARE(total, EramLineCount);
    }

    // Every setting the image carries comes back in the decoder's form; the others stay.
    void roundTripThroughAnIndependentEncoder() {
        SettingsModel config;
        // Filled like the model in decode(), since the length lists are compared whole: an element
        // that neither the known configuration nor the decoder sets has to hold the same text on
        // both sides.
        fillWithSentinel(config);
        test::FillKnownConfiguration(config);
        const QList<QByteArray> values = test::EncodeEramValues(config);
        // Checked before the decode, where a missing line would show only as a read past the end.
        QCOMPARE(values.size(), qsizetype(EramLineCount));
        expectCarriedSettingsBack(config, test::EramFile(values));
    }

    // The program's own encoder, which the simulator serves, against its decoder: every field
    // kind's encoder gives back the bytes its decoder reads as the same text.
    void roundTripThroughTheImageEncoder() {
        SettingsModel config;
        fillWithSentinel(config);
        test::FillKnownConfiguration(config);
        // A byte holds a number, not its spelling: the text fields the known configuration
        // spells with a leading zero are set as a controller holds them.
        const auto asByte = [](QString& v) { v = QString::number(v.toInt()); };
        // A field spelled "07" goes into the image as the byte 7 and comes back as "7", so without
        // this step the comparison would fail on the spelling alone.
        for (int p = 1; p <= 3; ++p)
            for (auto* a : {&config.RcvMacroActive, &config.P1MessageNum, &config.P2MessageNum,
                            &config.P3MessageNum})
                asByte((*a)[p]);
        for (int i = 1; i <= 5; ++i) {
            asByte(config.AlarmLowMacroNum[i]);
            asByte(config.AlarmHighMacroNum[i]);
        }
        for (int m = 1; m <= RemoteMemoryWithoutRTC; ++m) asByte(config.CTCSS[m]);
        asByte(config.DTMFSpeech);
        const QByteArray bytes = EncodeEramImage(config);
        QCOMPARE(bytes.size(), qsizetype(EramLineCount));
        QList<QByteArray> values;
        // The encoder gives one raw byte per line, and this makes the decimal texts a dump
        // carries. char may be signed: without the cast a byte 200 would be written as -56.
        for (char b : bytes) values << QByteArray::number(static_cast<unsigned char>(b));
        expectCarriedSettingsBack(config, test::EramFile(values));
        // The lengths are counted from the lists, not taken from the model.
        SettingsModel stale = config;
        stale.CWID1Length.fill(QStringLiteral("1"));
        stale.VoiceID3Length.fill(QStringLiteral("0"));
        QCOMPARE(EncodeEramImage(stale), bytes);
    }

    // Values at the lines where the image keeps them, with the rules of each field.
    void fieldsAtTheirLines_data() {
        QTest::addColumn<int>("firstLine");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        // A row patches the lines from `line` on and names the one setting to look at, in the form
        // setting() reads. Where a field has more lines than the row gives values, the rest comes
        // from the known image.
        auto row = [](const char* name, int line, const QStringList& values, const char* setting,
                      const QString& expected) {
            QTest::newRow(name) << line << values << QString::fromLatin1(setting) << expected;
        };
        // The values are character codes: 49 and 50 are "1" and "2", and a 0 ends the text. A
        // first code of 0 gives "0" instead of an empty text. The last line of the block is not
        // taken: 49 to 52 on its four lines give "123", not "1234".
        row("prefix keeps two digits", 1, numbers({49, 50, 0, 255}), "PreAccessPrefix", "12");
        row("prefix first line 0 is 0", 1, numbers({0, 49, 50, 51}), "PreAccessPrefix", "0");
        row("prefix never keeps line n", 1, numbers({49, 50, 51, 52}), "PreAccessPrefix", "123");
        // The 0 on the second line ends the text after "A", so the 66, a "B", further on is
        // dropped. The " 0" shows that a blank before a number does no harm.
        row("prefix char 0 ends text", 5,
            numbers({65, 0}) << " 0"
                             << "66"
                             << "0"
                             << "0",
            "DTMFTestPrefix", "A");
        row("say hour 2 is 0", 11, {"2"}, "SayHour", "0");
        row("say hour 1", 11, {"1"}, "SayHour", "1");
        row("text keeps blanks", 12, {" 5 "}, "HangTime1(1)", " 5 ");
        row("hang time 3 port 3", 20, {"77"}, "HangTime3(3)", "77");
        // A word takes two lines, low byte first, and is low + 256 * high: 232 and 3 make 232 +
        // 768 = 1000, and 1 and 1 make 257.
        row("word low byte first", 33, numbers({40, 0}), "DTMFTime(1)", "40");
        row("word 1000", 42, numbers({232, 3}), "KerchunkTime(1)", "1000");
        row("xmt delay", 56, numbers({1, 1}), "XmtDelay", "257");
        row("polarity 255 empty", 58, {"255"}, "PLEncodePolarity(1)", "");
        row("macro subset", 61, numbers({48, 50, 56, 57, 0}), "MacroSubset", "0289");
        // The 27 lines from 75 on are nine for each of three elements, so the second starts at 75
        // + 9 = 84. 55 is the character "7".
        row("unlock port 2", 84, numbers({55, 0}), "CurrentPortUnlock(2)", "7");
        row("speech id override 255", 102, {"255"}, "SpeechIDOverride(1)", "0");
        // The number is read after the leading blank and stops at the "x"; it is stored without
        // its zero.
        row("speech id override number", 103, {" 07x"}, "SpeechIDOverride(2)", "7");
        row("cw tone 800", 105, numbers({32, 3}), "CWTone1(1)", " 800");
        row("cw tone2 0 is 0000", 111, numbers({0, 0}), "CWTone2(1)", "0000");
        row("cw tone2 port 3", 115, numbers({132, 3}), "CWTone2(3)", " 900");
        row("vref", 183, numbers({8, 2}), "Vref", "520");
        // A meter's type takes two lines, so meter 8 is at 185 + 7 * 2 = 199. The code is
        // translated, and one without a translation gives an empty text.
        row("meter type 224 is 1", 185, numbers({224, 0}), "Meter(1)", "1");
        row("meter type 176 is 6", 199, numbers({176, 0}), "Meter(8)", "6");
        row("meter type unmapped", 185, numbers({1, 0}), "Meter(1)", "");
        row("real low", 201, numbers({16, 39}), "RealLow(1)", "10000");
        // In these words a byte of 255 counts as 0 in either place: 255 and 127 give 127 * 256 =
        // 32512, 12 and 255 give 12, and 255 and 1 give 256.
        row("meter high 8", 263, numbers({255, 127}), "MeterHigh(8)", "32512");
        row("calibration high 255 adds 0", 217, numbers({12, 255}), "MeterLow(1)", "12");
        row("calibration low 255 adds 0", 233, numbers({255, 1}), "RealHigh(1)", "256");
        row("meter num 255", 265, {"255"}, "MeterNum(1)", "0");
        row("alarm type 21", 273, {"21"}, "MeterAlarmType(1)", "1");
        row("alarm type 255", 273, {"255"}, "MeterAlarmType(1)", "0");
        row("alarm type 7", 273, {"7"}, "MeterAlarmType(1)", "7");
        // Four lines hold a single-precision number, low byte first: 0, 0, 72, 65 is 0x41480000,
        // which is 12.5, and the setting keeps it times 100. Set point 8 starts at 281 + 7 * 4 =
        // 309. Four bytes of 255 are no number in that format, yet they give "0"; the other such
        // pattern, in failuresReportTheirSection, stops the decode.
        row("set point 12.5", 281, numbers({0, 0, 72, 65}), "MeterSetPoint(1)", "1250");
        row("set point 255s", 285, numbers({255, 255, 255, 255}), "MeterSetPoint(2)", "0");
        row("set point 100.0", 309, numbers({0, 0, 200, 66}), "MeterSetPoint(8)", "10000");
        row("set point -5.0", 281, numbers({0, 0, 160, 192}), "MeterSetPoint(1)", "-500");
        // 32768 and 35000 do not fit a signed 16-bit number, so the product must not be squeezed
        // into one.
        row("set point 327.68", 281, numbers({20, 215, 163, 67}), "MeterSetPoint(1)", "32768");
        row("set point 350.0", 281, numbers({0, 0, 175, 67}), "MeterSetPoint(1)", "35000");
        // 0.015 in single precision times 100 is 1.5 exactly, which rounds to 2; in double
        // precision it is 1.4999999665 and would round to 1.
        row("set point single product", 281, numbers({143, 194, 117, 60}), "MeterSetPoint(1)", "2");
        // 0.025 times 100 is 2.5, which goes to the even neighbour 2; rounding halves up would
        // give 3.
        row("set point half to even", 281, numbers({205, 204, 204, 60}), "MeterSetPoint(1)", "2");
        row("meter macro 255", 313, {"255"}, "MeterMacro(1)", "0");
        row("rcv macro 95 is 90", 321, {"95"}, "RcvMacroActive(1)", "90");
        row("rcv macro 90 kept", 324, {"90"}, "RcvMacroInactive(1)", "90");
        // Compared as they stand: neither rounded nor limited to a 16-bit number.
        row("rcv macro 99999 is 90", 321, {"99999"}, "RcvMacroActive(1)", "90");
        row("rcv macro 90.4 is 90", 322, {"90.4"}, "RcvMacroActive(2)", "90");
        // 1e3 is read as 1000, and the blanks around it are allowed.
        row("rcv macro 1e3 is 90", 326, {" 1e3 "}, "RcvMacroInactive(3)", "90");
        row("rcv macro 89.6 kept", 323, {"89.6"}, "RcvMacroActive(3)", "89.6");
        row("rcv macro 5.5 kept", 325, {"5.5"}, "RcvMacroInactive(2)", "5.5");
        // A number ends at the first blank after the leading ones.
        row("number ends at a blank", 102, {" 2 55"}, "SpeechIDOverride(1)", "2");
        row("word bytes end at a blank", 33, {"2 55", "0 1"}, "DTMFTime(1)", "2");
        // A word's bytes are the digits their texts begin with: no sign, no fraction.
        row("word byte 2.5 is 2", 33, {"2.5", "157"}, "DTMFTime(1)", "40194");
        row("word byte -1 is 0", 33, {"-1", "157"}, "DTMFTime(1)", "40192");
        row("word high byte 1.9 is 1", 42, {"0", "1.9"}, "KerchunkTime(1)", "256");
        row("word byte with no digits is 0", 56, {"x", " 3"}, "XmtDelay", "768");
        row("calibration byte -1 is 0", 217, {"-1", "2"}, "MeterLow(1)", "512");
        // Only the first word is patched, and "1.5" counts as word 1, which is "ONE". The words
        // after it are those of the known image, cut to its own length.
        row("voice word code 1.5 is word 1", 417, {"1.5", "0"}, "VoiceID1(1)",
            "ONE IS W ONE A W REPEATER");
        // Were the blank skipped, "2 55" would be 255 and give "0". It is not, so the text stays
        // as it came.
        row("hour 2 55 is not 255", 853, {"2 55"}, "Hours(1)", "2 55");
        row("alarm type 2 55 is not 255", 273, {"2 55"}, "MeterAlarmType(1)", "2 55");
        // Two characters make a monthly rule: Monthly is "1", Week the first digit and DOW the
        // second. One character gives Monthly "0" and is itself the DOW; Week is then not stored,
        // so the model keeps what it held, here the sentinel.
        row("day rule two chars", 813, {"23"}, "Monthly(1)", "1");
        row("day rule week", 813, {"23"}, "Week(1)", "2");
        row("day rule dow", 813, {"23"}, "DOW(1)", "3");
        row("day rule one char monthly", 813, {"5"}, "Monthly(1)", "0");
        row("day rule one char dow", 813, {"5"}, "DOW(1)", "5");
        row("day rule one char week kept", 814, {"5"}, "Week(2)", Sentinel);
        // 254 and 255 have results of their own, "0A" and "0"; an hour of one digit gets a zero in
        // front.
        row("hour 254", 853, {"254"}, "Hours(1)", "0A");
        row("hour 255", 853, {"255"}, "Hours(1)", "0");
        row("hour 7", 853, {"7"}, "Hours(1)", "07");
        row("minute 255", 873, {"255"}, "Minutes(1)", "0");
        row("minute 5", 892, {"5"}, "Minutes(20)", "05");
        // 0 gives "01" while 255 gives "0", so the two must not be treated alike.
        row("scheduled macro 0", 893, {"0"}, "MacroToRun(1)", "01");
        row("scheduled macro 255", 893, {"255"}, "MacroToRun(1)", "0");
        row("scheduled macro 9", 893, {"9"}, "MacroToRun(1)", "09");
        row("tone1 of tone 1", 933, numbers({232, 3}), "Tone1(1)", "1000");
        // The last word of the tone block: 933 + 320 - 2 = 1251.
        row("dur4 of tone 10", 1251, numbers({1, 0}), "Dur4(10)", "1");
        row("dtmf duration 255", 1265, {"255"}, "DTMFDur", "");
        // Each memory takes 11 lines and its text ends at the first 255, so the 52 behind it adds
        // no key. Memory 20 starts at 1267 + 19 * 11 = 1476. The keys are joined with blanks, and
        // a memory that begins with 255 reads "NONE STORED".
        row("dtmf memory keys", 1267, numbers({49, 50, 35, 255, 52}), "DTMFMemory(1)", "1 2 #");
        row("dtmf memory empty", 1267, numbers({255, 49}), "DTMFMemory(1)", "NONE STORED");
        row("dtmf memory 20", 1476, numbers({68, 255}), "DTMFMemory(20)", "D");
        row("dvr rows used", 1571, numbers({5, 0}), "DVRRowsUsed(1)", " 5");
        row("trimmed text", 1611, {" 1 "}, "AllowTerminatorSpeech", "1");
        row("inactivity macro 100 is 1", 1622, numbers({100, 0}), "InActivityMacro(1)", "1");
        row("inactivity macro 12", 1622, numbers({12, 0}), "InActivityMacro(1)", "12");
        row("general timer 4", 1636, numbers({0, 1}), "GeneralTimer(4)", "256");
        row("general timer macro 4", 1645, {"44"}, "GeneralTimerMacro(4)", "44");
        // A 0 ends a message, so the word for zero has the code 255. A message has ten lines, of
        // which the tenth adds no word: ten 1s give "ONE" nine times. Message 40 starts at 1653 +
        // 39 * 10 = 2043.
        row("message zero", 1653, numbers({255, 0}), "MessageMacro(1)", "ZERO");
        row("message empty", 1653, repeated(0, 10), "MessageMacro(1)", "NONE STORED");
        row("message tenth line adds nothing", 1653, repeated(1, 10), "MessageMacro(1)",
            "ONE ONE ONE ONE ONE ONE ONE ONE ONE");
        row("message ended by 0", 2043, numbers({5, 0, 6}), "MessageMacro(40)", "FIVE");
        row("id extras 255", 2053, {"255"}, "ID1Extras(1)", "");
        row("id extras order", 2054, {"7"}, "ID2Extras(1)", "7");
        row("id extras port 2", 2056, {"9"}, "ID1Extras(2)", "9");
        // A code of 255 or more is spread over several lines: 255 adds the byte after it, so 255
        // and 10 are 265. Macro 40 starts at 2062 + 39 * 16 = 2686.
        row("macro escape", 2062, numbers({12, 255, 10, 0}), "Macro(1)", "012 265");
        row("macro 40", 2686, numbers({1, 0}), "Macro(40)", "001");
        // Each byte holds two keys, the low half first: 101 is 0x65 and gives "5" then "6", 135 is
        // 0x87 and gives "78". The 99s behind a first 0 are not used. A code has five lines but
        // takes four bytes: 1 to 5 give "1234". Code 40 starts at 2702 + 39 * 5 = 2897.
        row("macro code", 2702, numbers({101, 135, 0}), "MacroCode(1)", "5678");
        row("macro code 0 star", 2702, numbers({186, 0}), "MacroCode(1)", "0*");
        row("macro code empty", 2702, numbers({0, 99, 99}), "MacroCode(1)", "");
        row("macro code 40", 2897, numbers({1, 2, 3, 4, 5}), "MacroCode(40)", "1234");
        // A short macro has 7 lines against the 16 of a macro, while both kinds of code have 5.
        row("short macro", 2902, numbers({7, 0}), "ShortMacro(1)", "007");
        row("short macro code", 3252, numbers({33, 0}), "ShortMacroCode(1)", "12");
        row("port allow 90", 3591, {"123"}, "PortToAllow(90)", "123");
        // Here 48, 252 and 253 add no character, 255 is kept as the character of that code, and
        // the 57 after the 0 is not taken.
        row("remote base prefix", 3602, numbers({65, 48, 55, 252, 0, 57}), "RemoteBasePrefix",
            "A7");
        row("remote base prefix 253 dropped, 255 kept", 3602, numbers({253, 255, 66, 0, 0, 0}),
            "RemoteBasePrefix", QStringLiteral("\u00FFB"));
        row("lock", 3608, numbers({57, 56, 0, 0, 0}), "Lock", "98");
        row("terminator", 3613, numbers({35, 99}), "Terminator", "#");
        // 251 + 255 * 256 is 65531, which as a signed word is -5. A negative correction is written
        // with an "A" in place of the minus.
        row("clock correction negative", 3615, numbers({251, 255}), "ClockCorrection", "A5");
        row("clock correction positive", 3615, numbers({5, 0}), "ClockCorrection", "5");
        row("tail message 3 of port 3", 3629, {"2"}, "TailMessageNum(3)", "2");
        // A 0 ends the digits, and 48 counts as the digit "0" here, unlike in the remote base
        // prefix. Eight bytes of 255 read as "NONE STORED", and so does a memory with a 0 in
        // front, even with digits behind it.
        row("rb memory digits", 3639, numbers({49, 52, 54, 53, 50, 48, 49, 0}), "FreqString(1)",
            "1465201");
        row("rb memory empty", 3639, repeated(255, 8), "FreqString(1)", "NONE STORED");
        row("rb memory first 0", 3639, numbers({0, 49, 50, 51, 52, 53, 54, 55}), "FreqString(1)",
            "NONE STORED");
        row("ctcss mode 10", 3738, {"2"}, "CTCSSMode(10)", "2");
        row("ap prefix", 3741, numbers({42, 53, 0, 0, 0, 0}), "APPrefix", "*5");
        row("tot reset timer 1", 3761, {"11"}, "TOTResetTimer(1)", "11");
        row("tot reset timer 3", 3763, {"13"}, "TOTResetTimer(3)", "13");
        // Only the first comma of a line, the one after its index, divides it, so the one inside
        // the value stays.
        row("value keeps a second comma", 3763, {"x,13"}, "TOTResetTimer(3)", "x,13");
    }
    void fieldsAtTheirLines() {
        QFETCH(int, firstLine);
        QFETCH(QStringList, values);
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        const Outcome o = decode(patched(firstLine, values));
        QCOMPARE(o.error, 0);
        // The leading :: reaches the function, which the local variable of the same name, declared
        // by QFETCH, would hide.
        QCOMPARE(::setting(*o.model, setting), expected);
    }

    void macroLists_data() {
        // A macro has 16 lines from 2062 on and a short macro 7 from 2902 on; the rows patch the
        // first macro of either kind.
        QTest::addColumn<int>("firstLine");
        QTest::addColumn<QStringList>("bytes");
        QTest::addColumn<QString>("expected"); // "" for a failed decode
        QTest::newRow("escape") << 2062 << numbers({12, 255, 10, 0}) << "012 265";
        // An escape of 255 adds to what follows, up to three times in a row: 255 + 255 + 7 = 517.
        // In the next row the fourth 255 is the byte added to, 3 * 255 + 255 = 1020, and the 3
        // begins a new code.
        QTest::newRow("two escapes") << 2062 << numbers({255, 255, 7, 0}) << "517";
        QTest::newRow("three escapes at most")
            << 2062 << numbers({255, 255, 255, 255, 3, 0}) << "1020 003";
        QTest::newRow("empty") << 2062 << repeated(0, 16) << "NONE STORED";
        QTest::newRow("sixteen codes")
            << 2062 << repeated(9, 16)
            << "009 009 009 009 009 009 009 009 009 009 009 009 009 009 009 009";
        // The escape stands on the last line of the block and has no byte left to add to. A macro
        // fails on that; a short macro drops the escape and keeps the codes before it, as two rows
        // below show.
        QTest::newRow("escape past 16 fails") << 2062 << repeated(9, 15) + numbers({255}) << "";
        QTest::newRow("not a number fails") << 2062 << QStringList{"x"} << "";
        QTest::newRow("fraction rounds half even") << 2062 << QStringList{"2.5", "0"} << "002";
        QTest::newRow("short escape at byte 7 adds nothing")
            << 2902 << numbers({1, 2, 3, 4, 5, 6, 255}) << "001 002 003 004 005 006";
        QTest::newRow("short escape run reaching byte 7")
            << 2902 << numbers({1, 2, 3, 4, 5, 255, 255}) << "001 002 003 004 005";
        QTest::newRow("short seven codes")
            << 2902 << numbers({1, 2, 3, 4, 5, 6, 7}) << "001 002 003 004 005 006 007";
        // 255 + 45 = 300, then the 0 ends the macro and the escapes behind it add nothing.
        QTest::newRow("short escape inside")
            << 2902 << numbers({255, 45, 0, 255, 255, 255, 255}) << "300";
    }
    void macroLists() {
        QFETCH(int, firstLine);
        QFETCH(QStringList, bytes);
        QFETCH(QString, expected);
        const Outcome o = decode(patched(firstLine, bytes));
        const bool isShort = firstLine == 2902;
        if (expected.isEmpty()) {
            QVERIFY(o.error != 0);
            QCOMPARE(o.location, QStringLiteral("Macros 1 - 40 (2469 - 3108)"));
            return;
        }
        QCOMPARE(o.error, 0);
        QCOMPARE(isShort ? o.model->ShortMacro[1] : o.model->Macro[1], expected);
        // The next macro starts where the block ends, whatever the block held.
        QCOMPARE(isShort ? o.model->ShortMacro[2] : o.model->Macro[2],
                 isShort ? QStringLiteral("001 002 003 004 005 006 007")
                         : QStringLiteral("NONE STORED"));
    }

    // The CW and voice lists are cut to the lengths read earlier in the same image.
    void identificationLists_data() {
        QTest::addColumn<int>("lengthLine");
        QTest::addColumn<QString>("length");
        QTest::addColumn<int>("listLine");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cw cut to length")
            << 120 << "2" << 327 << numbers({21, 22, 23}) << "CWID1(1)"
            << "A B";
        // Code 60 has no character. In first place it empties the whole list; in the middle it
        // only leaves its gap, as the row with "A  B" shows.
        QTest::newRow("cw first code without character")
            << 120 << "15" << 327 << numbers({60, 22, 23}) << "CWID1(1)"
            << "";
        // A length beyond the 15 places of a list is no error: the list is then taken whole.
        QTest::newRow("cw length above 15 takes all")
            << 123 << "40" << 372 << repeated(21, 15) << "CWID2(1)"
            << "A A A A A A A A A A A A A A A";
        QTest::newRow("cw middle gap kept")
            << 122 << "3" << 357 << numbers({21, 60, 22}) << "CWID1(3)"
            << "A  B";
        QTest::newRow("cw length 0") << 120 << "0" << 327 << numbers({21, 22}) << "CWID1(1)"
                                     << "";
        // Three words stand in the image and the length takes two: 5 is "FIVE", 35 is "F", and the
        // 1 is cut off.
        QTest::newRow("voice cut to length")
            << 126 << "2" << 417 << numbers({5, 0, 35, 0, 1, 0}) << "VoiceID1(1)"
            << "FIVE F";
        QTest::newRow("voice word code above 255")
            << 134 << "1" << 769 << numbers({236, 0}) << "VoiceID3(3)"
            << "DVR1";
        QTest::newRow("voice unknown word")
            << 126 << "1" << 417 << numbers({255, 0}) << "VoiceID1(1)"
            << "";
    }
    void identificationLists() {
        QFETCH(int, lengthLine);
        QFETCH(QString, length);
        QFETCH(int, listLine);
        QFETCH(QStringList, values);
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        QList<QByteArray> lines = knownValues();
        // The length is patched together with the list, as the known image's own length could cut
        // the list at another place.
        lines[lengthLine - 1] = length.toLatin1();
        for (qsizetype i = 0; i < values.size(); ++i)
            lines[listLine - 1 + i] = values[i].toLatin1();
        const Outcome o = decode(test::EramFile(lines));
        QCOMPARE(o.error, 0);
        QCOMPARE(::setting(*o.model, setting), expected);
    }

    // A failure names the section it happened in and keeps what was stored before it.
    void failuresReportTheirSection_data() {
        // Fields differ in what they refuse: "-1" fails in a macro code but counts as 0 in a word,
        // and "95 1" fails in RcvMacroActive while a word takes the number before the blank.
        QTest::addColumn<int>("firstLine");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("location");
        QTest::newRow("prefix value not a number")
            << 5 << QStringList{""} << "TT Pad Test Prefix/DTMF Test Prefix (4-9)";
        QTest::newRow("prefix code 256") << 1 << QStringList{"256"} << "PreAccess Prefix (0-3)";
        QTest::newRow("signed word byte 256")
            << 3615 << QStringList{"256"} << "Clock Correction (3922, 3923)";
        // 0, 0, 64, 68 is 0x44400000, which is 768, and 0, 128, 175, 195 in the next row is
        // 0xC3AF8000, which is -351. Both are ordinary numbers but lie outside what a set point
        // may be, while 350 still passes.
        QTest::newRow("set point 768.0")
            << 281 << numbers({0, 0, 64, 68}) << "Meter Alarm Setpoint (292-331)";
        QTest::newRow("set point -351.0")
            << 305 << numbers({0, 128, 175, 195}) << "Meter Alarm Setpoint (292-331)";
        QTest::newRow("set point infinity")
            << 281 << numbers({0, 0, 128, 127}) << "Meter Alarm Setpoint (292-331)";
        QTest::newRow("set point not a number")
            << 281 << numbers({0, 0, 192, 255}) << "Meter Alarm Setpoint (292-331)";
        QTest::newRow("set point byte text")
            << 281 << QStringList{"a"} << "Meter Alarm Setpoint (292-331)";
        QTest::newRow("rcv macro not a number")
            << 322 << QStringList{"x"} << "Rcv Macros (318 - 323)";
        QTest::newRow("rcv macro two numbers")
            << 321 << QStringList{"95 1"} << "Rcv Macros (318 - 323)";
        // The 255 ends the memory's text, but the bytes after it are still read as numbers, so an
        // "x" there fails.
        QTest::newRow("dtmf memory byte after 255")
            << 1267 << QStringList{"255", "x"} << "DTMF Memories (1266 - 1485)";
        QTest::newRow("macro code byte")
            << 2702 << QStringList{"-1"} << "Macro 1-40 Code (3109 - 3308)";
        QTest::newRow("id extras byte") << 2053 << QStringList{"x"} << "ID Extras (2460 - 2468)";
        QTest::newRow("remote memory byte")
            << 3645 << QStringList{"x"} << "RB Memories (3946 - 4025)";
    }
    void failuresReportTheirSection() {
        QFETCH(int, firstLine);
        QFETCH(QStringList, values);
        QFETCH(QString, location);
        const Outcome o = decode(patched(firstLine, values));
        QVERIFY(o.error != 0);
        QCOMPARE(o.location, location);
        QCOMPARE(o.model->PreAccessPrefix, firstLine > 4 ? QStringLiteral("12") : Sentinel);
        QCOMPARE(o.model->TOTResetTimer[3], Sentinel);
    }

    void truncatedImages_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("location");
        QTest::newRow("3762 lines") << 3762 << "TOT Reset Timer (4083, 4084, 4085)";
        QTest::newRow("100 lines") << 100 << "Current Port Unlock (72-98)";
        QTest::newRow("empty file") << 0 << "PreAccess Prefix (0-3)";
    }
    void truncatedImages() {
        QFETCH(int, lines);
        QFETCH(QString, location);
        SettingsModel config;
        test::FillKnownConfiguration(config);
        const Outcome o = decode(test::EramFile(test::EncodeEramValues(config).first(lines)));
        // 62 is the number for a read past the end of the file, wherever in the image that
        // happens.
        QCOMPARE(o.error, 62);
        QCOMPARE(o.location, location);
        // The timers are stored one by one, so the two before the missing line are kept.
        if (lines == 3762) {
            QCOMPARE(o.model->TOTResetTimer[1], config.TOTResetTimer[1]);
            QCOMPARE(o.model->TOTResetTimer[2], config.TOTResetTimer[2]);
            QCOMPARE(o.model->TOTResetTimer[3], Sentinel);
            QCOMPARE(o.model->IDStartSelect[3], config.IDStartSelect[3]);
        }
        if (lines == 100) {
            QCOMPARE(o.model->DTMFNeedPL[3], config.DTMFNeedPL[3]);
            QCOMPARE(o.model->CurrentPortUnlock[1], config.CurrentPortUnlock[1]);
            QCOMPARE(o.model->CurrentPortUnlock[2], config.CurrentPortUnlock[2]);
            QCOMPARE(o.model->CurrentPortUnlock[3], Sentinel);
            QCOMPARE(o.model->SpeechIDOverride[1], Sentinel);
        }
    }

    void linesAfter3763AreIgnored() {
        QList<QByteArray> lines = knownValues();
        const Outcome exact = decode(test::EramFile(lines));
        for (int i = lines.size(); i < 4000; ++i) lines << "x";
        const Outcome longer = decode(test::EramFile(lines));
        QCOMPARE(longer.error, 0);
        for (const DatabaseKey& k : DatabaseKeys())
            if (k.kind == KeyKind::Setting)
                for (int i = 1; i <= k.dimension; ++i)
                    QCOMPARE(k.value(i, *longer.model), k.value(i, *exact.model));
    }

    // Lone CRs end lines as CR LF does, the last line may lack its end; values without a
    // comma are their own value.
    void lineEndsAndCommas() {
        QList<QByteArray> lines = knownValues();
        QByteArray file;
        // Indexes 0, 3, 6 and so on get neither number nor comma; odd ones end in CR, even ones in
        // CR LF. Together the two cycles give all four mixes.
        for (qsizetype i = 0; i < lines.size(); ++i)
            file += (i % 3 ? QByteArray::number(i) + ',' : QByteArray()) + lines[i] +
                    (i % 2 ? "\r" : "\r\n");
        // The last index, 3762, is even, so its line ends in CR LF; the cut takes the LF and
        // leaves a CR as the last byte.
        file.chop(1);
        const Outcome o = decode(file);
        QCOMPARE(o.error, 0);
        SettingsModel config;
        test::FillKnownConfiguration(config);
        QCOMPARE(o.model->TOTResetTimer[3], config.TOTResetTimer[3]);
        QCOMPARE(o.model->Macro[1], config.Macro[1]);
        QCOMPARE(o.model->VoiceID1[1], config.VoiceID1[1]);
    }

    // Line feeds alone end lines too, as a Linux tool writes them, and CR LF, CR and LF may
    // be mixed: the image decodes as with CR LF.
    void lineFeedsEndLines() {
        QList<QByteArray> lines = knownValues();
        const Outcome crlf = decode(test::EramFile(lines));
        QCOMPARE(crlf.error, 0);
        QByteArray lf = test::EramFile(lines);
        lf.replace("\r\n", "\n");
        QByteArray mixed;
        for (qsizetype i = 0; i < lines.size(); ++i)
            mixed += QByteArray::number(i) + ',' + lines[i] + (i % 3 == 0 ? "\n" : "\r\n");
        for (const QByteArray& file : {lf, mixed}) {
            const Outcome o = decode(file);
            QCOMPARE(o.error, 0);
            for (const DatabaseKey& k : DatabaseKeys())
                if (k.kind == KeyKind::Setting)
                    for (int i = 1; i <= k.dimension; ++i)
                        QCOMPARE(k.value(i, *o.model), k.value(i, *crlf.model));
        }
    }

    // An option board's records end with CR LF or CR (a record may hold a byte 10); a main
    // image's lines with CR LF, CR or LF.
    void imageLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("lfEnds");
        QTest::addColumn<QList<QByteArray>>("lines");
        // The rows in this loop must give the same lines in both modes; those after it show where
        // the modes part.
        for (const bool lf : {false, true}) {
            const char* side = lf ? "image" : "records";
            QTest::addRow("%s: empty", side) << QByteArray() << lf << QList<QByteArray>{};
            QTest::addRow("%s: cr lf", side)
                << QByteArray("a\r\nb\r\n") << lf << QList<QByteArray>{"a", "b"};
            QTest::addRow("%s: lone cr", side)
                << QByteArray("a\rb") << lf << QList<QByteArray>{"a", "b"};
            // The first CR is followed by another CR, so it ends "a" by itself; the second belongs
            // to the LF and ends an empty line.
            QTest::addRow("%s: cr cr lf", side)
                << QByteArray("a\r\r\nb") << lf << QList<QByteArray>{"a", "", "b"};
            // 65535 characters put the CR on the last byte of the first 64 KiB and the LF on the
            // first byte after them. The pair still has to count as one line end.
            QByteArray big(64 * 1024 - 1, 'x');
            QTest::addRow("%s: cr lf across chunks", side)
                << big + "\r\n" + "y" << lf << QList<QByteArray>{big, "y"};
            // A line of exactly ImageLineLimit bytes is still read; overlongLines() starts one
            // byte above.
            const QByteArray longest(ImageLineLimit, 'z');
            QTest::addRow("%s: longest line", side)
                << longest + "\r\n" + longest << lf << QList<QByteArray>{longest, longest};
        }
        QTest::newRow("records: lone lf is text")
            << QByteArray("a\nb\r\nc") << false << QList<QByteArray>{"a\nb", "c"};
        QTest::newRow("records: empty lines")
            << QByteArray("\r\n\r\r\n") << false << QList<QByteArray>{"", "", ""};
        // The CR LF ends "a", and the LF behind it belongs to the next record, since a lone LF is
        // text in this mode.
        QTest::newRow("records: lf after cr lf")
            << QByteArray("a\r\n\nb") << false << QList<QByteArray>{"a", "\nb"};
        QTest::newRow("image: lone lf")
            << QByteArray("a\nb\r\nc\n") << true << QList<QByteArray>{"a", "b", "c"};
        // CR LF, CR LF, LF and CR are four ends and so four empty lines.
        QTest::newRow("image: empty lines")
            << QByteArray("\r\n\r\n\n\r") << true << QList<QByteArray>{"", "", "", ""};
        QTest::newRow("image: lf after cr lf")
            << QByteArray("a\r\n\nb") << true << QList<QByteArray>{"a", "", "b"};
        // Only CR before LF makes a pair; in this order they are two ends with an empty line
        // between them.
        QTest::newRow("image: lf cr")
            << QByteArray("a\n\rb") << true << QList<QByteArray>{"a", "", "b"};
        QByteArray big(64 * 1024 - 1, 'x');
        QTest::newRow("image: lf across chunks")
            << big + "\n" + "y" << true << QList<QByteArray>{big, "y"};
    }
    void imageLines() {
        QFETCH(QByteArray, file);
        QFETCH(bool, lfEnds);
        QFETCH(QList<QByteArray>, lines);
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        ImageLines reader(buffer, lfEnds ? LineEnds::Any : LineEnds::CrOrCrLf);
        QList<QByteArray> got;
        while (std::optional<QByteArray> l = reader.next()) got << *l;
        QCOMPARE(got, lines);
        // At the end next() gives an empty optional, while take() throws.
        QVERIFY_THROWS_EXCEPTION(KvxError, reader.take());
    }

    // A line longer than any dump holds stops the decode in its section with "Bad record
    // length", whether or not it ever ends; the reader never holds much more than the limit.
    void overlongLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("goodLines");
        const QByteArray tooLong(ImageLineLimit + 1, 'x');
        QTest::newRow("first line ended") << tooLong + "\r\n1\r\n" << 0;
        // Without a line end the reader has to give up by length, well before the end of the file.
        QTest::newRow("first line never ended") << QByteArray(5 * ImageLineLimit, '\0') << 0;
        QTest::newRow("after two lines, across chunks")
            << QByteArray("1\r\n2\r\n") + QByteArray(3 * ImageLineLimit, '7') + "\r" << 2;
    }
    void overlongLines() {
        QFETCH(QByteArray, file);
        QFETCH(int, goodLines);
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        ImageLines reader(buffer);
        for (int i = 0; i < goodLines; ++i) QVERIFY(reader.next());
        try {
            reader.next();
            QFAIL("an overlong line was read");
        } catch (const KvxError& e) {
            QCOMPARE(e.number(), 59);
            QVERIFY2(e.description().startsWith(QStringLiteral("Bad record length")),
                     qPrintable(e.description()));
        }
        // The position tells how much was read. The good lines take three bytes each, a digit and
        // CR LF, and beyond them at most two limits may be read. For the line that never ends,
        // five limits long, this proves that the reader stopped early.
        QVERIFY(buffer.pos() <= 2 * ImageLineLimit + goodLines * 3);
    }
    void overlongLineStopsTheDecodeInItsSection() {
        QList<QByteArray> lines = knownValues();
        lines[499] = QByteArray(ImageLineLimit + 1, '1');
        const Outcome o = decode(test::EramFile(lines));
        QCOMPARE(o.error, 59);
        QCOMPARE(o.location, QStringLiteral("Voice ID (416 - 811)"));
    }

    void imageValue_data() {
        // Without a comma the whole line is the value; otherwise the value begins after the first
        // comma, with its blanks and later commas. The index is not looked at, so even "a" passes.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("no comma") << QByteArray("12") << QByteArray("12");
        QTest::newRow("one comma") << QByteArray("0x3f,12") << QByteArray("12");
        QTest::newRow("two commas") << QByteArray("a,b,c") << QByteArray("b,c");
        QTest::newRow("leading blank kept") << QByteArray("a, 5") << QByteArray(" 5");
    }
    void imageValue() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, value);
        QCOMPARE(ImageValue(line), value);
    }

    // The numbering of a main image's lines is the one its first numbered line starts;
    // decimal and hexadecimal stay possible until a line tells them apart, and the order is
    // broken only at the line that fits neither.
    void lineNumbering_data() {
        QTest::addColumn<QList<QByteArray>>("numbers"); // before the comma; "-": no comma
        QTest::addColumn<QString>("found");             // "" when every line fits
        // Writes `count` numbers from `first` on, with capital letters and filled up with zeros to
        // `width`; a width of 0 adds none. from(10, 30, 10, 4) gives "0010" to "0039".
        const auto from = [](int first, int count, int radix, int width) {
            QList<QByteArray> out;
            for (int n = first; n < first + count; ++n)
                out << QByteArray::number(n, radix).toUpper().rightJustified(width, '0');
            return out;
        };
        QTest::newRow("decimal from 0") << from(0, 30, 10, 0) << QString();
        QTest::newRow("decimal from 1, four digits") << from(1, 30, 10, 4) << QString();
        QTest::newRow("decimal from 100") << from(100, 30, 10, 0) << QString();
        QTest::newRow("hexadecimal from 0") << from(0, 30, 16, 4) << QString();
        QList<QByteArray> lower = from(0, 30, 16, 2);
        for (QByteArray& n : lower) n = "0x" + n.toLower();
        QTest::newRow("hexadecimal with 0x, lower case") << lower << QString();
        // "0010" to "0019" read alike in both; the next line decides.
        QTest::newRow("0010 then 0020: decimal") << from(10, 30, 10, 4) << QString();
        // 16 is 10 in hexadecimal, so this list begins with "0010" like the one before; its
        // eleventh number is "001A" where the decimal list has "0020".
        QTest::newRow("0010 then 001A: hexadecimal") << from(16, 30, 16, 4) << QString();
        QList<QByteArray> neither = from(10, 30, 10, 4);
        neither[10] = "0021";
        QTest::newRow("0010 to 0019, then 0021")
            << neither
            << QStringLiteral("Line 11 carries the index \"0021\" where 0020 (or 001A in "
                              "hexadecimal) was due.");
        QList<QByteArray> hexDropped = from(0, 30, 16, 4);
        hexDropped.removeAt(19);
        QTest::newRow("hexadecimal, line 20 dropped")
            << hexDropped
            << QStringLiteral("Line 20 carries the index \"0014\" where 0013 (hexadecimal) was "
                              "due.");
        QList<QByteArray> decimalRepeated = from(1, 30, 10, 4);
        decimalRepeated.insert(12, "0012");
        QTest::newRow("from 1, line 12 repeated")
            << decimalRepeated
            << QStringLiteral("Line 13 carries the index \"0012\" where 0013 was due.");
        // Lines without a number keep their place in the count.
        QList<QByteArray> unnumbered = from(100, 30, 10, 0);
        unnumbered[0] = unnumbered[1] = unnumbered[15] = "-";
        QTest::newRow("lines without a number") << unnumbered << QString();
        // Nothing is due yet when the first index cannot be read, so the text ends differently
        // from the next row, where a 0 came before.
        QTest::newRow("first number no number")
            << QList<QByteArray>{"-", "1g", "2"}
            << QStringLiteral("Line 2 carries the index \"1g\", which is no number.");
        QTest::newRow("empty number")
            << QList<QByteArray>{"0", ""}
            << QStringLiteral("Line 2 carries the index \"\" where 1 was due.");
        QTest::newRow("too long for any image")
            << QList<QByteArray>{"0000000000000", "0000000000001"}
            << QStringLiteral("Line 1 carries the index \"0000000000000\", which is no number.");
    }
    void lineNumbering() {
        QFETCH(QList<QByteArray>, numbers);
        QFETCH(QString, found);
        ImageLineOrder order;
        // take() stands to the left of && in the loop, so it is called for the lines after a break
        // too; the break reported must stay the first one.
        bool taken = true;
        for (const QByteArray& n : numbers)
            taken = order.take(n == "-" ? QByteArray("7") : n + ",7") && taken;
        QCOMPARE(taken, found.isEmpty());
        QCOMPARE(order.broken(), !found.isEmpty());
        QCOMPARE(order.breakText(), found);
    }

    // Every line of an image is looked at, to the end of the file: the first one that is
    // wrong is named, and a file of too few lines says how many it has.
    void mainImageFault_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("fault");
        const QList<QByteArray> values = knownValues();
        const QByteArray whole = test::EramFile(values);
        const int last = EramLineCount;
        // Unlike test::EramFile(), this takes lines that already carry their index, so a dropped
        // or added line leaves its mark in the numbering.
        const auto numbered = [](const QList<QByteArray>& lines) {
            QByteArray f;
            for (const QByteArray& l : lines) f += l + "\r\n";
            return f;
        };
        QList<QByteArray> lines;
        for (qsizetype i = 0; i < values.size(); ++i)
            lines << QByteArray::number(i) + ',' + values[i];
        const QString past = test::PastTheLastLine();
        const auto tooFew = test::TooFewLines;

        QTest::newRow("whole") << whole << QString();
        QTest::newRow("LF ends") << QByteArray(whole).replace("\r\n", "\n") << QString();
        QTest::newRow("CR ends") << QByteArray(whole).replace("\r\n", "\r") << QString();
        QTest::newRow("last line without its end") << whole.chopped(2) << QString();
        QTest::newRow("empty lines after the last") << whole + "\r\n  \r\n\n" << QString();
        QTest::newRow("values only") << values.join("\r\n") + "\r\n" << QString();
        // Index and value are read alike: blanks around either, zeros in front of either.
        QList<QByteArray> spaced;
        for (qsizetype i = 0; i < values.size(); ++i)
            spaced << " \t" + QByteArray::number(i) + " , 0" + values[i] + '\t';
        QTest::newRow("blanks around index and value") << numbered(spaced) << QString();
        QTest::newRow("a byte order mark first") << "\xEF\xBB\xBF" + whole << QString();
        QTest::newRow("a line of 70,000 blanks after the last")
            << whole + QByteArray(70000, ' ') + "\r\n\t\n"
            << QString();
        QTest::newRow("text after 70,000 blanks")
            << whole + "\r\n" + QByteArray(70000, ' ') + "\r\n\r\n 7"
            << QStringLiteral("Line %1 is past the last line of a memory image: an image has %2 "
                              "lines.")
                   .arg(last + 4)
                   .arg(last);

        // The due number before the last line: the numbering holds to the image's end.
        QList<QByteArray> extraBeforeLast = lines;
        extraBeforeLast.insert(last - 1, QByteArray::number(last - 1) + ",7");
        QTest::newRow("a line added before the last") << numbered(extraBeforeLast) << past;
        QTest::newRow("a line after the last")
            << numbered(lines + QList<QByteArray>{QByteArray::number(last) + ",7"}) << past;
        QTest::newRow("the last line repeated")
            << numbered(lines + QList<QByteArray>{lines.last()}) << past;
        QTest::newRow("the last line repeated, LF ends")
            << numbered(lines + QList<QByteArray>{lines.last()}).replace("\r\n", "\n") << past;
        // The numbering then starts at 1, which is allowed, so only the count of 3762 lines gives
        // the loss away.
        QTest::newRow("the first line dropped") << numbered(lines.mid(1)) << tooFew(last - 1);
        QTest::newRow("the last line dropped")
            << numbered(lines.mid(0, last - 1)) << tooFew(last - 1);
        QTest::newRow("empty file") << QByteArray() << tooFew(0);
        QTest::newRow("one line") << QByteArray("0,1\r\n") << tooFew(1);

        // A value that is no byte, whatever the line's index: the first one is named.
        const struct {
            const char* name;
            int line;
            QByteArray text;
        } noBytes[] = {{"a value that is no number", 100, "99,abc"},
                       {"a value above 255", 3, "2,256"},
                       {"an empty value", 5, "4,"},
                       {"a value with a sign", 7, "6,-1"},
                       {"a blank inside a value", 9, "8,2 5"},
                       {"zeros in front of a value above 255", 11, "10,0256"}};
        for (const auto& n : noBytes) {
            QList<QByteArray> garbled = lines;
            garbled[n.line - 1] = n.text;
            QTest::newRow(n.name) << numbered(garbled)
                                  << test::NoByteOfMemory(n.line, QString::fromLatin1(n.text));
        }
        QList<QByteArray> markInside = lines;
        markInside[1] = "\xEF\xBB\xBF" + markInside[1];
        QTest::newRow("a byte order mark not at the start")
            << numbered(markInside)
            << QStringLiteral("Its lines are out of order. Line 2 carries the index \"\u00ef\u00bb"
                              "\u00bf1\" where 1 was due.");
        // The length is given because the text holds a zero byte, which would end it early: four
        // bytes, "garbage" and CR LF make 13. The line has no comma, so it is judged as a value
        // and not as an index.
        QTest::newRow("binary bytes")
            << QByteArray("\x01\x02\xff\x00garbage\r\n", 13) + whole
            << test::NoByteOfMemory(1, QStringLiteral("??\u00ff?garbage"));
        QTest::newRow("a line too long")
            << numbered(lines.mid(0, 9)) + QByteArray(ImageLineLimit + 1, '5')
            << QStringLiteral("Line 10 is longer than any line of a memory image.");
        QList<QByteArray> garbled = lines;
        garbled[1499] = "0777,12";
        QTest::newRow("out of order")
            << numbered(garbled)
            << QStringLiteral("Its lines are out of order. Line 1500 carries the index \"0777\" "
                              "where 1499 was due.");
        // Neither half of this line can be used; the index is the one reported.
        QTest::newRow("random lines")
            << QByteArray("17 ab,cd\r\n").repeated(100000)
            << QStringLiteral("Its lines are out of order. Line 1 carries the index \"17 ab\", "
                              "which is no number.");
    }
    void mainImageFault() {
        QFETCH(QByteArray, file);
        QFETCH(QString, fault);
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(ReadMainImage(buffer).fault, fault);
    }

    void decodeMacroCode_data() {
        // The characters of the text stand for bytes. Halves 1 to 9 are those digits, 10 is "0",
        // 11 is "*", 12 is "#", and 13 to 15 are A to C, so 0xBA gives "0*". A half of 0 adds
        // nothing: 0x09 gives "9" and 0x10 gives "1".
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys");
        QTest::newRow("two bytes") << QStringLiteral("\x65\x87") << "5678";
        QTest::newRow("zero and star") << QStringLiteral("\u00BA") << "0*";
        QTest::newRow("hash A B C") << QStringLiteral("\u00DC\u00FE") << "#ABC";
        QTest::newRow("zero half adds nothing") << QStringLiteral("\x09\x10") << "91";
        QTest::newRow("empty") << QString() << "";
        // Five bytes would make ten keys; four are taken, which makes eight.
        QTest::newRow("at most four bytes") << QStringLiteral("\x11\x11\x11\x11\x11") << "11111111";
    }
    void decodeMacroCode() {
        QFETCH(QString, text);
        QFETCH(QString, keys);
        QCOMPARE(DecodeMacroCode(text), keys);
    }

    void bytesToSingle_data() {
        QTest::addColumn<int>("b1");
        QTest::addColumn<int>("b2");
        QTest::addColumn<int>("b3");
        QTest::addColumn<int>("b4");
        QTest::addColumn<float>("value");
        // b1 is the lowest byte. 65 and 72 are 0x41 and 0x48: sign 0, exponent 130 - 127 = 3 and
        // mantissa 1.5625, so 8 * 1.5625 = 12.5.
        QTest::newRow("12.5") << 0 << 0 << 72 << 65 << 12.5f;
        QTest::newRow("100") << 0 << 0 << 200 << 66 << 100.0f;
        QTest::newRow("-5") << 0 << 0 << 160 << 192 << -5.0f;
        QTest::newRow("zero") << 0 << 0 << 0 << 0 << 0.0f;
        QTest::newRow("0.015") << 143 << 194 << 117 << 60 << 0.015f;
        QTest::newRow("smallest normal") << 0 << 0 << 128 << 0 << 1.17549435e-38f;
    }
    void bytesToSingle() {
        QFETCH(int, b1);
        QFETCH(int, b2);
        QFETCH(int, b3);
        QFETCH(int, b4);
        QFETCH(float, value);
        QCOMPARE(BytesToSingle({b1, b2, b3, b4}), value);
        // The bit-string helpers give the same number for every normal value.
        const QString bits =
            ByteToBinary(b4) + ByteToBinary(b3) + ByteToBinary(b2) + ByteToBinary(b1);
        // The string runs from the highest bit down: character 0 is the sign, 1 to 8 are the
        // exponent and the 23 from 9 on the mantissa. The mantissa helper gets the exponent as
        // well, since that decides whether a leading 1 is added.
        const float sign = bits.at(0) == QLatin1Char('1') ? -1.0f : 1.0f;
        // Zero is left out, being no normal number.
        if (value != 0.0f)
            QCOMPARE(sign * ExponentFromBits(bits.mid(1, 8)) *
                         MantissaFromBits(bits.mid(1, 8), bits.mid(9)),
                     value);
    }
    void bitHelpers() {
        QCOMPARE(ByteToBinary(0), QStringLiteral("00000000"));
        QCOMPARE(ByteToBinary(0xA5), QStringLiteral("10100101"));
        // 128 - 127 = 1 makes 2 to the power 1, which is 2; an exponent of 127 makes 2 to the
        // power 0, which is 1.
        QCOMPARE(ExponentFromBits(QStringLiteral("10000000")), 2.0f);
        QCOMPARE(ExponentFromBits(QStringLiteral("01111111")), 1.0f);
        // An exponent of all zeros means no leading 1, so the first mantissa bit alone is 0.5.
        // With the exponent of the next check the 1 is added: 1 + 0.25 = 1.25.
        QCOMPARE(
            MantissaFromBits(QStringLiteral("00000000"), QStringLiteral("1") + QString(22, u'0')),
            0.5f);
        QCOMPARE(
            MantissaFromBits(QStringLiteral("00000001"), QStringLiteral("01") + QString(21, u'0')),
            1.25f);
        // These bytes are 0xFF800000, minus infinity, which is refused with an exception and not
        // returned.
        QVERIFY_THROWS_EXCEPTION(KvxError, BytesToSingle({0, 0, 128, 255}));
    }
};

QTEST_GUILESS_MAIN(TestEramDecoder)
#include "test_eram_decoder.moc"
