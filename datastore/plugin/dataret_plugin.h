#pragma once
// Registers DataRet with Qt Designer so it can be placed on a form; the properties the user
// sets are saved in the form's .ui file and restored when a host loads the form.
//
// Earlier builds saved the control in forms as "moxvale::DataRet". That name is registered too,
// without an entry in Designer's widget box, so such forms open with the control in Designer and
// in any host that loads the plugin.

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

class DataRetWidgetInterface : public QDesignerCustomWidgetInterface {
public:
    // listed: whether Designer offers the control under this name in its widget box.
    DataRetWidgetInterface(const QString& className, bool listed);

    QString name() const override { return className_; }
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override { return false; }
    QWidget* createWidget(QWidget* parent) override;
    bool isInitialized() const override { return initialized_; }
    void initialize(QDesignerFormEditorInterface*) override { initialized_ = true; }
    QString domXml() const override;

private:
    QString className_;
    bool listed_;
    bool initialized_ = false;
};

class DataRetPlugin : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

public:
    explicit DataRetPlugin(QObject* parent = nullptr);

    QList<QDesignerCustomWidgetInterface*> customWidgets() const override;

private:
    DataRetWidgetInterface current_;
    DataRetWidgetInterface earlier_;
};
