#pragma once
// Sites the DataRet control from a form file by its class name, through the Designer plugin,
// as the host does: no code of the control is linked in.

#include <QString>
#include <QStringList>

class QIODevice;
class QWidget;

struct SitedForm {
    QWidget* form = nullptr;    // owned by the caller; null when the form could not be built
    QWidget* control = nullptr; // the first DataRet on the form, owned by the form
    QString error;              // why no control was sited, "" when one was
};

// pluginPaths: folders to look in for the control's Designer plugin, besides Qt's own.
SitedForm loadDataRetForm(QIODevice* file, const QStringList& pluginPaths,
                          QWidget* parent = nullptr);
