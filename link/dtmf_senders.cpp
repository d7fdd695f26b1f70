/*
 * Turns catalogue rows into DTMF keys, or one rendered command into a serial exchange. DTMFSend
 * renders the row's whole command list and tests it before the first key, so a refused value
 * leaves no command half played. The named wrappers end in that same path, passing a port as the
 * element or a code as the argument.
 */
#include "link/dtmf_senders.h"

#include "link/dtmf.h"
#include "link/serial.h"
#include "model/settings_model.h"

namespace kvx {

void PlayCommandKeys(const QList<Command>& commands) {
    for (const Command& c : commands) {
        // A command without keys gets no terminator either.
        if (!c.hasKeys) continue;
        for (QChar k : c.keys) PlayDTMFDigit(QString(k));
        PlayDTMFDigit(M.Terminator);
    }
}

bool DTMFSend(const CommandRow& row, int n, const std::optional<QString>& arg) {
    const QList<Command> commands = RenderCommand(row, n, arg);
    const QString problem = UnsendableValue(row, commands, M.Terminator);
    if (!problem.isEmpty()) {
        ShowUnsendableValue(problem);
        return false;
    }
    // first() needs a non-empty list, so isEmpty() is tested before it; value(0) gives an empty
    // Value when the command carries none.
    if (row.named == NamedCommand::Terminator && !commands.isEmpty() &&
        commands.first().values.value(0).text == M.Terminator)
        return true;
    PlayCommandKeys(commands);
    return true;
}

bool DTMFSend(QAnyStringView label, int n, const std::optional<QString>& arg) {
    return DTMFSend(CommandNamed(label), n, arg);
}

bool DTMFSend(NamedCommand name, int n, const std::optional<QString>& arg) {
    return DTMFSend(CommandNamed(name), n, arg);
}

void DTMFSendReset() {
    DTMFSend(NamedCommand::Reset);
}
void DTMFSendEraseAllMacros() {
    DTMFSend(NamedCommand::EraseAllMacros);
}
void DTMFSendEraseAll4006() {
    DTMFSend(NamedCommand::EraseAll4006);
}
void DTMFSendRcvMacros(int port) {
    DTMFSend(NamedCommand::RcvMacros, port);
}
void DTMFSendPortUnlock(const QString& code) {
    DTMFSend(NamedCommand::PortUnlock, 1, code);
}
void DTMFSendLock(const QString& code) {
    DTMFSend(NamedCommand::Lock, 1, code);
}
void DTMFSendTerminator(const QString& code) {
    DTMFSend(NamedCommand::Terminator, 1, code);
}

bool SendCommandLine(const Command& command) {
    const QString line = command.line();
    M.LastCommand = line;
    SendStr(line + QLatin1Char('\r'));
    CheckInput(line);
    // CheckInput's verdict is read from the shared M.CommError.
    return !M.CommError;
}

} // namespace kvx
