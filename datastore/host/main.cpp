// dataret-host: sites the DataRet control by class name from a form file (default: the built-in
// form) and lets a person set its properties and run its methods.
//
//   dataret-host [form.ui]

#include "datastore/host/form_loader.h"
#include "datastore/host/host_window.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QFile form(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(":/dataret_form.ui"));
    if (!form.open(QIODevice::ReadOnly)) {
        QMessageBox::critical(nullptr, QStringLiteral("DataRet Host"),
                              QStringLiteral("Cannot open the form ") + form.fileName());
        return 1;
    }
    // Beside the program in a build tree; otherwise where Qt finds Designer plugins.
    const SitedForm sited = loadDataRetForm(
        &form, {QCoreApplication::applicationDirPath() + QStringLiteral("/designer"),
                qEnvironmentVariable("MOXVALE_PLUGIN_PATH")});
    if (!sited.control) {
        delete sited.form;
        QMessageBox::critical(nullptr, QStringLiteral("DataRet Host"), sited.error);
        return 1;
    }
    HostWindow window(sited.form, sited.control);
    window.resize(window.sizeHint().expandedTo(QSize(720, 420)));
    window.show();
    return QApplication::exec();
}
