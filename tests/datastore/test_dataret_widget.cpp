#include "datastore/collection.h"
#include "datastore/host/form_loader.h"
#include "datastore/host/host_window.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUiLoader>
#include <QVBoxLayout>
#include <QtDesigner/QFormBuilder>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <sys/stat.h>

namespace {

// The widgets the control's Designer plugin registers, loaded as Designer loads them.
QList<QDesignerCustomWidgetInterface*> designerWidgets() {
    const QDir dir(qEnvironmentVariable("MOXVALE_PLUGIN_DIR"));
    for (const QString& file : dir.entryList(QDir::Files)) {
        QPluginLoader plugin(dir.filePath(file));
        if (auto* c = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(plugin.instance()))
            return c->customWidgets();
    }
    return {};
}

// The one Designer offers in its widget box.
QDesignerCustomWidgetInterface* designerPlugin() {
    for (QDesignerCustomWidgetInterface* w : designerWidgets())
        if (w->name() == QLatin1String("DataRet")) return w;
    return nullptr;
}

} // namespace

// The control is reached only as a host reaches it: sited by class name from a form, driven
// through its properties and its methods by name.
class TestDataRetWidget : public QObject {
    Q_OBJECT

    QWidget* siteFromFixture(QUiLoader& loader, QWidget** form) {
        loader.addPluginPath(qEnvironmentVariable("MOXVALE_PLUGIN_DIR"));
        QFile f(qEnvironmentVariable("MOXVALE_FIXTURES") + QStringLiteral("/saved_properties.ui"));
        if (!f.open(QIODevice::ReadOnly)) return nullptr;
        *form = loader.load(&f);
        return *form ? (*form)->findChild<QWidget*>(QStringLiteral("keeper")) : nullptr;
    }

private Q_SLOTS:
    void registeredUnderItsClassName() {
        QUiLoader loader;
        loader.addPluginPath(qEnvironmentVariable("MOXVALE_PLUGIN_DIR"));
        QVERIFY(loader.availableWidgets().contains(QStringLiteral("DataRet")));
    }

    // Designer warns of a mismatch and saves the widget's own class name when they differ, and
    // warns when a form names another base class than the plugin's template: each name the
    // plugin registers (the control's, and the one earlier builds saved in forms) makes a
    // widget of exactly that class, declared on QWidget. The host creates the control by the
    // plugin's name and the built program includes its header.
    void pluginNamesTheControlByItsClassAndHeader() {
        QStringList registered;
        for (QDesignerCustomWidgetInterface* plugin : designerWidgets()) {
            registered.append(plugin->name());
            QScopedPointer<QWidget> made(plugin->createWidget(nullptr));
            QCOMPARE(plugin->name(), QString::fromLatin1(made->metaObject()->className()));
            QVERIFY(made->inherits("DataRet"));
            QVERIFY(plugin->domXml().contains(QStringLiteral("class=\"") + plugin->name() +
                                              QLatin1Char('"')));
            QVERIFY(plugin->domXml().contains(QStringLiteral("<class>") + plugin->name() +
                                              QStringLiteral("</class><extends>QWidget<")));
            QVERIFY2(QFile::exists(QStringLiteral(MOXVALE_SOURCE_DIR "/") + plugin->includeFile()),
                     qPrintable(plugin->includeFile()));
        }
        QCOMPARE(registered, QStringList({"DataRet", "moxvale::DataRet"}));
    }

