#pragma once
// Shared set-up of the writer and loader tests: the program's tables and version texts, a
// private program folder, scripted boxes, and small database files written inline.

#include "model/settings_model.h"
#include "storage/file_load.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kvx::test {

// Builds the tables and version texts once per process (as the program's start-up does).
void InitProgramOnce();

// The bytes of a database: "[Section]" lines and "Key=Value" lines joined by CR LF.
QByteArray Dat(const QStringList& lines);

class ScriptedUi;
// The model with every key at its loader default: a load of a file holding only the version
// keys, the report box answered No.
void LoadDefaults(ScriptedUi& ui, const QString& datFile, bool hasRTC);

// The ticks and enables the load gives the option menus.
class RecordingMenus final : public LoadOptionMenus {
public:
    RecordingMenus() { setLoadOptionMenus(this); }
    ~RecordingMenus() override { setLoadOptionMenus(nullptr); }
    void tickRTC(std::optional<bool> hasRTC) override { rtc = hasRTC; }
    void enableRTC() override { rtcEnabled = true; }
    void tickDVRWrite(std::optional<bool> write) override { dvr = write; }
    void enableDVR() override { dvrEnabled = true; }

    std::optional<bool> rtc, dvr;
    bool rtcEnabled = false, dvrEnabled = false;
};

// Counts the program-end requests instead of ending the test.
class CountingProgramEnd {
public:
    CountingProgramEnd() {
        setProgramEnd([this] { ++ends; });
    }
    ~CountingProgramEnd() { setProgramEnd(nullptr); }
    int ends = 0;
};

} // namespace kvx::test
