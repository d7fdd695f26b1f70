// Saving a database whose keys are all missing, into a file padded with 50,000 lines that are
// not keys of the program, against the same save with the padding in a section the program
// never writes to. A save's cost must grow with the size of the file, not with the size of the
// section it adds keys to: a hostile file must not freeze the save.

#include "model/settings_model.h"
#include "model/tables/program_init.h"
#include "storage/file_write.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace kvx;

namespace {

QByteArray padded(const char* paddedSection) {
    QByteArray b = "[Version]\r\nFirmwareVersion=702\r\nHasRTC=1\r\n\r\n[";
    b += paddedSection;
    b += "]\r\n";
    for (int i = 0; i < 50000; ++i) b += "Padding" + QByteArray::number(i) + "=1\r\n";
    return b;
}

double msPerSave(const QString& path, const QByteArray& content, int runs) {
    qint64 ns = 0;
    for (int i = 0; i < runs; ++i) {
        QFile f(path);
        f.remove();
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) return -1;
        f.close();
        QElapsedTimer t;
        t.start();
        if (FileWrite() != Success) return -1;
        ns += t.nsecsElapsed();
    }
    return double(ns) / 1e6 / runs;
}

} // namespace

class BenchHostileSave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void figures() {
        if (QDir(QStringLiteral("/dev/shm")).exists()) qputenv("TMPDIR", "/dev/shm");
        QTemporaryDir dir;
        InitProgram();
        M.HasRTC = true;
        M.DatFileName = dir.filePath(QStringLiteral("padded.dat"));
        const double written = msPerSave(M.DatFileName, padded("Timers"), 5);
        const double untouched = msPerSave(M.DatFileName, padded("Unused"), 5);
        QVERIFY(written > 0 && untouched > 0);
        std::printf("save into a padded section: %.1f ms; padding elsewhere (baseline) %.1f ms; "
                    "ratio %.2f; target <= 4 (%s)\n",
                    written, untouched, written / untouched,
                    written / untouched <= 4 ? "met" : "NOT met");
    }
};

QTEST_GUILESS_MAIN(BenchHostileSave)
#include "bench_hostile_save.moc"
