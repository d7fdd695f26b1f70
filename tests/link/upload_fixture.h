#pragma once
// A database with deliberate values (tests/fixtures/commands/upload.dat) loaded straight into
// the model, and the lines a complete upload of it sends (upload_complete.txt), worked out by
// hand from the command tables.

#include "link/upload.h"
#include "link/upload_dialog.h"
#include "model/key_registry.h"
#include "model/settings_model.h"
#include "storage/ini.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QFile>
#include <QList>

namespace kvx::test {

// Copies the fixture database into the test's program folder, fills the model from it and
// makes it the open database.
inline void loadUploadDatabase(const TestHome& home) {
    const QString path = home.file(QStringLiteral("upload.dat"));
    QFile::remove(path);
    QFile::copy(fixture(QStringLiteral("commands/upload.dat")), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const IniDocument doc = IniDocument::load(path);
    M.HasRTC = doc.read(QStringLiteral("Version"), QStringLiteral("HasRTC")) == QLatin1String("1");
    for (const KeyElement& e : KeysInWriteOrder(true))
        if (e.key->kind == KeyKind::Setting)
            e.value() = doc.read(QLatin1String(e.key->section), e.keyName());
    M.DatFileName = path;
    M.DatFileLoaded = true;
}

inline QList<QByteArray> completeUploadLines() {
    QFile f(fixture(QStringLiteral("commands/upload_complete.txt")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = f.readAll().split('\n');
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Where an item of a complete upload stands in it, worked out from the plan: a test that
// interrupts inside an item follows the item as settings join it or come before it.
struct PlannedItem {
    int firstLine = 0; // of the serial lines, from 1
    int lines = 0;
    QString lastKeys; // the keys of its last command, without the terminator
};
// The item whose first row is `label`, for element n.
inline PlannedItem plannedItem(const char* label, int n) {
    PlannedItem item;
    item.firstLine = 1;
    for (const UploadStep& s : UploadPlan()) {
        if (s.rows.empty()) continue;
        QList<Command> commands;
        for (const UploadStep::Row& r : s.rows) commands += RenderCommand(*r.row, r.n);
        if (qstrcmp(s.rows.front().row->label, label) == 0 && s.rows.front().n == n) {
            item.lines = int(commands.size());
            item.lastKeys = commands.last().keys;
            return item;
        }
        item.firstLine += int(commands.size());
    }
    return {};
}

// Sets every upload change flag.
inline void setEveryChangeFlag(bool on = true) {
    for (const ChangeFlagInfo& f : ChangeFlagList())
        for (int i = 1; i <= f.dimension; ++i) f.flag(i) = on;
}

// "Name(i)" of every change flag element that is set.
inline QStringList setChangeFlags() {
    QStringList out;
    for (const ChangeFlagInfo& f : ChangeFlagList())
        for (int i = 1; i <= f.dimension; ++i)
            if (f.flag(i))
                out.append(f.dimension == 1 ? QLatin1String(f.name)
                                            : QStringLiteral("%1(%2)").arg(f.name).arg(i));
    return out;
}

// The upload window without widgets: it keeps the progress bar's numbers and nothing else.
class NullView final : public UpdateView {
public:
    void setProgressVisible(bool) override {}
    void setProgressMaximum(int m) override { maximum_ = m; }
    int progressMaximum() const override { return maximum_; }
    void setProgressValue(int v) override { value_ = v; }
    int progressValue() const override { return value_; }
    void setPercentText(const QString&) override {}
    void setRunning(bool) override {}
    void hideWindow() override {}
    WindowPlacement placement() const override { return {}; }
    void setPlacement(const WindowPlacement&) override {}

private:
    int maximum_ = 100;
    int value_ = 0;
};

// The fixture database in DTMF mode: a PTT port and the keys heard on the air.
struct RadioUpload {
    TestHome home;
    ManualClock clock;
    ScriptedUi ui;
    FakePttPort ptt;
    AirRecorder air{&ptt};
    RadioUpload() {
        M = SettingsModel{};
        loadUploadDatabase(home);
        M.ComPort = 0;
    }
};

} // namespace kvx::test
