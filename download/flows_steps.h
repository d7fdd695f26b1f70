#pragma once
// Steps the download and the import share.

#include "model/seams/interaction.h"

#include <QString>
#include <QStringList>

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
// folder.
QString DownloadStamp();
QString DownloadDatabase(const QString& stamp);

// The warning after the main memory image could not be decoded.
void ReportEramDecodeError();

// The largest dump file KVX reads, the same limit as a database's: a main memory image is
// about 35 KB, an option board's dump less.
inline constexpr qint64 LargestDumpFile = 4 * 1024 * 1024;
// "It is larger than 4 MB, ...": the words a box gives for a larger one.
QString TooLargeDumpWords();

// Why the main memory image at `path` cannot be decoded (larger than LargestDumpFile, or
// MainImageFault's words), or "" when it can. A file that cannot be opened is left to the
// decode, which says why.
QString ImageFileFault(const QString& path);

// FileWrite, the information box, FileLoad and, after a successful load, the main window's
// after-load steps. The database, HasRTC from the user's answer included, appears whole in one
// step or not at all: when it cannot be written the command ends there (FileWrite has told the
// user).
void WriteAndLoad(const QString& stamp);

// A run-time failure trapped in either command.
void ReportTrappedFailure(const QString& procedure);

} // namespace kvx::flows
