// dataret-host: sites the DataRet control by class name from a form file (default: the built-in
// form) and lets a person set its properties and run its methods.
//
//   dataret-host [form.ui]

#include "datastore/host/host_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QUiLoader>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QUiLoader loader;
    // Beside the program in a build tree; otherwise where Qt finds Designer plugins.
    loader.addPluginPath(QCoreApplication::applicationDirPath() + QStringLiteral("/designer"));
    const QString extra = qEnvironmentVariable("MOXVALE_PLUGIN_PATH");
    if (!extra.isEmpty()) loader.addPluginPath(extra);

    QFile form(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(":/dataret_form.ui"));
    if (!form.open(QIODevice::ReadOnly)) {
        QMessageBox::critical(nullptr, QStringLiteral("DataRet Host"),
                              QStringLiteral("Cannot open the form ") + form.fileName());
        return 1;
    }
    QWidget* sited = loader.load(&form);
    QWidget* control = nullptr;
    if (sited)
        for (QWidget* w : sited->findChildren<QWidget*>())
            if (qstrcmp(w->metaObject()->className(), "moxvale::DataRet") == 0) control = w;
    if (!control) {
        QMessageBox::critical(nullptr, QStringLiteral("DataRet Host"),
                              QStringLiteral("The form holds no DataRet control, or the control "
                                             "is not registered: ") +
                                  loader.errorString());
        return 1;
    }
    HostWindow window(sited, control);
    window.resize(720, 420);
    window.show();
    return QApplication::exec();
}
