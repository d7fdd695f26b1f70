#include "link/dtmf_senders.h"

#include "link/dtmf.h"
#include "link/serial.h"
#include "model/settings_model.h"

namespace kvx {

namespace {

bool isTerminatorCommand(const CommandRow& row) {
    return &row == &CommandNamed(u"DTMFSendTerminator");
}

} // namespace

void PlayCommandKeys(const QList<Command>& commands) {
    for (const Command& c : commands) {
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
    if (isTerminatorCommand(row) && !commands.isEmpty() &&
        commands.first().values.value(0).text == M.Terminator)
        return true;
    PlayCommandKeys(commands);
    return true;
}

bool DTMFSend(QAnyStringView label, int n, const std::optional<QString>& arg) {
    return DTMFSend(CommandNamed(label), n, arg);
}

void DTMFSendReset() {
    DTMFSend("DTMFSendReset");
}
void DTMFSendEraseAllMacros() {
    DTMFSend("DTMFSendEraseAllMacros");
}
void DTMFSendEraseAll4006() {
    DTMFSend("DTMFSendEraseAll4006");
}
void DTMFSendRcvMacros(int port) {
    DTMFSend("DTMFSendRcvMacros", port);
}
void DTMFSendPortUnlock(const QString& code) {
    DTMFSend("DTMFSendPortUnlock", 1, code);
}
void DTMFSendLock(const QString& code) {
    DTMFSend("DTMFSendLock", 1, code);
}
void DTMFSendTerminator(const QString& code) {
    DTMFSend("DTMFSendTerminator", 1, code);
}

bool SendCommandLine(const Command& command) {
    const QString line = command.line();
    M.LastCommand = line;
    SendStr(line + QLatin1Char('\r'));
    CheckInput(line);
    return !M.CommError;
}

} // namespace kvx
