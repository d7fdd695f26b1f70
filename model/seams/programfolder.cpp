#include "model/seams/programfolder.h"

#include <QDir>
#include <QStandardPaths>

namespace kvx {

QString programFolder() {
    QString folder = qEnvironmentVariable("KVX_HOME");
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.local/share/kvx");
    }
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

QString programFile(const QString& name) { return programFolder() + QLatin1Char('/') + name; }

} // namespace kvx
