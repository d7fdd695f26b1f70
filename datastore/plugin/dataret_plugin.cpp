#include "datastore/plugin/dataret_plugin.h"

#include "datastore/dataret.h"

#include <QIcon>

DataRetPlugin::DataRetPlugin(QObject* parent) : QObject(parent) {}

// The control's class name: Designer saves it in forms and hosts create the control by it.
QString DataRetPlugin::name() const {
    return QString::fromLatin1(DataRet::staticMetaObject.className());
}
QString DataRetPlugin::group() const {
    return QStringLiteral("Moxvale");
}
QString DataRetPlugin::toolTip() const {
    return QStringLiteral("Data Retrieval Control");
}
QString DataRetPlugin::whatsThis() const {
    return QStringLiteral("Keeps named text values in a small data file for its host.");
}
QString DataRetPlugin::includeFile() const {
    return QStringLiteral("datastore/dataret.h");
}
QIcon DataRetPlugin::icon() const {
    return QIcon(DataRet::picture());
}
bool DataRetPlugin::isContainer() const {
    return false;
}
QWidget* DataRetPlugin::createWidget(QWidget* parent) {
    return new DataRet(parent);
}
bool DataRetPlugin::isInitialized() const {
    return initialized_;
}
void DataRetPlugin::initialize(QDesignerFormEditorInterface*) {
    initialized_ = true;
}

QString DataRetPlugin::domXml() const {
    return QStringLiteral("<ui language=\"c++\">\n"
                          " <widget class=\"DataRet\" name=\"dataRet\">\n"
                          "  <property name=\"geometry\"><rect><x>0</x><y>0</y>"
                          "<width>32</width><height>32</height></rect></property>\n"
                          " </widget>\n"
                          "</ui>\n");
}
