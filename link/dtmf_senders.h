#pragma once
// The commands of the catalogue played as DTMF keys: each command key by key, then the
// terminator. The senders neither key the transmitter nor unlock or lock the controller;
// their caller frames them (see link/dtmf.h). A sender is the catalogue row of its name:
// DTMFSend("DTMFSendTimeOut", 2) plays port 2's time-out timer.

#include "link/command_set.h"

#include <QAnyStringView>
#include <QString>
#include <optional>

namespace kvx {

// Plays the row's commands for element n (port or index). A value that cannot be sent (see
// UnsendableValue) is refused with the "Value Not Sent" box before any key: false. A row that
// is not sent for n plays nothing and is true.
bool DTMFSend(const CommandRow& row, int n = 1, const std::optional<QString>& arg = std::nullopt);
bool DTMFSend(QAnyStringView label, int n = 1, const std::optional<QString>& arg = std::nullopt);
bool DTMFSend(NamedCommand name, int n = 1, const std::optional<QString>& arg = std::nullopt);

// Plays rendered commands without any test: keys, then the terminator, for each.
void PlayCommandKeys(const QList<Command>& commands);

// The senders called by name from outside the upload.
void DTMFSendReset();             // *21999, after a complete upload
void DTMFSendEraseAllMacros();    // *400499
void DTMFSendEraseAll4006();      // *400699
void DTMFSendRcvMacros(int port); // *21131 + active, *21130 + inactive
void DTMFSendPortUnlock(const QString& code);
void DTMFSendLock(const QString& code);
// Plays *9020 + the code unless the code is the terminator in use: that command would end
// before its value, and the controller already holds that terminator.
void DTMFSendTerminator(const QString& code);

// One serial command line: LastCommand := the line, SendStr(line + CR), CheckInput(line).
// True when the controller accepted it.
bool SendCommandLine(const Command& command);

} // namespace kvx