    // A form holding the control, written by Designer's form builder, sites in the host with the
    // properties it was saved with; so does one saved under the earlier scoped class name.
    void formSavedByDesignerSitesInTheHost_data() {
        QTest::addColumn<bool>("earlierName");
        QTest::newRow("as saved") << false;
        QTest::newRow("saved as moxvale::DataRet") << true;
    }
    void formSavedByDesignerSitesInTheHost() {
        QFETCH(bool, earlierName);
        QDesignerCustomWidgetInterface* plugin = designerPlugin();
        QVERIFY(plugin);
        QWidget form;
        form.setObjectName(QStringLiteral("Form"));
        auto* layout = new QVBoxLayout(&form);
        layout->setObjectName(QStringLiteral("layout"));
        QWidget* placed = plugin->createWidget(&form);
        placed->setObjectName(QStringLiteral("keeper"));
        layout->addWidget(placed);
        placed->setProperty("DataFile", QStringLiteral("kept-values.txt"));
        placed->setProperty("AutomaticRewrite", true);
        placed->setProperty("Enabled", false);

        QBuffer saved;
        QVERIFY(saved.open(QIODevice::WriteOnly));
        QFormBuilder().save(&saved, &form);
        QByteArray ui = saved.data();
        QVERIFY2(ui.contains("<widget class=\"DataRet\" name=\"keeper\">"), ui.constData());
        if (earlierName) {
            ui.replace("class=\"DataRet\"", "class=\"moxvale::DataRet\"");
            const qsizetype from = ui.indexOf("<customwidgets>");
            if (from >= 0) ui.remove(from, ui.indexOf("</customwidgets>") + 16 - from);
        }

        QBuffer file(&ui);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const SitedForm sited =
            loadDataRetForm(&file, {qEnvironmentVariable("MOXVALE_PLUGIN_DIR")});
        QScopedPointer<QWidget> owner(sited.form);
        QVERIFY2(sited.control, qPrintable(sited.error));
        QCOMPARE(sited.control->objectName(), QStringLiteral("keeper"));
        QCOMPARE(sited.control->property("DataFile").toString(), QStringLiteral("kept-values.txt"));
        QCOMPARE(sited.control->property("AutomaticRewrite").toBool(), true);
        QCOMPARE(sited.control->property("Enabled").toBool(), false);
        QCOMPARE(sited.control->size(), QSize(32, 32));
    }

    // Enabled is the control's own state: a form disabled around it neither hides nor loses it.
    void enabledIsTheControlsOwnState() {
        QUiLoader loader;
        loader.addPluginPath(qEnvironmentVariable("MOXVALE_PLUGIN_DIR"));
        QWidget form;
        QWidget* control = loader.createWidget(QStringLiteral("DataRet"), &form);
        QVERIFY(control);
        QSignalSpy spy(control, SIGNAL(EnabledChanged()));

        form.setEnabled(false);
        QCOMPARE(control->property("Enabled").toBool(), true);
        control->setProperty("Enabled", false);
        QCOMPARE(spy.count(), 1);
        form.setEnabled(true);
        QCOMPARE(control->property("Enabled").toBool(), false);
        QVERIFY(!control->isEnabled());

        form.setEnabled(false);
        control->setProperty("Enabled", true);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(control->property("Enabled").toBool(), true);
        QVERIFY(!control->isEnabled());
        form.setEnabled(true);
        QVERIFY(control->isEnabled());
    }

    // A host may hand the control collections of its own and delete them later; the control
    // then fills its own again.
    void hostCollectionsMayBeDeleted() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("values.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\"<BEGINVALUEDECLARE>(a)<ENDVALUEDECLARE>\"\r\n\"a (1) \"\r\n");
        f.close();
        QUiLoader loader;
        loader.addPluginPath(qEnvironmentVariable("MOXVALE_PLUGIN_DIR"));
        QScopedPointer<QWidget> control(loader.createWidget(QStringLiteral("DataRet")));
        QVERIFY(control);
        control->setProperty("DataFile", path);
        auto* values = new moxvale::DataCollection;
        auto* names = new moxvale::DataCollection;
        QVERIFY(control->setProperty("AllData", QVariant::fromValue(values)));
        QVERIFY(control->setProperty("ValueList", QVariant::fromValue(names)));
        QVERIFY(QMetaObject::invokeMethod(control.data(), "GetDataValues"));
        QCOMPARE(values->Item(QStringLiteral("a")).toString(), QStringLiteral("1"));
        QCOMPARE(names->Count(), 1);

