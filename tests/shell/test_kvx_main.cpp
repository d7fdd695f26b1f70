// The main window as the user meets it: menus, toolbar and tab strip, start-up from kvx.ini,
// the link configuration menus, the exit, the tab guard and the editor windows' life cycle.

#include "main_window_fixture.h"

#include "editors/common/widgets/placeholder_editor.h"
#include "model/seams/serialport.h"
#include "tests/support/watched_fifo.h"

#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

using namespace kvx;
using namespace kvx::test;

namespace {

// A port that opens every device except those whose path says "missing".
class OpenablePort final : public SerialPort {
public:
    // Registers itself through setSerialPort() for as long as it lives. The destructor passes null
    // rather than an earlier port, so two of these must not overlap. The tests declare it after
    // the fixture, so it is destroyed before the window is.
    OpenablePort() { setSerialPort(this); }
    ~OpenablePort() override { setSerialPort(nullptr); }
    // The path is noted before the outcome is decided, so refused attempts are listed too. The
    // error text pointer is not written to, which is why a caller here may pass null.
    bool open(const QString& devicePath, QString*) override {
        opened.append(devicePath);
        open_ = !devicePath.contains(QStringLiteral("missing"));
        return open_;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    // Reports success only while the port is open and drops the bytes. Together with the empty
    // reads below, the port accepts commands but gives no answer to them.
    bool write(const QByteArray&) override { return open_; }
    QByteArray readAll() override { return {}; }
    qint64 bytesAvailable() override { return 0; }
    bool waitForReadyRead(int) override { return false; }
    bool setDtr(bool) override { return open_; }
    bool setRts(bool) override { return open_; }
    bool dtr() const override { return false; }
    bool rts() const override { return false; }
    // Every path handed to open(), in call order, with repeats kept. It is not cleared by close().
    QStringList opened;
    bool open_ = false;
};

// One line per menu item in menu order, indented by depth: name, caption, shortcut and the
// states that differ from enabled, visible and unticked.
void describeMenu(const QList<QAction*>& actions, int depth, QStringList& out) {
    for (QAction* a : actions) {
        // Two spaces per level, so a first-level item starts like "  mnuFileOpen". A separator is
        // written as "-" whatever its text, which leaves its object name to tell one from another.
        QString line = QString(depth * 2, QLatin1Char(' ')) + a->objectName() + QLatin1Char(' ') +
                       (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (!a->shortcut().isEmpty())
            line += QStringLiteral(" [") + a->shortcut().toString(QKeySequence::PortableText) +
                    QLatin1Char(']');
        // A separator's enabled state is left out, as it means nothing to the user; a hidden one
        // is still reported, as with mnuFilesList(0).
        if (!a->isEnabled() && !a->isSeparator()) line += QStringLiteral(" (disabled)");
        if (!a->isVisible()) line += QStringLiteral(" (hidden)");
        if (a->isChecked()) line += QStringLiteral(" (ticked)");
        out << line;
        // A submenu's items follow their parent at once, one level deeper. Disabled menus are
        // entered as well, so the items under mnuRTC and mnuDVR are listed although their menus
        // cannot be opened.
        if (a->menu()) describeMenu(a->menu()->actions(), depth + 1, out);
    }
}

// Gathers the ticked names from the eight serial port items, the eight keying port items and the
// two line items. The delay items in the same menus are not looked at.
QStringList tickedLinkItems(KVXMain& w) {
    QStringList names;
    for (int n = 1; n <= 8; ++n)
        for (const QString& base : {QStringLiteral("mnuCom(%1)"), QStringLiteral("mnuDTMFCom(%1)")})
            if (w.item(base.arg(n))->isChecked()) names << base.arg(n);
    for (const char* name : {"mnuUseDTMFDTR", "mnuUseDTMFRTS"})
        if (w.item(QString::fromLatin1(name))->isChecked()) names << QString::fromLatin1(name);
    // Expected lists have to be written in this sorted order: mnuCom, then mnuDTMFCom, then mnuUse
    // names, whatever the order of the clicks.
    names.sort();
    return names;
}

// Creates an empty file, or empties an existing one. A failing QVERIFY returns from this helper
// only: the test is marked as failed, but the calling slot runs on.
void touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

// Qt Test runs the private slots in the order declared; a slot ending in _data is not a test
// itself but supplies the rows for the slot of the same name. Each test builds its own
// MainWindowFixture, sets up files and fields, calls start(), and then checks what the fixture
// recorded.
class TestKvxMain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuTreeAtStart();
    void toolbarAndTabStrip();
    void startWithoutSettingsFile();
    void settingsFileThatIsAPipe();
    void startReadsSettings();
    void startSurvivesBadKeys();
    void linkMenuTicks_data();
    void linkMenuTicks();
    void delayBoxes_data();
    void delayBoxes();
    void portTestOnMissingDevice();
    void linkMenusRefusedWhilePortOpen();
    void exitWritesSettings();
    void runningOperationHoldsBackOtherCommands();
    void tabGuardBouncesWithOneBox();
    void editorLifeCycleOrder();
    void tallEditorReachableByScrolling();
};

// Flattens the whole menu bar into text and compares it in one go, so a change of order, caption,
// shortcut, depth or state shows up as the first differing line. No line may carry "(ticked)" at
// this point.
void TestKvxMain::menuTreeAtStart() {
    MainWindowFixture f;
    KVXMain& w = f.start();
    QStringList tree;
    describeMenu(w.menuBar()->actions(), 0, tree);
    QStringList expected = {
        "mnuFile &File",
        "  mnuFileOpen &Open [Ctrl+O]",
        "  dash1 -",
        "  mnuFileSave &Save [Ctrl+S]",
        "  mnuFileSaveAs Save &As [Ctrl+A]",
        "  dash3 -",
        "  mnuErrorLog View Error Log",
        "  dash2 -",
        "  mnuFileExit E&xit [Ctrl+X]",
        "  mnuFilesList(0) - (hidden)",
        "mnuFileConfig Con&figure KVX",
        "  mnuConfigSerialPort &Use Serial Port",
        "    mnuSerialDelay DelayTime",
    };
    // arg() replaces every %1 in the string, so n = 3 gives "    mnuCom(3) Com3".
    for (int n = 1; n <= 8; ++n) expected << QStringLiteral("    mnuCom(%1) Com%1").arg(n);
    expected << "  mnuConfigDTMF &Use DTMF"
             << "    mnuDTMFDelay Set Interdigit Delay"
             << "    mnuConfigureTXDelay Set KeyUp Delay";
    for (int n = 1; n <= 8; ++n)
        expected << QStringLiteral("    mnuDTMFCom(%1) Use Com%1 for PTT").arg(n);
    expected << "    mnuUseDTMFRTS RTS for PTT"
             << "    mnuUseDTMFDTR DTR for PTT"
             << "MnuTestPad &DTMF Test Pad"
             << "MnuManualData &Manual Data Send"
             << "mnuKD900 &KD900"
             << "  mnuKD900Upload Upload to KD900"
             << "  mnuKD900Download Download from KD900"
             << "  mnuImportLinux Import a Linux Download File"
             << "mnuRTC R&TC (disabled)"
             << "  mnuRTCyes RTC-YES"
             << "  mnuRTCno RTC-NO"
             << "mnuDVR D&VR (disabled)"
             << "  mnuDVRWrite Write DVR Track info"
             << "  mnuDVRNoWrite Don't Write DVR Track Info"
             << "mnuHelp &Help"
             << "  mnuAbout &About"
             << "  mnuCompany &Company Information";
    QCOMPARE(tree, expected);
}

void TestKvxMain::toolbarAndTabStrip() {
    MainWindowFixture f;
    KVXMain& w = f.start();
    QStringList buttons;
    for (QAction* a : w.toolbar()->actions()) {
        QString line = a->objectName() + QLatin1Char(' ');
        if (a->isSeparator()) {
            line += QLatin1Char('-');
        } else {
            line += a->text() + QStringLiteral(" / ") + a->toolTip();
            // actualSize() may return less than was asked for, so a missing or smaller image gives
            // a size other than 16x16.
            const QSize size = a->icon().actualSize(QSize(16, 16));
            // The fault is added to the button's text instead of being checked on the spot, so the
            // comparison below names the button concerned.
            if (a->icon().isNull() || size != QSize(16, 16))
                line += QStringLiteral(" (no 16x16 image)");
        }
        buttons << line;
    }
    // Separators take up numbers as well: 3 to 5 and 8 are gaps, so Reset is Toolbar1(9), not
    // Toolbar1(5). Other tests click buttons by these names.
    QCOMPARE(buttons,
             (QStringList{"Toolbar1(1) Open / Open DAT File", "Toolbar1(2) Save / Save DAT File",
                          "Toolbar1(3) -", "Toolbar1(4) -", "Toolbar1(5) -",
                          "Toolbar1(6) Download / Download from Controller",
                          "Toolbar1(7) Upload / Upload to Controller", "Toolbar1(8) -",
                          "Toolbar1(9) Reset 900 / Reset KD900",
                          "Toolbar1(10) Set Clock / Set Clock/Calendar"}));
    QStringList tabs;
    // The position in this list is the tab number used by the other tests: 0 is Timers, 2 is
    // Macros and 9 is Special Codes/Autopatch.
    for (int t = 0; t < w.tabStrip()->count(); ++t) tabs << w.tabStrip()->tabText(t);
    QCOMPARE(tabs, (QStringList{"Timers", "Courtesy Tones", "Macros", "Scheduler/Clock", "Analog",
                                "IDs", "Messages", "DTMF", "Logic Alarms/R Base",
                                "Special Codes/Autopatch", "Port Switches"}));
    // The strip stays disabled after the start; tabGuardBouncesWithOneBox shows it enabled once
    // the editors are shown and AfterLoad() has run.
    QVERIFY(!w.tabStrip()->isEnabled());
    QCOMPARE(w.tabStrip()->currentIndex(), 0);
}

void TestKvxMain::startWithoutSettingsFile() {
    MainWindowFixture f;
    // Put there before the start, so that the empty value checked below shows the start clearing
    // it and not merely finding it empty.
    M.HangTime1[2] = QStringLiteral("left over");
    KVXMain& w = f.start();
    QCOMPARE(f.ui.boxes.size(), 0);
    QCOMPARE(w.windowTitle(), QStringLiteral("7.02"));
    QCOMPARE(tickedLinkItems(w), QStringList());
    QVERIFY(!f.item(QStringLiteral("mnuFilesList(0)"))->isVisible());
    QCOMPARE(w.recentFileItems().size(), 0);
    QCOMPARE(f.editorCount(), 0);
    QCOMPARE(M.HangTime1[2], QString());
    QVERIFY(M.DataSaved);
    QVERIFY(!M.DatFileLoaded);
    // -1 stands for no pending edit. Zero already counts as one, as the Macros step of
    // tabGuardBouncesWithOneBox shows.
    QCOMPARE(M.TimersPendingEdit, -1);
    QCOMPARE(M.PortSwitchesPendingEdit, -1);
    QCOMPARE(M.ComPort, 0);
    QCOMPARE(M.WhichSend, 0);
    QVERIFY(!QFile::exists(ProgramSettingsFile())); // created by the first write only
    // The exit makes the first write, so the file exists from here on. In the permission check
    // that follows, the mask 0x0FFF removes Qt's separate owner flags and keeps those for user,
    // group and others; the last two must be empty.
    f.click(QStringLiteral("mnuFileExit"));
    QCOMPARE(f.ui.boxes.size(), 0);
    // It holds the factory codes: its owner's alone.
    QCOMPARE(QFile::permissions(ProgramSettingsFile()) & 0x0FFF,
             QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// A pipe where kvx.ini belongs would hold the start for ever if it were opened: the start
// says what it found and goes on with the defaults, and the exit cannot keep the settings.
void TestKvxMain::settingsFileThatIsAPipe() {
    MainWindowFixture f;
    // The pipe has to be in place before start(), which looks for the settings there. It also
    // counts openings, which the last checks rely on.
    WatchedFifo pipe(ProgramSettingsFile());
    QVERIFY(pipe.made());
    f.start();
    QCOMPARE(f.ui.titles(), QStringList{QStringLiteral("Settings File Error")});
    QCOMPARE(f.ui.boxes[0].request.icon, Icon::Exclamation);
    QCOMPARE(f.ui.boxes[0].request.text,
             QStringLiteral("The settings file is not used:\r\n") + ProgramSettingsFile() +
                 QStringLiteral("\r\n\r\nIt is a folder, a device or a pipe, not a regular "
                                "file.\r\n\r\nKVX starts with its default settings and cannot "
                                "keep your settings until it is removed."));
    QCOMPARE(M.ComPort, 0);
    f.click(QStringLiteral("mnuFileExit"));
    // The failed write is reported but does not stop the program from ending.
    QCOMPARE(f.ended, 1);
    // value(1) yields an empty string when there is no second box, so the test fails here before
    // the next check indexes boxes[1].
    QCOMPARE(f.ui.titles().value(1), QStringLiteral("File Write Error"));
    QVERIFY(f.ui.boxes[1].request.text.endsWith(
        QStringLiteral("It is a folder, a device or a pipe, not a regular file.")));
    // Covers both the start and the exit, since the count is read after the two of them.
    QCOMPARE(pipe.openings(), 0);
    // The exit must not have put a regular file in the pipe's place.
    QVERIFY(!QFileInfo(ProgramSettingsFile()).isFile());
}

// Fills kvx.ini by hand and checks what the start makes of it: the recent files, the link
// settings, the delays and the window's place.
void TestKvxMain::startReadsSettings() {
    MainWindowFixture f;
    const QString a = f.home.file(QStringLiteral("a.dat"));
    const QString b = f.home.file(QStringLiteral("b b.dat"));
    const QString c = f.home.file(QStringLiteral("c&d.dat"));
    touch(a);
    touch(b);
    touch(c);
    // Seven slots with gaps: 2 and 5 name files that do not exist, 4 repeats 1, and 6 is not set.
    // What remains is a, b, c, closed up and in the order of their first appearance.
    f.setSetting(QStringLiteral("LastKDFile(1)"), a);
    f.setSetting(QStringLiteral("LastKDFile(2)"), f.home.file(QStringLiteral("gone1.dat")));
    f.setSetting(QStringLiteral("LastKDFile(3)"), b);
    f.setSetting(QStringLiteral("LastKDFile(4)"), a);
    f.setSetting(QStringLiteral("LastKDFile(5)"), f.home.file(QStringLiteral("gone2.dat")));
    f.setSetting(QStringLiteral("LastKDFile(7)"), c);
    f.setSetting(QStringLiteral("ComPort"), QStringLiteral("3"));
    f.setSetting(QStringLiteral("DTMFComPort"), QStringLiteral("0"));
    f.setSetting(QStringLiteral("WhichSend"), QStringLiteral("1"));
    // The three delays test how numbers are read: the leading whole number counts and the rest is
    // ignored. "abc" gives 0, "2.5" gives 2 and "12ms" gives 12.
    f.setSetting(QStringLiteral("SerialDelay"), QStringLiteral("abc"));
    f.setSetting(QStringLiteral("DTMFDelay"), QStringLiteral("2.5"));
    f.setSetting(QStringLiteral("TxTemp"), QStringLiteral("12ms"));
    // Window measures are stored at 15 units to the pixel: 9000 x 6000 becomes 600 x 400 pixels,
    // and left 3000, top 1500 becomes the point (200, 100).
    f.setSetting(QStringLiteral("Window Width"), QStringLiteral("9000"));
    f.setSetting(QStringLiteral("Window Height"), QStringLiteral("6000"));
    f.setSetting(QStringLiteral("Window Top"), QStringLiteral("1500"));
    f.setSetting(QStringLiteral("Window Left"), QStringLiteral("3000"));
    f.setSetting(QStringLiteral("Window State"), QStringLiteral("0"));
    KVXMain& w = f.start();

    QCOMPARE(f.ui.boxes.size(), 0);
    QStringList shown;
    // The full path is read from the item's data, because its caption has the ampersands doubled.
    for (QAction* item : w.recentFileItems())
        if (item->isVisible()) shown << item->data().toString();
    QCOMPARE(shown, (QStringList{a, b, c}));
    // A single & in a Qt menu caption marks a shortcut letter and is not shown, so "c&d.dat" has
    // to be written "c&&d.dat".
    QCOMPARE(w.recentFileItems().at(2)->text(), QString(c).replace("&", "&&"));
    // This is the separator above the recent files, hidden as long as the list is empty.
    QVERIFY(f.item(QStringLiteral("mnuFilesList(0)"))->isVisible());
    // WhichSend is 1 here, yet the DTR item is not ticked: with a serial port chosen, the line
    // setting is kept but not shown.
    QCOMPARE(tickedLinkItems(w), QStringList{"mnuCom(3)"});
    QCOMPARE(M.ComPort, 3);
    QCOMPARE(M.DTMFComPort, 0);
    QCOMPARE(M.WhichSend, 1);
    QCOMPARE(M.SerialDelay, 0);
    QCOMPARE(M.DTMFDigitDelay, 2);
    QCOMPARE(M.TxTemp, 12);
    QCOMPARE(w.size(), QSize(600, 400));
    QCOMPARE(w.pos(), QPoint(200, 100));
}

void TestKvxMain::startSurvivesBadKeys() {
    MainWindowFixture f;
    // One unusable value per key: text, a number far out of range, an unknown state, a port beyond
    // the menus and a negative delay. None may raise a box or stop the start.
    f.setSetting(QStringLiteral("Window Width"), QStringLiteral("wide"));
    f.setSetting(QStringLiteral("Window Height"), QStringLiteral("1e99"));
    f.setSetting(QStringLiteral("Window State"), QStringLiteral("7"));
    f.setSetting(QStringLiteral("ComPort"), QStringLiteral("9"));
    f.setSetting(QStringLiteral("DTMFComPort"), QStringLiteral("99999"));
    f.setSetting(QStringLiteral("TxTemp"), QStringLiteral("-40"));
    f.setSetting(QStringLiteral("SerialDelay"), QStringLiteral("1"));
    KVXMain& w = f.start();
    QCOMPARE(f.ui.boxes.size(), 0);
    // Compared with a newly built window that has not been through start(), so the expected size
    // is not written down as a number here.
    QCOMPARE(w.size(), KVXMain().size()); // the first size kept
    QCOMPARE(M.ComPort, 9);               // kept, though no item shows it
    // 99999 falls back to 0, whereas the 9 above is kept: the accepted range is wider than the
    // eight ports in the menus.
    QCOMPARE(M.DTMFComPort, 0);
    QCOMPARE(M.TxTemp, 0);
    QCOMPARE(M.SerialDelay, 1);
    QCOMPARE(tickedLinkItems(w), QStringList());
}

// Each row clicks its items in order, then gives the expected ticks, the three values in memory
// and the kvx.ini entries. A serial port and the DTMF choices exclude each other; DTR sets
// WhichSend to 1 and RTS sets it to 2.
void TestKvxMain::linkMenuTicks_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<int>("comPort");
    QTest::addColumn<int>("dtmfComPort");
    QTest::addColumn<int>("whichSend");
    QTest::addColumn<QStringList>("ini"); // "key=value" of section Main

    // The second click takes back the first: ComPort goes from 3 to 0 both in memory and in the
    // file, and only the keying port stays ticked.
    QTest::newRow("serial port, then a keying port")
        << QStringList{"mnuCom(3)", "mnuDTMFCom(5)"} << QStringList{"mnuDTMFCom(5)"} << 0 << 5 << 0
        << QStringList{"ComPort=0", "DTMFComPort=5"};
    QTest::newRow("DTR, then a serial port: the line tick goes, WhichSend stays")
        << QStringList{"mnuUseDTMFDTR", "mnuCom(2)"} << QStringList{"mnuCom(2)"} << 2 << 0 << 1
        << QStringList{"ComPort=2", "DTMFComPort=0", "WhichSend=1"};
    QTest::newRow("serial port, then RTS: DTMF mode")
        << QStringList{"mnuCom(4)", "mnuUseDTMFRTS"} << QStringList{"mnuUseDTMFRTS"} << 0 << 0 << 2
        << QStringList{"ComPort=0", "DTMFComPort=0", "WhichSend=2"};
    QTest::newRow("keying port and line are kept together")
        << QStringList{"mnuUseDTMFDTR", "mnuDTMFCom(6)"}
        << QStringList{"mnuDTMFCom(6)", "mnuUseDTMFDTR"} << 0 << 6 << 1
        << QStringList{"ComPort=0", "DTMFComPort=6", "WhichSend=1"};
    QTest::newRow("DTR after RTS unticks RTS, keying port stays")
        << QStringList{"mnuDTMFCom(2)", "mnuUseDTMFRTS", "mnuUseDTMFDTR"}
        << QStringList{"mnuDTMFCom(2)", "mnuUseDTMFDTR"} << 0 << 2 << 1
        << QStringList{"ComPort=0", "DTMFComPort=2", "WhichSend=1"};
    // Memory and file part ways here: ComPort becomes 0 for the running program, while kvx.ini and
    // the tick keep port 1, so the next start is in serial mode again.
    QTest::newRow("key-up delay in serial mode: DTMF for this run only")
        << QStringList{"mnuCom(1)", "mnuConfigureTXDelay"} << QStringList{"mnuCom(1)"} << 0 << 0
        << 0 << QStringList{"ComPort=1", "DTMFComPort=0"};
    QTest::newRow("interdigit delay in serial mode: DTMF for this run only")
        << QStringList{"mnuCom(8)", "mnuDTMFDelay"} << QStringList{"mnuCom(8)"} << 0 << 0 << 0
        << QStringList{"ComPort=8"};
}

void TestKvxMain::linkMenuTicks() {
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, ticked);
    QFETCH(int, comPort);
    QFETCH(int, dtmfComPort);
    QFETCH(int, whichSend);
    QFETCH(QStringList, ini);
    MainWindowFixture f;
    // Must exist before the clicks, since choosing a port tries to open it. Every device path
    // without "missing" in it opens, so no box is expected in any row.
    OpenablePort port;
    KVXMain& w = f.start();
    for (const QString& c : clicks) f.click(c);
    QCOMPARE(f.ui.boxes.size(), 0);
    QCOMPARE(tickedLinkItems(w), ticked);
    QCOMPARE(M.ComPort, comPort);
    QCOMPARE(M.DTMFComPort, dtmfComPort);
    QCOMPARE(M.WhichSend, whichSend);
    // section('=', 0, 0) is the key, and section('=', 1) is everything after the first equals
    // sign. Only the keys listed in the row are checked.
    for (const QString& kv : ini) QCOMPARE(f.setting(kv.section('=', 0, 0)), kv.section('=', 1));
    QVERIFY(!port.isOpen()); // the port test closes what it opened
}

// An empty stored value means that the key is left out of kvx.ini. The inputs are the answers
// given one after another, and the boxes are the texts of the refusals between them.
void TestKvxMain::delayBoxes_data() {
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");     // kvx.ini value before
    QTest::addColumn<QStringList>("inputs"); // "<cancel>" is Cancel
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("storedAfter");
    const QString cancel = QStringLiteral("<cancel>");

    // The serial delay accepts only 0 or 1. The 5 brings up the message and the question again;
    // the 1 is then taken and saved.
    QTest::newRow("serial delay above 1 is asked again")
        << "mnuSerialDelay"
        << "SerialDelay"
        << "" << QStringList{"5", "1"} << QStringList{"Value may be no greater than 1"} << 1 << "1";
    QTest::newRow("serial delay cancel keeps the old value")
        << "mnuSerialDelay"
        << "SerialDelay"
        << "1" << QStringList{cancel} << QStringList{} << 1 << "1";
    QTest::newRow("serial delay below 0 is asked again")
        << "mnuSerialDelay"
        << "SerialDelay"
        << "" << QStringList{"-1", "0"} << QStringList{"Value may be no less than 0"} << 0 << "0";
    // The number is used but the text is saved: 80 in memory, "80ms" in the file. The start reads
    // such text back by its leading number.
    QTest::newRow("interdigit delay stored as typed")
        << "mnuDTMFDelay"
        << "DTMFDelay"
        << "" << QStringList{"80ms"} << QStringList{} << 80 << "80ms";
    // The input does not fit in 32 bits, so it has to be refused as too large and not wrap round
    // to some accepted value. The Cancel that follows leaves 40 in place.
    QTest::newRow("interdigit delay beyond a minute is asked again")
        << "mnuDTMFDelay"
        << "DTMFDelay"
        << "40" << QStringList{"99999999999", cancel}
        << QStringList{"Value may be no greater than 60000"} << 40 << "40";
    // Text without a number is not asked again: it counts as 0, and "abc" itself is saved over the
    // 300.
    QTest::newRow("key-up delay without a number is 0")
        << "mnuConfigureTXDelay"
        << "TxTemp"
        << "300" << QStringList{"abc"} << QStringList{} << 0 << "abc";
    QTest::newRow("key-up delay cancel keeps the old value")
        << "mnuConfigureTXDelay"
        << "TxTemp"
        << "300" << QStringList{cancel} << QStringList{} << 300 << "300";
}

void TestKvxMain::delayBoxes() {
    QFETCH(QString, menuItem);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, boxes);
    QFETCH(int, value);
    QFETCH(QString, storedAfter);
    MainWindowFixture f;
    if (!stored.isEmpty()) f.setSetting(key, stored);
    f.start();
    // The answers are queued before the click because the questions are asked and answered within
    // it. An empty optional stands for Cancel, which differs from an empty text.
    for (const QString& in : inputs)
        f.ui.input(in == QLatin1String("<cancel>") ? std::nullopt : std::optional<QString>(in));
    f.click(menuItem);
    QCOMPARE(f.ui.texts(), boxes);
    // As many questions as answers: none left over, and no further question after the accepted or
    // cancelled one.
    QCOMPARE(f.ui.inputPrompts.size(), inputs.size());
    // Any key other than the two named ends up at DTMFDigitDelay, so a row with a new key needs
    // its own branch here.
    const int* setting = key == QLatin1String("SerialDelay") ? &M.SerialDelay
                         : key == QLatin1String("TxTemp")    ? &M.TxTemp
                                                             : &M.DTMFDigitDelay;
    QCOMPARE(*setting, value);
    QCOMPARE(f.setting(key), storedAfter);
}

void TestKvxMain::portTestOnMissingDevice() {
    MainWindowFixture f;
    OpenablePort port;
    // Section Ports maps a COM number to a device path. The word "missing" in the path is what
    // makes OpenablePort refuse it.
    f.setSetting(QStringLiteral("COM6"), QStringLiteral("/dev/missing-adapter"),
                 QStringLiteral("Ports"));
    KVXMain& w = f.start();
    f.click(QStringLiteral("mnuDTMFCom(6)"));
    QCOMPARE(f.ui.titles(), QStringList{"Com Port"});
    QCOMPARE(f.ui.boxes[0].request.text,
             QStringLiteral("ComPort 6 does not currently exist on this system.\r\nCOM6 is "
                            "/dev/missing-adapter: there is no such device.\r\n\r\nThis is "
                            "normal in Windows if you are using a USB cable and you do not "
                            "currently have the cable plugged into the computer."));
    QCOMPARE(f.ui.boxes[0].request.icon, Icon::Information);
    // One attempt, made with the mapped path and not with the name COM6.
    QCOMPARE(port.opened, QStringList{"/dev/missing-adapter"});
    // The choice stands all the same.
    QCOMPARE(tickedLinkItems(w), QStringList{"mnuDTMFCom(6)"});
    QCOMPARE(f.setting(QStringLiteral("DTMFComPort")), QStringLiteral("6"));
    QCOMPARE(w.item(QStringLiteral("mnuDTMFCom(6)"))->statusTip(),
             QStringLiteral("/dev/missing-adapter"));
}

void TestKvxMain::linkMenusRefusedWhilePortOpen() {
    MainWindowFixture f;
    OpenablePort port;
    KVXMain& w = f.start();
    f.click(QStringLiteral("mnuCom(2)"));
    port.open(QStringLiteral("/dev/ttyUSB1"), nullptr); // a link operation is running
    // The port was opened behind the window's back, so the menus have to be brought up to date
    // before their state is checked; the same goes for the close below.
    w.refresh();
    QVERIFY(!f.item(QStringLiteral("mnuConfigSerialPort"))->isEnabled());
    QVERIFY(!f.item(QStringLiteral("mnuConfigDTMF"))->isEnabled());
    // Calls the handler directly, because the menu is now disabled. It shows that the handler
    // refuses by itself: port 2 stays, and the port is not closed, as a port test would have done.
    w.logic().mnuCom_Click(5);
    QVERIFY(port.isOpen());
    QCOMPARE(M.ComPort, 2);
    QCOMPARE(f.ui.titles(), QStringList{"Com Port"});
    port.close();
    w.refresh();
    QVERIFY(f.item(QStringLiteral("mnuConfigSerialPort"))->isEnabled());
}

void TestKvxMain::exitWritesSettings() {
    MainWindowFixture f;
    // An entry from an earlier run, beyond the two files added below. The exit has to blank it, or
    // it would come back at the next start.
    f.setSetting(QStringLiteral("LastKDFile(9)"), QStringLiteral("/old/nine.dat"));
    KVXMain& w = f.start();
    // The newest file goes to the front, so two.dat, added last, is saved as entry 1 and one.dat
    // moves to entry 2.
    w.logic().fUpdateFilesList(QStringLiteral("/x/one.dat"));
    w.logic().fUpdateFilesList(QStringLiteral("/x/two.dat"));
    w.resize(640, 480);
    w.move(30, 45);
    f.click(QStringLiteral("mnuFileExit"));
    QCOMPARE(f.ended, 1);
    QCOMPARE(f.ui.boxes.size(), 0);
    QCOMPARE(f.setting(QStringLiteral("LastKDFile(1)")), QStringLiteral("/x/two.dat"));
    QCOMPARE(f.setting(QStringLiteral("LastKDFile(2)")), QStringLiteral("/x/one.dat"));
    const IniDocument ini = IniDocument::load(ProgramSettingsFile(), IniKind::ProgramSettings);
    for (int n = 3; n <= 10; ++n) {
        // contains() tells a key written with an empty value from one left out. All ten entries
        // are written, so unused ones overwrite what was stored.
        QVERIFY(ini.contains(QStringLiteral("Main"), QStringLiteral("LastKDFile(%1)").arg(n)));
        QCOMPARE(ini.read(QStringLiteral("Main"), QStringLiteral("LastKDFile(%1)").arg(n)),
                 QString());
    }
    // The reverse of the start's conversion, 15 units to the pixel: 640 gives 9600, 480 gives
    // 7200, top 45 gives 675 and left 30 gives 450.
    QCOMPARE(f.setting(QStringLiteral("Window Width")), QStringLiteral("9600"));
    QCOMPARE(f.setting(QStringLiteral("Window Height")), QStringLiteral("7200"));
    QCOMPARE(f.setting(QStringLiteral("Window Top")), QStringLiteral("675"));
    QCOMPARE(f.setting(QStringLiteral("Window Left")), QStringLiteral("450"));
    QCOMPARE(f.setting(QStringLiteral("Window State")), QStringLiteral("0"));

    // The next start finds the window and the list where they were left.
    f.window.reset();
    // The reset destroyed the first window, so w must not be used from here on. The second window
    // can know the size and place only from the saved settings.
    KVXMain& next = f.start();
    QCOMPARE(next.size(), QSize(640, 480));
    QCOMPARE(next.pos(), QPoint(30, 45));
}

void TestKvxMain::runningOperationHoldsBackOtherCommands() {
    MainWindowFixture f;
    KVXMain& w = f.start();
    bool running = true;
    // The flag is captured by reference, so changing the local variable later ends the operation
    // as far as the window can tell.
    w.setOperationRunning([&running] { return running; });
    f.click(QStringLiteral("mnuFileOpen"));
    f.click(QStringLiteral("Toolbar1(6)"));
    f.click(QStringLiteral("mnuAbout")); // harmless: runs
    QCOMPARE(f.ui.texts(),
             QStringList(2, "Please wait until the operation with the controller has finished."));
    // The refusal comes before the file dialog, not after a file has been chosen.
    QCOMPARE(f.ui.fileChoices.size(), 0);
    QCOMPARE(f.modals, QStringList{"About"});
    w.refresh();
    QVERIFY(!f.item(QStringLiteral("mnuConfigSerialPort"))->isEnabled());

    // Closing waits for the operation, then runs the exit as usual.
    w.close();
    // Runs the event loop for a while, so that an exit wrongly let through would have happened
    // before the check.
    QTest::qWait(300);
    QCOMPARE(f.ended, 0);
    QVERIFY(w.isVisible());
    running = false;
    // Nobody closes the window a second time: the held-back exit has to go on by itself. The macro
    // keeps the event loop running and tries again until the value matches or its time is up.
    QTRY_COMPARE(f.ended, 1);
}

void TestKvxMain::tabGuardBouncesWithOneBox() {
    MainWindowFixture f;
    KVXMain& w = f.start();
    // The order matters: the editors have to exist before AfterLoad() enables the strip and the
    // tabs can switch between them.
    w.logic().fShowForms();
    w.logic().AfterLoad(MainWindowLogic::AfterLoadVariant::Reload);
    QVERIFY(w.tabStrip()->isEnabled());
    QCOMPARE(f.activeEditor(), QStringLiteral("Timers"));

    M.TimersPendingEdit = 3;
    M.MacrosPendingEdit = 0; // the strip asks only about the editor it leaves
    // The refusal sets the strip back from 2 to 0, which is itself a tab change. Exactly one box
    // shows that this way back does not ask again.
    w.tabStrip()->setCurrentIndex(2);
    QCOMPARE(f.ui.titles(), QStringList{"Unapplied Timer Changes"});
    QCOMPARE(f.ui.boxes[0].request.text,
             QStringLiteral("You have unapplied Timer changes, you must either apply them or "
                            "cancel them before you can leave the form"));
    QCOMPARE(f.ui.boxes[0].request.icon, Icon::Exclamation);
    QCOMPARE(w.tabStrip()->currentIndex(), 0);
    QCOMPARE(w.logic().CurrentTab, 0);
    QCOMPARE(f.activeEditor(), QStringLiteral("Timers"));

    M.TimersPendingEdit = -1;
    w.tabStrip()->setCurrentIndex(2);
    QCOMPARE(f.ui.boxes.size(), 1);
    QCOMPARE(w.logic().CurrentTab, 2);
    QCOMPARE(f.activeEditor(), QStringLiteral("Macros"));

    // MacrosPendingEdit is still 0 from above and now blocks, because Macros is the tab being
    // left. The list of titles also holds the first box.
    w.tabStrip()->setCurrentIndex(9);
    QCOMPARE(f.ui.titles(), (QStringList{"Unapplied Timer Changes", "Unapplied Macro Changes"}));
    QCOMPARE(w.tabStrip()->currentIndex(), 2);
}

void TestKvxMain::editorLifeCycleOrder() {
    // Declared before the fixture so that they outlive it: the editors still open at the end are
    // destroyed with the window, and their handlers append to this list.
    QStringList made, destroyed;
    MainWindowFixture f;
    KVXMain& w = f.start();
    w.setEditorMaker([&](int tab) {
        EditorWindow* e = new PlaceholderEditor(static_cast<EditorId>(tab));
        const QString name = QString::fromLatin1(editorTab(tab).editor);
        made << name;
        // The name is captured by value because destroyed() is sent from the QObject destructor,
        // when the editor's own part is already gone.
        QObject::connect(e, &QObject::destroyed, [&destroyed, name] { destroyed << name; });
        return e;
    });
    w.logic().fShowForms();
    // The order of creation is not that of the tabs: Analog, tab 4, comes first, and Timers, tab
    // 0, comes ninth.
    QCOMPARE(made,
             (QStringList{"Analog", "ID", "Alarms_Remote", "Macros", "Scheduler", "Courtesy",
                          "MessageMacros", "DTMF", "Timers", "PortSwitches", "SpecialCodes"}));
    QCOMPARE(f.editorCount(), 11);
    w.logic().fShowForms(); // shown again, not made again
    QCOMPARE(made.size(), 11);

    // An unapplied edit and a loaded value, to show that unloading resets both.
    M.DTMFPendingEdit = 4;
    M.HangTime1[1] = QStringLiteral("30");
    w.logic().fUnloadForms();
    // The unloading has an order of its own: Timers moves up to fourth place and DTMF goes last.
    QCOMPARE(destroyed,
             (QStringList{"Analog", "ID", "Alarms_Remote", "Timers", "Macros", "Scheduler",
                          "Courtesy", "MessageMacros", "PortSwitches", "SpecialCodes", "DTMF"}));
    QCOMPARE(f.editorCount(), 0);
    QCOMPARE(M.DTMFPendingEdit, -1);
    QCOMPARE(M.HangTime1[1], QString());

    // The user cannot close an editor: only a load does.
    w.logic().fShowForms();
    QVERIFY(!(w.editorWindow(0)->windowFlags() & Qt::WindowSystemMenuHint)); // no close box
    w.editorWindow(0)->close();
    QVERIFY(w.editorWindow(0)->isVisible());
}

// An editor taller than the work area keeps its Apply buttons within reach.
void TestKvxMain::tallEditorReachableByScrolling() {
    MainWindowFixture f;
    KVXMain& w = f.start();
    w.setEditorMaker([](int tab) {
        EditorWindow* e = new PlaceholderEditor(static_cast<EditorId>(tab));
        // Twice the height of the 700 pixel window set below, so the editor cannot fit, whatever
        // the menus and toolbar take up.
        e->setMinimumSize(600, 1400);
        return e;
    });
    w.resize(1000, 700);
    w.logic().fShowForms();
    auto* area = w.findChild<QMdiArea*>(QStringLiteral("MDIArea"));
    QVERIFY(area);
    // The scroll range is worked out during layout in the event loop, so it is polled. A maximum
    // above 0 means there is something to scroll to.
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
}

// Supplies main() with the application object that widgets need. The .moc file has to be included
// after it because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestKvxMain)
#include "test_kvx_main.moc"
