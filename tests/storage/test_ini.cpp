/*
 * Checks how values are read from, written to and deleted from sectioned key=value files,
 * comparing exact file bytes as well as the text read back. The larger tests are tables: a _data
 * slot fills the rows, and its partner runs once for each of them. Reads, writes and refusals go
 * both through the functions that work on a path and through an in-memory IniDocument, so the two
 * routes must agree. The remaining slots cover unusable paths, permissions, pipes and folders,
 * UTF-8 program settings and a long mixed run of changes. All slots share one TestHome, so a test
 * that depends on earlier contents places or removes its file first.
 */
#include "storage/ini.h"
#include "tests/support/test_home.h"
#include "tests/support/watched_fifo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <memory>

using namespace kvx;
using test::readBytes;
using test::writeBytes;

namespace {
// A null QByteArray stands for "no file".
const QByteArray NoFile;
} // namespace

class TestIni : public QObject {
    Q_OBJECT

    test::TestHome home;
    // The default name is shared by the reads, writes and refuses tables, which is why each of
    // their rows calls place() before anything else.
    QString path(const QString& name = QStringLiteral("t.dat")) const { return home.file(name); }

    // Null and empty bytes mean different things here: null leaves the path without a file, while
    // an empty but non-null array would create an empty one. Removing the file first also drops
    // the permissions of the previous row's file.
    void place(const QString& file, const QByteArray& bytes) {
        QFile::remove(file);
        if (!bytes.isNull()) QVERIFY(writeBytes(file, bytes));
    }

private Q_SLOTS:
    // An empty expected text covers both a missing key and an empty value, because reading does
    // not tell them apart.
    void reads_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // FanTime stands only in [Timers] and CWSpeed(1) only in [ID], so the rows using this text
        // can show whether a search respects section boundaries.
        const QByteArray basic =
            "[Timers]\r\nHangTime1(1)=50\r\nFanTime=1\r\n[ID]\r\nCWSpeed(1)=20\r\n";
        QTest::newRow("present") << basic << "Timers"
                                 << "FanTime"
                                 << "1";
        QTest::newRow("key missing") << basic << "Timers"
                                     << "XmtDelay"
                                     << "";
        QTest::newRow("section missing") << basic << "Remote"
                                         << "FanTime"
                                         << "";
        QTest::newRow("file missing") << NoFile << "Timers"
                                      << "FanTime"
                                      << "";
        // [ID] follows [Timers], so a search that ran on past the next header would return 20
        // here.
        QTest::newRow("key of another section") << basic << "Timers"
                                                << "CWSpeed(1)"
                                                << "";
        QTest::newRow("names in any case") << basic << "tImErS"
                                           << "hangtime1(1)"
                                           << "50";
        QTest::newRow("file names in other case")
            << QByteArray("[TIMERS]\r\nFANTIME=3\r\n") << "Timers"
            << "FanTime"
            << "3";
        QTest::newRow("Default reads empty") << QByteArray("[V]\r\nK=Default\r\n") << "V"
                                             << "K"
                                             << "";
        // Section and key names match in any case, but the special word Default does not: only
        // this exact spelling reads as empty.
        QTest::newRow("Default in other case kept") << QByteArray("[V]\r\nK=default\r\n") << "V"
                                                    << "K"
                                                    << "default";
        // Blanks are trimmed before the value is compared with Default, not after.
        QTest::newRow("Default amid blanks reads empty")
            << QByteArray("[V]\r\nK=  Default  \r\n") << "V"
            << "K"
            << "";
        QTest::newRow("blanks around value") << QByteArray("[V]\r\nK=   a b  \t\r\n") << "V"
                                             << "K"
                                             << "a b";
        // Blanks are ignored before the bracket, inside it and on both sides of the key.
        QTest::newRow("blanks around names") << QByteArray("  [ V ]  \r\n  K  =x\r\n") << "V"
                                             << "K"
                                             << "x";
        QTest::newRow("empty value") << QByteArray("[V]\r\nK=\r\n") << "V"
                                     << "K"
                                     << "";
        // Only the first = divides key from value; later ones belong to the value.
        QTest::newRow("value holding =") << QByteArray("[V]\r\nK=a=b\r\n") << "V"
                                         << "K"
                                         << "a=b";
        QTest::newRow("quotes kept") << QByteArray("[V]\r\nK=\"NONE STORED\"\r\nQ='x'\r\n") << "V"
                                     << "K"
                                     << "\"NONE STORED\"";
        QTest::newRow("LF-only lines") << QByteArray("[A]\nK=1\n[B]\nK=2\n") << "B"
                                       << "K"
                                       << "2";
        QTest::newRow("last line without line end") << QByteArray("[A]\r\nK=last") << "A"
                                                    << "K"
                                                    << "last";
        // K and k are the same name, so these lines are duplicates and the earlier one wins.
        QTest::newRow("first of two equal keys") << QByteArray("[A]\r\nK=1\r\nk=2\r\n") << "A"
                                                 << "K"
                                                 << "1";
        // [A] and [a] are the same section to a reader, and the search ends with the first. L
        // stands only in the second, so it is not found.
        QTest::newRow("first of two equal sections")
            << QByteArray("[A]\r\nK=1\r\n[a]\r\nK=2\r\nL=3\r\n") << "A"
            << "L"
            << "";
        // Without an IniKind argument a file is read as Latin-1, one byte to a character: byte E9
        // becomes U+00E9.
        QTest::newRow("Latin-1 byte") << QByteArray("[A]\r\nK=caf\xe9\r\n") << "A"
                                      << "K" << QStringLiteral("caf\u00e9");
        QTest::newRow("comment line is no key") << QByteArray("[A]\r\n;K=1\r\nK=2\r\n") << "A"
                                                << "K"
                                                << "2";

