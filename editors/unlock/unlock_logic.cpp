/*
 * Takes new port unlock codes, a lock code and a terminator digit from the user, and stores them
 * or sends them to the controller. A table with one row per code ties its texts and keys to the
 * model, so the same loops serve them all. Typed text goes to Entered, an accepted value to
 * Effective, then to the model as a new code, and finally becomes the current code once sent or
 * recorded. Sending goes over the serial port or as DTMF tones by radio, and busy_ keeps the
 * button handlers out meanwhile. The terminator must stay the last item to be sent.
 */
#include "editors/unlock/unlock_logic.h"

#include "link/command_set.h"
#include "link/dtmf.h"
#include "link/dtmf_senders.h"
#include "link/serial.h"
#include "link/tone.h"
#include "model/key_registry.h"
#include "model/seams/clock.h"
#include "model/seams/errors.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/system_error.h"
#include "model/text.h"
#include "model/validators.h"
#include "storage/ini.h"

#include <QScopeGuard>
#include <QStringList>

namespace kvx {

namespace {

const QString UnlockSection = QStringLiteral("Unlock");
const QString ObjectName = QStringLiteral("frmUnlock");

// The accessors return references into the model instead of copies, so a row reads the value of
// the moment and can be written through, although the table itself is const.
std::array<AccessCodeRow, UnlockLogic::ItemCount> makeRows() {
    std::array<AccessCodeRow, UnlockLogic::ItemCount> rows;
    for (int p = 1; p <= 3; ++p) {
        const QString n = QString::number(p);
        // Rows count from 0 and the model's ports from 1, so row 0 is port 1. The lambdas capture
        // p by value because they are called long after the loop has ended.
        rows[p - 1] = {QStringLiteral("NewPortUnlockSet"),
                       p,
                       QStringLiteral("Port ") + n + QStringLiteral(" Unlock"),
                       UnlockLogic::UnlockCode,
                       range::NewPortUnlock,
                       QStringLiteral("Unlock invalid.  Must be between 1 and 8 DTMF characters"),
                       QStringLiteral("Unlock Code Port ") + n,
                       [p]() -> QString& { return M.CurrentPortUnlock[p]; },
                       [p]() -> QString& { return M.NewPortUnlock[p]; },
                       [p]() -> bool& { return M.SendPortUnlock[p]; },
                       RequireKey(u"CurrentPortUnlock").keyName(p),
                       RequireKey(u"NewPortUnlock").keyName(p),
                       NamedCommand::PortUnlock};
    }
    rows[UnlockLogic::LockItem] = {
        QStringLiteral("NewLockSet"),
        0,
        QStringLiteral("Global Lock"),
        UnlockLogic::LockCode,
        range::NewLock,
        QStringLiteral("Lock code invalid.  Must be between 1 and 4 DTMF characters"),
        QStringLiteral("Lock Code"),
        []() -> QString& { return M.Lock; },
        []() -> QString& { return M.NewLock; },
        []() -> bool& { return M.SendLock; },
        RequireKey(u"Lock").keyName(),
        RequireKey(u"NewLock").keyName(),
        NamedCommand::Lock};
    rows[UnlockLogic::TerminatorItem] = {
        QStringLiteral("NewTerminatorSet"),
        0,
        QStringLiteral("Terminator"),
        UnlockLogic::TerminatorCode,
        range::NewTerminator,
        QStringLiteral("Terminator Digit invalid.  Must be a single DTMF character"),
        QStringLiteral("Terminator Code"),
        []() -> QString& { return M.Terminator; },
        []() -> QString& { return M.NewTerminator; },
        []() -> bool& { return M.SendTerminator; },
        RequireKey(u"Terminator").keyName(),
        RequireKey(u"NewTerminator").keyName(),
        NamedCommand::Terminator};
    return rows;
}

// Relies on the port unlock codes coming before LockItem in the item order.
bool isUnlock(int item) {
    return item < UnlockLogic::LockItem;
}

// The element of the item's command: the port of an unlock code, else 1.
int commandElement(int item) {
    return isUnlock(item) ? item + 1 : 1;
}

QString portOf(int item) {
    return QString::number(item + 1);
}

} // namespace

// Built at the first call, key names included, and then shared by every UnlockLogic.
const std::array<AccessCodeRow, UnlockLogic::ItemCount>& UnlockLogic::Rows() {
    static const auto rows = makeRows();
    return rows;
}

UnlockLogic::UnlockLogic(QObject* parent) : QObject(parent) {}

QString UnlockLogic::currentText(int item) const {
    return Rows()[item].current();
}

// Entered holds just the new code, while Effective falls back to the current one: with current 123
// and no new code, Entered is empty and Effective is 123.
void UnlockLogic::LoadUnlockWorkingCopy() {
    for (int i = 0; i < ItemCount; ++i) {
        const AccessCodeRow& row = Rows()[i];
        Entered[i] = row.fresh();
        Effective[i] = row.fresh().isEmpty() ? row.current() : row.fresh();
    }
}

void UnlockLogic::SetUnlockCodesDisplay() {
    for (int i = 0; i < ItemCount; ++i) change(i, Entered[i]);
}

// The order matters: filling the boxes goes through change(), which marks an edit as pending, so
// the mark is cleared afterwards. The last signal then reports the cleared state.
void UnlockLogic::reload() {
    LoadUnlockWorkingCopy();
    SetUnlockCodesDisplay();
    UnlockPendingEdit = -1;
    Q_EMIT displayChanged();
}

void UnlockLogic::Form_Load() {
    reload();
}

// newText_ keeps the text as typed, while Entered gets it trimmed and in capitals, so " 12a "
// becomes "12A". Effective waits for validate.
void UnlockLogic::change(int item, const QString& text) {
    newText_[item] = text;
    Entered[item] = AsciiUpper(TrimBlanks(text));
    UnlockPendingEdit = Rows()[item].pendingCode;
    Q_EMIT displayChanged();
}

// An empty entry is valid and means no new code, so Effective returns to the current one. A
// refused entry leaves Effective as it was and asks for the focus.
bool UnlockLogic::validate(int item) {
    const AccessCodeRow& row = Rows()[item];
    if (Entered[item].isEmpty()) {
        Effective[item] = row.current();
        return true;
    }
    if (IsInvalidDTMFString(Entered[item], row.keys) != Success) {
        MsgBox(row.message, Buttons::OK, Icon::Exclamation, row.title);
        Q_EMIT focusRequested(item);
        return false;
    }
    Effective[item] = Entered[item];
    return true;
}

bool UnlockLogic::conflictFree(int item) {
    if (item == TerminatorItem) return true;
    const QString terminator = Effective[TerminatorItem];
    // The empty terminator must be ruled out first, because contains() is true for an empty string
    // and every code would then conflict.
    if (terminator.isEmpty() || !Effective[item].contains(terminator)) return true;
    if (isUnlock(item))
        MsgBox(QStringLiteral("Port ") + portOf(item) +
                   QStringLiteral(" Unlock Code cannot contain the Terminator Digit'") +
                   AsciiUpper(TrimBlanks(terminator)) + QLatin1Char('\''),
               Buttons::OK, Icon::Exclamation,
               QStringLiteral("Unlock Code and Terminator Conflict"));
    else
        MsgBox(QStringLiteral("Lock Code cannot contain the Terminator Digit"), Buttons::OK,
               Icon::Exclamation, QStringLiteral("Lock Code and Terminator Conflict"));
    Q_EMIT focusRequested(item);
    return false;
}

// conflictFree looks at Effective, so it sees a typed code only once validate has accepted that
// code.
bool UnlockLogic::takeEntered(int item) {
    if (!conflictFree(item)) return false;
    return Entered[item].isEmpty() || validate(item);
}

void UnlockLogic::cmdSend_Click() {
    if (busy_) return;
    for (int i = 0; i < ItemCount; ++i) {
        if (!takeEntered(i)) return;
        const AccessCodeRow& row = Rows()[i];
        // Set afresh for each item on every click, so a flag left over from an earlier attempt
        // does not send a code that has no entry now.
        row.send() = !Entered[i].isEmpty();
        if (row.send()) row.fresh() = Entered[i];
    }
    const QString question = JoinLines(
        {QStringLiteral("Are you connected to the controller (serial mode)/ready to "
                        "transmit updates (DTMF mode) at this time?"),
         QString(),
         QStringLiteral("YES, I am connected/ready to transmit and want to update the "
                        "controller"),
         QStringLiteral("NO, I am not connected/not ready to transmit"),
         QStringLiteral("CANCEL, I do not want to update anything at this time"), QString(),
         QStringLiteral("Do not answer yes if you are not connected/not ready to "
                        "transmit or you risk blocking further updates to the "
                        "controller")});
    if (MsgBox(question, Buttons::YesNoCancel, Icon::Question, QStringLiteral("UPDATE CONTROLLER"),
               3) != Answer::Yes) {
        MsgBox(QStringLiteral("The controller was NOT updated"), Buttons::OK, Icon::Information,
               QStringLiteral("CONTROLLER NOT UPDATED"));
        return;
    }
    // Whatever the outcome, the boxes are then refilled from the model: codes that were sent come
    // back empty, those not sent reappear as new.
    SendCodesToController();
    reload();
}

bool UnlockLogic::dtmfSendable() {
    // A DTMF command ends at the terminator in force when it is played, which is the current
    // one until the new terminator has been sent last; a code holding it cannot be played.
    const QString terminator = M.Terminator;
    // Tests against the current terminator, where conflictFree uses the one about to be in force.
    // With current D, new terminator # and new unlock code 1D2, conflictFree passes but this
    // refuses, before the transmitter is keyed.
    for (int i = 0; i < TerminatorItem; ++i) {
        const AccessCodeRow& row = Rows()[i];
        if (!row.send() || terminator.isEmpty() || !row.fresh().contains(terminator)) continue;
        const QString what =
            isUnlock(i) ? QStringLiteral("Port ") + portOf(i) + QStringLiteral(" Unlock Code")
                        : QStringLiteral("Lock Code");
        MsgBox(what +
                   QStringLiteral(" cannot contain the Terminator Digit in use now, which ends "
                                  "each DTMF command") +
                   QStringLiteral("\r\n\r\n") +
                   QStringLiteral("Send the new Terminator Digit first, then the new ") +
                   (isUnlock(i) ? QStringLiteral("Unlock Code") : QStringLiteral("Lock Code")) +
                   QStringLiteral("\r\n\r\nThe controller was NOT updated"),
               Buttons::OK, Icon::Exclamation,
               isUnlock(i) ? QStringLiteral("Unlock Code and Terminator Conflict")
                           : QStringLiteral("Lock Code and Terminator Conflict"));
        Q_EMIT focusRequested(i);
        return false;
    }
    return true;
}

void UnlockLogic::SendCodesToController() {
    const bool serial = M.ComPort != 0;
    if (!serial && !dtmfSendable()) return;
    busy_ = true;
    Q_EMIT busyChanged(true);
    // Clears busy_ on the early return below as well as at the normal end; left set, it would
    // block every button handler.
    const auto done = qScopeGuard([this] {
        busy_ = false;
        Q_EMIT busyChanged(false);
    });

    if (serial) {
        if (!serialPort().isOpen()) OpenSerialPort();
    } else {
        KeyTransmitter(true);
        Sleep(M.TxTemp);
    }
    if (M.PortError) {
        // The opening primitive has told the user; nothing is sent and no code changes.
        if (serial) {
            if (serialPort().isOpen()) serialPort().close();
        } else {
            KeyTransmitter(false);
        }
        // Cleared so that the test above does not take this failure for one of the next attempt.
        M.PortError = false;
        M.CommError = false;
        return;
    }

    // By radio nothing answers: a key the sound output refused is the sign that the controller
    // did not hear a code, and nothing more is played after it.
    const ToneWatch tones;
    // Item order is sending order: the terminator comes last, so the other codes are still sent
    // under the old one.
    for (int i = 0; i < ItemCount && !tones.refused(); ++i) {
        const AccessCodeRow& row = Rows()[i];
        if (!row.send()) continue;
        if (!sendItem(i)) break; // this one and those after it stay new, to be sent again
        // Settled code by code: if port 1 succeeds and port 2 fails, port 1's code is already
        // current and saved.
        row.send() = false;
        makeCurrent(i, "cmdSend_Click");
        // Lock with the codes the controller holds now: a new lock code or terminator is in
        // force there from the moment it was sent.
        if (!serial) SendLockCode();
    }

    if (serial) {
        if (serialPort().isOpen()) serialPort().close();
    } else {
        // Needed after a break too: sendItem has sent the unlock code by then, and the loop was
        // left before its own SendLockCode.
        if (!tones.refused()) SendLockCode();
        KeyTransmitter(false);
        // Told once the transmitter is off.
        if (tones.refused())
            ShowSoundOutputFailure(ObjectName, QStringLiteral("SendCodesToController"));
    }
    M.CommError = false;
}

// By serial port the rendered command must not be empty, and its first line is sent. By radio an
// unlock code has to go out before the command; the lock code and terminator use port 1 for that.
bool UnlockLogic::sendItem(int item) {
    const AccessCodeRow& row = Rows()[item];
    if (M.ComPort != 0) {
        const QList<Command> line = RenderCommand(row.command, commandElement(item), row.fresh());
        return !line.isEmpty() && SendCommandLine(line.first());
    }
    const ToneWatch tones;
    SendUnlockCode(isUnlock(item) ? item + 1 : 1);
    // The code becomes current only once it has been heard whole.
    return DTMFSend(row.command, commandElement(item), row.fresh()) && !tones.refusedOnceHeard();
}

void UnlockLogic::makeCurrent(int item, const char* procedure) {
    const AccessCodeRow& row = Rows()[item];
    // Copy before clearing, since both are references into the model. The file is written
    // afterwards, and a failed write does not undo the change in the model.
    row.current() = row.fresh();
    row.fresh().clear();
    writeKey(row.currentKey, row.current(), procedure);
    writeKey(row.newKey, QString(), procedure);
}

void UnlockLogic::writeKey(const QString& key, const QString& value, const char* procedure) {
    if (WriteSetting(UnlockSection, key, value, M.DatFileName) == Success) return;
    // The model keeps the code; the next save must not be skipped as if nothing had changed.
    M.DataSaved = false;
    ShowSystemError(KvxError(err::PathFileAccess, QStringLiteral("Path/File access error")),
                    ObjectName, QString::fromLatin1(procedure), key, M.DatFileName);
}

// Keeps the entries as new codes for a later send. Each is written as its turn comes, so a refusal
// at port 3 leaves ports 1 and 2 stored, and without a reload the typed text stays for correction.
void UnlockLogic::cmdSave_Click() {
    if (busy_) return;
    for (int i = 0; i < ItemCount; ++i) {
        if (!takeEntered(i)) return;
        if (Entered[i].isEmpty()) continue;
        const AccessCodeRow& row = Rows()[i];
        row.fresh() = Entered[i];
        writeKey(row.newKey, row.fresh(), "cmdSave_Click");
    }
    reload();
}

void UnlockLogic::cmdRecord_Click() {
    if (busy_) return;
    for (int i = 0; i < ItemCount; ++i) {
        if (Entered[i].isEmpty()) continue;
        // makeCurrent takes its value from the new code, so the entry has to be put there first.
        // Nothing is sent to the controller.
        Rows()[i].fresh() = Entered[i];
        makeCurrent(i, "cmdRecord_Click");
    }
    reload();
}

void UnlockLogic::cmdCancel_Click() {
    if (busy_) return;
    if (MsgBox(QStringLiteral("This will cancel all changes that have not yet been sent to the "
                              "controller\r\n\r\nYES to proceed, NO to continue editing the data"),
               Buttons::YesNo, Icon::Question, QStringLiteral("CANCEL UPDATE")) == Answer::Yes)
        reload();
}

// Returns whether the window may close. Any change() since the last reload counts as pending, even
// if the text was typed back to what it was.
bool UnlockLogic::cmdClose_Click() {
    if (busy_) return false;
    if (UnlockPendingEdit == -1) return true;
    MsgBox(QStringLiteral("You have unapplied changes\r\n\r\nEither apply them or cancel them"),
           Buttons::OK, Icon::Exclamation, QStringLiteral("Unapplied Changes"));
    return false;
}

} // namespace kvx
