#pragma once
// A fixed path for the simulator's pseudo-terminal, whose own name changes with every start:
// a symbolic link to the device, made for as long as the simulator runs.

#include <QString>

namespace kd900sim {

class DeviceLink {
public:
    // Makes `path` a symbolic link to `device`. A path that exists is left alone and refused
    // (errorString() says why), unless it is a link to a pseudo-terminal that a killed
    // simulator left there: one that no process holds any more, or `device` itself (the new
    // simulator was given the number the killed one had). That link is replaced.
    DeviceLink(const QString& path, const QString& device);
    // Removes the link, if the path still is the link this object made.
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    bool isMade() const { return made_; }
    QString errorString() const { return error_; }

private:
    QString path_;
    QString device_;
    bool made_ = false;
    QString error_;
};

} // namespace kd900sim
