#include "model/error_log.h"

#include "model/regular_file.h"
#include "model/seams/clock.h"
#include "model/seams/errors.h"
#include "model/settings_model.h"
#include "model/text.h"

#include <QFileInfo>
#include <cerrno>
#include <optional>

namespace kvx {

namespace {

// The log of the load under way, kept in memory until the load closes it and then written
// whole in place of the last one: a program stopped during a load leaves the last log as it
// was, never one cut short.
std::optional<QByteArray> logText;
QString logPath;

[[noreturn]] void cannotWrite(const QString& path, const QString& why) {
    throw KvxError(err::PathFileAccess, QStringLiteral("Path/File access error: ") + path +
                                            QStringLiteral(" (") + why + QLatin1Char(')'));
}

// Writing to a log the load has not opened is a fault of the caller.
void requireOpen() {
    if (!logText)
        throw KvxError(err::BadFileNameOrNumber, QStringLiteral("Bad file name or number"));
}

void append(const QString& lines) {
    requireOpen();
    logText->append(ToLatin1(lines));
}

} // namespace

void OpenErrorLog() {
    logText.reset();
    // A pipe would hold the load until someone reads it, and a folder cannot take the log:
    // both are refused as the load begins, and so is a log without a folder to go in.
    if (IsNonRegularFile(M.ErrorLogPath)) throw NotRegularFileError(M.ErrorLogPath);
    if (!QFileInfo(QFileInfo(M.ErrorLogPath).absolutePath()).isDir())
        cannotWrite(M.ErrorLogPath, SystemReason(ENOENT));
    logPath = M.ErrorLogPath;
    logText.emplace();
}

bool CloseErrorLog(QString* why) {
    if (!logText) return true;
    const QByteArray text = *std::move(logText);
    logText.reset();
    return ReplaceFileContent(logPath, text, why);
}

bool IsErrorLogOpen() {
    return logText.has_value();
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
