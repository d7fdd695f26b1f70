#include "model/error_log.h"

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
    auto f = std::make_unique<QFile>(M.ErrorLogPath);
    if (M.ErrorLogPath.isEmpty() || !f->open(QIODevice::WriteOnly | QIODevice::Truncate,
                                             QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw KvxError(err::PathFileAccess,
                       QStringLiteral("Path/File access error: ") + M.ErrorLogPath);
    // An older log may have been made readable by others; this one is not.
    f->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
    const QString crlf = QStringLiteral("\r\n");
    append(QStringLiteral("RESULTS OF dat EDIT/VALIDATION") + crlf +
           (M.DownloadMode ? QStringLiteral("Download from controller into file: ")
                           : QStringLiteral("Load of file: ")) +
           M.DatFileName + crlf + QStringLiteral("Initiated at: ") +
           clock().now().toString(QStringLiteral("yyyyMMdd HHmm")) + crlf);
}

void WriteErrorLog(const QString& message, int severity) {
    requireOpen();
    // Someone removed the log while the load ran: start a new one rather than write into
    // a file nobody can see.
    if (!QFile::exists(programFile(QStringLiteral("error.log")))) createLog();
    const QString crlf = QStringLiteral("\r\n");
    QString block = crlf + QString(42, u'*') + crlf;
    if (severity == LogWarning) block += QStringLiteral("WARNING ONLY") + crlf;
    block += message + crlf;
    append(block);
    if (severity == LogWarning)
        M.WarningFound = true;
    else
        M.ErrorFound = true;
}

} // namespace kvx
