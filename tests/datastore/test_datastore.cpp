#include "datastore/datafile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace moxvale;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray twoLines(const char* names, const char* data) {
    return QByteArray("\"<BEGINVALUEDECLARE>") + names + "<ENDVALUEDECLARE>\"\r\n\"" + data +
           "\"\r\n";
}

QStringList values(const DataStore& s) {
    QStringList out;
    for (const auto& e : *s.allData()) out.append(e.key + QLatin1Char('=') + e.item.toString());
    return out;
}

QStringList names(const DataStore& s) {
    QStringList out;
    for (const auto& e : *s.valueList()) out.append(e.item.toString());
    return out;
}

struct Boxes {
    QStringList shown;
    void attach(DataStore& s) {
        s.setMessageHook([this](const QString& title, const QString& text) {
            shown.append(title + QLatin1Char('|') + text);
        });
    }
};

} // namespace

class TestDataStore : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;

private Q_SLOTS:
    void init() {
        path_ = dir_.filePath(QStringLiteral("values.txt"));
        QFile::remove(path_);
    }

    void clearAllThenAddKeepsTheNullEntryFirst() {
        DataStore s;
        s.dataFile = path_;
        s.clearAll();
        QCOMPARE(fileBytes(path_), twoLines("(NULL)", "NULL (0)"));
        s.newValueData = QStringLiteral("1");
        s.addDataValue(QStringLiteral("alpha"));
        QCOMPARE(s.nameList(), QStringLiteral("(NULL)(alpha)"));
        QCOMPARE(s.dataText(), QStringLiteral("NULL (0)alpha (1) "));
        QCOMPARE(fileBytes(path_), twoLines("(NULL)(alpha)", "NULL (0)alpha (1) "));
        s.getDataValues();
        QCOMPARE(names(s), QStringList({"NULL", "alpha"}));
        QCOMPARE(values(s), QStringList({"NULL=0", "alpha=1"}));
        QCOMPARE(s.allData()->Item(QStringLiteral("alpha")).toString(), QStringLiteral("1"));
        QCOMPARE(s.allData()->Item(2).toString(), QStringLiteral("1"));
        QCOMPARE(s.allData()->Count(), 2);
    }

    void newInstanceWithoutFileWritesOnlyTheNewEntry() {
        DataStore s;
        s.dataFile = path_;
        s.newValueData = QStringLiteral("1");
        s.addDataValue(QStringLiteral("alpha"));
        QVERIFY(s.lastError().isEmpty());
        QCOMPARE(fileBytes(path_), twoLines("(alpha)", "alpha (1) "));
        DataStore other;
        other.dataFile = path_;
        other.getDataValues();
        QCOMPARE(values(other), QStringList({"alpha=1"}));
    }

    void ambiguousNamesAreRefusedOrRewritten() {
        DataStore s;
        Boxes boxes;
        boxes.attach(s);
        s.dataFile = path_;
        s.newValueData = QStringLiteral("1");
        s.addDataValue(QStringLiteral("alpha"));
        s.newValueData = QStringLiteral("2");
        s.addDataValue(QStringLiteral("beta"));
        const QByteArray before = fileBytes(path_);
        s.newValueData = QStringLiteral("3");
        s.addDataValue(QStringLiteral("alp"));
        QCOMPARE(
            boxes.shown,
            QStringList({"DataRet Object Error|Error, Ambiguous or Semi-Ambiguous Value Name"}));
        QCOMPARE(fileBytes(path_), before);

        s.automaticRewrite = true;
        s.newValueData = QStringLiteral("9");
        s.addDataValue(QStringLiteral("alpha"));
        QCOMPARE(boxes.shown.size(), 1);
        s.getDataValues();
        QCOMPARE(values(s), QStringList({"alpha=9", "beta=2"}));
        // Each rewrite leaves the blank that followed the old value behind.
        QCOMPARE(s.dataText(), QStringLiteral("alpha (9)  beta (2) "));
    }

    void entriesAreMatchedWhole_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected");
        // A value equal to another entry's name must not be taken for that entry.
        QTest::newRow("rewrite q after value q") << twoLines("(p)(q)", "p (q) q (1) ") << "rewrite"
                                                 << "q" << twoLines("(p)(q)", "p (q) q (new)  ");
        // A name inside another name must not cut into it.
        QTest::newRow("remove ph with alpha present")
            << twoLines("(alpha)(ph)", "alpha (1) ph (2) ") << "remove"
            << "ph" << twoLines("(alpha)", "alpha (1)  ");
        QTest::newRow("remove absent entry changes nothing")
            << twoLines("(alpha)", "alpha (1) ") << "remove"
            << "beta" << twoLines("(alpha)", "alpha (1) ");
        QTest::newRow("rewrite absent entry changes nothing")
            << twoLines("(alpha)", "alpha (1) ") << "rewrite"
            << "alp" << twoLines("(alpha)", "alpha (1) ");
    }
    void entriesAreMatchedWhole() {
        QFETCH(QByteArray, start);
        QFETCH(QString, operation);
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        writeFileBytes(path_, start);
        DataStore s;
        s.dataFile = path_;
        s.newValueData = QStringLiteral("new");
        if (operation == QLatin1String("rewrite"))
            s.rewriteDataValue(name);
        else
            s.removeDataValue(name);
        QCOMPARE(fileBytes(path_), expected);
    }

    void readingFindsValuesByWholeName() {
        writeFileBytes(path_, twoLines("(p)(q)", "p (q) q (1) "));
        DataStore s;
        s.dataFile = path_;
        s.getDataValues();
        QCOMPARE(values(s), QStringList({"p=q", "q=1"}));
        // Two reads in a row hold each name once.
        s.getDataValues();
        QCOMPARE(names(s), QStringList({"p", "q"}));
    }

    void aPatternNamesNoFile() {
        QDir d(dir_.path());
        const QString literal = dir_.filePath(QStringLiteral("*.txt"));
        writeFileBytes(literal, twoLines("(keep)", "keep (1) "));
        writeFileBytes(path_, twoLines("(other)", "other (2) "));
        DataStore s;
        QCOMPARE(s.dataFile, QStringLiteral("*.txt"));
        s.dataFile = literal;
        s.newValueData = QStringLiteral("x");
        s.getDataValues();
        QCOMPARE(s.valueList()->Count(), 0);
        s.addDataValue(QStringLiteral("new"));
        s.rewriteDataValue(QStringLiteral("keep"));
        s.removeDataValue(QStringLiteral("keep"));
        s.clearAll();
        QCOMPARE(fileBytes(literal), twoLines("(keep)", "keep (1) "));
        QCOMPARE(fileBytes(path_), twoLines("(other)", "other (2) "));
        QCOMPARE(d.entryList(QDir::Files).size(), 2);
    }

    void switchingToANewFileStartsItEmpty() {
        writeFileBytes(path_, twoLines("(old)", "old (1) "));
        DataStore s;
        s.dataFile = path_;
        s.getDataValues();
        const QString fresh = dir_.filePath(QStringLiteral("fresh.txt"));
        QFile::remove(fresh);
        s.dataFile = fresh;
        s.newValueData = QStringLiteral("2");
        s.addDataValue(QStringLiteral("new"));
        QCOMPARE(fileBytes(fresh), twoLines("(new)", "new (2) "));
    }

    void unsafeNamesAndValuesAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("paren in name") << "a(b"
                                       << "1";
        QTest::newRow("close paren in value") << "a"
                                              << "1)";
        QTest::newRow("quote in value") << "a"
                                        << "say \"hi\"";
        QTest::newRow("line break in name") << "a\r\nb"
                                            << "1";
        QTest::newRow("empty name") << ""
                                    << "1";
    }
    void unsafeNamesAndValuesAreRefused() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        writeFileBytes(path_, twoLines("(alpha)", "alpha (1) "));
        DataStore s;
        s.dataFile = path_;
        s.newValueData = value;
        s.addDataValue(name);
        QVERIFY(!s.lastError().isEmpty());
        QCOMPARE(fileBytes(path_), twoLines("(alpha)", "alpha (1) "));
    }

    void fileThatCannotBeCreatedIsReported() {
        DataStore s;
        s.dataFile = dir_.filePath(QStringLiteral("missing-folder/values.txt"));
        s.getDataValues();
        QVERIFY(s.lastError().contains(QStringLiteral("can be neither opened nor created")));
        s.newValueData = QStringLiteral("1");
        s.addDataValue(QStringLiteral("alpha"));
        QVERIFY(!s.lastError().isEmpty());
        QVERIFY(!QFile::exists(s.dataFile));
    }

    void lfOnlyFileReadsAndLatin1Survives() {
        writeFileBytes(path_, "\"<BEGINVALUEDECLARE>(caf\xe9)<ENDVALUEDECLARE>\"\n\"caf\xe9 (\xb0"
                              "C) \"\n");
        DataStore s;
        s.dataFile = path_;
        s.getDataValues();
        QCOMPARE(values(s), QStringList({QStringLiteral("caf\u00e9=\u00b0C")}));
        s.newValueData = QStringLiteral("1");
        s.addDataValue(QStringLiteral("x"));
        QCOMPARE(fileBytes(path_), twoLines("(caf\xe9)(x)", "caf\xe9 (\xb0"
                                                            "C) x (1) "));
    }
};

QTEST_GUILESS_MAIN(TestDataStore)
#include "test_datastore.moc"