        const QByteArray long300 = QByteArray(300, 'x');
        QTest::newRow("300 characters cut at 254")
            << QByteArray("[A]\r\nK=" + long300 + "\r\n") << "A"
            << "K" << QString(254, u'x');
        // The order matters: cutting first would keep four blanks and 250 x, and trimming would
        // then leave 250 characters instead of 254.
        QTest::newRow("cut after leading blanks go")
            << QByteArray("[A]\r\nK=    " + long300 + "\r\n") << "A"
            << "K" << QString(254, u'x');
        // The value is 250 + 6 + 2 = 258 characters. The cut at 254 drops zz and two blanks, and a
        // second trim must remove the four blanks now at the end.
        QTest::newRow("blanks exposed by the cut trimmed")
            << QByteArray("[A]\r\nK=" + QByteArray(250, 'y') + "      zz\r\n") << "A"
            << "K" << QString(250, u'y');
    }
    void reads() {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        place(path(), file);
        QCOMPARE(ReadSetting(section, key, path()), expected);
        // In the NoFile row the parser is given a null array, which must behave as a document
        // without sections.
        QCOMPARE(IniDocument::parse(file).read(section, key), expected);
    }

    // The remove column selects deletion, and value is then ignored. A null before or after means
    // no file. readBack is separate from value because reading trims: " x " is written whole but
    // comes back as "x".
    void writes_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("readBack");

        QTest::newRow("new file") << NoFile << "Version"
                                  << "HasRTC" << false << "1"
                                  << QByteArray("[Version]\r\nHasRTC=1\r\n") << "1";
        // An empty value is not a deletion: the key keeps its line with nothing after the =.
        QTest::newRow("empty value written as key=")
            << NoFile << "V"
            << "K" << false << "" << QByteArray("[V]\r\nK=\r\n") << "";
        // Everything up to the = stays, including the indent and the blank before it, while all
        // text after it is replaced, so the blanks behind "old" go too. The mixed line ends around
        // it and the unfinished last line must survive.
        QTest::newRow("existing key changed in place, every other byte kept")
            << QByteArray("; kept\r\n[A]\r\nX = 1 \r\n  K =old  \r\nZ=3\n\n[B]\r\nK=9") << "A"
            << "K" << false << "new"
            << QByteArray("; kept\r\n[A]\r\nX = 1 \r\n  K =new\r\nZ=3\n\n[B]\r\nK=9") << "new";
        // The spelling already in the file is kept; the caller's spelling only serves to find the
        // line.
        QTest::newRow("name in other case updates the same key")
            << QByteArray("[timers]\r\nhangtime1(1)=5\r\n") << "Timers"
            << "HangTime1(1)" << false << "7" << QByteArray("[timers]\r\nhangtime1(1)=7\r\n")
            << "7";
        // The new key goes after the last key and before the blank line, which goes on separating
        // the two sections.
        QTest::newRow("new key at the end of a section that is not the last")
            << QByteArray("[A]\r\nK=1\r\n\r\n[B]\r\nL=2\r\n") << "A"
            << "M" << false << "3" << QByteArray("[A]\r\nK=1\r\nM=3\r\n\r\n[B]\r\nL=2\r\n") << "3";
        // L=2 has no line end, so one must be added first; otherwise the new text would join it as
        // L=2M=3.
        QTest::newRow("new key at the end of the last section")
            << QByteArray("[A]\r\nK=1\r\n[B]\r\nL=2") << "B"
            << "M" << false << "3" << QByteArray("[A]\r\nK=1\r\n[B]\r\nL=2\r\nM=3\r\n") << "3";
        QTest::newRow("new key into an empty section")
            << QByteArray("[A]\r\n[B]\r\nL=2\r\n") << "A"
            << "M" << false << "3" << QByteArray("[A]\r\nM=3\r\n[B]\r\nL=2\r\n") << "3";
        QTest::newRow("new section at the end of the file")
            << QByteArray("[A]\r\nK=1\r\n") << "B"
            << "L" << false << "2" << QByteArray("[A]\r\nK=1\r\n\r\n[B]\r\nL=2\r\n") << "2";
        // The unfinished line is ended first, then a blank line and the section follow. Added line
        // ends are CR LF even though the existing one is a lone LF.
        QTest::newRow("new section after a last line without line end")
            << QByteArray("[A]\nK=1") << "B"
            << "L" << false << "2" << QByteArray("[A]\nK=1\r\n\r\n[B]\r\nL=2\r\n") << "2";
        // A changed line keeps its own line end, unlike added lines, which get CR LF.
        QTest::newRow("LF-only file keeps its line ends")
            << QByteArray("[A]\nK=1\nL=2\n") << "A"
            << "K" << false << "5" << QByteArray("[A]\nK=5\nL=2\n") << "5";
        QTest::newRow("value with blanks written as given")
            << NoFile << "A"
            << "K" << false << " x " << QByteArray("[A]\r\nK= x \r\n") << "x";
        QTest::newRow("Latin-1 value written as one byte")
            << NoFile << "A"
            << "K" << false << QStringLiteral("\u00e9") << QByteArray("[A]\r\nK=\xe9\r\n")
            << QStringLiteral("\u00e9");
        // The names are given in lower case to show that deletion matches in any case, and K in
        // [B] must stay because it belongs to another section.
        QTest::newRow("null value deletes the key, the section stays")
            << QByteArray("[A]\r\nK=1\r\nL=2\r\n[B]\r\nK=3\r\n") << "a"
            << "k" << true << "" << QByteArray("[A]\r\nL=2\r\n[B]\r\nK=3\r\n") << "";
        // Reading returns the first of several equal keys, so deleting only that one would bring
        // K=2 to light instead of leaving the key missing.
        QTest::newRow("null value deletes every line of the key")
            << QByteArray("[A]\r\nK=1\r\nK=2\r\n") << "A"
            << "K" << true << "" << QByteArray("[A]\r\n") << "";
        // Deleting what is not there counts as Success, and the lone LF line ends must come
        // through unchanged.
        QTest::newRow("deleting a missing key changes nothing")
            << QByteArray("[A]\nK=1\n") << "A"
            << "Z" << true << "" << QByteArray("[A]\nK=1\n") << "";
        QTest::newRow("deleting from a missing file creates none")
            << NoFile << "A"
            << "Z" << true << "" << NoFile << "";
    }
    void writes() {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, remove);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        QFETCH(QString, readBack);

        place(path(), before);
        // std::nullopt deletes the key, whereas an empty string would write "key=", so the two
        // calls cannot be merged by passing value alone.
        const int result = remove ? WriteSetting(section, key, std::nullopt, path())
                                  : WriteSetting(section, key, value, path());
        QCOMPARE(result, Success);
        // A null and an empty QByteArray compare equal, so the byte comparison below could not by
        // itself tell an empty file from none.
        QCOMPARE(QFile::exists(path()), !after.isNull());
        QCOMPARE(readBytes(path()), after);
        QCOMPARE(ReadSetting(section, key, path()), readBack);

        // The in-memory document makes the same change.
        IniDocument doc = IniDocument::parse(before);
        // The result says that the change was accepted, not that anything changed: rows deleting a
        // missing key expect true as well.
        QVERIFY(remove ? doc.remove(section, key) : doc.write(section, key, value));
        if (!after.isNull()) QCOMPARE(doc.toBytes(), after);
    }

    // Each row holds text that could not be read back as the same section, key and value. Written
    // as it stands, "1\nL=2" would come back as K=1 and a second key L.
    void refuses_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("value holding LF") << "A"
                                          << "K"
                                          << "1\nL=2";
        QTest::newRow("value holding CR") << "A"
                                          << "K"
                                          << "1\r";
        QTest::newRow("key holding LF") << "A"
                                        << "K\nL"
                                        << "1";
        QTest::newRow("section holding CR LF") << "A\r\n[B"
                                               << "K"
                                               << "1";
        // The line would be K=L=1, which reads as key K with value L=1, since the first = divides.
        QTest::newRow("key holding =") << "A"
                                       << "K=L"
                                       << "1";
        QTest::newRow("key starting a section") << "A"
                                                << "[B]"
                                                << "1";
        QTest::newRow("section holding ]") << "A]x"
                                           << "K"
                                           << "1";
        // Blanks around names are ignored, so a key of one blank is as good as empty.
        QTest::newRow("empty key") << "A"
                                   << " "
                                   << "1";
        QTest::newRow("empty section") << ""
                                       << "K"
                                       << "1";
        // The euro sign has no Latin-1 byte. programSettingsAreUtf8 writes the same character
        // successfully with the other kind.
        QTest::newRow("character outside Latin-1") << "A"
                                                   << "K" << QStringLiteral("\u20ac");
    }
    // The starting file is valid and must stay byte for byte the same, in the file and in the
    // document, so a refusal has to come before any change is made.
    void refuses() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray before = "[A]\r\nK=0\r\n";
        place(path(), before);
        QCOMPARE(WriteSetting(section, key, value, path()), Failure);
        QCOMPARE(readBytes(path()), before);
        IniDocument doc = IniDocument::parse(before);
        QVERIFY(!doc.write(section, key, value));
        QCOMPARE(doc.toBytes(), before);
    }

    void unwritablePathIsReported() {
        const QString inMissingFolder = home.file(QStringLiteral("no/such/folder/t.dat"));
        QCOMPARE(WriteSetting(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("1"),
                              inMissingFolder),
                 Failure);
        QVERIFY(!QFile::exists(inMissingFolder));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("adir")));
        QCOMPARE(WriteSetting(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("1"),
                              home.file(QStringLiteral("adir"))),
                 Failure);
        QCOMPARE(
            WriteSetting(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("1"), QString()),
            Failure);
        // Reading has no failure result: an unusable path gives the same empty text as a missing
        // key.
        QCOMPARE(ReadSetting(QStringLiteral("A"), QStringLiteral("K"), QString()), QString());
    }

    void writeReplacesTheFileAndLeavesNoTemporaryFile() {
        // A folder of its own keeps files of other tests out of the listing checked below.
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("atomic")));
        const QString file = path(QStringLiteral("atomic/atomic.dat"));
        place(file, "[A]\r\nK=1\r\n");
        // Group read is set on purpose: a new file is private to its owner, so finding this bit
        // afterwards shows that the old permissions were carried over.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup);
        QCOMPARE(WriteSetting(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("2"), file),
                 Success);
        QCOMPARE(QDir(home.file(QStringLiteral("atomic"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("atomic.dat")});
        // The file's own permissions survive the replacement.
        QCOMPARE(QFile::permissions(file) & 0x0FFF,
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup);
    }

    // Databases hold the access codes, kvx.ini the factory codes.
    void newFileIsPrivateToItsOwner_data() {
        QTest::addColumn<IniKind>("kind");
        QTest::newRow("database") << IniKind::Database;
        QTest::newRow("program settings") << IniKind::ProgramSettings;
    }
    void newFileIsPrivateToItsOwner() {
        QFETCH(IniKind, kind);
        const QString file = path(QStringLiteral("private.ini"));
        // A replaced file keeps its permissions, so one left by the previous row would hide what a
        // new file gets.
        QFile::remove(file);
        QCOMPARE(WriteSetting(QStringLiteral("Unlock"), QStringLiteral("Lock"), QStringLiteral("A"),
                              file, kind),
                 Success);
        // The mask drops Qt's separate Owner bits, which lie above 0x0FFF, and leaves those for
        // user, group and other.
        QCOMPARE(QFile::permissions(file) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    // A pipe or a folder where the file should be: it reads as empty without being opened
    // (a pipe would wait for a writer for ever) and is never written or replaced.
    void nonRegularFileIsNeitherOpenedNorReplaced_data() {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("pipe") << true;
        QTest::newRow("folder") << false;
    }
    void nonRegularFileIsNeitherOpenedNorReplaced() {
        QFETCH(bool, pipe);
        const QString file = path(QStringLiteral("odd.ini"));
        // Declared outside the branch so that the pipe and its count of openings last until the
        // final checks.
        std::unique_ptr<test::WatchedFifo> fifo;
        if (pipe) {
            fifo = std::make_unique<test::WatchedFifo>(file);
            QVERIFY(fifo->made());
        } else {
            QVERIFY(QDir().mkpath(file));
        }
        const QString a = QStringLiteral("A"), k = QStringLiteral("K");
        QCOMPARE(ReadSetting(a, k, file, IniKind::ProgramSettings), QString());
        // No document is returned, rather than an empty one, so a caller cannot mistake an
        // unusable path for an empty file and save over it.
        QVERIFY(!IniDocument::loadForUpdate(file).has_value());
        QCOMPARE(WriteSetting(a, k, QStringLiteral("1"), file), Failure);
        QCOMPARE(WriteSetting(a, k, std::nullopt, file), Failure);
        // This document was never loaded from the path, so save() has to make the check itself.
        QVERIFY(!IniDocument().save(file));
        const QFileInfo after(file);
        QVERIFY(pipe ? !after.isFile() && after.exists() : after.isDir());
        // Checked last so that the count covers every read, load, write and save above.
        if (fifo) QCOMPARE(fifo->openings(), 0);
        if (!pipe) QVERIFY(QDir(file).removeRecursively());
    }

    void programSettingsAreUtf8() {
        const QString file = path(QStringLiteral("kvx.ini"));
        QFile::remove(file);
        // The first and last folder names would fit Latin-1 but the euro sign would not, so only
        // UTF-8 can store the whole path.
        const QString folder = QStringLiteral("/home/j\u00f6rg/\u20ac/r\u00e9p\u00e9teur");
        QCOMPARE(WriteSetting(QStringLiteral("Main"), QStringLiteral("Recent1"), folder, file,
                              IniKind::ProgramSettings),
                 Success);
        QCOMPARE(readBytes(file), QByteArray("[Main]\r\nRecent1=") + folder.toUtf8() + "\r\n");
        QCOMPARE(ReadSetting(QStringLiteral("main"), QStringLiteral("RECENT1"), file,
                             IniKind::ProgramSettings),
                 folder);

        // A byte-order mark in front stays in front and does not hide the first section.
        place(file, "\xEF\xBB\xBF[Main]\r\nA=1\r\n");
        QCOMPARE(ReadSetting(QStringLiteral("Main"), QStringLiteral("A"), file,
                             IniKind::ProgramSettings),
                 QStringLiteral("1"));
        QCOMPARE(WriteSetting(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("2"),
                              file, IniKind::ProgramSettings),
                 Success);
        // The mark is three bytes long and must be written back exactly once, directly before the
        // header.
        QCOMPARE(readBytes(file), QByteArray("\xEF\xBB\xBF[Main]\r\nA=2\r\n"));
    }

    // Many keys set in one document give the same bytes as one write per key.
    void documentMatchesWritesKeyByKey() {
        const QString file = path(QStringLiteral("keybykey.dat"));
        // The line ends are mixed and the sections out of alphabetical order, so reordering or
        // evening out the file would show as a difference.
        const QByteArray start = "[B]\nX=1\n\n[A]\r\nY=2\r\n";
        place(file, start);
        IniDocument doc = IniDocument::parse(start);
        // The remainders give sections S0 to S3 and keys K(0) to K(6). The first 28 rounds make 28
        // different pairs; rounds 29 and 30 return to S1 K(1) and S2 K(2), so the run adds
        // sections, adds keys and writes some again.
        for (int i = 1; i <= 30; ++i) {
            const QString section = QStringLiteral("S%1").arg(i % 4);
            const QString key = QStringLiteral("K(%1)").arg(i % 7);
            const QString value = QString::number(i * 13);
            QVERIFY(doc.write(section, key, value));
            QCOMPARE(WriteSetting(section, key, value, file), Success);
            // Round 5 deletes the 13 written in round 1. Rounds 10 to 25 find the key already
            // gone, and round 30 deletes the 377 that round 29 put back.
            if (i % 5 == 0) {
                QVERIFY(doc.remove(QStringLiteral("S1"), QStringLiteral("K(1)")));
                QCOMPARE(
                    WriteSetting(QStringLiteral("S1"), QStringLiteral("K(1)"), std::nullopt, file),
                    Success);
            }
        }
        // The lower-case names must find X in the original [B] section rather than add a new one.
        QVERIFY(doc.write(QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("9")));
        QCOMPARE(WriteSetting(QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("9"), file),
                 Success);
        QCOMPARE(doc.toBytes(), readBytes(file));
        QVERIFY(doc.save(path(QStringLiteral("saved.dat"))));
        QCOMPARE(readBytes(path(QStringLiteral("saved.dat"))), readBytes(file));
    }
};

QTEST_GUILESS_MAIN(TestIni)
#include "test_ini.moc"
