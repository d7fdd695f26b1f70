// The decoders as the download calls them: files, the progress window and the system error
// box around the main image decoder and the option-board decoders.

#include "download/eram_layout.h"
#include "download/load_eram.h"
#include "model/settings_model.h"
#include "model/tables/program_init.h"
#include "tests/download/decode_faults.h"
#include "tests/download/image_encoder.h"
#include "tests/download/recording_progress.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"
#include "tests/support/watched_fifo.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <memory>

using namespace kvx;

namespace {

const QString ErrorTitle = QStringLiteral("***** KVX SYSTEM ERROR *****");

// Encodes the known configuration and keeps its first `lines` lines. The default gives a whole
// image; 3762 gives one that is a single line short, which the line check must refuse. `lines`
// must not exceed the number of encoded values, since first() requires that.
QByteArray knownImage(int lines = EramLineCount) {
    SettingsModel config;
    test::FillKnownConfiguration(config);
    return test::EramFile(test::EncodeEramValues(config).first(lines));
}

} // namespace

// Each case sets up a home folder, a scripted box recorder and a progress recorder before it calls
// a loader, then reads them back to see what the load did. None of the three is passed to the
// loader, so they must exist before the call. A loader returns 0 on success and 8 on failure.
// Starting values such as "kept", "stale" or 17 are planted beforehand so that a later comparison
// shows whether the load touched them.
class TestLoadEram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InitProgram(); }
    // Qt Test runs this before each test function and each data row. The cases share the global
    // model M, so without it settings decoded by one case would still be there for the next.
    void init() { ClearAllData(); }

    void validImageDecodesIntoTheModel() {
        test::TestHome home;
        test::ScriptedUi ui;
        test::RecordingProgress progress;
        // A leftover download.era of three bytes: the size of 0 checked below then shows that a
        // load empties an existing file instead of keeping its content.
        QVERIFY(test::writeBytes(home.file(QStringLiteral("download.era")), "old"));
        progress.value = 17;

        // Starts non-empty so that the comparison after the call proves a successful load clears
        // the text.
        QString fault = QStringLiteral("stale");
        QCOMPARE(LoadEram(test::fixture(QStringLiteral("download/known.mem")), M, fault), 0);
        QCOMPARE(fault, QString());

        // The expected values are built afresh from the same known configuration, so the fixture
        // known.mem and FillKnownConfiguration must be changed together. A plain setting and two
        // indexed ones are sampled.
        SettingsModel config;
        test::FillKnownConfiguration(config);
        QCOMPARE(M.PreAccessPrefix, config.PreAccessPrefix);
        QCOMPARE(M.Macro[1], config.Macro[1]);
        QCOMPARE(M.TOTResetTimer[3], config.TOTResetTimer[3]);
        QVERIFY(ui.boxes.isEmpty());
        const QFileInfo era(home.file(QStringLiteral("download.era")));
        QVERIFY(era.exists());
        QCOMPARE(era.size(), 0);
        // Qt reports the owner's rights twice, as Owner and as User bits. The mask 0x0FFF drops
        // the Owner bits (0x6000 for read and write) and keeps User, Group and Other, so 0x6600
        // becomes 0x0600. Any right for group or others would fail the comparison.
        QCOMPARE(era.permissions() & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
        QCOMPARE(progress.caption, QStringLiteral("Decoding ERAM"));
        QCOMPARE(progress.onlyLabel(), ProgressLabel::DecodeController);
        QVERIFY(!progress.barVisible);
        QCOMPARE(progress.value, 17); // the bar is hidden, not reset
        QCOMPARE(progress.shows, 1);
        QVERIFY(!progress.visible);
        // The main image load yields to the event loop once; the autopatch load below is expected
        // not to yield at all.
        QCOMPARE(ui.yields, 1);
    }

    void missingImageFailsAtOpenFile() {
        test::TestHome home;
        test::ScriptedUi ui;
        test::RecordingProgress progress;
        M.SayHour = QStringLiteral("kept");
        QString fault;
        // Starts at a value other than the expected one, so that None can only come from the call.
        // A file that cannot be opened is reported by the box, with an empty fault and kind None;
        // the fault text is kept for images that were read and found wrong.
        EramFault kind = EramFault::BadField;
        QCOMPARE(LoadEram(home.file(QStringLiteral("nowhere.mem")), M, fault, &kind), 8);
        QCOMPARE(fault, QString());
        QCOMPARE(kind, EramFault::None);
        QCOMPARE(ui.titles(), QStringList{ErrorTitle});
        QCOMPARE(ui.boxes.first().request.icon, Icon::Critical);
        // The whole text is compared, which fixes its layout. Later cases split it at the line
        // ends and rely on the positions: 0 the number, 1 the error, 2 the location, 3 blank, 4
        // the message.
        QCOMPARE(ui.boxes.first().request.text,
                 QStringLiteral("Error Number = 53\r\nError = File not found\r\n"
                                "Location = LoadEram: LoadEram: Open File\r\n\r\n"
                                "Error in decoding download file\r\n\r\n"
                                "Please save this information for support assistance"));
        QCOMPARE(M.SayHour, QStringLiteral("kept"));
        QVERIFY(!QFileInfo::exists(home.file(QStringLiteral("download.era"))));
        QVERIFY(!progress.visible);
    }

    // An image, a dump or download.era that is a folder, a device or a pipe is refused at
    // once and said to be one; a pipe is never opened, a device never read.
    void nonRegularFilesAreRefused_data() {
        QTest::addColumn<QString>("decoder"); // eram, rtc, ap
        QTest::addColumn<QString>("what");    // folder, device, pipe; "era folder"
        // Empty for the option-board dumps, whose rows skip the location check.
        QTest::addColumn<QString>("location");
        QTest::newRow("image folder") << "eram"
                                      << "folder"
                                      << "Open File";
        QTest::newRow("image device") << "eram"
                                      << "device"
                                      << "Open File";
        QTest::newRow("image pipe") << "eram"
                                    << "pipe"
                                    << "Open File";
        // Here the image itself is good and the refusal comes from the output file, whose name is
        // taken by a folder.
        QTest::newRow("download.era folder") << "eram"
                                             << "era folder"
                                             << "Open File";
        QTest::newRow("rtc dump device") << "rtc"
                                         << "device"
                                         << "";
        QTest::newRow("ap dump pipe") << "ap"
                                      << "pipe"
                                      << "";
        QTest::newRow("ap dump folder") << "ap"
                                        << "folder"
                                        << "";
    }
    void nonRegularFilesAreRefused() {
        QFETCH(QString, decoder);
        QFETCH(QString, what);
        QFETCH(QString, location);
        test::TestHome home;
        test::ScriptedUi ui;
        test::RecordingProgress progress;
        QString path = home.file(QStringLiteral("dump.mem"));
        // The path the error text must name. It equals the path handed to the loader except in the
        // "era folder" row.
        QString refused = path;
        std::unique_ptr<test::WatchedFifo> pipe;
        if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (what == QLatin1String("device")) {
            // This device never reaches an end, so a loader that read it to the end would not
            // return.
            path = refused = QStringLiteral("/dev/zero");
        } else if (what == QLatin1String("pipe")) {
            // Opening a pipe for reading normally blocks until a writer appears, so the refusal
            // has to come before any open; the count of openings checked below must stay 0.
            pipe = std::make_unique<test::WatchedFifo>(path);
            QVERIFY(pipe->made());
        } else {
            // The image must be whole, or the load would stop at the line check before it got to
            // download.era.
            QVERIFY(test::writeBytes(path, knownImage()));
            refused = home.file(QStringLiteral("download.era"));
            QVERIFY(QDir().mkdir(refused));
        }
        M.SayHour = QStringLiteral("kept");

        QString fault;
        // The option-board loaders take no model and fill M. A decoder name other than "eram" or
        // "rtc" ends up at LoadAPEram.
        const int result = decoder == QLatin1String("eram")  ? LoadEram(path, M, fault)
                           : decoder == QLatin1String("rtc") ? LoadRTCEram(path)
                                                             : LoadAPEram(path);
        QCOMPARE(result, 8);
        QCOMPARE(ui.titles(), QStringList{ErrorTitle});
        const QStringList lines = ui.boxes.first().request.text.split(QStringLiteral("\r\n"));
        // Error 75 marks a path that exists but is of the wrong kind, as against 53 for a missing
        // file.
        QCOMPARE(lines.value(0), QStringLiteral("Error Number = 75"));
        QCOMPARE(lines.value(1), QStringLiteral("Error = Path/File access error (") + refused +
                                     QStringLiteral(" is a folder, a device or a pipe, not a "
                                                    "regular file)"));
        if (!location.isEmpty())
            QCOMPARE(lines.value(2), QStringLiteral("Location = LoadEram: LoadEram: ") + location);
        QCOMPARE(M.SayHour, QStringLiteral("kept"));
        if (pipe) QCOMPARE(pipe->openings(), 0);
        QVERIFY(!progress.visible);
    }

    // A file that is no whole image is not decoded at all: the fault says what is wrong, no box
    // is shown, the model is as it was and download.era is not made.
    void imageThatIsNotWholeIsNotDecoded() {
        test::TestHome home;
        test::ScriptedUi ui;
        test::RecordingProgress progress;
        const QString path = home.file(QStringLiteral("short.mem"));
        QVERIFY(test::writeBytes(path, knownImage(3762)));
        // The decode fills this setting, so a load that began decoding before it counted the lines
        // would overwrite the marker.
        M.PreAccessPrefix = QStringLiteral("kept");
        QString fault;
        EramFault kind = EramFault::None;
        QCOMPARE(LoadEram(path, M, fault, &kind), 8);
        QCOMPARE(fault, QStringLiteral("It holds 3762 lines where a memory image has 3763."));
        QCOMPARE(kind, EramFault::NoImage);
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(M.PreAccessPrefix, QStringLiteral("kept"));
        QVERIFY(!progress.visible);
        QVERIFY(!QFileInfo::exists(home.file(QStringLiteral("download.era"))));
    }

    // Bytes that pass the line check but that no field can take: the fault names the lines,
    // the setting, the field and the reason, and no box is shown.
    void fieldThatCannotBeDecodedIsNamed_data() {
        // Holds an index into DecodeFaults(), so a fault added to that table gets its own row
        // here.
        QTest::addColumn<int>("fault");
        for (int i = 0; i < test::DecodeFaults().size(); ++i)
            QTest::newRow(test::DecodeFaults()[i].name) << i;
    }
    void fieldThatCannotBeDecodedIsNamed() {
        QFETCH(int, fault);
        test::TestHome home;
        test::ScriptedUi ui;
        test::RecordingProgress progress;
        const test::DecodeFault& f = test::DecodeFaults()[fault];
        const QString path = home.file(QStringLiteral("bad.mem"));
        QVERIFY(test::writeBytes(path, test::EramFile(test::KnownValuesWith(f))));
        // A model apart from M: LoadEram decodes into the model it is given.
        auto model = std::make_unique<SettingsModel>();
        QString found;
        EramFault kind = EramFault::None;
        QCOMPARE(LoadEram(path, *model, found, &kind), 8);
        QCOMPARE(found, f.words);
        QCOMPARE(kind, EramFault::BadField);
        QVERIFY(ui.boxes.isEmpty());
        QVERIFY(!progress.visible);
    }

    void autopatchDump() {
        test::TestHome home;
        test::ScriptedUi ui;
        test::RecordingProgress progress;
        QCOMPARE(LoadAPEram(test::fixture(QStringLiteral("download/known_ap.mem"))), 0);
        // The first and last entries of both tables are checked, 1 and 200 for AutoDial, 1 and 100
        // for TollRestrict, to catch an index that is off by one.
        QCOMPARE(M.AutoDial[1], QStringLiteral("5551212"));
        QCOMPARE(M.AutoDial[2], QStringLiteral("9115"));
        QCOMPARE(M.AutoDial[200], QStringLiteral("18005550199"));
        QCOMPARE(M.TollRestrict[1], QStringLiteral("976"));
        QCOMPARE(M.TollRestrict[100], QStringLiteral("900"));
        QCOMPARE(M.AnswerCode, QStringLiteral("1234"));
        QCOMPARE(M.RingNumber, QStringLiteral("4"));
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(progress.caption, QStringLiteral("Decode AP"));
        QCOMPARE(progress.onlyLabel(), ProgressLabel::DecodeAP);
        QVERIFY(!progress.barVisible);
        QVERIFY(!progress.visible);
        QCOMPARE(ui.yields, 0);
    }

    void rtcDump() {
        test::TestHome home;
        test::ScriptedUi ui;
        test::RecordingProgress progress;
        QCOMPARE(LoadRTCEram(test::fixture(QStringLiteral("download/known_rtc.mem"))), 0);
        // The board numbers its records from 01 within each kind, while the model continues its
        // own numbering: T1 record 01 is memory 11 and 30 is memory 40. Messages start at 41 and
        // DTMF memories at 21 in the same way.
        QCOMPARE(M.FreqString[11], QStringLiteral("1465201"));
        QCOMPARE(M.CTCSS[11], QStringLiteral("12"));
        QCOMPARE(M.CTCSSMode[11], QStringLiteral("3"));
        QCOMPARE(M.RadioMode[11], QStringLiteral("4"));
        QCOMPARE(M.FreqString[40], QStringLiteral("4462500"));
        QCOMPARE(M.RadioMode[40], QStringLiteral("1"));
        // Each decoded word or key is followed by a space, so the trailing one belongs to the
        // value. The doubled space in the next message is a word without a code.
        QCOMPARE(M.MessageMacro[41], QStringLiteral("GOOD MORNING "));
        QCOMPARE(M.MessageMacro[70], QStringLiteral("REPEATER  WEATHER "));
        QCOMPARE(M.DTMFMemory[21], QStringLiteral("1 2 # "));
        QCOMPARE(M.DTMFMemory[50], QStringLiteral("* 0 D "));
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(progress.caption, QStringLiteral("Decode RTC"));
        QCOMPARE(progress.onlyLabel(), ProgressLabel::DecodingRTC);
        QVERIFY(!progress.visible);
    }

    void optionDumpFailures_data() {
        QTest::addColumn<bool>("rtc");
        QTest::addColumn<QByteArray>("file"); // "-" for a missing file
        QTest::addColumn<QString>("text");
        QTest::newRow("ap missing") << false << QByteArray("-") << "Error in Autopatch download";
        // The three digits after RA are the index and the rest is the number: "RA0001" is index
        // 000 with number 1, just below the first entry, and "RA2011" is index 201, just above the
        // last.
        QTest::newRow("ap index 000")
            << false << QByteArray("RA0001\r\n") << "Error in Autopatch download";
        QTest::newRow("ap index 201")
            << false << QByteArray("RA2011\r\n") << "Error in Autopatch download";
        QTest::newRow("rtc missing") << true << QByteArray("-") << "Error in RTC download";
        // T1 record 31 would be memory 31 + 10 = 41, one past the last frequency memory, 40.
        QTest::newRow("rtc memory 41")
            << true << QByteArray("T1311462201") << "Error in RTC download";
        // "RA001" is 5 bytes, and 65536 - 4 = 65532 digits follow, so the line is 65537 bytes long
        // without its line end. The valid RS line before it shows that a good start does not
        // rescue the dump.
        QTest::newRow("ap line of 64 KiB and one")
            << false << QByteArray("RS1234\r\nRA001") + QByteArray(64 * 1024 - 4, '5') + "\r\n"
            << "Error in Autopatch download";
    }
    void optionDumpFailures() {
        QFETCH(bool, rtc);
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        test::TestHome home;
        test::ScriptedUi ui;
        test::RecordingProgress progress;
        const QString path = home.file(QStringLiteral("dump.mem"));
        // With "-" nothing is written, so the loader meets a path that does not exist.
        if (file != "-") QVERIFY(test::writeBytes(path, file));
        QCOMPARE(rtc ? LoadRTCEram(path) : LoadAPEram(path), 8);
        QCOMPARE(ui.titles(), QStringList{ErrorTitle});
        const QStringList lines = ui.boxes.first().request.text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(2), rtc ? QStringLiteral("Location = LoadEram: LoadRTCEram")
                                     : QStringLiteral("Location = LoadEram: LoadAPEram"));
        QCOMPARE(lines.value(4), text);
        QVERIFY(!progress.visible);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLoadEram)
#include "test_load_eram.moc"
