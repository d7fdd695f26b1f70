/*
 * Decides whether the upload window may open. The checks run from cheap to costly: a loaded
 * database, unapplied changes, the database's version mark, and over serial the controller's own
 * answer; the first one that fails ends the attempt. The database check has to come before the
 * query, because both use M.FirmwareVersion and the query overwrites it with the controller's
 * reply. Whatever happens, the serial timer is stopped and its count cleared at the end.
 */
#include "link/upload_entry.h"

#include "link/serial.h"
#include "link/serial_timers.h"
#include "link/version_query.h"
#include "model/seams/clock.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/settings_model.h"
#include "model/system_error.h"
#include "model/text.h"
#include "storage/file_load.h"
#include "storage/ini.h"

#include <QStringList>

namespace kvx {
namespace {

// A version mark in the open database; a write that cannot be made is told, not hidden.
void writeVersion(const QString& key, const QString& value) {
    // A failed write only produces the box; the caller carries on as if the mark had been stored.
    if (WriteSetting(QStringLiteral("Version"), key, value, M.DatFileName) != Success)
        MsgBox(
            JoinLines({QStringLiteral("The version mark could not be written to"), M.DatFileName}),
            Buttons::OK, Icon::Exclamation, QStringLiteral("Database Not Updated"));
}

const QString ProceedAnyway =
    QStringLiteral("Do you wish to proceed anyway? (if you do, your dat file will be updated with "
                   "this version number)");

// The database's own firmware check; false stops the upload.
bool databaseVersionAccepted() {
    // Only a version that is present and lacks the supported prefix is questioned here; an empty
    // one falls to the next test, so at most one of the two questions appears. Answering No leaves
    // the database as it is.
    if (!M.FirmwareVersion.isEmpty() && !M.FirmwareVersion.startsWith(M.SupportedFirmwarePrefix)) {
        const Answer a = MsgBox(
            JoinLines(FirmwareMismatchLines() +
                      QStringList{QStringLiteral("Uploading the DAT file with this version of the "
                                                 "KVX could create errors in your controller"),
                                  QString(), ProceedAnyway, QStringLiteral("YES to proceed"),
                                  QStringLiteral("NO to cancel upload")}),
            Buttons::YesNo, Icon::Critical, QLatin1String(VersionDifferenceTitle), 2);
        if (a != Answer::Yes) return false;
        writeVersion(QStringLiteral("FirmwareVersion"), QStringLiteral("701"));
        writeVersion(QStringLiteral("KVXVersion"), QStringLiteral("7.01"));
    }
    if (M.FirmwareVersion.isEmpty()) {
        const Answer a = MsgBox(
            JoinLines({QStringLiteral("The Firmware version is not defined"),
                       SupportedFirmwareLine(), QString(),
                       QStringLiteral("Uploading a DAT file for one version of the firmware with "
                                      "KVX for a different version can create errors in your "
                                      "data"),
                       QString(), ProceedAnyway, QStringLiteral("YES to proceed"),
                       QStringLiteral("NO to cancel upload")}),
            Buttons::YesNo, Icon::Question, QLatin1String(VersionDifferenceTitle), 2);
        if (a != Answer::Yes) {
            writeVersion(QStringLiteral("KVXVersion"), QStringLiteral("7.01"));
            return false;
        }
        // Only the KVXVersion mark is written on this path; the missing firmware version itself
        // stays undefined in the model.
        writeVersion(QStringLiteral("KVXVersion"), QStringLiteral("7.02"));
    }
    return true;
}

// Only Answered lets the caller go on. TimedOut has already been shown to the user, while
// PortFailed returns without a box of its own.
enum class VersionAnswer { Answered, TimedOut, PortFailed };

// Asks the controller for its firmware version; on an answer FirmwareVersion holds it. The port
// is closed after the answer and after a time-out.
VersionAnswer queryFirmwareVersion() {
    if (!serialPort().isOpen()) OpenSerialPort();
    if (M.PortError) return VersionAnswer::PortFailed;
    Sleep(100);
    serialTimers().setSerialTimerEnabled(true);
    // QueryFirmwareVersion gives up at 4 ticks, so the count must start from 0; a leftover 4 would
    // end the poll on its first pass without a "+".
    M.SerialTimerTicks = 0;
    const bool answered = QueryFirmwareVersion();
    if (!answered)
        MsgBox(QStringLiteral("Unable to establish connection with controller. Please check "
                              "serial connection and press OK to continue."),
               Buttons::OK, Icon::None, QStringLiteral("Serial Timeout"));
    // Closed on both outcomes. If the query throws instead, this line is skipped and the handler
    // in mnuKD900Upload_Click closes the port.
    serialPort().close();
    return answered ? VersionAnswer::Answered : VersionAnswer::TimedOut;
}

} // namespace

void mnuKD900Upload_Click(const UploadEntryHooks& hooks) {
    try {
        if (!M.DatFileLoaded) {
            MsgBox(QStringLiteral("You do not have a DAT file open to be loaded to the controller"),
                   Buttons::OK, Icon::Exclamation, QStringLiteral("Controller Update Error"));
        } else if ((hooks.checkUnappliedChanges && hooks.checkUnappliedChanges() != 0) ||
                   !databaseVersionAccepted()) {
            // stopped by the user
        } else if (M.ComPort == 0) {
            // ComPort 0 means radio, so the window opens without asking the controller.
            if (hooks.showUpdate) hooks.showUpdate();
        } else if (queryFirmwareVersion() == VersionAnswer::Answered) {
            // The version is compared as a plain number: "702" passes, while "701" is refused and
            // shown as 7.01, its first digit, a point and its last two digits.
            if (ValClamped(M.FirmwareVersion, 0, DigitsValueCap) >= 702) {
                if (hooks.showUpdate) hooks.showUpdate();
            } else {
                MsgBox(QStringLiteral("The firmware version installed in your KD900 is ") +
                           M.FirmwareVersion.left(1) + QLatin1Char('.') +
                           M.FirmwareVersion.right(2) +
                           QStringLiteral(" This version KVX is not compatible - Firmware Version "
                                          "must be 7.02 or later."),
                       Buttons::OK, Icon::Information);
            }
        }
    } catch (...) {
        ShowSystemError(QStringLiteral("KVXMain"), QStringLiteral("mnuKD900Upload_Click"));
        if (serialPort().isOpen()) serialPort().close();
    }
    // queryFirmwareVersion starts the timer but does not stop it. This line does so on every path,
    // after a modal showUpdate has returned and after a trapped exception too.
    serialTimers().setSerialTimerEnabled(false);
    M.SerialTimerTicks = 0;
}

} // namespace kvx
