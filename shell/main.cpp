#include "shell/widgets/gui_interaction.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kvx"));
    kvx::GuiInteraction interaction;
    kvx::setUi(&interaction);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("KVX"));
    w.show();
    const int rc = QApplication::exec();
    kvx::setUi(nullptr);
    return rc;
}
