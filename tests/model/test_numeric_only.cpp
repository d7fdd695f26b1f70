/*
 * Types and inserts text into a line edit that SetNumericOnly has restricted, and checks that only
 * the digits 0 to 9 get in.
 */
#include "model/widgets/numeric_only.h"

#include <QLineEdit>
#include <QTest>
#include <QValidator>

using namespace kvx;

class TestNumericOnly : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedNonDigitsAreRefused() {
        QLineEdit box;
        SetNumericOnly(&box);
        const QValidator* first = box.validator();
        SetNumericOnly(&box);
        QCOMPARE(box.validator(), first);
        box.show();
        QTest::keyClicks(&box, QStringLiteral("1a2 -.3"));
        QCOMPARE(box.text(), QStringLiteral("123"));
        // Pasted text goes through the same check; other scripts' digits are refused too.
        box.insert(QString::fromUtf8("\u0664"));
        // Inserted text is judged whole: the 4 is lost along with the x, while typed keys are
        // judged one by one.
        box.insert(QStringLiteral("4x"));
        QCOMPARE(box.text(), QStringLiteral("123"));
        box.insert(QStringLiteral("45"));
        QCOMPARE(box.text(), QStringLiteral("12345"));
    }
};

QTEST_MAIN(TestNumericOnly)
#include "test_numeric_only.moc"
