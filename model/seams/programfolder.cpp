#include "model/seams/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace kvx {

namespace {

// The folder holds databases and dumps with the controller's access codes: when the program
// makes it, only its owner may enter it. Folders above it are made the ordinary way.
void makeOwnerOnlyFolder(const QString& folder) {
    if (QFileInfo::exists(folder)) return;
    QDir().mkpath(QFileInfo(folder).absolutePath());
    ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
}

} // namespace

QString programFolder() {
    QString folder = qEnvironmentVariable("KVX_HOME");
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.local/share/kvx");
    }
    folder = QDir::cleanPath(folder);
    makeOwnerOnlyFolder(folder);
    return folder;
}

QString programFile(const QString& name) {
    return programFolder() + QLatin1Char('/') + name;
}

} // namespace kvx
