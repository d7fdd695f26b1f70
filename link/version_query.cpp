/*
 * Sends the version query and collects the answer piece by piece until its "+" arrives or the
 * caller's timer runs out. The loop depends on M.SerialTimerTicks advancing while it yields, so a
 * caller that does not run the timer would wait without limit for a silent controller.
 */
#include "link/version_query.h"

#include "link/command_set.h"
#include "link/serial.h"
#include "model/seams/clock.h"
#include "model/seams/errors.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/settings_model.h"
#include "model/text.h"

namespace kvx {
namespace {

void at(const VersionQueryWay& way, const char* step) {
    if (way.step) *way.step = QLatin1String(step);
}

} // namespace

// "702+" followed by CR and LF gives "702"; text without a "+" is kept whole apart from its line
// ends.
QString FirmwareVersionFromReply(const QString& reply) {
    return reply.section(QLatin1Char('+'), 0, 0)
        .remove(QLatin1Char('\r'))
        .remove(QLatin1Char('\n'));
}

bool QueryFirmwareVersion(const VersionQueryWay& way) {
    at(way, "Send version query command");
    SerialPort& port = serialPort();
    if (!port.isOpen()) throw KvxError(err::PortNotOpen, QStringLiteral("Port not open"));
    DiscardInput(); // an earlier "+" must not pass for the version's end
    const Command query = RenderCommand(NamedCommand::GetVersion).first();
    if (!port.write(ToLatin1(query.line() + QLatin1Char('\r'))))
        throw KvxError(err::DeviceIO, QStringLiteral("Device I/O error"));
    Sleep(100);
    // The reply may come in pieces: they are gathered until the "+" is in.
    QString reply;
    for (;;) {
        at(way, "Get buffer contents");
        reply += ReadInput(PollSliceMs);
        at(way, "Test buffer contents");
        // Filtered over all the text gathered so far, since a late answer may itself arrive in
        // pieces.
        if (way.skipLateAnswer) reply = WithoutLateAnswers(reply);
        if (reply.contains(QLatin1Char('+'))) break;
        DoEvents();
        at(way, "Test download timer");
        // Tested after the "+", so a reply completed on the last tick still counts.
        if (M.SerialTimerTicks >= 4) return false;
        if (way.acknowledge) {
            at(way, "ACK to controller");
            way.acknowledge();
        }
    }
    Sleep(100);
    M.FirmwareVersion = FirmwareVersionFromReply(reply);
    return true;
}

} // namespace kvx
