// The recent-files list, the reading of the link settings and the lists of editor windows the
// main window keeps beside the list of editors.

#include "shell/main_window_logic.h"
#include "shell/recent_files.h"
#include "storage/program_settings.h"

#include <QTest>

using namespace kvx;

namespace {

// A list kept beside the list of editors must name each editor once: one that misses an editor
// (its place value-initialised, the first editor again) or names one twice stops the build.
using E = EditorId;
static_assert(EachEditorOnce(std::array<EditorId, EditorCount>{
    E::PortSwitches, E::SpecialCodes, E::Alarms_Remote, E::DTMF, E::MessageMacros, E::ID, E::Analog,
    E::Scheduler, E::Macros, E::Courtesy, E::Timers}));
static_assert(!EachEditorOnce(std::array<EditorId, EditorCount>{
    E::Timers, E::Courtesy, E::Macros, E::Scheduler, E::Analog, E::ID, E::MessageMacros, E::DTMF,
    E::Alarms_Remote, E::SpecialCodes}));
static_assert(!EachEditorOnce(std::array<EditorId, EditorCount>{
    E::Timers, E::Courtesy, E::Macros, E::Scheduler, E::Analog, E::ID, E::MessageMacros, E::DTMF,
    E::Alarms_Remote, E::SpecialCodes, E::SpecialCodes}));
static_assert(!EachEditorOnce(std::array<EditorId, EditorCount + 1>{
    E::Timers, E::Courtesy, E::Macros, E::Scheduler, E::Analog, E::ID, E::MessageMacros, E::DTMF,
    E::Alarms_Remote, E::SpecialCodes, E::PortSwitches, static_cast<EditorId>(EditorCount)}));

// Records which editor windows the logic shows and closes, by name, in order.
class RecordingView final : public MainWindowView {
public:
    QStringList shown, closed;
    void refresh() override {}
    void showEditor(int tab) override { shown << QString::fromLatin1(editorTab(tab).editor); }
    void closeEditor(int tab) override { closed << QString::fromLatin1(editorTab(tab).editor); }
    void focusEditor(int) override {}
    WindowPlacement placement() const override { return {}; }
    void applyPlacement(const WindowPlacement&) override {}
    void showModal(ModalWindow) override {}
    void endProgram() override {}
};

} // namespace

class TestShellLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recentFiles_data();
    void recentFiles();
    void linkNumber_data();
    void linkNumber();
    void editorWindowsOpenAndCloseInTheirOrder();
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

// Every editor window is shown, and closed, once, in the order the main window always used.
void TestShellLists::editorWindowsOpenAndCloseInTheirOrder() {
    RecordingView view;
    MainWindowLogic logic(view);
    logic.fShowForms();
    QCOMPARE(view.shown,
             (QStringList{"Analog", "ID", "Alarms_Remote", "Macros", "Scheduler", "Courtesy",
                          "MessageMacros", "DTMF", "Timers", "PortSwitches", "SpecialCodes"}));
    logic.fUnloadForms();
    QCOMPARE(view.closed,
             (QStringList{"Analog", "ID", "Alarms_Remote", "Timers", "Macros", "Scheduler",
                          "Courtesy", "MessageMacros", "PortSwitches", "SpecialCodes", "DTMF"}));
}

QTEST_GUILESS_MAIN(TestShellLists)
#include "test_shell_lists.moc"
