#pragma once
// A symbolic link planted where the program keeps a file, leading to a file, a folder or
// nowhere (a dangling link) in a folder of its own; or a hard link: the file there (made when
// missing) given a second name in that folder, readable by all. untouched() tells whether what
// it leads to is still as it was: the file's bytes (and a hard link's mode), the folder empty,
// nothing made where it dangles.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

namespace kvx::test {

class PlantedLink {
public:
    // kind: "file", "folder", "dangling" or "hard".
    PlantedLink(const QString& at, const QString& kind)
        : target_(elsewhere_.filePath(QStringLiteral("target"))), kind_(kind) {
        if (kind == QLatin1String("hard")) {
            if (!QFileInfo(at).isFile()) {
                QFile f(at);
                if (!f.open(QIODevice::WriteOnly) || f.write(Content) != qint64(sizeof Content) - 1)
                    return;
            }
            planted_ = QFile::setPermissions(at, SharedMode) &&
                       ::link(QFile::encodeName(at).constData(),
                              QFile::encodeName(target_).constData()) == 0;
            content_ = bytes();
            return;
        }
        content_ = Content;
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
        if (kind_ == QLatin1String("hard"))
            return bytes() == content_ && QFile::permissions(target_) == SharedMode;
        if (kind_ == QLatin1String("file")) return bytes() == content_;
        if (kind_ == QLatin1String("folder"))
            return QDir(target_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
        return !QFileInfo::exists(target_) && !QFileInfo(target_).isSymLink();
    }

private:
    static constexpr QFileDevice::Permissions SharedMode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
        QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QByteArray bytes() const {
        QFile f(target_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir elsewhere_;
    QByteArray content_;
    QString target_;
    QString kind_;
    bool planted_ = false;
};

// The kinds as rows of a data-driven test, in a column "link".
inline const char* const LinkKinds[] = {"file", "folder", "dangling", "hard"};

} // namespace kvx::test
