#pragma once
// Read-only files as the program meets them. Root may write any file, so when the tests run as
// root the calling thread's file access is lowered to an unprivileged user for the object's
// lifetime (the kernel checks file access with the file-system user, per thread); a folder the
// test reaches must then be open to others, which openToOthers() arranges.

#include <QFile>
#include <QString>

#include <sys/fsuid.h>
#include <unistd.h>

namespace kvx::test {

class ReadOnlyFiles {
public:
    static constexpr uid_t Nobody = 65534;

    ReadOnlyFiles() {
        if (::geteuid() != 0) return;
        ::setfsgid(Nobody);
        ::setfsuid(Nobody);
        lowered_ = true;
    }
    ~ReadOnlyFiles() {
        if (!lowered_) return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    ReadOnlyFiles(const ReadOnlyFiles&) = delete;
    ReadOnlyFiles& operator=(const ReadOnlyFiles&) = delete;

    // Whether file access now obeys the permissions (false only if lowering failed).
    static bool permissionsApply() { return ::setfsuid(static_cast<uid_t>(-1)) != 0; }

    // A folder (made by the test, before the object exists) that others may enter and read
    // and, with `writable`, write.
    static bool openToOthers(const QString& folder, bool writable) {
        auto p = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                 QFileDevice::ReadOther | QFileDevice::ExeOther;
        if (writable) p |= QFileDevice::WriteOther;
        return QFile::setPermissions(folder, p);
    }

private:
    bool lowered_ = false;
};

} // namespace kvx::test
