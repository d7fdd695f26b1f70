// Inputs kept from fuzzing the INI layer and the download decoders, replayed through the same
// property checks the harnesses run.

#include "fuzz/checks.h"
#include "model/settings_model.h"
#include "tests/fuzz_regressions/replay.h"

using namespace kvx;

namespace {

using Check = QString (*)(const QByteArray&);

const struct {
    const char* target;
    Check check;
    const char* fixture; // seeded from besides its own inputs
} Targets[] = {
    {"fuzz_ini", fuzz::CheckIni, nullptr},
    {"fuzz_file_load", fuzz::CheckDatabaseLoad, "storage/sections/good.dat"},
    {"fuzz_eram", fuzz::CheckEramImage, "download/known.mem"},
    {"fuzz_rtc_dump", fuzz::CheckRTCDump, "download/known_rtc.mem"},
    {"fuzz_ap_dump", fuzz::CheckAPDump, "download/known_ap.mem"},
    {"fuzz_convert_linux", fuzz::CheckLinuxConversion, "download/known_rtc.mem"},
};

} // namespace

class TestFuzzRegressions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replay_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("path");
        for (int t = 0; t < int(std::size(Targets)); ++t) {
            QStringList fixtures;
            if (Targets[t].fixture) fixtures.append(QLatin1String(Targets[t].fixture));
            fuzzreplay::addRows(QLatin1String(Targets[t].target), fixtures, t);
        }
    }
    void replay() {
        QFETCH(int, target);
        QFETCH(QString, path);
        const QString finding = Targets[target].check(fuzzreplay::bytes(path));
        QVERIFY2(finding.isEmpty(), qPrintable(finding));
    }

    // The load check goes as far as the save and the reload on a sound database.
    void soundDatabaseIsSavedAndReloaded() {
        const QString finding = fuzz::CheckDatabaseLoad(fuzzreplay::bytes(
            fuzzreplay::fixtures() + QStringLiteral("/storage/sections/good.dat")));
        QVERIFY2(finding.isEmpty(), qPrintable(finding));
        QVERIFY(M.DatFileLoaded);
        QVERIFY(M.DataSaved);
    }
};

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "test_fuzz_regressions.moc"
