// Peak memory of loading and saving a database, and of reading and writing kvx.ini, for the
// shapes a hostile file can take: one section name repeated over and over, 100,000 keys, and
// one long line. Each case runs in a process of its own, so that its peak is its own; the
// figure is the growth of the peak resident memory over the process's base, beside the file's
// size. Target: at most 10 times the file size. A file over the size limit is refused unread,
// so its peak stays at the base.

#include "model/settings_model.h"
#include "model/tables/program_init.h"
#include "storage/file_load.h"
#include "storage/file_write.h"
#include "storage/ini.h"
#include "storage/program_settings.h"
#include "tests/storage/storage_test_util.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace kvx;

namespace {

// Resident memory of this process in kB: the current figure, or the peak since the last reset.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

// Starts a new peak from the current resident memory.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear);
}

QByteArray RepeatedSections(qint64 size) {
    QByteArray b = "[Version]\r\nFirmwareVersion=702\r\nHasRTC=1\r\n";
    while (b.size() + 10 <= size) b += "[Timers]\r\n";
    return b;
}

QByteArray ManyKeys(int keys) {
    QByteArray b = "[Version]\r\nFirmwareVersion=702\r\nHasRTC=1\r\n[Timers]\r\n";
    for (int i = 0; i < keys; ++i) b += "Key" + QByteArray::number(i) + "=1\r\n";
    return b;
}

QByteArray LongLine(qint64 size) {
    QByteArray b = "[Version]\r\nFirmwareVersion=702\r\nHasRTC=1\r\n[Timers]\r\nHangTime1(1)=";
    b += QByteArray(size - b.size() - 2, '7');
    return b + "\r\n";
}

enum class Work { LoadDatabase, SaveDatabase, ReadSettings, WriteSettings };

// In a child process: the work on the file, and its peak over the base.
void Measure(const char* shape, const char* what, Work work, const QByteArray& content) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child != 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        return;
    }
    test::TestHome home;
    test::ScriptedUi ui;
    InitProgram();
    setProgramEnd([] {});
    const bool settings = work == Work::ReadSettings || work == Work::WriteSettings;
    const QString file = settings ? ProgramSettingsFile() : home.file(QStringLiteral("h.dat"));
    if (!test::writeBytes(file, content)) _exit(1);
    M.DatFileName = file;
    M.HasRTC = true;
    const long base = StatusKb("VmRSS");
    if (!ResetPeak()) _exit(1);
    switch (work) {
    case Work::LoadDatabase:
        FileLoad();
        break;
    case Work::SaveDatabase:
        FileWrite();
        break;
    case Work::ReadSettings:
        ReadProgramNumber(ProgramSetting::ComPort);
        break;
    case Work::WriteSettings:
        WriteProgramSetting(ProgramSetting::ComPort, QStringLiteral("2"));
        break;
    }
    const long grown = StatusKb("VmHWM") - base;
    const double sizeKb = double(content.size()) / 1024;
    const double times = grown / sizeKb;
    std::printf("%-16s %-15s file %7.0f kB: peak +%7ld kB over a base of %6ld kB = %5.1fx the "
                "file; target <= 10x (%s)\n",
                shape, what, sizeKb, grown, base, times, times <= 10 ? "met" : "NOT met");
    std::fflush(stdout);
    _exit(0);
}

} // namespace

class BenchHostileMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void figures() {
        if (QDir(QStringLiteral("/dev/shm")).exists()) qputenv("TMPDIR", "/dev/shm");
        const qint64 nearLimit = LargestIniFile - 1024;
        const struct {
            const char* name;
            QByteArray content;
        } shapes[] = {
            {"repeated section", RepeatedSections(nearLimit)},
            {"100,000 keys", ManyKeys(100000)},
            {"one long line", LongLine(nearLimit)},
        };
        for (const auto& shape : shapes) {
            Measure(shape.name, "database load", Work::LoadDatabase, shape.content);
            Measure(shape.name, "database save", Work::SaveDatabase, shape.content);
            Measure(shape.name, "kvx.ini read", Work::ReadSettings, shape.content);
            Measure(shape.name, "kvx.ini write", Work::WriteSettings, shape.content);
        }
        // Over the limit: refused before it is read.
        const QByteArray over = RepeatedSections(LargestIniFile + 10240);
        Measure("over the limit", "database load", Work::LoadDatabase, over);
        Measure("over the limit", "kvx.ini read", Work::ReadSettings, over);
    }
};

QTEST_GUILESS_MAIN(BenchHostileMemory)
#include "bench_hostile_memory.moc"
