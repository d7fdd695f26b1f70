#pragma once
// The program folder holds kvx.ini, error.log, the dump files and downloaded databases:
// $KVX_HOME when set, else the per-user application data folder. It is created on first use,
// open to its owner only (0700), and so is every folder above it that the program creates.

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

} // namespace kvx
