#pragma once
// DataRet: a 32 by 32 pixel control that keeps named text values in a small data file for
// its host. The host sets DataFile, puts a value in NewValueData and calls the methods by
// name; a click on the control reads the file (GetDataValues). The control has no events:
// its only signals report property changes to the host.
//
// The class lives outside any namespace: forms and hosts name it by its class name, and that
// name ("DataRet") is the one the Designer plugin registers and saves in forms.

#include "datastore/collection.h"
#include "datastore/datafile.h"

#include <QVariant>
#include <QWidget>

class MOXVALE_EXPORT DataRet : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("TypeLibrary", "MoxvaleLib")
    Q_CLASSINFO("Description", "Data Retrieval Control")
    // Fixed identifiers a host may bind to; they never change between versions.
    Q_CLASSINFO("TypeLibraryID", "{a07cd712-1b4d-47c5-b31e-2a2bf7fd8e92}")
    Q_CLASSINFO("ClassID", "{23dace5a-4a16-4a6e-9d2e-7049404ceade}")
    Q_CLASSINFO("InterfaceID", "{dba73cef-c7e6-4ede-b7bc-ee53bf8d13db}")
    Q_CLASSINFO("EventsID", "{51ed0638-77d3-4906-8658-2277224d3b88}")
    Q_CLASSINFO("Enabled", "Returns/sets a value that determines whether an object can respond to "
                           "user-generated events.")
    Q_CLASSINFO("DataFile", "Data File Location")
    Q_CLASSINFO("AutomaticRewrite",
                "Returns/Sets a Value determining if the Data in an Ambiguous Value name is "
                "overwritten with AddDataValue Function")

    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty NOTIFY EnabledChanged)
    Q_PROPERTY(QVariant DataFile READ DataFile WRITE setDataFile NOTIFY DataFileChanged)
    Q_PROPERTY(bool AutomaticRewrite READ AutomaticRewrite WRITE setAutomaticRewrite NOTIFY
                   AutomaticRewriteChanged)
    Q_PROPERTY(QString NewValueData READ NewValueData WRITE setNewValueData NOTIFY
                   NewValueDataChanged DESIGNABLE false STORED false)
    Q_PROPERTY(moxvale::DataCollection* AllData READ AllData WRITE setAllData NOTIFY AllDataChanged
                   DESIGNABLE false STORED false)
    Q_PROPERTY(moxvale::DataCollection* ValueList READ ValueList WRITE setValueList NOTIFY
                   ValueListChanged DESIGNABLE false STORED false)
    Q_PROPERTY(QString LastError READ LastError DESIGNABLE false STORED false)

public:
    explicit DataRet(QWidget* parent = nullptr);
    ~DataRet() override;

    // The control's own state, whatever its parents' (a disabled form disables it too).
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    void setEnabledProperty(bool on);
    QVariant DataFile() const { return store_.dataFile(); }
    void setDataFile(const QVariant& path);
    bool AutomaticRewrite() const { return store_.automaticRewrite; }
    void setAutomaticRewrite(bool on);
    QString NewValueData() const { return store_.newValueData; }
    void setNewValueData(const QString& value);
    moxvale::DataCollection* AllData() const { return store_.allData(); }
    void setAllData(moxvale::DataCollection* c);
    moxvale::DataCollection* ValueList() const { return store_.valueList(); }
    void setValueList(moxvale::DataCollection* c);
    // Why the last call failed, "" when it did not.
    QString LastError() const { return store_.lastError(); }

    Q_INVOKABLE QVariant ClearAll();
    Q_INVOKABLE QVariant AddDataValue(const QString& AddValueName);
    Q_INVOKABLE QVariant RewriteDataValue(const QString& ValueName);
    Q_INVOKABLE QVariant RemoveDataValue(const QString& RemoveValueName);
    Q_INVOKABLE QVariant GetDataValues();

    // The box shown for an ambiguous name; replaceable so hosts and tests can take it.
    void setMessageHook(moxvale::DataStore::MessageHook hook);

    QSize sizeHint() const override { return {32, 32}; }
    static QPixmap picture();

Q_SIGNALS:
    void EnabledChanged();
    void DataFileChanged();
    void AutomaticRewriteChanged();
    void NewValueDataChanged();
    void AllDataChanged();
    void ValueListChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    moxvale::DataStore store_;
};

// Earlier builds had the class in this namespace; code written for them still builds. (The
// Designer plugin declares a class of that name of its own, for forms saved then.)
#ifndef MOXVALE_EARLIER_CLASS
namespace moxvale {
using DataRet = ::DataRet;
}
#endif
