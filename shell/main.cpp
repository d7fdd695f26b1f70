/*
 * Starts the program: puts the user interface, serial port and audio objects behind their seams,
 * checks the tables, then runs the event loop until exit.
 */
#include "link/adapters/serial_port_qt.h"
#include "link/adapters/sound_output.h"
#include "model/seams/audio.h"
#include "model/seams/serialport.h"
#include "shell/start_check.h"
#include "shell/widgets/gui_interaction.h"
#include "shell/widgets/kvx_main.h"
#include "shell/widgets/splash.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kvx"));
    kvx::GuiInteraction interaction;
    kvx::setUi(&interaction);
    kvx::QtSerialPort port;
    kvx::setSerialPort(&port);
    kvx::SoundCardOutput audio;
    kvx::setAudio(&audio);
    // The seams are handed addresses of locals of main, so both return paths clear them before
    // those objects are destroyed.
    const auto releaseSeams = [] {
        kvx::setAudio(nullptr);
        kvx::setSerialPort(nullptr);
        kvx::setUi(nullptr);
    };
    if (!kvx::TablesHoldAtStart()) {
        releaseSeams();
        return 1;
    }

    std::unique_ptr<kvx::KVXMain> mainWindow;
    // The start window deletes itself once the main window is up.
    new kvx::Splash([&mainWindow] {
        mainWindow = std::make_unique<kvx::KVXMain>();
        mainWindow->MDIForm_Load();
        mainWindow->show();
    });
    const int rc = QApplication::exec();
    // Destroyed ahead of releaseSeams, so the window's teardown still finds the seams set.
    mainWindow.reset();
    releaseSeams();
    return rc;
}
