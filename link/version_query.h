#pragma once
// The controller's firmware version over the serial link: the query line (the catalogue's
// NamedCommand::GetVersion, "1GetVersion"), then the reply gathered across reads until its
// "+". The upload menu asks it before the upload window opens and the download after the
// option boards; each opens the port and runs the serial timer around it and says what a
// time-out means.

#include <QString>
#include <functional>

namespace kvx {

// How a caller runs the query.
struct VersionQueryWay {
    // A "+" or line end before the version is the late answer to a line sent before the
    // query (the download's lock line), not the end of an empty version.
    bool skipLateAnswer = false;
    // Run after each pass that did not bring the "+" (the download's "OK").
    std::function<void()> acknowledge;
    // The step under way, kept here for a trapped failure's box; nullptr: none kept.
    QString* step = nullptr;
};

// Writes the query to the open port and polls for the reply, yielding once a pass, until the
// serial timer (which the caller runs) has counted 4 ticks. True: M.FirmwareVersion holds
// the version. False: no "+" came in time; nothing is shown and M.FirmwareVersion is as it
// was. Throws KvxError when the port is closed or fails.
bool QueryFirmwareVersion(const VersionQueryWay& way = {});

// The reply to the version query: the text before the first "+", without CR and LF.
QString FirmwareVersionFromReply(const QString& reply);

} // namespace kvx
