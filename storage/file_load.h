#pragma once
// The database loader: reads M.DatFileName into the model, checking the firmware version, the
// RTC and DVR options and every key, logging its findings to error.log and reporting them in
// one box at the end. Success shows only as M.DatFileLoaded = True.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kvx {

// Clears the model, checks the version (the user may abandon the load there), opens and heads
// error.log, settles the RTC and DVR options, rebuilds the macro function list, runs every
// section's key checks, closes the log and shows the report. Never yields. The caller closes
// the editor windows before and shows them again when DatFileLoaded is True. A file that
// exists but cannot be read, or is not a regular file, is refused in one box before anything
// is asked. An answer that cannot be written back into the file holds for this session (one
// box says so) and the load goes on. A run-time failure shows the system error box and the
// "program will now terminate" box, then ends the program through the program-end hook.
void FileLoad();

struct DatabaseKey;

// Whether the load reads and checks the setting `key`: the firmware version before the
// sections, every other setting by a step of a section (load::LoadSections), a row that names
// it or a custom step that loads it.
bool LoadChecks(const DatabaseKey& key);

// The firmware check's words, said alike by the load and by the upload that checks again.
inline constexpr const char* VersionDifferenceTitle = "VERSION DIFFERENCE";
// "This KVX is for Firmware version: " with the supported prefix and "xx".
QString SupportedFirmwareLine();
// The lines that open the box when the database is for another firmware: the supported prefix,
// the database's FirmwareVersion, an empty line and that the two disagree.
QStringList FirmwareMismatchLines();

// The RTC and DVR menus the load ticks and enables; the main window installs its own.
class LoadOptionMenus {
public:
    virtual ~LoadOptionMenus() = default;
    // RTC-YES ticked for true, RTC-NO for false, neither for nullopt.
    virtual void tickRTC(std::optional<bool> hasRTC) = 0;
    virtual void enableRTC() = 0;
    // "Write DVR Track info" ticked for true, "Don't Write DVR Track Info" for false, neither for
    // nullopt.
    virtual void tickDVRWrite(std::optional<bool> write) = 0;
    virtual void enableDVR() = 0;
};
// Installs the menus (not owned); nullptr removes them.
void setLoadOptionMenus(LoadOptionMenus* menus);

// What "the program ends at once" does. The default closes nothing further and exits with
// status 1; tests install their own and the load then simply returns.
void setProgramEnd(std::function<void()> end);
// Ends the program at once, without saving, through that hook: after a failed load, and
// after an unexpected error while erasing the controller's macros over the serial link.
void EndProgram();

} // namespace kvx
