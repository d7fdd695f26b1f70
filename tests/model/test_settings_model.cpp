/*
 * Checks which parts of the global model M ClearAllData() resets and which it leaves, and how the
 * RTC option changes the number of elements in use. The clearing tests first fill M through the
 * key registry, the change flag list and direct assignments, so that a value left behind shows. M
 * keeps its state from one test to the next, so each test sets the HasRTC it needs.
 */
#include "model/key_registry.h"
#include "model/settings_model.h"

#include <QTest>

using namespace kvx;

namespace {

void fillEverything() {
    // Runs to the key's full dimension, not to usedCount(), so elements that the RTC option leaves
    // unused are filled too. Keys without text are passed over.
    for (const DatabaseKey& k : DatabaseKeys())
        if (k.text)
            for (int i = 1; i <= k.dimension; ++i) k.value(i) = QStringLiteral("x");
    for (const ChangeFlagInfo& f : ChangeFlagList())
        for (int i = 1; i <= f.dimension; ++i) f.flag(i) = true;
    for (int p = 1; p <= 3; ++p) {
        M.SendPortUnlock[p] = true;
        M.VoiceID1Length[p] = M.VoiceID2Length[p] = M.VoiceID3Length[p] = QStringLiteral("7");
        M.CWID1Length[p] = M.CWID2Length[p] = QStringLiteral("7");
    }
    M.SendLock = M.SendTerminator = true;
    // The cleared mark is -1, so 0 is as good a filled value here as 3 or 12.
    M.TimersPendingEdit = M.CourtesyPendingEdit = M.MacrosPendingEdit = 0;
    M.AnalogPendingEdit = M.IDPendingEdit = M.MessageMacrosPendingEdit = 3;
    M.SchedulerPendingEdit = M.DTMFPendingEdit = M.AlarmsRemotePendingEdit = 0;
    M.SpecialCodesPendingEdit = M.PortSwitchesPendingEdit = 12;
    // Both are the opposite of what a clear leaves: DataSaved true and DatFileLoaded false.
    M.DataSaved = false;
    M.DatFileLoaded = true;
}

} // namespace

class TestSettingsModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsFollowRtcOption() {
        // The counts are worked out from HasRTC at each call, with no reset between. Losing the
        // option takes 30 from each of the three: 40 to 10, 70 to 40 and 50 to 20.
        M.HasRTC = true;
        QCOMPARE(RemoteMemoryCount(), 40);
        QCOMPARE(MessageMacroCount(), 70);
        QCOMPARE(DTMFMemoryCount(), 50);
        QCOMPARE(FindKey("FreqString")->usedCount(), 40);
        M.HasRTC = false;
        QCOMPARE(RemoteMemoryCount(), 10);
        QCOMPARE(MessageMacroCount(), 40);
        QCOMPARE(DTMFMemoryCount(), 20);
        QCOMPARE(FindKey("DTMF")->usedCount(), 20);
        // AutoDial is checked while the option is off: its 200 elements do not shrink to the 20 of
        // DTMF.
        QCOMPARE(FindKey("AutoDial")->usedCount(), 200);
    }

    void clearBlanksEverySettingAndFlag_data() {
        QTest::addColumn<bool>("hasRTC");
        QTest::newRow("with RTC") << true;
        QTest::newRow("without RTC: still every element") << false;
    }
    void clearBlanksEverySettingAndFlag() {
        QFETCH(bool, hasRTC);
        // Filled again for each data row, as the clear of the row before would otherwise leave
        // nothing to find.
        fillEverything();
        M.HasRTC = hasRTC;
        ClearAllData();

        for (const DatabaseKey& k : DatabaseKeys()) {
            // Keys of other kinds were filled as well, but a clear need not blank them. The loop
            // below goes to the full dimension: without RTC, usedCount() would stop at 20 for DTMF
            // and miss a value left in a later element.
            if (k.kind != KeyKind::Setting) continue;
            for (int i = 1; i <= k.dimension; ++i)
                QVERIFY2(k.value(i).isEmpty(), qPrintable(k.keyName(i)));
        }
        for (const ChangeFlagInfo& f : ChangeFlagList())
            for (int i = 1; i <= f.dimension; ++i)
                QVERIFY2(!f.flag(i), qPrintable(QString::fromLatin1(f.name) + QString::number(i)));
        for (int p = 1; p <= 3; ++p) {
            QVERIFY(!M.SendPortUnlock[p]);
            for (const QString* s : {&M.VoiceID1Length[p], &M.VoiceID2Length[p],
                                     &M.VoiceID3Length[p], &M.CWID1Length[p], &M.CWID2Length[p]})
                QVERIFY(s->isEmpty());
        }
        QVERIFY(!M.SendLock);
        QVERIFY(!M.SendTerminator);
        for (int w : {M.TimersPendingEdit, M.CourtesyPendingEdit, M.MacrosPendingEdit,
                      M.AnalogPendingEdit, M.IDPendingEdit, M.MessageMacrosPendingEdit,
                      M.SchedulerPendingEdit, M.DTMFPendingEdit, M.AlarmsRemotePendingEdit,
                      M.SpecialCodesPendingEdit, M.PortSwitchesPendingEdit})
            QCOMPARE(w, -1);
        QVERIFY(M.DataSaved);
        QVERIFY(!M.DatFileLoaded);
        // The clear must not switch the option itself, whichever way it was set.
        QCOMPARE(M.HasRTC, hasRTC);
    }

    void clearLeavesOptionsDocumentAndLinkAlone() {
        // The fill comes first because it writes to text keys of every kind and could overwrite
        // values set before it. None of the values below is blank, false, zero or -1, so a reset
        // to any of these would show.
        fillEverything();
        M.HasRTC = true;
        M.Converted = QStringLiteral("7.02");
        M.ProgramVersion = QStringLiteral("7.02");
        M.SupportedFirmwarePrefix = QStringLiteral("70");
        M.DVRWrite = true;
        M.AutopatchEdited = true;
        M.LockEqualsTerminator = true;
        M.DatFileName = QStringLiteral("/data/site.dat");
        M.DownloadMode = true;
        M.CommError = M.PortError = M.UpdateInterrupted = M.CancelDownload = true;
        M.LastCommand = QStringLiteral("1A1234");
        M.SerialTimerTicks = 4;
        M.SerialTimer2Ticks = 9;
        M.ComPort = 2;
        M.DTMFComPort = 3;
        M.WhichSend = 1;
        M.SerialDelay = 50;
        M.DTMFDigitDelay = 60;
        M.TxTemp = 700;
        M.ErrorLogPath = QStringLiteral("/data/error.log");
        M.ErrorFound = M.WarningFound = true;

        ClearAllData();

        QVERIFY(M.HasRTC);
        QCOMPARE(M.Converted, QStringLiteral("7.02"));
        QCOMPARE(M.ProgramVersion, QStringLiteral("7.02"));
        QCOMPARE(M.SupportedFirmwarePrefix, QStringLiteral("70"));
        QVERIFY(M.DVRWrite);
        QVERIFY(M.AutopatchEdited);
        QVERIFY(M.LockEqualsTerminator);
        QCOMPARE(M.DatFileName, QStringLiteral("/data/site.dat"));
        QVERIFY(M.DownloadMode);
        QVERIFY(M.CommError && M.PortError && M.UpdateInterrupted && M.CancelDownload);
        QCOMPARE(M.LastCommand, QStringLiteral("1A1234"));
        QCOMPARE(M.SerialTimerTicks, 4);
        QCOMPARE(M.SerialTimer2Ticks, 9);
        QCOMPARE(M.ComPort, 2);
        QCOMPARE(M.DTMFComPort, 3);
        QCOMPARE(M.WhichSend, 1);
        QCOMPARE(M.SerialDelay, 50);
        QCOMPARE(M.DTMFDigitDelay, 60);
        QCOMPARE(M.TxTemp, 700);
        QCOMPARE(M.ErrorLogPath, QStringLiteral("/data/error.log"));
        QVERIFY(M.ErrorFound && M.WarningFound);
        // FirmwareVersion is a setting of the configuration and goes with it.
        QVERIFY(M.FirmwareVersion.isEmpty());
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc output is included below
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TestSettingsModel)
#include "test_settings_model.moc"
