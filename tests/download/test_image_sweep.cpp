// Every line of a whole image set in turn to 13 and to 10, the bytes of a line end: each image
// decodes, is written as a download writes it and loads back, and a setting that took such a
// byte as a character (it cannot stand in a database value) is reported in error.log and given
// its default. The sweep is cut into parts that CTest runs side by side.

#include "download/eram_decoder.h"
#include "download/eram_layout.h"
#include "model/seams/errors.h"
#include "tests/download/image_encoder.h"
#include "tests/download/test_flows_support.h"

#include <QBuffer>
#include <QTest>
#include <optional>

using namespace kvx;
using namespace kvx::test;

namespace {

// What stands for such a byte in a decoded value.
constexpr QChar Unstorable = u'?';
// A set point whose bytes no longer make a number the controller can hold fails the decode,
// as any set point out of range does; the download then stops before anything is written.
const QString SetPointLocation = QStringLiteral("Meter Alarm Setpoint (292-331)");
constexpr int Parts = 4;

struct Sweep {
    TestHome home;
    ScriptedUi ui;
    FlowAnswers answers{ui};
    CountingProgramEnd ends;
    QString database = home.file(QStringLiteral("sweep.dat"));
    QByteArray image;                // the whole image of the known configuration
    QList<qsizetype> starts;         // where each line begins in it, and its end
    std::optional<QStringList> base; // the settings holding the stand-in's character there

    Sweep() {
        InitProgramOnce();
        SettingsModel config;
        FillKnownConfiguration(config);
        // As a database loads it, so that a load finds only what the sweep put in.
        image = EramFile(EncodeEramValues(LoadedForm(config, database)));
        for (qsizetype at = 0; at < image.size(); at = image.indexOf('\n', at) + 1)
            starts.append(at);
        starts.append(image.size());
    }

    // The image with line `line` (from 0) holding `value`.
    QByteArray with(qsizetype line, const QByteArray& value) const {
        return image.left(starts[line]) + QByteArray::number(line) + ',' + value + "\r\n" +
               image.mid(starts[line + 1]);
    }

    // The settings of the model that hold the stand-in.
    static QStringList marked() {
        QStringList keys;
        for (const KeyElement& e : KeysInWriteOrder(false))
            if (e.key->kind == KeyKind::Setting && e.value().contains(Unstorable))
                keys << e.keyName();
        return keys;
    }

    // One image through the decode, the save and the load; "" when all went as it should.
    QString run(const QByteArray& bytes) {
        ClearAllData();
        QBuffer file;
        file.setData(bytes);
        file.open(QIODevice::ReadOnly);
        QString location;
        try {
            DecodeEramImage(file, M, location);
        } catch (const KvxError& e) {
            if (location == SetPointLocation && e.number() == 6) return {};
            return QStringLiteral("decode failed in ") + location + QStringLiteral(": ") +
                   e.description();
        }
        QStringList keys = marked();
        if (!base) base = keys;
        for (const QString& k : *base) keys.removeOne(k);

        M.HasRTC = false;
        M.FirmwareVersion = M.SupportedFirmwarePrefix + QStringLiteral("02");
        M.DownloadMode = true;
        M.DatFileName = database;
        QFile::remove(database);
        ui.boxes.clear();
        if (FileWrite() != Success)
            return QStringLiteral("not written: ") + BoxesFrom(ui).join(u'\n');
        FileLoad();
        if (!M.DatFileLoaded || ends.ends != 0)
            return QStringLiteral("not loaded: ") + BoxesFrom(ui).join(u'\n');
        if (keys.isEmpty()) return {};
        const QString log = QString::fromLatin1(readBytes(home.file(QStringLiteral("error.log"))));
        const QStringList after = marked();
        for (const QString& k : keys) {
            if (!log.contains(QStringLiteral("DAT item: ") + k))
                return k + QStringLiteral(" is not named in error.log");
            if (after.contains(k)) return k + QStringLiteral(" kept its value");
        }
        return {};
    }
};

} // namespace

class TestImageSweep : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyLine_data() {
        QTest::addColumn<QByteArray>("byte");
        QTest::addColumn<int>("part");
        for (const char* byte : {"13", "10"})
            for (int part = 1; part <= Parts; ++part)
                QTest::addRow("%s part %d", byte, part) << QByteArray(byte) << part;
    }
    void everyLine() {
        QFETCH(QByteArray, byte);
        QFETCH(int, part);
        Sweep sweep;
        QCOMPARE(sweep.run(sweep.image), QString());
        QCOMPARE(sweep.starts.size(), EramLineCount + 1);

        const int first = EramLineCount * (part - 1) / Parts;
        const int end = EramLineCount * part / Parts;
        QStringList faults;
        for (int line = first; line < end; ++line)
            if (const QString fault = sweep.run(sweep.with(line, byte)); !fault.isEmpty())
                faults << QStringLiteral("line %1: ").arg(line + 1) + fault;
        QCOMPARE(faults, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestImageSweep)
#include "test_image_sweep.moc"
