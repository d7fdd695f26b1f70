#pragma once
// The program folder holds kvx.ini, error.log, the dump files and downloaded databases:
// $KVX_HOME when set, else the per-user application data folder. It is created on first use,
// open to its owner only (0700), and so is every folder above it that the program creates. A
// folder that was there before is closed to others when the program writes its files in it.

#include <QString>

namespace kvx {

QString programFolder();
// programFolder() + "/" + name
QString programFile(const QString& name);

// True for the files the program names itself in its folder: kvx.ini, error.log,
// download.era, the three dump files and the downloaded databases Dwnld_*.dat. A symbolic link
// standing at such a path is never written through: a write puts a new file in its place.
// Any other path (a database the user chose) is written where its link points.
bool IsProgramOwnFile(const QString& path);

// Makes the program folder open to its owner only (0700), as the writers of the program's own
// files do before each write: kvx.ini may hold the factory access codes, the dumps and
// downloaded databases the controller's. A folder of another user, or a shared one (the sticky
// bit, as /tmp has), is left as it is.
void MakeProgramFolderOwnerOnly();

} // namespace kvx