        delete values;
        delete names;
        QVERIFY(QMetaObject::invokeMethod(control.data(), "GetDataValues"));
        for (const char* collection : {"AllData", "ValueList"}) {
            auto* c = control->property(collection).value<moxvale::DataCollection*>();
            QVERIFY(c);
            QCOMPARE(c->Count(), 1);
        }
    }

    // The host's "Data file" panel shows the file as the control reads it, or says why there is
    // none to show; a pipe is neither opened nor waited on.
    void dataFilePanelSaysWhyThereIsNoFile_data() {
        QTest::addColumn<QString>("path"); // %1: a folder holding file.txt, pipe, folder/
        QTest::addColumn<QString>("shown");
        QTest::newRow("none set") << "*.txt"
                                  << "(no data file has been set)";
        QTest::newRow("empty") << ""
                               << "(no data file has been set)";
        QTest::newRow("a file") << "%1/file.txt"
                                << "\"a (1) \"\r\n";
        QTest::newRow("no file yet") << "%1/new.txt"
                                     << "(no file: \"%1/new.txt\" does not exist yet)";
        QTest::newRow("no folder") << "%1/none/new.txt"
                                   << "(no file: the folder \"%1/none\" cannot be opened (No such "
                                      "file or directory))";
        QTest::newRow("a pipe") << "%1/pipe"
                                << "(no file: \"%1/pipe\" is a pipe (FIFO), not a regular file; it "
                                   "is left as it is)";
        QTest::newRow("a link to a pipe")
            << "%1/link"
            << "(no file: \"%1/link\" is a link to a pipe (FIFO) (\"%1/pipe\"), not to a regular "
               "file; it is left as it is)";
        QTest::newRow("a folder") << "%1/folder"
                                  << "(no file: \"%1/folder\" is a folder, not a regular file; it "
                                     "is left as it is)";
    }
    void dataFilePanelSaysWhyThereIsNoFile() {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\"a (1) \"\r\n");
        file.close();
        QCOMPARE(
            ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("pipe")),
                            dir.filePath(QStringLiteral("link"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QCOMPARE(dataFilePanelText(path.arg(dir.path())), shown.arg(dir.path()));
    }

    void sitedWithSavedPropertiesAndDrivenByName() {
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        QUiLoader loader;
        QWidget* form = nullptr;
        QWidget* control = siteFromFixture(loader, &form);
        QVERIFY2(control, qPrintable(loader.errorString()));
        QScopedPointer<QWidget> owner(form);

        QCOMPARE(control->property("DataFile").toString(), QStringLiteral("kept-values.txt"));
        QCOMPARE(control->property("AutomaticRewrite").toBool(), true);
        QCOMPARE(control->property("Enabled").toBool(), false);
        QVERIFY(!control->isEnabled());
        QCOMPARE(control->size(), QSize(32, 32));
        const QMetaObject* mo = control->metaObject();
        QCOMPARE(QString::fromLatin1(mo->classInfo(mo->indexOfClassInfo("DataFile")).value()),
                 QStringLiteral("Data File Location"));

        // Property changes are reported to the host.
        QSignalSpy spy(control, SIGNAL(DataFileChanged()));
        control->setProperty("DataFile", dir.filePath(QStringLiteral("v.txt")));
        QCOMPARE(spy.count(), 1);

        control->setProperty("NewValueData", QStringLiteral("1"));
        QVariant result = QStringLiteral("not empty");
        QVERIFY(QMetaObject::invokeMethod(control, "AddDataValue", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QString, QStringLiteral("alpha"))));
        QVERIFY(!result.isValid());
        control->setProperty("NewValueData", QStringLiteral("2"));
        // AutomaticRewrite from the form: adding alpha again rewrites it.
        QVERIFY(QMetaObject::invokeMethod(control, "AddDataValue", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QString, QStringLiteral("alpha"))));
        QVERIFY(
            QMetaObject::invokeMethod(control, "GetDataValues", Q_RETURN_ARG(QVariant, result)));
        auto* all = control->property("AllData").value<QObject*>();
        QVERIFY(all);
        int count = 0;
        QVERIFY(QMetaObject::invokeMethod(all, "Count", Q_RETURN_ARG(int, count)));
        QCOMPARE(count, 1);
        QVariant item;
        QVERIFY(QMetaObject::invokeMethod(all, "Item", Q_RETURN_ARG(QVariant, item),
                                          Q_ARG(QVariant, QVariant(QStringLiteral("alpha")))));
        QCOMPARE(item.toString(), QStringLiteral("2"));

        // A disabled control takes no clicks; an enabled one reads the file on a click.
        QVERIFY(QMetaObject::invokeMethod(control, "ClearAll", Q_RETURN_ARG(QVariant, result)));
        QTest::mouseClick(control, Qt::LeftButton);
        auto* names = control->property("ValueList").value<QObject*>();
        QVERIFY(QMetaObject::invokeMethod(names, "Count", Q_RETURN_ARG(int, count)));
        QCOMPARE(count, 1); // still what the last read found
        control->setProperty("Enabled", true);
        QTest::mouseClick(control, Qt::LeftButton);
        QVERIFY(QMetaObject::invokeMethod(names, "Count", Q_RETURN_ARG(int, count)));
        QCOMPARE(count, 1);
        QVERIFY(QMetaObject::invokeMethod(names, "Item", Q_RETURN_ARG(QVariant, item),
                                          Q_ARG(QVariant, QVariant(1))));
        QCOMPARE(item.toString(), QStringLiteral("NULL"));
    }
};

QTEST_MAIN(TestDataRetWidget)
#include "test_dataret_widget.moc"
