#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUiLoader>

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
