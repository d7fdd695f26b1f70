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

// HasRTC from the user's answer, also written into the new database's Version section.
void SetHasRTC(bool hasRTC, const QString& procedure);

// Writes one key of a database, reporting a failure in the system error box (the command goes
// on). The program's own settings are written through their own module.
void WriteKey(const QString& section, const QString& key, const QString& value, const QString& file,
              const QString& procedure);

// FileWrite, the information box, FileLoad and, after a successful load, the main window's
// after-load steps. When the database cannot be written the command ends there (FileWrite has
// told the user) and a file this run created is removed again.
void WriteAndLoad(const QString& stamp, bool databaseExistedBefore);

// A run-time failure trapped in either command.
void ReportTrappedFailure(const QString& procedure);

} // namespace kvx::flows
