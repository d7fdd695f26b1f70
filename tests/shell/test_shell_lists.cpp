// The recent-files list and the reading of the link settings.

#include "shell/recent_files.h"
#include "storage/program_settings.h"

#include <QTest>

using namespace kvx;

class TestShellLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recentFiles_data();
    void recentFiles();
    void linkNumber_data();
    void linkNumber();
};

// Each row: paths passed to fUpdateFilesList in order, then the list expected (most recent first).
void TestShellLists::recentFiles_data() {
    QTest::addColumn<QStringList>("updates");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty list stays without separator") << QStringList{} << QStringList{};
    QTest::newRow("blank path is ignored") << QStringList{QStringLiteral("   ")} << QStringList{};
    QTest::newRow("newest first") << QStringList{"/a.dat", "/b.dat", "/c.dat"}
                                  << QStringList{"/c.dat", "/b.dat", "/a.dat"};
    QTest::newRow("top entry again changes nothing")
        << QStringList{"/a.dat", "/b.dat", "/b.dat"} << QStringList{"/b.dat", "/a.dat"};
    QTest::newRow("item 3 moves to the top, item 4 on keep their places")
        << QStringList{"/e.dat", "/d.dat", "/c.dat", "/b.dat", "/a.dat", "/c.dat"}
        << QStringList{"/c.dat", "/a.dat", "/b.dat", "/d.dat", "/e.dat"};
    QTest::newRow("another case is another file")
        << QStringList{"/x/A.dat", "/x/a.dat"} << QStringList{"/x/a.dat", "/x/A.dat"};
    QStringList eleven;
    for (int i = 1; i <= 11; ++i) eleven << QStringLiteral("/f%1.dat").arg(i);
    QStringList lastTen;
    for (int i = 11; i >= 2; --i) lastTen << QStringLiteral("/f%1.dat").arg(i);
    QTest::newRow("the eleventh drops the oldest") << eleven << lastTen;
    QTest::newRow("paths keep their blanks")
        << QStringList{" /p q.dat "} << QStringList{" /p q.dat "};
}

void TestShellLists::recentFiles() {
    QFETCH(QStringList, updates);
    QFETCH(QStringList, expected);
    RecentFiles list;
    for (const QString& p : updates) QCOMPARE(list.fUpdateFilesList(p), 0);
    QCOMPARE(list.entries(), expected);
    QCOMPARE(list.separatorVisible(), !expected.isEmpty());
    for (int n = 1; n <= 10; ++n) QCOMPARE(list.item(n), expected.value(n - 1));
}

void TestShellLists::linkNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isPort");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << "3" << true << 3;
    QTest::newRow("empty") << "" << true << 0;
    QTest::newRow("no number") << "abc" << false << 0;
    QTest::newRow("half to even down") << "2.5" << true << 2;
    QTest::newRow("half to even up") << "3.5" << true << 4;
    QTest::newRow("unit after the number") << "12ms" << false << 12;
    QTest::newRow("blanks inside the number") << "1 2" << false << 12;
    QTest::newRow("port beyond 16 bits") << "40000" << true << 0;
    QTest::newRow("delay at 32 bits") << "2147483647" << false << 2147483647;
    QTest::newRow("delay beyond 32 bits") << "2147483648" << false << 0;
    QTest::newRow("huge exponent") << "1e400" << false << 0;
    QTest::newRow("negative port kept") << "-2" << true << -2;
    QTest::newRow("negative delay refused") << "-5" << false << 0;
}

void TestShellLists::linkNumber() {
    QFETCH(QString, text);
    QFETCH(bool, isPort);
    QFETCH(int, expected);
    // A key without a usable number reads as its default, 0.
    QCOMPARE(ProgramNumber(text, isPort ? ProgramValue::Port : ProgramValue::Delay).value_or(0),
             expected);
}

QTEST_GUILESS_MAIN(TestShellLists)
#include "test_shell_lists.moc"
