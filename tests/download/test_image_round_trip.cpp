// The simulated controller gives back what it was given. Random controller memories (blank
// bytes 255, erased set points, empty lists and words without codes among them) are decoded
// into databases; a simulator serving such a database must dump what decodes to the same
// database, and a download of it must load as the database itself loads.

#include "download/eram_decoder.h"
#include "download/eram_layout.h"
#include "download/option_decoders.h"
#include "model/tables/init_ids.h"
#include "tests/download/test_flows_support.h"
#include "tools/kd900sim/memory_image.h"

#include <QBuffer>
#include <QTest>

#include <cstring>
#include <memory>
#include <random>

using namespace kvx;
using namespace kvx::test;

namespace {

using Model = std::unique_ptr<SettingsModel>;

// The three dumps of a controller, as the program receives them.
struct Dumps {
    QByteArray main, rtc, ap;
};

// The bytes of a main memory image, one line "address,value" each, in the order of the layout,
// and option-board records, chosen at random with the shapes a controller's memory has.
class RandomController {
public:
    explicit RandomController(unsigned seed) : rng_(seed) {}

    Dumps dumps() {
        for (const ImageSection& section : EramLayout())
            for (const ImageField& f : section.fields)
                for (int i = 0; i < f.count; ++i) field(f);
        Dumps d;
        for (int i = 0; i < bytes_.size(); ++i)
            d.main += QByteArray::number(i) + ',' + QByteArray::number(bytes_[i]) + "\r\n";
        d.rtc = rtcRecords() + "Complete\r\n";
        d.ap = apRecords() + "RIComplete\r\n";
        return d;
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    // Blank memory, a switch, a small number or any byte.
    int anyByte() {
        const int r = pick(1, 10);
        if (r == 1) return 255;
        if (r <= 5) return pick(0, 1);
        return r <= 7 ? pick(0, 9) : pick(0, 255);
    }
    char key() { return "0123456789*#ABCD"[pick(0, 15)]; }
    char digit() { return static_cast<char>('0' + pick(0, 9)); }
    void byte(int b) { bytes_.append(b); }
    void word(int w) {
        byte(w & 0xFF);
        byte(w >> 8);
    }
    void fill(int n, int b) {
        for (int i = 0; i < n; ++i) byte(b);
    }
    void anyBytes(int n) {
        for (int i = 0; i < n; ++i) byte(anyByte());
    }

    void field(const ImageField& f) {
        using enum ImageFieldKind;
        switch (f.kind) {
        case Text:
        case Trimmed:
        case Number:
        case IDExtras:
        case DayRule:
            byte(anyByte());
            return;
        case Word:
        case BlankWord:
        case Calibration:
            byte(anyByte());
            byte(chance(60) ? 0 : anyByte());
            return;
        case SignedWord:
            byte(pick(0, 255));
            byte(chance(50) ? 0 : 255);
            return;
        case MeterType: {
            static const int words[] = {0, 224, 62, 227, 101, 150, 176};
            word(chance(80) ? words[pick(0, 6)] : pick(0, 65535));
            return;
        }
        case Prefix: {
            const int keys = pick(0, f.size - 1);
            for (int i = 0; i < keys; ++i) byte(key());
            if (keys < f.size) byte(0);
            anyBytes(f.size - keys - 1);
            return;
        }
        case RemoteBasePrefix: {
            if (chance(10)) return fill(6, 255); // never written
            int left = 6;
            for (int keys = pick(0, 5); keys > 0 && left > 1; --keys, --left)
                byte(chance(15) ? pick(252, 253) : key());
            fill(left, 0);
            return;
        }
        case CWList: {
            const int used = pick(0, CWListTokens);
            for (int i = 0; i < used; ++i)
                byte(chance(85) ? CWChars.row(pick(1, CWChars.count())).code.toInt() : 255);
            fill(CWListTokens - used, 255);
            return;
        }
        case VoiceList: {
            const int used = pick(0, VoiceListWords);
            for (int i = 0; i < used; ++i) word(chance(85) ? pick(0, 254) : 255);
            for (int i = used; i < VoiceListWords; ++i) word(chance(50) ? 255 : 0xFFFF);
            return;
        }
        case MessageList: {
            const int words = chance(20) ? 0 : pick(1, 9);
            for (int i = 0; i < words; ++i) byte(pick(1, 255));
            if (words < 10) byte(0);
            anyBytes(10 - words - 1);
            return;
        }
        case MacroList: {
            int used = 0;
            while (used < f.size && !chance(20)) {
                // A function code: a byte below 255, or escapes 255 that add the next byte.
                int code = chance(80) ? pick(1, 254) : pick(255, 999);
                QList<int> bytes;
                for (int escapes = 0; code >= 255 && escapes < 3; ++escapes) {
                    bytes << 255;
                    code -= 255;
                }
                bytes << code;
                if (used + bytes.size() > f.size) break;
                for (int b : bytes) byte(b);
                used += int(bytes.size());
            }
            if (used < f.size) {
                byte(0);
                anyBytes(f.size - used - 1);
            }
            return;
        }
        case MacroKeyCode: {
            const int packed = pick(0, 4);
            for (int i = 0; i < packed; ++i) byte(pick(1, 255));
            byte(0);
            anyBytes(5 - packed - 1);
            return;
        }
        case DTMFMemory: {
            const int keys = chance(20) ? 0 : pick(1, 11);
            for (int i = 0; i < keys; ++i) byte(key());
            fill(11 - keys, 255);
            return;
        }
        case RemoteBaseMemory:
            if (chance(25)) return fill(8, 255); // never written
            for (int i = 0; i < 7; ++i) byte(digit());
            byte(anyByte());
            return;
        case SetPoint: {
            if (chance(15)) return fill(4, 255); // never written
            const int hundredths = chance(50) ? pick(-2000, 2000) : pick(-32768, 32767);
            const float value = static_cast<float>(hundredths) / 100.0f;
            unsigned char b[4];
            std::memcpy(b, &value, 4); // least significant byte first on this host
            for (unsigned char v : b) byte(v);
            return;
        }
        case Skip:
            anyBytes(f.size);
            return;
        }
    }

    static QByteArray number(int n, int width) {
        return QByteArray::number(n).rightJustified(width, '0');
    }
    QByteArray digits(int lo, int hi) {
        QByteArray d;
        for (int i = pick(lo, hi); i > 0; --i) d += digit();
        return d;
    }

    QByteArray rtcRecords() {
        QByteArray r;
        for (int m = 11; m <= RemoteMemoryMax; ++m) {
            if (!chance(30)) continue;
            // Fields a memory does not hold are blank; a memory that holds none is not sent.
            QByteArray fields = (chance(80) ? digits(7, 7) : QByteArray(7, ' ')) +
                                (chance(80) ? digits(2, 2) : QByteArray(2, ' ')) +
                                (chance(80) ? QByteArray(1, char('0' + pick(0, 2))) : " ") +
                                (chance(80) ? QByteArray(1, char('1' + pick(0, 4))) : " ");
            if (fields.trimmed().isEmpty()) fields.replace(0, 7, digits(7, 7));
            r += "T1" + number(m - 10, 2) + fields + "\r\n";
        }
        for (int m = 41; m <= MessageMacroMax; ++m) {
            if (!chance(30)) continue;
            // At least one word with a code; a CR (13) would end the record.
            QByteArray codes(1, char(pick(14, 254)));
            for (int i = pick(0, 8); i > 0; --i) {
                int c = chance(15) ? 255 : pick(0, 254);
                if (c == 13) c = 14;
                codes.insert(pick(0, int(codes.size())), char(c));
            }
            r += "T2" + number(m - 40, 2) + codes + "\r\n";
        }
        for (int m = 21; m <= DTMFMemoryMax; ++m) {
            if (!chance(30)) continue;
            QByteArray keys;
            for (int i = pick(0, 11); i > 0; --i) keys += key();
            r += "T3" + number(m - 20, 2) + keys + "\xFF\xFF\r\n";
        }
        return r;
    }

    QByteArray apRecords() {
        QByteArray r;
        for (int i = 1; i <= 200; ++i)
            if (chance(10)) r += "RA" + number(i, 3) + digits(1, 16) + "\r\n";
        for (int i = 1; i <= 100; ++i)
            if (chance(10)) r += "RT" + number(i, 3) + digits(1, 10) + "\r\n";
        if (chance(80)) {
            QByteArray code;
            for (int i = pick(1, 8); i > 0; --i) code += key();
            r += "RS" + code + "\r\n";
        }
        if (chance(80)) r += "RR" + digits(1, 1) + "\r\n";
        return r;
    }

    std::mt19937 rng_;
    QList<int> bytes_;
};

// What a download decodes from the dumps of a controller with both boards, in a model the
// flow has cleared.
Model Decoded(const Dumps& d) {
    Model m = std::make_unique<SettingsModel>();
    QByteArray main = d.main, rtc = d.rtc, ap = d.ap;
    QBuffer mainFile(&main), rtcFile(&rtc), apFile(&ap);
    mainFile.open(QIODevice::ReadOnly);
    rtcFile.open(QIODevice::ReadOnly);
    apFile.open(QIODevice::ReadOnly);
    QString location;
    DecodeEramImage(mainFile, *m, location);
    DecodeRTCRecords(rtcFile, *m);
    DecodeAutopatchRecords(apFile, *m);
    m->HasRTC = true;
    m->FirmwareVersion = QStringLiteral("702");
    return m;
}

QByteArray Joined(const QList<QByteArray>& lines, const QByteArray& end) {
    QByteArray all;
    for (const QByteArray& l : lines) all += l + end;
    return all;
}

// The dumps of kd900sim serving `config`.
Dumps Served(const SettingsModel& config) {
    return {Joined(kd900sim::EncodeMainImage(config), "\r\n") + "Complete\r\n",
            Joined(kd900sim::EncodeRtcRecords(config), {}) + "Complete\r\n",
            Joined(kd900sim::EncodeApRecords(config), {}) + "RIComplete\r\n"};
}

void Write(const SettingsModel& config, const QString& file) {
    QCOMPARE(WriteDatabase(config, file), Success);
}

Model Loaded(const QString& file) {
    M.DatFileName = file;
    FileLoad();
    if (!M.DatFileLoaded) return nullptr;
    return std::make_unique<SettingsModel>(M);
}

// What kd900sim serves for a database file (--config), downloaded, written and loaded again.
Model DownloadedAndLoaded(const QString& database, const QString& download) {
    auto config = std::make_unique<SettingsModel>();
    if (!kd900sim::LoadConfiguration(database, *config)) return nullptr;
    Write(*Decoded(Served(*config)), download);
    return Loaded(download);
}

QString Report(int seed, const char* what, const QStringList& differences) {
    return QStringLiteral("controller %1, %2: %3 keys differ, first: %4")
        .arg(seed)
        .arg(QLatin1String(what))
        .arg(differences.size())
        .arg(differences.value(0));
}

// One key of the registry, by its name as the database writes it ("HangTime1(2)").
QString& Setting(SettingsModel& m, const QString& name) {
    const QString stem = name.section(QLatin1Char('('), 0, 0);
    const int index = name.contains(u'(') ? name.section(u'(', 1).chopped(1).toInt() : 1;
    const DatabaseKey* key = FindKey(stem);
    if (!key) qFatal("no key %s", qPrintable(name));
    return key->value(index, m);
}

} // namespace

class TestImageRoundTrip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InitProgramOnce(); }

    // Each of 200 random controllers: the database a download makes of it, served by kd900sim
    // and downloaded again, decodes to the very same texts (a blank byte comes back blank) and
    // loads as the database itself loads; so does the database as that load leaves it (every
    // fourth controller, to keep the test short).
    void aDownloadGivesBackWhatTheSimulatorHolds() {
        TestHome home;
        ScriptedUi ui;
        FlowAnswers answers(ui);
        CountingProgramEnd ends;
        const QString database = home.file(QStringLiteral("held.dat"));
        const QString loadedDatabase = home.file(QStringLiteral("held-loaded.dat"));
        const QString download = home.file(QStringLiteral("download.dat"));
        constexpr int Controllers = 200;
        for (int seed = 1; seed <= Controllers; ++seed) {
            const Model held = Decoded(RandomController(seed).dumps());
            const QStringList raw = Differences(*Decoded(Served(*held)), *held, true);
            QVERIFY2(raw.isEmpty(), qPrintable(Report(seed, "served as decoded", raw)));

            Write(*held, database);
            const Model loaded = Loaded(database);
            QVERIFY(loaded);
            Model again = DownloadedAndLoaded(database, download);
            QVERIFY(again);
            const QStringList fromDownload = Differences(*again, *loaded, true);
            QVERIFY2(fromDownload.isEmpty(),
                     qPrintable(Report(seed, "the downloaded database", fromDownload)));
            QVERIFY2(!ui.titles().contains(SystemTitle), qPrintable(BoxesFrom(ui).join(u'\n')));
            ui.boxes.clear();

            // The database as a load leaves it, for every fourth controller.
            if (seed % 4 != 0) continue;
            Write(*loaded, loadedDatabase);
            again = DownloadedAndLoaded(loadedDatabase, download);
            QVERIFY(again);
            const QStringList fromLoaded = Differences(*again, *loaded, true);
            QVERIFY2(fromLoaded.isEmpty(),
                     qPrintable(Report(seed, "the database as loaded", fromLoaded)));
        }
        QCOMPARE(ends.ends, 0);
    }

    // What the controller's memory has no room for, named: each comes back as the image can
    // hold it.
    void valuesTheImageCannotCarry_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("returned");
        // Every byte of a main-memory message is a word or its end: a word without a code has
        // none.
        QTest::newRow("message word without a code") << "MessageMacro(1)"
                                                     << "LINE RADIO  HELP A"
                                                     << "LINE RADIO HELP A";
        // The byte 13 of the word's code ends the RTC board's record.
        QTest::newRow("RTC message word THIRTEEN") << "MessageMacro(45)"
                                                   << "TWO THIRTEEN FIVE"
                                                   << "TWO ";
        QTest::newRow("remote base prefix digit 0") << "RemoteBasePrefix"
                                                    << "A0B"
                                                    << "AB";
        QTest::newRow("second CW tone 0") << "CWTone2(1)"
                                          << "0"
                                          << "0000";
        QTest::newRow("number with leading zeros") << "HangTime1(1)"
                                                   << "050"
                                                   << "50";
        QTest::newRow("CW characters in lower case") << "CWID1(1)"
                                                     << "k d"
                                                     << "K D";
        QTest::newRow("macro code key D") << "MacroCode(1)"
                                          << "1D2"
                                          << "12";
        QTest::newRow("autopatch prefix of 8 keys") << "APPrefix"
                                                    << "12345678"
                                                    << "12345";
        QTest::newRow("calibration byte 255") << "RealLow(1)"
                                              << "255"
                                              << "0";
    }
    void valuesTheImageCannotCarry() {
        QFETCH(QString, key);
        QFETCH(QString, held);
        QFETCH(QString, returned);
        SettingsModel config;
        config.HasRTC = true;
        Setting(config, key) = held;
        QCOMPARE(Setting(*Decoded(Served(config)), key), returned);
    }
};

QTEST_GUILESS_MAIN(TestImageRoundTrip)
#include "test_image_round_trip.moc"
