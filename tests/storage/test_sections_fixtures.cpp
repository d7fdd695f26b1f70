// Whole loads of a good database with one section's edge cases: error.log byte for byte, the
// boxes shown, and the values the model and the file hold afterwards.
//
// For fixture X: X.dat is the overlay of changed keys, X.log the text error.log holds after its
// header (LF here, CR LF in the log), X.model the expected values, one "name=value" a line, where
// name is a key ("Hours(5)"), a change flag ("DTMFRegenChanged"), a load flag
// ("LockEqualsTerminator") or "file:Section/Key" for the database file after the load.

#include "tests/storage/sections_support.h"

#include <QTest>

using namespace kvx;
using namespace kvx::test;

namespace {

QByteArray WithCrLf(QByteArray text) {
    text.replace("\r\n", "\n");
    return text.replace("\n", "\r\n");
}

} // namespace

class TestSectionsFixtures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void goodDatabaseLoadsWithEmptyLog() {
        SectionLoad run;
        run.load({});
        QCOMPARE(run.log(), run.header());
        QCOMPARE(run.ui.titles(), QStringList());
        QCOMPARE(*SectionLoad::modelValue(QStringLiteral("DatFileLoaded")), QStringLiteral("1"));
        QCOMPARE(*SectionLoad::modelValue(QStringLiteral("AutopatchEdited")), QStringLiteral("0"));
    }

    void section_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("boxes");
        const QString report = QStringLiteral("DAT File Errors");
        const auto row = [&](const char* name, QStringList boxes) {
            QTest::newRow(name) << QString::fromLatin1(name) << boxes;
        };
        row("timers", {report});
        row("no_timers", {report});
        row("port_switches", {report});
        row("alarms", {report});
        row("scheduler", {report});
        row("analog", {report});
        row("remote", {report});
        row("remote_without_rtc", {});
        row("ids", {report});
        row("unlock", {QStringLiteral("INVALID UNLOCK CODE"), QStringLiteral("INVALID LOCK CODE"),
                       QStringLiteral("INVALID TERMINATOR CODE"), report});
        row("unlock_legacy", {QStringLiteral("Error!")});
        row("special_codes", {report});
        row("macros", {QStringLiteral("KVX"), report});
        row("macros_current", {});
        row("message_macros", {report});
        row("message_macros_without_rtc", {});
        row("courtesy", {report});
        row("dtmf", {report});
        row("dvr", {});
    }

    void section() {
        QFETCH(QString, name);
        QFETCH(QStringList, boxes);
        SectionLoad run;
        run.loadFixture(name + QStringLiteral(".dat"));

        const QByteArray expected =
            run.header() + WithCrLf(readBytes(SectionLoad::fixturePath(name + ".log")));
        if (run.log() != expected) {
            // Show the first finding that differs; the byte comparison below is the verdict.
            const QStringList got = run.findings();
            const QStringList want =
                QString::fromLatin1(expected.mid(run.header().size()))
                    .split(QStringLiteral("\r\n") + QString(42, u'*') + QStringLiteral("\r\n"));
            for (qsizetype i = 1; i < std::max(got.size() + 1, want.size()); ++i) {
                const QString g = i - 1 < got.size() ? got[i - 1] : QStringLiteral("<none>");
                QString w = i < want.size() ? want[i] : QStringLiteral("<none>");
                w.chop(w.endsWith(QStringLiteral("\r\n")) ? 2 : 0);
                if (g != w) {
                    qWarning().noquote() << "finding" << i << "\n got:" << g << "\nwant:" << w;
                    break;
                }
            }
        }
        QCOMPARE(run.log(), expected);
        QCOMPARE(run.ui.titles(), boxes);

        QStringList expectations;
        for (const QByteArray& raw :
             readBytes(SectionLoad::fixturePath(name + ".model")).split('\n')) {
            const QString line = QString::fromLatin1(raw).remove(u'\r');
            if (!line.isEmpty() && !line.startsWith(u';')) expectations << line;
        }
        run.expect(expectations);
    }
};

QTEST_GUILESS_MAIN(TestSectionsFixtures)
#include "test_sections_fixtures.moc"
