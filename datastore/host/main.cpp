// dataret-host: sites the DataRet control by class name from a form file (default: the built-in
// form) and lets a person set its properties and run its methods.
//
//   dataret-host [--check] [form.ui]
//
// --check sites the control and ends at once, with or without a display: status 0 when it was
// sited, otherwise 1 with the reason on standard error (to check an installation).

#include "datastore/host/form_loader.h"
#include "datastore/host/host_window.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char* argv[]) {
    // A check shows nothing, so it needs no display: it runs where none is (a build machine, a
    // package's install script).
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--check") == 0) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    const auto fail = [check](const QString& why) {
        if (check)
            std::fprintf(stderr, "dataret-host: %s\n", qUtf8Printable(why));
        else
            QMessageBox::critical(nullptr, QStringLiteral("DataRet Host"), why);
        return 1;
    };
    QFile form(args.isEmpty() ? QStringLiteral(":/dataret_form.ui") : args.first());
    if (!form.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open the form ") + form.fileName());
    // Beside the program in a build tree, where it was installed beside the program, or where
    // Qt finds Designer plugins.
    const QString programDir = QCoreApplication::applicationDirPath();
    const SitedForm sited =
        loadDataRetForm(&form, {programDir + QStringLiteral("/designer"),
                                programDir + QStringLiteral("/" MOXVALE_HOST_TO_PLUGIN),
                                qEnvironmentVariable("MOXVALE_PLUGIN_PATH")});
    if (!sited.control) {
        delete sited.form;
        return fail(sited.error);
    }
    if (check) {
        delete sited.form;
        return 0;
    }
    HostWindow window(sited.form, sited.control);
    window.resize(window.sizeHint().expandedTo(QSize(720, 420)));
    window.show();
    return QApplication::exec();
}
