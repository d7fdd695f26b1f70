// Reading a DataRet data file of 5,000, 10,000, 20,000 and 40,000 entries into the control's
// two collections, and adding one entry to it, against a bare read of the same file (open, read,
// decode). The host's window waits for every call, so the cost must grow in step with the
// file's size and stay small: at 20,000 entries a read costs at most 15 bare reads. Every call
// of the control reads its file again; the first read of a new control is shown apart. These
// run in memory (/dev/shm) where there is such a folder; an add, which puts the file on the disk
// before it takes the old one's place, is then timed on the disk too (the system's folder for
// temporary files, with its file system named), where that wait is most of its cost.
//
// An add must cost the same however many other files share the data file's folder: it is timed
// on a small file beside 10 and beside 100,000 other files, in memory and on the disk (target:
// the full folder at most 3 times the nearly empty one). DATARET_BENCH_DISK names another folder
// on the disk to time this in as well (say, one on another file system).

#include "datastore/datafile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <sys/vfs.h>
#include <utility>
#include <vector>

using namespace moxvale;

namespace {

QByteArray dataFileOf(int entries) {
    QByteArray names = "\"<BEGINVALUEDECLARE>(NULL)", data = "\"NULL (0)";
    for (int i = 1; i <= entries; ++i) {
        const QByteArray n = "entry" + QByteArray::number(i);
        names += "(" + n + ")";
        data += n + " (value of " + n + ") ";
    }
    return names + "<ENDVALUEDECLARE>\"\r\n" + data + "\"\r\n";
}

// Other programs on the machine delay some runs: the median leaves those out without picking
// the luckiest run.
double median(std::vector<double> ms) {
    std::nth_element(ms.begin(), ms.begin() + qsizetype(ms.size()) / 2, ms.end());
    return ms[ms.size() / 2];
}

// The median time of one run, in ms.
template <typename F> double msPerRun(int runs, F&& body) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(std::move(ms));
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

const char* fileSystemOf(const QString& folder) {
    struct statfs fs;
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0) return "unknown";
    switch (fs.f_type) {
    case 0xEF53:
        return "ext4";
    case 0x01021994:
        return "tmpfs";
    case 0x58465342:
        return "xfs";
    case 0x9123683E:
        return "btrfs";
    default:
        return "another file system";
    }
}

// A data file of 10 entries beside `others` other files, in a new folder under `base`.
class FolderWithOthers {
public:
    FolderWithOthers(const QString& base, int others)
        : dir_(base + QStringLiteral("/bench-dataret-folder-XXXXXX")) {
        if (!dir_.isValid()) return;
        for (int i = 0; i < others; ++i) {
            QFile f(dir_.filePath(QStringLiteral("other-%1.txt").arg(i, 6, 10, QLatin1Char('0'))));
            if (!f.open(QIODevice::WriteOnly)) return;
        }
        const QString path = dir_.filePath(QStringLiteral("values.txt"));
        if (!writeFile(path, dataFileOf(10))) return;
        store_.setDataFile(path);
        store_.newValueData = QStringLiteral("new");
        ready_ = true;
    }
    bool ready() const { return ready_ && store_.lastError().isEmpty(); }
    QString fileSystem() const { return QString::fromLatin1(fileSystemOf(dir_.path())); }
    // The time of one add, in ms.
    double add() {
        QElapsedTimer t;
        t.start();
        store_.addDataValue(QStringLiteral("added") + QString::number(++added_) +
                            QStringLiteral("x"));
        return double(t.nsecsElapsed()) / 1e6;
    }

private:
    QTemporaryDir dir_;
    DataStore store_;
    bool ready_ = false;
    int added_ = 0;
};

} // namespace

