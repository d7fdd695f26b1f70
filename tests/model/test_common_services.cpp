/*
 * Checks the error box, the error log, the scopes that swap the program folder and the user
 * interaction, path splitting and sound playback, with test doubles in place of the screen, the
 * clock and the audio device. The log tests share the global model M and one open log:
 * OpenErrorLog comes first, then the header and the findings, and CloseErrorLog puts the file on
 * disk. Each log test sets M.ErrorLogPath itself, since M keeps what an earlier test left.
 */
#include "model/error_log.h"
#include "model/regular_file.h"
#include "model/seams/audio.h"
#include "model/seams/interaction.h"
#include "model/seams/programfolder.h"
#include "model/settings_model.h"
#include "model/system_error.h"
#include "model/utilities.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_audio.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"
#include "tests/support/watched_fifo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using namespace kvx;

namespace {
// The line of 42 asterisks that stands, after a blank line, before each finding in the log.
const QByteArray Stars(42, '*');
} // namespace

class TestCommonServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void systemErrorBox_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("text");
        QTest::newRow("step and extra")
            << "Open File"
            << "/data/site.dat"
            << "Error Number = 53\r\nError = File not found\r\n"
               "Location = Declarations: FileWrite: Open File\r\n\r\n/data/site.dat\r\n\r\n"
               "Please save this information for support assistance";
        // Without a step the location ends at the procedure name, with no trailing colon. An empty
        // extra still keeps its own line, so three blank lines precede the closing sentence.
        QTest::newRow("no step, no extra") << ""
                                           << ""
                                           << "Error Number = 53\r\nError = File not found\r\n"
                                              "Location = Declarations: FileWrite\r\n\r\n\r\n\r\n"
                                              "Please save this information for support assistance";
    }
    void systemErrorBox() {
        QFETCH(QString, step);
        QFETCH(QString, extra);
        test::ScriptedUi ui;
        try {
            throw KvxError(53, QStringLiteral("File not found"));
        } catch (...) {
            // The exception is not passed in: ShowSystemError looks up the one being handled, so
            // it has to be called inside the catch block.
            ShowSystemError(QStringLiteral("Declarations"), QStringLiteral("FileWrite"), step,
                            extra);
        }
        QCOMPARE(ui.boxes.size(), 1);
        const MessageBoxRequest& box = ui.boxes[0].request;
        QCOMPARE(box.title, QStringLiteral("***** KVX SYSTEM ERROR *****"));
        QCOMPARE(box.icon, Icon::Critical);
        QCOMPARE(box.buttons, Buttons::OK);
        QTEST(box.text, "text");
    }

    void systemErrorNamesForeignExceptions() {
        test::ScriptedUi ui;
        try {
            throw std::runtime_error("boom");
        } catch (...) {
            ShowSystemError(QStringLiteral("KVXMain"), QStringLiteral("Form_Load"));
        }
        // An exception that is not a KvxError is shown as number 51, with its what() text after
        // "Internal error: ".
        QVERIFY(ui.texts()[0].startsWith(
            QStringLiteral("Error Number = 51\r\nError = Internal error: boom\r\n")));
        QCOMPARE(CurrentError().number(), 0);
    }

    void errorLogBytes_data() {
        QTest::addColumn<bool>("download");
        QTest::addColumn<QByteArray>("fileLine");
        QTest::newRow("load") << false << QByteArray("Load of file: /data/site.dat");
        QTest::newRow("download") << true
                                  << QByteArray(
                                         "Download from controller into file: /data/site.dat");
    }
    void errorLogBytes() {
        QFETCH(bool, download);
        QFETCH(QByteArray, fileLine);
        test::TestHome home;
        // The seconds are dropped, not rounded: 07:08:59 becomes 0708 in the header.
        test::ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(7, 8, 59)));
        M.ErrorLogPath = programFile(QStringLiteral("error.log"));
        M.DatFileName = QStringLiteral("/data/site.dat");
        M.DownloadMode = download;
        M.ErrorFound = M.WarningFound = false;
        QFile::remove(M.ErrorLogPath);
        QVERIFY(test::writeBytes(M.ErrorLogPath, "old content that must go\r\n"));

        OpenErrorLog();
        WriteLogHeader();
        // A warning sets WarningFound alone and gets a WARNING ONLY line above its text; an error
        // sets ErrorFound and has no such line.
        WriteErrorLog(QStringLiteral("FanTime\r\nValue received was 'x'"), LogWarning);
        QVERIFY(M.WarningFound);
        QVERIFY(!M.ErrorFound);
        // The accented letter reaches the file as the single byte E9, where UTF-8 would give the
        // two bytes C3 A9.
        WriteErrorLog(QStringLiteral("Caf\u00e9"), LogError);
        CloseErrorLog();

        QVERIFY(M.WarningFound && M.ErrorFound);
        QCOMPARE(test::readBytes(M.ErrorLogPath),
                 "RESULTS OF dat EDIT/VALIDATION\r\n" + fileLine +
                     "\r\nInitiated at: 20260304 0708\r\n"
                     "\r\n" +
                     Stars +
                     "\r\nWARNING ONLY\r\nFanTime\r\nValue received was 'x'\r\n"
                     "\r\n" +
                     Stars + "\r\nCaf\xe9\r\n");
        QCOMPARE(QFile::permissions(M.ErrorLogPath) & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
    }

    // The log is written whole when the load closes it: until then the last log stays as it
    // was, so a program stopped during a load never leaves one cut short. One that cannot be
    // written says why.
    void errorLogIsReplacedWhole() {
        test::TestHome home;
        test::ManualClock clock;
        M.ErrorLogPath = programFile(QStringLiteral("error.log"));
        QVERIFY(test::writeBytes(M.ErrorLogPath, "the last load's log\r\n"));
        QStringList seen;
        // The watcher is called during file writes and keeps what the log's path holds at each
        // call, which is compared below with the two permitted contents.
        setFileWriteWatcher([&](const QString& path) {
            if (path == M.ErrorLogPath) seen << QString::fromLatin1(test::readBytes(path));
        });
        // The watcher captures seen by reference, and a failing QVERIFY returns early, so the
        // guard removes it on every way out.
        const auto unwatch = qScopeGuard([] { setFileWriteWatcher({}); });
        OpenErrorLog();
        WriteLogHeader();
        // A finding takes about 59 bytes with its blank line and asterisks, so some 59,000 bytes
        // are pending here while the file on disk is still the old one.
        for (int i = 0; i < 1000; ++i) WriteErrorLog(QStringLiteral("finding %1").arg(i), LogError);
        QCOMPARE(test::readBytes(M.ErrorLogPath), QByteArray("the last load's log\r\n"));
        CloseErrorLog();
        const QByteArray whole = test::readBytes(M.ErrorLogPath);
        QVERIFY(whole.startsWith("RESULTS OF dat EDIT/VALIDATION\r\n"));
        QVERIFY(whole.endsWith("\r\nfinding 999\r\n"));
        // At every step of the write the file was the last log or the new one, whole.
        QVERIFY(!seen.isEmpty());
        for (const QString& s : seen)
            QVERIFY(s == QLatin1String("the last load's log\r\n") || s == QLatin1String(whole));
        QVERIFY(!IsErrorLogOpen());

        OpenErrorLog();
        WriteErrorLog(QStringLiteral("never written"), LogError);
        // OpenErrorLog accepted a regular file; the path changes only afterwards, so the failure
        // appears at closing. CloseErrorLog then returns false with the reason instead of
        // throwing, ends the log all the same and leaves the folder alone.
        QVERIFY(QFile::remove(M.ErrorLogPath));
        QVERIFY(QDir().mkdir(M.ErrorLogPath)); // a folder took its place meanwhile
        QString why;
        QVERIFY(!CloseErrorLog(&why));
        QCOMPARE(why, NotRegularFileWords());
        QVERIFY(!IsErrorLogOpen());
        QVERIFY(QFileInfo(M.ErrorLogPath).isDir());
    }

    void errorLogFailuresReachTheCaller() {
        test::TestHome home;
        // A log left open by an earlier test would let the two writes below succeed, so it is
        // closed first; the result does not matter.
        CloseErrorLog();
        QVERIFY_THROWS_EXCEPTION(KvxError, WriteErrorLog(QStringLiteral("x"), LogError));
        QVERIFY_THROWS_EXCEPTION(KvxError, WriteLogHeader());
        M.ErrorLogPath = home.file(QStringLiteral("missing/folder/error.log"));
        QVERIFY_THROWS_EXCEPTION(KvxError, OpenErrorLog());
        QVERIFY(!IsErrorLogOpen());
    }

    // A pipe or a folder standing where the log goes is refused, never opened: opening a pipe
    // to write waits for a reader and would hold the load for ever.
    void errorLogOnlyInARegularFile() {
        test::TestHome home;
        M.ErrorLogPath = programFile(QStringLiteral("error.log"));
        {
            // The pipe lasts for this block only, which frees the path for the folder made further
            // down.
            test::WatchedFifo pipe(M.ErrorLogPath);
            QVERIFY(pipe.made());
            try {
                OpenErrorLog();
                QFAIL("a pipe was taken for the log");
            } catch (const KvxError& e) {
                QVERIFY2(e.description().contains(QStringLiteral("not a regular file")),
                         qPrintable(e.description()));
            }
            QVERIFY(!IsErrorLogOpen());
            // Zero openings shows that the refusal came from the file's type, before an attempt to
            // open it.
            QCOMPARE(pipe.openings(), 0);
        }
        QVERIFY(QDir().mkdir(M.ErrorLogPath));
        QVERIFY_THROWS_EXCEPTION(KvxError, OpenErrorLog());
        QVERIFY(QFileInfo(M.ErrorLogPath).isDir());
    }

    // The program folder and the user interaction a scope puts in place are put back when it
    // is left by an error, and the environment is never touched.
    void scopesPutBackWhatTheyFoundWhenAnErrorLeavesThem() {
        test::TestHome home;
        QTemporaryDir other;
        const QString folderBefore = programFolder();
        const QByteArray environmentBefore = qgetenv("KVX_HOME");
        test::ScriptedUi scripted; // installs itself: the headless default goes back first
        setUi(nullptr);
        UserInteraction& uiBefore = ui();
        try {
            const UiInUse asked(scripted);
            const ProgramFolderAt at(other.path());
            QCOMPARE(&ui(), static_cast<UserInteraction*>(&scripted));
            QCOMPARE(programFolder(), QDir::cleanPath(other.path()));
            QCOMPARE(programFile(QStringLiteral("kvx.ini")),
                     QDir::cleanPath(other.path()) + QStringLiteral("/kvx.ini"));
            QCOMPARE(qgetenv("KVX_HOME"), environmentBefore);
            throw std::runtime_error("left by an error");
        } catch (const std::runtime_error&) {
        }
        // Unwinding has destroyed both scopes by now, before the empty handler ran, so the old
        // interaction and folder must be back.
        QCOMPARE(&ui(), &uiBefore);
        QCOMPARE(programFolder(), folderBefore);
    }

    void fileNameFromPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("backslashes") << "C:\\KVX\\data\\site.dat"
                                     << "site.dat";
        QTest::newRow("slashes") << "/home/ham/site.dat"
                                 << "site.dat";
        // Both separators count in one path, and the name starts after whichever comes last.
        QTest::newRow("mixed") << "/home/ham\\x/site.dat"
                               << "site.dat";
        QTest::newRow("mixed, backslash last") << "/home/ham/x\\site.dat"
                                               << "site.dat";
        QTest::newRow("no separator") << "site.dat"
                                      << "site.dat";
        // A path that ends in a separator has no name: the result is empty, not the last folder.
        QTest::newRow("ends in backslash") << "C:\\KVX\\"
                                           << "";
        QTest::newRow("ends in slash") << "/home/ham/"
                                       << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fileNameFromPath() {
        QFETCH(QString, path);
        QTEST(FileNameFromPath(path), "name");
    }

    void playWavFileReportsWhetherItPlayed() {
        test::RecordingAudio audio;
        QVERIFY(PlayWavFile(QStringLiteral("/tmp/id.wav")));
        // From here the recorder refuses files. Both paths must still be in its list, since a
        // refused file is offered to the output before the false comes back.
        audio.filesPlayable = false;
        QVERIFY(!PlayWavFile(QStringLiteral("/tmp/missing.wav")));
        QCOMPARE(audio.files, QStringList({"/tmp/id.wav", "/tmp/missing.wav"}));
    }

    void playWavFileWaitsForNoSound() {
        struct Busy final : AudioOutput {
            bool playWav(const QByteArray&) override { return true; }
            bool playFile(const QString&) override { return ++plays, true; }
            void stop() override {}
            bool isPlaying() const override { return true; }
            int plays = 0;
        } busy;
        setAudio(&busy);
        // An output that is already playing makes PlayWavFile return false at once, without asking
        // it to play or waiting for it to end.
        const bool played = PlayWavFile(QStringLiteral("/tmp/id.wav"));
        // The output is reset before the checks: a failing one returns from the test, and the
        // service would keep a pointer to the dead local.
        setAudio(nullptr);
        QVERIFY(!played);
        QCOMPARE(busy.plays, 0);
    }
};

QTEST_GUILESS_MAIN(TestCommonServices)
#include "test_common_services.moc"
