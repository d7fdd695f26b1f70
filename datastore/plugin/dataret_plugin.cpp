/*
 * Describes the control to Designer and to form loaders under two class names. The plugin holds
 * one description for each name and hands out pointers to both. The listed flag decides the widget
 * box group and which class is made, while the class name fills the form XML.
 */
#include "datastore/plugin/dataret_plugin.h"

#include "datastore/dataret.h"
#include "datastore/plugin/earlier_dataret.h"

#include <QIcon>

DataRetWidgetInterface::DataRetWidgetInterface(const QString& className, bool listed)
    : className_(className), listed_(listed) {}

QString DataRetWidgetInterface::group() const {
    // Designer leaves this group out of its widget box.
    return listed_ ? QStringLiteral("Moxvale") : QStringLiteral("[invisible]");
}
QString DataRetWidgetInterface::toolTip() const {
    return QStringLiteral("Data Retrieval Control");
}
QString DataRetWidgetInterface::whatsThis() const {
    return QStringLiteral("Keeps named text values in a small data file for its host.");
}
QString DataRetWidgetInterface::includeFile() const {
    return QStringLiteral("datastore/dataret.h");
}
QIcon DataRetWidgetInterface::icon() const {
    return QIcon(DataRet::picture());
}
// The class made has to match className_, because Designer compares the two; the unlisted entry
// therefore makes the derived class.
QWidget* DataRetWidgetInterface::createWidget(QWidget* parent) {
    if (!listed_) return new moxvale::DataRet(parent);
    return new DataRet(parent);
}

// className_ fills both %1 places, so the widget and its customwidget entry name the same class.
QString DataRetWidgetInterface::domXml() const {
    // Forms name the control's base class QWidget, as they always have.
    return QStringLiteral("<ui language=\"c++\">\n"
                          " <widget class=\"%1\" name=\"dataRet\">\n"
                          "  <property name=\"geometry\"><rect><x>0</x><y>0</y>"
                          "<width>32</width><height>32</height></rect></property>\n"
                          " </widget>\n"
                          " <customwidgets><customwidget><class>%1</class>"
                          "<extends>QWidget</extends></customwidget></customwidgets>\n"
                          "</ui>\n")
        .arg(className_);
}

// The control's class name: Designer saves it in forms and hosts create the control by it.
DataRetPlugin::DataRetPlugin(QObject* parent)
    : QObject(parent), current_(QString::fromLatin1(DataRet::staticMetaObject.className()), true),
      earlier_(QString::fromLatin1(moxvale::DataRet::staticMetaObject.className()), false) {}

// The pointers lead to members of the plugin, so they hold only while it lives and must not be
// deleted. The casts are needed because this method is const.
QList<QDesignerCustomWidgetInterface*> DataRetPlugin::customWidgets() const {
    return {const_cast<DataRetWidgetInterface*>(&current_),
            const_cast<DataRetWidgetInterface*>(&earlier_)};
}
