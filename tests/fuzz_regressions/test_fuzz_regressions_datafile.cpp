// Inputs kept from fuzzing the DataRet data file, replayed through the harness's check.

#include "fuzz/datafile_check.h"
#include "tests/fuzz_regressions/replay.h"

class TestFuzzRegressionsDataFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dataFile_data() {
        QTest::addColumn<QString>("path");
        fuzzreplay::addRows(QStringLiteral("fuzz_datafile"));
    }
    void dataFile() {
        QFETCH(QString, path);
        const QString finding = moxvale::fuzz::CheckDataFile(fuzzreplay::bytes(path));
        QVERIFY2(finding.isEmpty(), qPrintable(finding));
    }
};

QTEST_GUILESS_MAIN(TestFuzzRegressionsDataFile)
#include "test_fuzz_regressions_datafile.moc"
