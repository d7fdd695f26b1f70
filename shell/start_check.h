#pragma once
// The check the program makes of its own tables as it starts, before its first window: every
// table that joins names (key stems, settings, change flags, command rows) is built, so that a
// misspelt name stops the program at once, with an error that names it, instead of failing at
// some later load, upload or dialog.

#include "model/key_registry.h"

#include <functional>
#include <vector>

namespace kvx {

// Builds the tables: the load checks' key stems and the ranges they take from the settings
// (load::CheckDeclaredBounds), the command catalogue (the settings and flags its templates
// name, each row's place in the upload and the rows the program sends by name), the memory
// image's layout, the program's settings keys and the editors' tables (CheckEditorTables),
// then holds every setting against its places (CheckSettingPlaces).
// Throws the first KvxError.
void CheckProgramTables();

// Builds each editor's logic, not its window: its field table (each row with its setting, each
// text box with a pending-edit code of its own, the rows its constructor finds by name) and the
// names it declares (each field name has a row of its kind, each control it governs is
// declared). Whether a window has a control of each name it binds or governs is checked as the
// window is built and loaded. Throws the first KvxError.
void CheckEditorTables();

// Where the program keeps each setting of the key registry besides the registry itself: its
// load check, the command rows that send it, the memory image's fields that feed each of its
// elements and the editors' controls that edit it. A setting no command sends, an element the
// image does not carry, or a setting no editor's control edits (edited otherwise), is listed
// with the reason.
struct SettingPlaces {
    std::function<bool(const DatabaseKey&)> loaded;
    std::function<bool(const DatabaseKey&)> sent;
    std::vector<SettingReason> notSent;
    std::function<bool(const DatabaseKey&, int element)> inImage;
    std::vector<SettingReason> outsideImage;
    std::function<bool(const DatabaseKey&)> edited;
    std::vector<SettingReason> editedOtherwise;
};
// The program's own: LoadChecks, CommandsSend with SettingsNotSent, ImageFeeds with
// SettingsOutsideTheImage, EditorsEdit with SettingsEditedOtherwise.
SettingPlaces ProgramSettingPlaces();

// Whether a row of an editor's field table (of the list of editors, KVX_EDITORS) with a control
// of its own edits the setting `key`; a value row, which has none, does not count.
bool EditorsEdit(const DatabaseKey& key);

// Holds every setting of the registry against its places: a setting without its load check,
// without a command row and not listed as not sent, with an element that has no field of the
// image and is not listed as outside it, or without an editor's control and not listed as
// edited otherwise, is a KvxError naming the setting (and the element) and the place; so is a
// setting listed as left out of a place that has it, or a listed name that is no setting.
void CheckSettingPlaces(const SettingPlaces& places = ProgramSettingPlaces());

// Runs `check`; when it throws, says why on stderr and in the system error box and returns
// false, and the program then ends.
bool TablesHoldAtStart(const std::function<void()>& check = CheckProgramTables);

} // namespace kvx
