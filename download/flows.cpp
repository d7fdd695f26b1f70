/*
 * Replaces the configuration in M with one read from the controller, and holds the steps that the
 * import shares. A download passes every refusal and question first, then clears M, dumps the
 * controller's memory to a file and decodes that file into a separate model. Only a complete
 * decode is copied into M; the option boards and the version follow, and the result is written as
 * a new database and loaded back. The dump paths and M are shared state, so the order of the steps
 * matters. Window work goes through the installed FlowShell, or through a headless one when none
 * is installed.
 */
#include "download/flows.h"

#include "download/dump.h"
#include "download/flows_steps.h"
#include "download/load_eram.h"
#include "model/regular_file.h"
#include "model/seams/clock.h"
#include "model/seams/programfolder.h"
#include "model/settings_model.h"
#include "model/system_error.h"
#include "model/text.h"
#include "storage/file_load.h"
#include "storage/file_write.h"
#include "storage/program_settings.h"

#include <memory>

namespace kvx {

QString Memfile;
QString RTCMemfile;
QString APMemfile;

namespace {

// Without a main window: nothing to guard, nothing that could save, the model only cleared.
class HeadlessShell final : public FlowShell {
public:
    int fCheckUnappliedChanges() override { return Success; }
    // Failure makes a Yes to the save question stop the command in ReadyToReplaceModel, so unsaved
    // data is not dropped on the strength of a save that never ran.
    int mnuFileSaveAs_Click() override { return Failure; }
    QString fSelectOpenFile(const QString& filter, const QString& title) override {
        FileChoice c;
        c.filter = filter;
        c.title = title;
        c.hideReadOnly = true;
        c.pathMustExist = true;
        c.fileMustExist = true;
        return ui().chooseOpenFile(c).trimmed();
    }
    void fUnloadForms() override { ClearAllData(); }
    void AfterDownloadLoad() override {}
};

HeadlessShell headlessShell;
FlowShell* installedShell = nullptr;

} // namespace

// Keeps only the pointer: the shell must outlive its installation, or be replaced with nullptr
// before it is destroyed.
void setFlowShell(FlowShell* shell) {
    installedShell = shell;
}

// Chooses at each call, so a shell installed later takes effect at once; a caller should not hold
// on to the reference across setFlowShell().
FlowShell& flowShell() {
    return installedShell ? *installedShell : headlessShell;
}

namespace flows {

QString Paragraphs(const QStringList& paragraphs) {
    return paragraphs.join(CrLf + CrLf);
}

void Warn(const QString& title, const QStringList& paragraphs) {
    MsgBox(Paragraphs(paragraphs), Buttons::OK, Icon::Exclamation, title);
}

// The last MsgBox argument is the default button's position: 1 is Yes, 2 is No. Any answer other
// than Yes counts as a refusal.
bool AskYes(const QString& title, const QString& text, bool yesIsDefault) {
    return MsgBox(text, Buttons::YesNo, Icon::Question, title, yesIsDefault ? 1 : 2) == Answer::Yes;
}

// The guard runs before DataSaved is read, and its refusal needs no message here because the guard
// has shown its own box. With DataSaved set, no question is asked.
bool ReadyToReplaceModel(const QString& saveQuestion) {
    if (flowShell().fCheckUnappliedChanges() != Success) return false;
    if (M.DataSaved) return true;
    const Answer a =
        MsgBox(QStringLiteral("You have not saved your current .DAT file changes.") + CrLf +
                   QStringLiteral("All changes will be lost unless you save the file.") + CrLf +
                   CrLf + saveQuestion,
               Buttons::YesNoCancel, Icon::Exclamation,
               QStringLiteral("UNSAVED CHANGES IN YOUR DAT FILE"));
    if (a == Answer::Cancel) return false;
    // The changes are only safe once Save As has written them; otherwise stay put.
    if (a == Answer::Yes) return flowShell().mnuFileSaveAs_Click() == Success;
    // The answer was No: the command goes on and the unsaved changes are given up.
    return true;
}

// In Qt's format MM is the month and mm the minute, with HH on the 24-hour clock: a run at five
// past two in the afternoon ends in "_1405". The stamp has no seconds, which is why two runs can
// share one.
QString DownloadStamp() {
    return clock().now().toString(QStringLiteral("yyyyMMdd_HHmm"));
}

QString DownloadDatabase(const QString& stamp) {
    const QString name = programFile(QStringLiteral("Dwnld_") + stamp);
    QString path = name + QStringLiteral(".dat");
    // The plain name is tried first, then the suffixes from 2 up. With "Dwnld_S.dat" and
    // "Dwnld_S_2.dat" present, n reaches 3 and "Dwnld_S_3.dat" is returned. The name is only
    // chosen here, not reserved; the file appears when FileWrite runs.
    for (int n = 2; SomethingAt(path); ++n)
        path = name + QLatin1Char('_') + QString::number(n) + QStringLiteral(".dat");
    return path;
}

// WriteRefusal gives an empty text when nothing stands in the way. The first refused name ends the
// check, so the user gets one box even when several files are blocked.
bool ProgramFilesWritable(FlowCommand command, const QStringList& names) {
    for (const QString& name : names) {
        const QString path = programFile(name);
        const QString reason = WriteRefusal(path);
        if (reason.isEmpty()) continue;
        ReportUnwritableFile(
            path, reason,
            command == FlowCommand::Download
                ? QStringLiteral("The download was not started: nothing was sent to the "
                                 "controller, and the open database was not changed.")
                : QStringLiteral("The import was not started: the open database was not "
                                 "changed."));
        return false;
    }
    return true;
}

// Both casts narrow the assignment to the ControllerSettings part. Assigning the whole
// SettingsModel would also overwrite what M holds beyond it with the values of the temporary
// model.
void TakeDecodedImage(const SettingsModel& decoded) {
    static_cast<ControllerSettings&>(M) = static_cast<const ControllerSettings&>(decoded);
}

void ReportEramDecodeError() {
    Warn(QStringLiteral("ERAM Decode Error"),
         {QStringLiteral("An error occurred while decoding the download"),
          QStringLiteral("The data is not complete and is not useable"),
          QStringLiteral("Please try the download again")});
}

// The 4 MB in the text is written out by hand and must change together with LargestDumpFile.
QString TooLargeDumpWords() {
    return QStringLiteral("It is larger than 4 MB, the most KVX reads from a memory dump (a main "
                          "memory image is about 35 KB).");
}

// Needs M complete and M.DatFileName already set. The stamp serves only the message, so it must be
// the one the name was built from; a name ending in "_2" still shows the plain stamp.
void WriteAndLoad(const QString& stamp) {
    if (FileWrite() != Success) return;
    MsgBox(QStringLiteral("Your data has been downloaded and saved to file: ") + CrLf +
               M.DatFileName + CrLf + CrLf + QStringLiteral("where ") + stamp +
               QStringLiteral(" is the date/time of the download in year month day hour minute "
                              "(yyyymmdd_hhmm) format") +
               CrLf + CrLf + QStringLiteral("The data will now be loaded into KVX"),
           Buttons::OK, Icon::Information, QStringLiteral("Download from KD900"));
    FileLoad();
    // The outcome of FileLoad is read from M.DatFileLoaded; after a failed load the shell's
    // after-load steps are skipped.
    if (M.DatFileLoaded) flowShell().AfterDownloadLoad();
}

void ReportTrappedFailure(const QString& procedure) {
    ShowSystemError(QLatin1String(ObjectName), procedure, QString(),
                    QStringLiteral("Error during KD900 download"));
}

} // namespace flows

using namespace flows;

namespace {

const QString Procedure = QStringLiteral("mnuKD900Download_Click");

// What a download writes in the program folder before its database.
const QStringList DownloadFiles = {
    QStringLiteral("download.mem"), QStringLiteral("rtcdownload.mem"),
    QStringLiteral("apdownload.mem"), QStringLiteral("download.era")};

// Decoding is tried only after a successful dump, and a failure of either warns and lets the
// download go on. It runs after TakeDecodedImage, whose assignment could otherwise replace what is
// set here.
void RtcOption() {
    const QString title = QStringLiteral("Download error");
    if (!AskYes(QStringLiteral("Download from RTC"),
                QStringLiteral("Download Complete! Do you have the RTC (Real Time Clock) Option "
                               "installed?"))) {
        M.HasRTC = false;
        return;
    }
    // HasRTC stays set whatever happens to the board's data: the controller has the option.
    M.HasRTC = true;
    if (RTCDownload(RTCMemfile) != Success)
        Warn(title, {QStringLiteral("The RTC Option data could NOT be downloaded"),
                     QStringLiteral("The program will proceed without the RTC Option data")});
    else if (LoadRTCEram(RTCMemfile) != Success)
        Warn(title, {QStringLiteral("An error occurred while decoding the RTC data"),
                     QStringLiteral("The program will proceed without the RTC data")});
}

// Follows the pattern of RtcOption, but a No leaves M untouched: no flag records whether the
// option is present.
void AutopatchOption() {
    const QString title = QStringLiteral("Download error");
    const QString proceed =
        QStringLiteral("The program will proceed without the Autopatch Option data");
    if (!AskYes(QStringLiteral("Download from LX5"),
                QStringLiteral("Download Complete! Do you have the LX5 (Autopatch) Option "
                               "installed?")))
        return;
    if (APDownload(APMemfile) != Success)
        Warn(title, {QStringLiteral("The Autopatch Option data could NOT be downloaded"), proceed});
    else if (LoadAPEram(APMemfile) != Success)
        Warn(title,
             {QStringLiteral("An error occurred while decoding the autopatch data"), proceed});
}

} // namespace

void mnuKD900Download_Click() {
    try {
        if (!ReadyToReplaceModel(QStringLiteral("Do you want to save the current .DAT file before "
                                                "downloading from the controller?")))
            return;
        // ComPort 0 stands for DTMF mode, in which there is no serial link to read the memory
        // over.
        if (M.ComPort == 0) {
            MsgBox(
                QStringLiteral("You may not download from the KD-900 by radio (DTMF Mode)") + CrLf +
                    QStringLiteral("Please connect directly by cable (Serial Port Mode) and "
                                   "try again"),
                Buttons::OK, Icon::Exclamation, QStringLiteral("Unable to download in DTMF Mode"));
            return;
        }
        // Asked while the old configuration is still intact, so a blocked file costs the user
        // nothing. DownloadFiles must name the same files as the paths set below.
        if (!ProgramFilesWritable(FlowCommand::Download, DownloadFiles)) return;
        if (!AskYes(QStringLiteral("Confirm Download"),
                    QStringLiteral("Downloading will cause other operations of the KD-900 to stop "
                                   "until the download is complete. Are you sure you want to do "
                                   "this?"),
                    true))
            return;

        // From here the previous configuration is gone, and a later return leaves M without it.
        // ClearAllData is called again so that the model is cleared whatever the installed shell
        // does.
        flowShell().fUnloadForms();
        ClearAllData();
        M.CancelDownload = false;

        Memfile = programFile(QStringLiteral("download.mem"));
        APMemfile = programFile(QStringLiteral("apdownload.mem"));
        RTCMemfile = programFile(QStringLiteral("rtcdownload.mem"));
        // Taken once, before the transfer: the file name and the closing message agree even if the
        // minute changes meanwhile. DatFileName is set after ClearAllData so that clearing cannot
        // undo it.
        const QString stamp = DownloadStamp();
        M.DatFileName = DownloadDatabase(stamp);

        const QString retry =
            QStringLiteral("Please check your cables and connection to the controller and try "
                           "again");
        if (KD900Download(Memfile) != Success) {
            Warn(QStringLiteral("Download Error"),
                 {QStringLiteral("An error occurred during the download"),
                  QStringLiteral("The download is not complete and is not useable"), retry});
            return;
        }
        // Recorded as soon as the dump succeeds, so the setting names this file even when decoding
        // it fails.
        WriteProgramSetting(ProgramSetting::MemFile, Memfile);

        // Only a whole image is decoded: what came with a line too many or too few is the
        // dump's fault, which another try may mend.
        const auto decoded = std::make_unique<SettingsModel>();
        QString fault;
        EramFault kind = EramFault::None;
        // The kind of fault picks the advice: NoImage suggests checking the cables and trying
        // again, BadField gives the fault without that advice, and anything else gets the general
        // decode warning. All three return before M receives any decoded setting.
        if (LoadEram(Memfile, *decoded, fault, &kind) != Success) {
            if (kind == EramFault::NoImage)
                Warn(QStringLiteral("Download Error"),
                     {QStringLiteral("An error occurred during the download"),
                      QStringLiteral("The memory image the controller sent is not useable. ") +
                          fault,
                      retry});
            else if (kind == EramFault::BadField)
                Warn(QStringLiteral("Download error"),
                     {QStringLiteral("An error occurred while decoding the download"), fault,
                      QStringLiteral("The download is not complete and is not useable")});
            else
                ReportEramDecodeError();
            return;
        }
        TakeDecodedImage(*decoded);
        M.DownloadMode = true;

        RtcOption();
        AutopatchOption();
        // A controller that does not answer leaves the version empty; the loader asks for it.
        VersionDownload();

        // Comes last because FileLoad reads back what FileWrite stored: the option data and
        // version must be in M by now to reach the database.
        WriteAndLoad(stamp);
    } catch (...) {
        ReportTrappedFailure(Procedure);
    }
}

} // namespace kvx
