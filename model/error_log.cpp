#include "model/error_log.h"

#include "model/regular_file.h"
#include "model/seams/clock.h"
#include "model/seams/errors.h"
#include "model/seams/programfolder.h"
#include "model/settings_model.h"
#include "model/text.h"

#include <QFile>
#include <memory>

namespace kvx {

namespace {

std::unique_ptr<QFile> logFile;

void createLog() {
    // Created owner-only and never opened when something other than a regular file stands
    // there: a pipe would hold the load until someone reads it.
    auto f = std::make_unique<QFile>();
    const FileOpen opened = OpenRegularForWriting(*f, M.ErrorLogPath);
    if (opened == FileOpen::NotRegular) throw NotRegularFileError(M.ErrorLogPath);
    if (opened != FileOpen::Opened)
        throw KvxError(err::PathFileAccess,
                       QStringLiteral("Path/File access error: ") + M.ErrorLogPath);
    logFile = std::move(f);
}

// Writing to a log the load has not opened is a fault of the caller.
void requireOpen() {
    if (!logFile)
        throw KvxError(err::BadFileNameOrNumber, QStringLiteral("Bad file name or number"));
}

void append(const QString& lines) {
    requireOpen();
    const QByteArray bytes = ToLatin1(lines);
    if (logFile->write(bytes) != bytes.size() || !logFile->flush())
        throw KvxError(err::DeviceIO, QStringLiteral("Device I/O error: ") + logFile->fileName());
}

} // namespace

void OpenErrorLog() {
    CloseErrorLog();
    createLog();
}

void CloseErrorLog() {
    logFile.reset();
}

bool IsErrorLogOpen() {
    return logFile != nullptr;
}

void WriteLogHeader() {
    append(QStringLiteral("RESULTS OF dat EDIT/VALIDATION") + CrLf +
           (M.DownloadMode ? QStringLiteral("Download from controller into file: ")
                           : QStringLiteral("Load of file: ")) +
           M.DatFileName + CrLf + QStringLiteral("Initiated at: ") +
           clock().now().toString(QStringLiteral("yyyyMMdd HHmm")) + CrLf);
}

void WriteErrorLog(const QString& message, int severity) {
    requireOpen();
    // Someone removed the log while the load ran: start a new one rather than write into
    // a file nobody can see.
    if (!QFile::exists(programFile(QStringLiteral("error.log")))) createLog();
    QString block = CrLf + QString(42, u'*') + CrLf;
    if (severity == LogWarning) block += QStringLiteral("WARNING ONLY") + CrLf;
    block += message + CrLf;
    append(block);
    if (severity == LogWarning)
        M.WarningFound = true;
    else
        M.ErrorFound = true;
}

} // namespace kvx
