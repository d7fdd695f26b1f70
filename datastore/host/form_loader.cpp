#include "datastore/host/form_loader.h"

#include <QUiLoader>
#include <QWidget>

namespace {

class FormLoader : public QUiLoader {
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        // Earlier plugins made Designer save the control under its C++ scope name; such forms
        // still site the control.
        if (className == QLatin1String("moxvale::DataRet"))
            return QUiLoader::createWidget(QStringLiteral("DataRet"), parent, name);
        return QUiLoader::createWidget(className, parent, name);
    }
};

} // namespace

SitedForm loadDataRetForm(QIODevice* file, const QStringList& pluginPaths, QWidget* parent) {
    FormLoader loader;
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
        sited.error = QStringLiteral("The form holds no DataRet control, or the control is not "
                                     "registered");
        if (!loader.errorString().isEmpty())
            sited.error += QStringLiteral(": ") + loader.errorString();
    }
    return sited;
}
