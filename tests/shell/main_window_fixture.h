#pragma once
// A main window started the way the program starts it, in a private program folder, with
// scripted answers for every box and a record of how the program would have ended.

#include "model/settings_model.h"
#include "model/tables/program_init.h"
#include "model/utilities.h"
#include "shell/widgets/kvx_main.h"
#include "storage/file_load.h"
#include "storage/file_write.h"
#include "storage/ini.h"
#include "storage/program_settings.h"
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
    MainWindowFixture() {
        M = SettingsModel();
        setProgramEnd([this] { ++loaderEnded; });
    }
    ~MainWindowFixture() {
        window.reset();
        setProgramEnd(nullptr);
    }

    // kvx.ini key of section "Main" (or another), before start() or after the exit.
    void setSetting(const QString& key, const QString& value,
                    const QString& section = QStringLiteral("Main")) {
        QCOMPARE(WriteSetting(section, key, value, ProgramSettingsFile(), IniKind::ProgramSettings),
                 0);
    }
    QString setting(const QString& key, const QString& section = QStringLiteral("Main")) const {
        return ReadSetting(section, key, ProgramSettingsFile(), IniKind::ProgramSettings);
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
        window->setModalWindow(ModalWindow::Update, [this](QWidget*) { modals << "Update"; });
        window->MDIForm_Load();
        window->show();
        return *window;
    }

    // A database file the loader takes without any question or finding: every key at the
    // loader's default, written by the program's own writer. With lockEqualsTerminator its
    // lock code is its terminator, which the access-code dialog must then put right.
    void writeDatabase(const QString& path, bool lockEqualsTerminator = false) {
        static QByteArray bytes;
        if (bytes.isEmpty()) {
            InitProgram();
            const QString versionOnly = home.file(QStringLiteral("version-only.dat"));
            QVERIFY(writeBytes(versionOnly, "[Version]\r\nFirmwareVersion=702\r\nHasRTC=1\r\n"
                                            "DVRWrite=1\r\n"));
            M.DatFileName = versionOnly;
            ui.answer(Answer::No); // the findings report: every key was defaulted
            FileLoad();
            QVERIFY(M.DatFileLoaded);
            M.DatFileName = home.file(QStringLiteral("complete.dat"));
            QCOMPARE(FileWrite(), Success);
            // The writer leaves the DVR option to its menus.
            QCOMPARE(WriteSetting(QStringLiteral("Version"), QStringLiteral("DVRWrite"),
                                  QStringLiteral("1"), M.DatFileName),
                     Success);
            bytes = readBytes(M.DatFileName);
            M = SettingsModel();
            ui.boxes.clear();
        }
        QVERIFY(writeBytes(path, bytes));
        if (lockEqualsTerminator) {
            const QString terminator =
                ReadSetting(QStringLiteral("Unlock"), QStringLiteral("Terminator"), path);
            QCOMPARE(
                WriteSetting(QStringLiteral("Unlock"), QStringLiteral("Lock"), terminator, path),
                Success);
        }
    }
    // Opens the database with File > Open.
    void open(const QString& path) {
        ui.openFile(path);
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
    int loaderEnded = 0; // the loader ended the program after a failure
    QStringList modals;
};

} // namespace kvx::test
