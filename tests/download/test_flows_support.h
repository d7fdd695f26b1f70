#pragma once
// What the download and import tests share: a stand-in main window that records what the
// flows ask of it, boxes answered by their titles, and a program folder with a fixed clock.

#include "download/flows.h"
#include "model/key_registry.h"
#include "model/seams/interaction.h"
#include "model/settings_model.h"
#include "model/tables/program_init.h"
#include "storage/file_load.h"
#include "storage/file_write.h"
#include "tests/storage/storage_test_util.h"
#include "tests/support/forwarding_ui.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <deque>
#include <functional>

namespace kvx::test {

// The main window as the flows see it.
class FakeShell final : public FlowShell {
public:
    FakeShell() { setFlowShell(this); }
    ~FakeShell() override { setFlowShell(nullptr); }
    FakeShell(const FakeShell&) = delete;
    FakeShell& operator=(const FakeShell&) = delete;

    int fCheckUnappliedChanges() override {
        calls << QStringLiteral("guard");
        return guardResult;
    }
    int mnuFileSaveAs_Click() override {
        calls << QStringLiteral("save as");
        if (saveAsResult == Success) M.DataSaved = true;
        return saveAsResult;
    }
    QString fSelectOpenFile(const QString& filter, const QString& title) override {
        calls << QStringLiteral("open: ") + title;
        filters << filter;
        if (files.empty()) return {};
        const QString f = files.front();
        files.pop_front();
        return f;
    }
    void fUnloadForms() override {
        calls << QStringLiteral("unload");
        if (onUnload) onUnload();
        ClearAllData();
    }
    void AfterDownloadLoad() override {
        calls << QStringLiteral("after load");
        loadedWhenShown = M.DatFileLoaded;
    }

    int guardResult = Success;
    int saveAsResult = Success;
    std::deque<QString> files; // answers of the open dialog, in order; none left = Cancel
    std::function<void()> onUnload;
    QStringList calls;
    QStringList filters;
    bool loadedWhenShown = false;
};

// Answers every box with the answer given for its title, or as the inner interaction does;
// the inner one records them all.
class AnswerByTitle : public ForwardingUi {
public:
    explicit AnswerByTitle(UserInteraction& inner) : ForwardingUi(inner) {}

    void on(const QString& title, Answer a) { answers_[title] = a; }

    Answer messageBox(const MessageBoxRequest& r) override {
        const Answer inner = ForwardingUi::messageBox(r);
        return answers_.value(r.title, inner);
    }

private:
    QHash<QString, Answer> answers_;
};

// Titles the flows and the loader use.
inline const QString RtcTitle = QStringLiteral("Download from RTC");
inline const QString Lx5Title = QStringLiteral("Download from LX5");
inline const QString InfoTitle = QStringLiteral("Download from KD900");
inline const QString WarnTitle = QStringLiteral("Download error");
inline const QString VersionTitle = QStringLiteral("VERSION DIFFERENCE");
inline const QString ReportTitle = QStringLiteral("DAT File Errors");
inline const QString SystemTitle = QStringLiteral("***** KVX SYSTEM ERROR *****");

// The database a run at the rig's clock writes.
inline const QString Stamp = QStringLiteral("20261217_0905");

// Boxes answered by title: the loader's questions No, the option questions as the test sets.
struct FlowAnswers : AnswerByTitle {
    explicit FlowAnswers(UserInteraction& inner) : AnswerByTitle(inner) {
        on(VersionTitle, Answer::No);
        on(ReportTitle, Answer::No);
        on(RtcTitle, Answer::No);
        on(Lx5Title, Answer::No);
    }
};

// The boxes shown, as "title: text", from the n-th on.
inline QStringList BoxesFrom(const ScriptedUi& ui, int first = 0) {
    QStringList out;
    for (int i = first; i < ui.boxes.size(); ++i)
        out << ui.boxes[i].request.title + QStringLiteral(": ") + ui.boxes[i].request.text;
    return out;
}

inline bool OwnerOnly(const QString& path) {
    return QFile::permissions(path) == (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// Writes `config` as a database with the RTC option and firmware "702", as FileWrite does;
// the model then names that file. The link settings stay.
inline int WriteDatabase(const SettingsModel& config, const QString& file) {
    const LinkSettings link = M;
    M = SettingsModel{};
    static_cast<LinkSettings&>(M) = link;
    static_cast<ControllerSettings&>(M) = config;
    M.ProgramVersion = ProgramVersionText();
    M.SupportedFirmwarePrefix = SupportedFirmwarePrefixText();
    M.HasRTC = true;
    M.FirmwareVersion = QStringLiteral("702");
    M.DatFileName = file;
    return FileWrite();
}

// The model a database holding `config` (with the RTC option and firmware "702") loads as:
// what a correct download or import of that configuration ends with. The link settings stay.
inline SettingsModel LoadedForm(const SettingsModel& config, const QString& scratchFile) {
    if (WriteDatabase(config, scratchFile) != Success) return {};
    FileLoad();
    const SettingsModel loaded = M;
    QFile::remove(scratchFile);
    return loaded;
}

// The image holds numbers, not the way they were written: the few settings the known
// configuration writes with a zero in front ("05") come back as the number ("5"). Puts them in
// that form.
inline void AsTheImageHoldsThem(SettingsModel& config) {
    auto plain = [](QString& number) { number = QString::number(number.toInt()); };
    plain(config.DTMFSpeech);
    for (int p = 1; p <= 3; ++p) {
        plain(config.RcvMacroActive[p]);
        plain(config.RcvMacroInactive[p]);
    }
}

// The settings of a database with or without the RTC option whose values differ, as
// "key: got / expected"; the firmware version only when asked.
inline QStringList Differences(SettingsModel got, SettingsModel expected, bool hasRTC,
                               bool firmwareVersion = true) {
    QStringList out;
    for (const KeyElement& e : KeysInWriteOrder(hasRTC)) {
        if (e.key->kind != KeyKind::Setting) continue;
        if (!firmwareVersion && e.key->stem == QByteArrayView("FirmwareVersion")) continue;
        const QString g = e.value(got);
        const QString x = e.value(expected);
        if (g != x) out << e.keyName() + QStringLiteral(": ") + g + QStringLiteral(" / ") + x;
    }
    return out;
}

} // namespace kvx::test
