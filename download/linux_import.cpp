#include "download/linux_import.h"

#include "download/dump.h"
#include "download/eram_layout.h"
#include "download/flows.h"
#include "download/flows_steps.h"
#include "download/image_lines.h"
#include "download/load_eram.h"
#include "model/regular_file.h"
#include "model/seams/errors.h"
#include "model/settings_model.h"
#include "model/system_error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

namespace kvx {

namespace {

constexpr qint64 ChunkSize = 64 * 1024;
const QString Procedure = QStringLiteral("mnuImportLinux_Click");
const QString MemFilter = QStringLiteral("Linux Memory Download (*.mem)|*.mem|All files (*.*)|*.*");

[[noreturn]] void FileAccessError() {
    throw KvxError(err::PathFileAccess, QStringLiteral("Path/File access error"));
}

} // namespace

QString convert_Linux(const QString& FileName) {
    const QString newName = FileName + QStringLiteral(".win");
    try {
        QFile in;
        RequireOpened(OpenRegularForReading(in, FileName), FileName);
        // The copy replaces only a file, never a folder, device or pipe of that name.
        if (IsNonRegularFile(newName)) throw NotRegularFileError(newName);
        QSaveFile out(newName);
        if (!out.open(QIODevice::WriteOnly)) FileAccessError();
        // The dumps hold access codes.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        char last = 0;
        bool empty = true;
        QByteArray converted;
        for (;;) {
            const QByteArray chunk = in.read(ChunkSize);
            if (chunk.isEmpty()) break;
            converted.clear();
            converted.reserve(chunk.size() + chunk.size() / 4);
            for (const char c : chunk) {
                if (c == '\n' && last != '\r') converted += '\r';
                converted += c;
                last = c;
            }
            empty = false;
            if (out.write(converted) != converted.size()) FileAccessError();
        }
        if (in.error() != QFileDevice::NoError)
            throw KvxError(err::DeviceIO, QStringLiteral("Device I/O error"));
        if (!empty && last != '\n' && last != '\r' && out.write("\r\n", 2) != 2) FileAccessError();
        if (!out.commit()) FileAccessError();
        return newName;
    } catch (...) {
        ShowSystemError(QLatin1String(flows::ObjectName), QStringLiteral("convert_Linux"),
                        QString(),
                        QStringLiteral("Error while converting file ") + FileName +
                            QStringLiteral(" from Linux to Windows"));
        return {};
    }
}

namespace {

// The box that refuses a chosen file. `file` names it as the texts do ("Linux RTC mem file").
void Refuse(const QString& path, const QString& file, const QString& reason,
            const QStringList& after) {
    flows::Warn(QStringLiteral("Download error"),
                QStringList{QStringLiteral("The ") + file +
                                QStringLiteral(" cannot be imported:\r\n") + path,
                            reason} +
                    after);
}

// A chosen file that is a folder, a device or a pipe, or larger than any dump, is refused
// before anything reads it.
bool RefusedUnread(const QString& path, const QString& file, const QStringList& after) {
    QString reason;
    if (IsNonRegularFile(path))
        reason = QStringLiteral("It is ") + NotRegularFileWords() + QLatin1Char('.');
    else if (QFileInfo(path).size() > flows::LargestDumpFile)
        reason = flows::TooLargeDumpWords();
    else
        return false;
    Refuse(path, file, reason, after);
    return true;
}

// One option board's dump: asked for, converted and decoded; each way it can go missing only
// warns. `name` is the board as the texts call it ("RTC", "AP").
void ImportOptionDump(const QString& name, QString& dumpPath, int (*decode)(const QString&)) {
    const QString title = QStringLiteral("Download error");
    const QString proceed = QStringLiteral("The program will proceed without the ") + name +
                            QStringLiteral(" Option data");
    const QString chosen =
        flowShell().fSelectOpenFile(MemFilter, QStringLiteral("Open Linux KD-900 ") + name +
                                                   QStringLiteral(" memory download file"));
    if (chosen.isEmpty()) {
        flows::Warn(title, {QStringLiteral("The Linux ") + name +
                                QStringLiteral(" mem file was not selected"),
                            proceed});
        return;
    }
    if (RefusedUnread(chosen, QStringLiteral("Linux ") + name + QStringLiteral(" mem file"),
                      {proceed}))
        return;
    dumpPath = convert_Linux(chosen);
    if (dumpPath.isEmpty()) {
        flows::Warn(
            title, {QStringLiteral("The Linux ") + name + QStringLiteral(" mem file was not found"),
                    proceed});
        return;
    }
    if (decode(dumpPath) != Success)
        flows::Warn(title, {QStringLiteral("An error occurred while decoding the ") + name +
                                QStringLiteral(" data"),
                            QStringLiteral("The program will proceed without the ") + name +
                                QStringLiteral(" data")});
}

} // namespace

void mnuImportLinux_Click() {
    using namespace flows;
    try {
        if (!ReadyToReplaceModel(QStringLiteral("Do you want to save the current .DAT file before "
                                                "opening a different .DAT file?")))
            return;
        if (!ProgramFilesWritable(FlowCommand::Import, {QStringLiteral("download.era")})) return;
        const QString chosen = flowShell().fSelectOpenFile(
            MemFilter, QStringLiteral("Open Linux KD-900 memory download file"));
        if (chosen.isEmpty()) {
            Beep();
            return;
        }
        // The image is decoded into a model of its own while the loaded configuration is still
        // there, and takes its place only once the whole of it has been decoded: a file that is
        // no image, an image with a line lost, added or repeated (which would shift every value
        // after it into the wrong setting) and one with a field that cannot be decoded are
        // refused with the open database as it was.
        if (RefusedUnread(chosen, QStringLiteral("Linux mem file"), {})) return;
        const auto decoded = std::make_unique<SettingsModel>();
        if (QString fault; LoadEram(chosen, *decoded, fault) != Success) {
            if (fault.isEmpty())
                ReportEramDecodeError();
            else
                Refuse(chosen, QStringLiteral("Linux mem file"), fault, {});
            return;
        }
        // The main image is decoded as chosen, whatever its line ends.
        Memfile = chosen;

        flowShell().fUnloadForms();
        ClearAllData();
        TakeDecodedImage(*decoded);
        const QString stamp = DownloadStamp();
        M.DatFileName = DownloadDatabase(stamp);
        M.DownloadMode = true;

        if (AskYes(QStringLiteral("Download from RTC"),
                   QStringLiteral("Do you have the RTC (Real Time Clock) Option installed?"))) {
            M.HasRTC = true;
            ImportOptionDump(QStringLiteral("RTC"), RTCMemfile, LoadRTCEram);
        } else {
            M.HasRTC = false;
        }
        if (AskYes(QStringLiteral("Download from LX5"),
                   QStringLiteral("Do you have the LX5 (Autopatch) Option installed?")))
            ImportOptionDump(QStringLiteral("AP"), APMemfile, LoadAPEram);

        // Nothing was asked of the controller: the version stays empty for the loader to ask.
        WriteAndLoad(stamp);
    } catch (...) {
        ReportTrappedFailure(Procedure);
    }
}

} // namespace kvx
