// Saving and loading a full database with the RTC option (1,561 keys), against a baseline that
// opens, scans and rewrites (or rereads) the whole file for every key, as one profile-string
// call per key does. The files live in a RAM folder when there is one, so that the figures are
// the program's own work and not the disk's sync time; the save on disk is printed beside them.

#include "model/key_registry.h"
#include "model/settings_model.h"
#include "storage/file_load.h"
#include "storage/file_write.h"
#include "storage/ini.h"
#include "tests/storage/storage_test_util.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace kvx;

namespace {

template <typename F> double MsPerRun(int runs, F&& body) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i) body();
    return double(t.nsecsElapsed()) / 1e6 / runs;
}

void Report(const char* what, double measured, double baseline) {
    const double ratio = baseline / measured;
    std::printf("%s: %.3f ms; key-by-key baseline %.1f ms; %.0fx faster; target <= 10 ms and >= "
                "50x (%s)\n",
                what, measured, baseline, ratio,
                measured <= 10.0 && ratio >= 50.0 ? "met" : "NOT met");
}

} // namespace

class BenchDatabase : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestHome> home;
    QString file;
    struct Entry {
        QString section, key, value;
    };
    std::vector<Entry> entries; // every key of the file, in writer order

private Q_SLOTS:
    void initTestCase() {
        if (QDir(QStringLiteral("/dev/shm")).exists()) qputenv("TMPDIR", "/dev/shm");
        home = std::make_unique<test::TestHome>();
        test::ScriptedUi ui;
        test::LoadDefaults(ui, home->file(QStringLiteral("defaults.dat")), true);
        file = home->file(QStringLiteral("full.dat"));
        M.DatFileName = file;
        QCOMPARE(FileWrite(), Success);
        const IniDocument doc = IniDocument::load(file);
        for (const KeyElement& e : KeysInWriteOrder(true)) {
            const QString section = QLatin1String(e.key->section);
            entries.push_back({section, e.keyName(), doc.read(section, e.keyName())});
        }
        QCOMPARE(int(entries.size()), 1561);
        std::printf("files in %s\n", qPrintable(home->path()));
    }

    void figures() {
        test::ScriptedUi ui;
        M.DatFileName = file;
        const double save = MsPerRun(50, [] { FileWrite(); });
        const double saveBaseline = MsPerRun(1, [&] {
            for (const Entry& e : entries) (void)WriteSetting(e.section, e.key, e.value, file);
        });
        Report("database save", save, saveBaseline);

        const double load = MsPerRun(50, [] { FileLoad(); });
        QVERIFY(M.DatFileLoaded);
        const double loadBaseline = MsPerRun(3, [&] {
            for (Entry& e : entries) e.value = ReadSetting(e.section, e.key, file);
        });
        Report("database load", load, loadBaseline);
        QVERIFY(ui.boxes.isEmpty());

        QTemporaryDir onDisk(QCoreApplication::applicationDirPath() +
                             QStringLiteral("/bench-XXXXXX"));
        M.DatFileName = onDisk.filePath(QStringLiteral("full.dat"));
        std::printf("database save on disk, with its sync: %.3f ms\n",
                    MsPerRun(20, [] { FileWrite(); }));
        M.DatFileName = file;
    }

    void save() {
        test::ScriptedUi ui;
        QBENCHMARK {
            FileWrite();
        }
    }

    void load() {
        test::ScriptedUi ui;
        QBENCHMARK {
            FileLoad();
        }
    }
};

QTEST_GUILESS_MAIN(BenchDatabase)
#include "bench_database.moc"
