#pragma once
// Rows of every kept input of one fuzz target: its seeds, its findings and the fixtures it is
// seeded with besides. The caller adds the columns: an int one first when `tag` is given, then
// the QString "path".

#include <QDir>
#include <QTest>
#include <optional>

namespace fuzzreplay {

inline QString fixtures() {
    return QStringLiteral(FUZZ_FIXTURES);
}

inline void addRows(const QString& target, const QStringList& fixtureFiles = {},
                    std::optional<int> tag = {}) {
    auto row = [&](const QString& name, const QString& path) {
        QTestData& r = QTest::newRow(qPrintable(target + u'/' + name));
        if (tag) r << *tag;
        r << path;
    };
    for (const char* kind : {"seeds", "regressions"}) {
        const QDir dir(fixtures() + QStringLiteral("/fuzz/%1/").arg(QLatin1String(kind)) + target);
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name))
            row(QLatin1String(kind) + u'/' + f.fileName(), f.absoluteFilePath());
    }
    for (const QString& f : fixtureFiles) row(f, fixtures() + u'/' + f);
}

inline QByteArray bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

} // namespace fuzzreplay
