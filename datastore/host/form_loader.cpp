/*
 * Builds a form from a Qt Designer file and finds the DataRet control on it at run time. The
 * plugin folders are added before loading, because the loader can only make classes it already
 * knows by then.
 */
#include "datastore/host/form_loader.h"

#include <QUiLoader>
#include <QWidget>

SitedForm loadDataRetForm(QIODevice* file, const QStringList& pluginPaths, QWidget* parent) {
    // Forms saved by earlier builds name the control moxvale::DataRet; the plugin makes that
    // class too.
    QUiLoader loader;
    for (const QString& path : pluginPaths)
        if (!path.isEmpty()) loader.addPluginPath(path);
    SitedForm sited;
    sited.form = loader.load(file, parent);
    if (sited.form)
        for (QWidget* w : sited.form->findChildren<QWidget*>())
            if (w->inherits("DataRet")) {
                sited.control = w;
                break;
            }
    if (!sited.control) {
        // The form may still be non-null here, and the caller owns it then too.
        sited.error = QStringLiteral("The form holds no DataRet control, or the control is not "
                                     "registered");
        if (!loader.errorString().isEmpty())
            sited.error += QStringLiteral(": ") + loader.errorString();
    }
    return sited;
}
