#include "datastore/datafile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("why");
        QTest::newRow("paren in name") << "add"
                                       << "a(b"
                                       << "1"
                                       << "parenthesis";
        QTest::newRow("close paren in value") << "rewrite"
                                              << "alpha"
                                              << "1)"
                                              << "parenthesis";
        QTest::newRow("line break in name") << "add"
                                            << "a\r\nb"
                                            << "1"
                                            << "line break";
        QTest::newRow("empty name") << "add"
                                    << ""
                                    << "1"
                                    << "empty";
        QTest::newRow("name marker in value") << "add"
                                              << "b"
                                              << "x<BEGINVALUEDECLARE>"
                                              << "<BEGINVALUEDECLARE>";
        // Beyond Latin-1 the file would hold something else ("5?", "?uro").
        QTest::newRow("euro in value")
            << "add"
            << "price" << QStringLiteral("5\u20ac") << QStringLiteral("\u20ac");
        QTest::newRow("euro in name")
            << "add" << QStringLiteral("\u20acuro") << "1" << QStringLiteral("\u20ac");
        QTest::newRow("euro in rewritten value")
            << "rewrite"
            << "alpha" << QStringLiteral("5\u20ac") << QStringLiteral("\u20ac");
        QTest::newRow("emoji in value (surrogate pair)")
            << "add"
            << "b" << QStringLiteral("\U0001F600") << "Latin-1";
    }
    void unsafeNamesAndValuesAreRefused() {
        QFETCH(QString, operation);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, why);
        writeFileBytes(path_, twoLines("(alpha)", "alpha (1) "));
        DataStore s;
        s.dataFile = path_;
        s.newValueData = value;
        if (operation == QLatin1String("add"))
            s.addDataValue(name);
        else
            s.rewriteDataValue(name);
        QVERIFY2(s.lastError().contains(why), qPrintable(s.lastError()));
        QCOMPARE(fileBytes(path_), twoLines("(alpha)", "alpha (1) "));
    }

    // Quote marks need no escaping: a line's text runs from its first to its last character.
    void quotesAreKeptWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("quoted word in value") << "greeting"
                                              << "say \"hi\"";
        QTest::newRow("value is one quote") << "q"
                                            << "\"";
        QTest::newRow("value is two quotes") << "q"
                                             << "\"\"";
        QTest::newRow("name starts with a quote") << "\"q"
                                                  << "\"1";
        QTest::newRow("name ends with a quote") << "q\""
                                                << "1\"";
    }
    void quotesAreKeptWhole() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        for (bool emptyFirst : {true, false}) {
            // With the file's own first entry, and with the quoted entry first on its lines.
            QFile::remove(path_);
            DataStore s;
            s.dataFile = path_;
            if (emptyFirst) s.clearAll();
            s.newValueData = value;
            s.addDataValue(name);
            QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
            s.newValueData = QStringLiteral("after");
            s.addDataValue(QStringLiteral("tail"));

            DataStore reader;
            reader.dataFile = path_;
            reader.getDataValues();
            QVERIFY2(reader.lastError().isEmpty(), qPrintable(reader.lastError()));
            QCOMPARE(reader.allData()->Item(name).toString(), value);
            QCOMPARE(reader.allData()->Item(QStringLiteral("tail")).toString(),
                     QStringLiteral("after"));

            reader.newValueData = value + value;
            reader.rewriteDataValue(name);
            s.getDataValues();
            QCOMPARE(s.allData()->Item(name).toString(), value + value);
            s.removeDataValue(name);
            QCOMPARE(names(s).contains(name), false);
            QCOMPARE(s.allData()->Item(QStringLiteral("tail")).toString(), QStringLiteral("after"));
        }
    }

    // A file the store cannot read whole is left as it is by every call but ClearAll, and the
    // host learns why; what could be read is still read.
    void fileNotReadWholeIsNeverOverwritten_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("readable");
        QTest::newRow("name line shorter than its markers")
            << QByteArray("\"<BEGINVALUEDECLARE>\"\r\n\"a (1) \"\r\n") << QStringList();
        QTest::newRow("no name line") << QByteArray("\"a (1) \"\r\n") << QStringList();
        QTest::newRow("name without value") << twoLines("(a)(b)", "a (1) ") << QStringList({"a=1"});
        QTest::newRow("value not listed")
            << twoLines("(a)", "a (1) b (2) ") << QStringList({"a=1"});
        QTest::newRow("text after the last value")
            << twoLines("(a)", "a (1) stray") << QStringList({"a=1"});
        QTest::newRow("text between names")
            << twoLines("(a)x(b)", "a (1) b (2) ") << QStringList({"a=1"});
        QTest::newRow("name listed twice")
            << twoLines("(a)(a)", "a (1) a (2) ") << QStringList({"a=1"});
        QTest::newRow("two value lines")
            << QByteArray(twoLines("(b)", "a (1) ") + "\"b (2) \"\r\n") << QStringList({"b=2"});
        // An empty line after the file's two lines would be read as its line of values.
        QTest::newRow("empty line at the end")
            << QByteArray(twoLines("(a)", "a (1) ") + "\r\n") << QStringList();
    }
    void fileNotReadWholeIsNeverOverwritten() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, readable);
        writeFileBytes(path_, file);
        DataStore s;
        Boxes boxes;
        boxes.attach(s);
        s.dataFile = path_;
        s.getDataValues();
        QVERIFY2(s.lastError().contains(QStringLiteral("cannot be read whole")),
                 qPrintable(s.lastError()));
        QCOMPARE(values(s), readable);

        s.newValueData = QStringLiteral("9");
        s.automaticRewrite = true;
        for (const char* name : {"c", "a", "b"}) {
            s.addDataValue(QString::fromLatin1(name));
            QVERIFY(!s.lastError().isEmpty());
            s.rewriteDataValue(QString::fromLatin1(name));
            QVERIFY(!s.lastError().isEmpty());
            s.removeDataValue(QString::fromLatin1(name));
            QVERIFY(!s.lastError().isEmpty());
        }
        QCOMPARE(fileBytes(path_), file);
        QVERIFY(boxes.shown.isEmpty());

        s.clearAll();
        QVERIFY(s.lastError().isEmpty());
        QCOMPARE(fileBytes(path_), twoLines("(NULL)", "NULL (0)"));
    }

    void nameLineWithoutQuotesReadsAndIsKept() {
        writeFileBytes(path_, "<BEGINVALUEDECLARE>(a)<ENDVALUEDECLARE>\r\n\"a (1) \"\r\n");
        DataStore s;
        s.dataFile = path_;
        s.newValueData = QStringLiteral("2");
        s.addDataValue(QStringLiteral("b"));
        QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
        QCOMPARE(fileBytes(path_), twoLines("(a)(b)", "a (1) b (2) "));
    }

    // Names that are the start of other names, and values that are other names, at a size
    // where every look-up goes through the index.
    void manyEntriesReadBackEach() {
        DataStore s;
        s.dataFile = path_;
        QByteArray names = "(NULL)", data = "NULL (0)";
        for (int i = 1; i <= 2000; ++i) {
            const QByteArray n = "n" + QByteArray::number(i);
            names += "(" + n + ")";
            data += n + " (n" + QByteArray::number(i * 10) + ") ";
        }
        writeFileBytes(path_, twoLines(names.constData(), data.constData()));
        s.getDataValues();
        QVERIFY2(s.lastError().isEmpty(), qPrintable(s.lastError()));
        QCOMPARE(s.valueList()->Count(), 2001);
        QCOMPARE(s.valueList()->Item(2).toString(), QStringLiteral("n1"));
        QCOMPARE(s.allData()->Item(QStringLiteral("n1")).toString(), QStringLiteral("n10"));
        QCOMPARE(s.allData()->Item(QStringLiteral("n10")).toString(), QStringLiteral("n100"));
        QCOMPARE(s.allData()->Item(QStringLiteral("n2000")).toString(), QStringLiteral("n20000"));
        s.newValueData = QStringLiteral("x");
        s.rewriteDataValue(QStringLiteral("n100"));
        s.removeDataValue(QStringLiteral("n10"));
        QCOMPARE(s.valueList()->Count(), 2000);
        QCOMPARE(s.allData()->Item(QStringLiteral("n100")).toString(), QStringLiteral("x"));
        QCOMPARE(s.allData()->Item(QStringLiteral("n1")).toString(), QStringLiteral("n10"));
        QVERIFY(!s.allData()->Contains(QStringLiteral("n10")));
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

    // A path that names a folder can be neither read nor replaced: the host learns it.
    void unreadableAndUnwritableFilesAreReported() {
        const QString folder = dir_.filePath(QStringLiteral("folder.txt"));
        QVERIFY(QDir().mkpath(folder));
        DataStore s;
        s.dataFile = folder;
        s.getDataValues();
        QVERIFY2(s.lastError().contains(QStringLiteral("cannot be read")),
                 qPrintable(s.lastError()));
        s.newValueData = QStringLiteral("1");
        s.addDataValue(QStringLiteral("alpha"));
        QVERIFY(s.lastError().contains(QStringLiteral("cannot be read")));
        s.clearAll();
        QVERIFY2(s.lastError().contains(QStringLiteral("could not be written")),
                 qPrintable(s.lastError()));
        QVERIFY(QFileInfo(folder).isDir());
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
