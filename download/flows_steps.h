#pragma once
// Steps the download and the import share.

#include "model/seams/interaction.h"

#include <QString>
#include <QStringList>

namespace kvx {
struct SettingsModel;
}

namespace kvx::flows {

// Object name in the system error box of both commands.
inline constexpr const char* ObjectName = "KVXMain";

// Paragraphs joined by an empty line.
QString Paragraphs(const QStringList& paragraphs);

// An OK box with the exclamation icon.
void Warn(const QString& title, const QStringList& paragraphs);
// A Yes/No box with the question icon, No the default unless yesIsDefault.
bool AskYes(const QString& title, const QString& text, bool yesIsDefault = false);

// The unapplied-changes guard and, when the model holds unsaved changes, the question whether
// to save first. false: the command stops (guard refused, Cancel, or a Save As that did not
// save).
bool ReadyToReplaceModel(const QString& saveQuestion);

// "yyyymmdd_hhnn" of the current local time, and the database named after it in the program
// folder: "Dwnld_" + stamp + ".dat", or, when something is there already (a run in the same
// minute), the first free name of "Dwnld_" + stamp + "_2.dat", "_3.dat" and so on. A file that
// is there is never written over.
QString DownloadStamp();
QString DownloadDatabase(const QString& stamp);

// The command whose files are checked before it starts.
enum class FlowCommand { Download, Import };

// Whether the command can write its files in the program folder (`names` there; the folder
// itself for the database it will make): true when nothing stands in the way. Otherwise false
// after the "File Write Error" box, which names the file and says why (a read-only folder or
// file, one the program may not write, a folder, device or pipe in its place) and that the
// command did not start. Asked before anything is cleared or sent.
bool ProgramFilesWritable(FlowCommand command, const QStringList& names);

// The settings a main memory image decoded into a model of its own, put in the cleared model.
void TakeDecodedImage(const SettingsModel& decoded);

// The warning after the main memory image could not be decoded (a run-time failure, after the
// system error box).
void ReportEramDecodeError();

// The largest dump file KVX reads, the same limit as a database's: a main memory image is
// about 35 KB, an option board's dump less.
inline constexpr qint64 LargestDumpFile = 4 * 1024 * 1024;
// "It is larger than 4 MB, ...": the words a box gives for a larger one.
QString TooLargeDumpWords();

// FileWrite, the information box, FileLoad and, after a successful load, the main window's
// after-load steps. The database, HasRTC from the user's answer included, appears whole in one
// step or not at all: when it cannot be written the command ends there (FileWrite has told the
// user).
void WriteAndLoad(const QString& stamp);

// A run-time failure trapped in either command.
void ReportTrappedFailure(const QString& procedure);

} // namespace kvx::flows
