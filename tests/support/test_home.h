#pragma once
// A private program folder for one test: KVX_HOME points at a fresh temporary folder for the
// object's lifetime, so kvx.ini, error.log and dump files never touch the user's own.

#include <QString>
#include <QTemporaryDir>

namespace kvx::test {

class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_;
};

// Path of a file under tests/fixtures.
QString fixture(const QString& name);
// Whole file as bytes ("" when missing).
QByteArray readBytes(const QString& path);
bool writeBytes(const QString& path, const QByteArray& bytes);

} // namespace kvx::test
