/*
 * Points KVX_HOME at a temporary folder and restores the environment afterwards, and gives tests
 * whole-file reading and writing.
 */
#include "tests/support/test_home.h"

#include <QFile>

namespace kvx::test {

TestHome::TestHome()
    : previous_(qgetenv("KVX_HOME")), hadPrevious_(qEnvironmentVariableIsSet("KVX_HOME")) {
    qputenv("KVX_HOME", dir_.path().toLocal8Bit());
}

TestHome::~TestHome() {
    // An empty variable and an unset one both read as empty bytes; the flag tells them apart.
    if (hadPrevious_)
        qputenv("KVX_HOME", previous_);
    else
        qunsetenv("KVX_HOME");
}

QString fixture(const QString& name) {
    QString root = qEnvironmentVariable("KVX_FIXTURES");
    // An empty KVX_FIXTURES counts as unset and falls back to the source tree.
    if (root.isEmpty()) root = QStringLiteral(KVX_SOURCE_DIR "/tests/fixtures");
    return root + QLatin1Char('/') + name;
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

} // namespace kvx::test
