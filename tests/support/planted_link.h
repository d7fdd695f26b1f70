#pragma once
// A symbolic link planted where the program keeps a file, leading to a file, a folder or
// nowhere (a dangling link) in a folder of its own. untouched() tells whether what it leads to
// is still as it was: the file's bytes, the folder empty, nothing made where it dangles.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace kvx::test {

class PlantedLink {
public:
    // kind: "file", "folder" or "dangling".
    PlantedLink(const QString& at, const QString& kind)
        : target_(elsewhere_.filePath(QStringLiteral("target"))), kind_(kind) {
        bool made = true;
        if (kind == QLatin1String("file")) {
            QFile f(target_);
            made = f.open(QIODevice::WriteOnly) && f.write(Content) == qint64(sizeof Content) - 1;
        } else if (kind == QLatin1String("folder")) {
            made = QDir().mkdir(target_);
        }
        QFile::remove(at);
        planted_ = made && QFile::link(target_, at);
    }

    static constexpr char Content[] = "[Main]\r\nSerialDelay=1\r\n";

    bool planted() const { return planted_; }
    const QString& target() const { return target_; }
    bool untouched() const {
        if (kind_ == QLatin1String("file")) {
            QFile f(target_);
            return f.open(QIODevice::ReadOnly) && f.readAll() == QByteArray(Content);
        }
        if (kind_ == QLatin1String("folder"))
            return QDir(target_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
        return !QFileInfo::exists(target_) && !QFileInfo(target_).isSymLink();
    }

private:
    QTemporaryDir elsewhere_;
    QString target_;
    QString kind_;
    bool planted_ = false;
};

// The three kinds as rows of a data-driven test, in a column "link".
inline const char* const LinkKinds[] = {"file", "folder", "dangling"};

} // namespace kvx::test
