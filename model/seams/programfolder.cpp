#include "model/seams/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace kvx {

namespace {

// The folder holds databases and dumps with the controller's access codes: the program makes
// it, and each missing folder above it, open to its owner only. Folders that exist keep their
// permissions.
void makeOwnerOnlyFolder(const QString& folder) {
    if (QFileInfo::exists(folder)) return;
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    qsizetype from = 1; // past the root's slash
    for (;;) {
        const qsizetype slash = absolute.indexOf(QLatin1Char('/'), from);
        const QString step = slash < 0 ? absolute : absolute.left(slash);
        if (!QFileInfo::exists(step)) ::mkdir(QFile::encodeName(step).constData(), S_IRWXU);
        if (slash < 0) return;
        from = slash + 1;
    }
}

FileWriteWatcher& fileWriteWatcher() {
    static FileWriteWatcher watcher;
    return watcher;
}

// The folder a ProgramFolderAt in force names; empty when none is.
QString& folderInForce() {
    static QString folder;
    return folder;
}

QString folderPath() {
    QString folder = folderInForce();
    if (folder.isEmpty()) folder = qEnvironmentVariable("KVX_HOME");
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.local/share/kvx");
    }
    return QDir::cleanPath(folder);
}

// The folder as the file system names it, where it exists; the path as written elsewhere.
QString resolvedFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

} // namespace

ProgramFolderAt::ProgramFolderAt(const QString& folder) : previous_(folderInForce()) {
    folderInForce() = folder;
}

ProgramFolderAt::~ProgramFolderAt() {
    folderInForce() = previous_;
}

QString programFolder() {
    const QString folder = folderPath();
    makeOwnerOnlyFolder(folder);
    return folder;
}

QString programFile(const QString& name) {
    return programFolder() + QLatin1Char('/') + name;
}

bool IsProgramOwnFile(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    const QString name = info.fileName();
    static const QStringList fixedNames = {
        QStringLiteral("kvx.ini"),         QStringLiteral("error.log"),
        QStringLiteral("download.era"),    QStringLiteral("download.mem"),
        QStringLiteral("rtcdownload.mem"), QStringLiteral("apdownload.mem")};
    const bool ownName = fixedNames.contains(name) || (name.startsWith(QLatin1String("Dwnld_")) &&
                                                       name.endsWith(QLatin1String(".dat")));
    return ownName && resolvedFolder(info.absolutePath()) == resolvedFolder(folderPath());
}

void MakeProgramFolderOwnerOnly() {
    const QByteArray folder = QFile::encodeName(programFolder());
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & S_ISVTX) != 0)
        return;
    // Only closed to others: what the owner may do stays as the owner set it, so a folder made
    // read-only stays read-only and its writes fail. Should the change fail, the files written
    // there are still their owner's only.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(folder.constData(), st.st_mode & 07777 & ~mode_t(S_IRWXG | S_IRWXO));
}

void setFileWriteWatcher(FileWriteWatcher watcher) {
    fileWriteWatcher() = std::move(watcher);
}

void NoteFileWrite(const QString& path) {
    if (fileWriteWatcher()) fileWriteWatcher()(path);
}

} // namespace kvx
