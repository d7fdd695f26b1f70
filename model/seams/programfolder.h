#pragma once
// The program folder holds kvx.ini, error.log, the dump files and downloaded databases:
// $KVX_HOME when set, else the per-user application data folder. It is created on first use,
// open to its owner only (0700).

#include <QString>

namespace kvx {

QString programFolder();
// programFolder() + "/" + name
QString programFile(const QString& name);

} // namespace kvx
