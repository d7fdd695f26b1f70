#pragma once
// A main window started the way the program starts it, in a private program folder, with
// scripted answers for every box and a record of how the program would have ended.

#include "model/settings_model.h"
#include "model/utilities.h"
#include "shell/settings_file.h"
#include "shell/widgets/kvx_main.h"
#include "storage/ini.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>
#include <memory>

namespace kvx::test {

class MainWindowFixture {
public:
    MainWindowFixture() { M = SettingsModel(); }
    ~MainWindowFixture() { window.reset(); }

    // kvx.ini key of section "Main" (or another), before start() or after the exit.
    void setSetting(const QString& key, const QString& value,
                    const QString& section = QStringLiteral("Main")) {
        QCOMPARE(WriteSetting(section, key, value, SettingsFile(), IniKind::ProgramSettings), 0);
    }
    QString setting(const QString& key, const QString& section = QStringLiteral("Main")) const {
        return ReadSetting(section, key, SettingsFile(), IniKind::ProgramSettings);
    }

    KVXMain& start() {
        window = std::make_unique<KVXMain>();
        window->setProgramEnd([this] { ++ended; });
        window->setModalWindow(ModalWindow::Unlock, [this](QWidget*) { modals << "Unlock"; });
        window->setModalWindow(ModalWindow::ManualSend,
                               [this](QWidget*) { modals << "ManualSend"; });
        window->setModalWindow(ModalWindow::TestPad, [this](QWidget*) { modals << "TestPad"; });
        window->setModalWindow(ModalWindow::About, [this](QWidget*) { modals << "About"; });
        window->setModalWindow(ModalWindow::Company, [this](QWidget*) { modals << "Company"; });
        window->MDIForm_Load();
        window->show();
        return *window;
    }

    // A database file the loader takes without any question or finding.
    void writeDatabase(const QString& path, bool lockEqualsTerminator = false) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Version]\r\nFirmwareVersion=702\r\nHasRTC=1\r\nDVRWrite=1\r\n");
        if (lockEqualsTerminator) lockEqualsTerminatorFiles << path;
    }
    // Opens the database with File > Open.
    void open(const QString& path) {
        ui.openFile(path);
        if (lockEqualsTerminatorFiles.contains(path)) M.LockEqualsTerminator = true;
        click(QStringLiteral("mnuFileOpen"));
        QVERIFY(M.DatFileLoaded);
        QCOMPARE(M.DatFileName, path);
    }

    // Starts the window with the database "one.dat" of the program folder open; its path.
    QString startWithDatabase(bool lockEqualsTerminator = false) {
        const QString path = home.file(QStringLiteral("one.dat"));
        writeDatabase(path, lockEqualsTerminator);
        start();
        open(path);
        return path;
    }

    QAction* item(const QString& name) const {
        QAction* a = window->item(name);
        if (!a) qFatal("no menu item %s", qPrintable(name));
        return a;
    }
    void click(const QString& name) const { item(name)->trigger(); }

    int editorCount() const {
        int n = 0;
        for (int t = 0; t < TabCount; ++t) n += window->editorWindow(t) != nullptr;
        return n;
    }
    QString activeEditor() const {
        QMdiSubWindow* sub = window->mdiArea()->activeSubWindow();
        return sub ? sub->objectName() : QString();
    }

    TestHome home;
    ScriptedUi ui;
    std::unique_ptr<KVXMain> window;
    int ended = 0;
    QStringList lockEqualsTerminatorFiles;
    QStringList modals;
};

} // namespace kvx::test
