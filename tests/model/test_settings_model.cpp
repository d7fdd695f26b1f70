#include "model/settings_model.h"

#include <QTest>

using namespace kvx;

class TestSettingsModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsFollowRtcOption() {
        M.HasRTC = true;
        QCOMPARE(RemoteMemoryCount(), 40);
        QCOMPARE(MessageMacroCount(), 70);
        QCOMPARE(DTMFMemoryCount(), 50);
        M.HasRTC = false;
        QCOMPARE(RemoteMemoryCount(), 10);
        QCOMPARE(MessageMacroCount(), 40);
        QCOMPARE(DTMFMemoryCount(), 20);
    }
    void clearBlanksLargestElementsAndKeepsOptions() {
        M.HasRTC = false;
        M.FreqString[40] = QStringLiteral("146520");
        M.MessageMacro[70] = QStringLiteral("HELLO");
        M.DTMFMemory[50] = QStringLiteral("1 2");
        M.MeterChanged[9] = true;
        M.SendLock = true;
        M.AutopatchEdited = true;
        M.DataSaved = false;
        M.DatFileLoaded = true;
        ClearAllData();
        QCOMPARE(M.FreqString[40], QString());
        QCOMPARE(M.MessageMacro[70], QString());
        QCOMPARE(M.DTMFMemory[50], QString());
        QVERIFY(!M.MeterChanged[9]);
        QVERIFY(!M.SendLock);
        QVERIFY(M.AutopatchEdited);
        QVERIFY(!M.HasRTC);
        QVERIFY(M.DataSaved);
        QVERIFY(!M.DatFileLoaded);
        QCOMPARE(M.TimersPendingEdit, -1);
    }
};

QTEST_GUILESS_MAIN(TestSettingsModel)
#include "test_settings_model.moc"