class BenchDataRet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void figures() {
        const QString disk = QDir::tempPath();
        if (QDir(QStringLiteral("/dev/shm")).exists()) qputenv("TMPDIR", "/dev/shm");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("values.txt"));
        // The bare read takes well under a millisecond: more runs keep its figure steady.
        constexpr int Runs = 21, BareRuns = 101;
        for (int entries : {5000, 10000, 20000, 40000}) {
            const QByteArray content = dataFileOf(entries);
            QVERIFY(writeFile(path, content));

            qsizetype sink = 0;
            const double bare = msPerRun(BareRuns, [&] {
                QFile f(path);
                if (f.open(QIODevice::ReadOnly)) sink += QString::fromLatin1(f.readAll()).size();
            });
            QVERIFY(sink > 0);
            DataStore store;
            store.setDataFile(path);
            const double read = msPerRun(Runs, [&] { store.getDataValues(); });
            QCOMPARE(store.valueList()->Count(), entries + 1);
            QVERIFY(store.lastError().isEmpty());
            const double ratio = read / bare;
            std::printf("DataRet GetDataValues, %d entries: %.2f ms (%.0f ns an entry); bare read "
                        "of the same file (baseline) %.2f ms; ratio %.1f%s\n",
                        entries, read, read * 1e6 / entries, bare, ratio,
                        entries != 20000 ? ""
                        : ratio <= 15    ? "; target at most 15 (met)"
                                         : "; target at most 15 (NOT met)");

            // A new control reads into empty collections: every entry is made anew.
            std::vector<DataStore> fresh(Runs);
            std::size_t next = 0;
            const double first = msPerRun(Runs, [&] {
                DataStore& f = fresh[next++];
                f.setDataFile(path);
                f.getDataValues();
            });
            QCOMPARE(fresh.back().valueList()->Count(), entries + 1);
            std::printf("DataRet first GetDataValues of a new control, %d entries: %.2f ms; ratio "
                        "%.1f\n",
                        entries, first, first / bare);

            // Each add reads the file, then writes it whole.
            int n = 0;
            store.newValueData = QStringLiteral("new");
            const double add = msPerRun(Runs, [&] {
                store.addDataValue(QStringLiteral("added") + QString::number(++n) +
                                   QStringLiteral("x"));
            });
            QVERIFY(store.lastError().isEmpty());
            std::printf("DataRet AddDataValue, %d entries: %.2f ms; bare read of the same file "
                        "(baseline) %.2f ms; ratio %.1f\n",
                        entries, add, bare, add / bare);
        }

        // On the disk each add waits for the file to be written there: more runs, for a steady
        // median.
        QTemporaryDir onDisk(disk + QStringLiteral("/bench-dataret-XXXXXX"));
        const QString diskPath = onDisk.filePath(QStringLiteral("values.txt"));
        for (int entries : {100, 20000}) {
            QVERIFY(writeFile(diskPath, dataFileOf(entries)));
            DataStore store;
            store.setDataFile(diskPath);
            store.newValueData = QStringLiteral("new");
            int n = 0;
            const double add = msPerRun(41, [&] {
                store.addDataValue(QStringLiteral("added") + QString::number(++n) +
                                   QStringLiteral("x"));
            });
            QVERIFY2(store.lastError().isEmpty(), qPrintable(store.lastError()));
            std::printf("DataRet AddDataValue on the disk (%s, %s), %d entries: %.2f ms\n",
                        fileSystemOf(onDisk.path()), qPrintable(onDisk.path()), entries, add);
        }

        QStringList bases;
        if (QDir(QStringLiteral("/dev/shm")).exists()) bases.append(QStringLiteral("/dev/shm"));
        bases.append(disk);
        if (const QString more = qEnvironmentVariable("DATARET_BENCH_DISK"); !more.isEmpty())
            bases.append(more);
        for (const QString& base : bases) {
            // The adds to the two folders take turns, so that the machine's load (and, on the
            // disk, the wait for it) falls on both alike.
            FolderWithOthers few(base, 10), many(base, 100000);
            QVERIFY2(few.ready() && many.ready(), qPrintable(base));
            std::vector<double> fewMs, manyMs;
            for (int i = 0; i < 41; ++i) {
                fewMs.push_back(few.add());
                manyMs.push_back(many.add());
            }
            QVERIFY(few.ready() && many.ready());
            const double fewAdd = median(fewMs), manyAdd = median(manyMs);
            const double ratio = manyAdd / fewAdd;
            std::printf("DataRet AddDataValue beside other files (%s, %s): 10 others %.3f ms, "
                        "100,000 others %.3f ms; ratio %.1f; target at most 3 (%s)\n",
                        qPrintable(few.fileSystem()), qPrintable(base), fewAdd, manyAdd, ratio,
                        ratio <= 3 ? "met" : "NOT met");
        }
    }
};

QTEST_GUILESS_MAIN(BenchDataRet)
#include "bench_dataret.moc"
