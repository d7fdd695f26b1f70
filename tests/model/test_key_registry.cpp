/*
 * Checks the table that ties the keys of the database file to strings of the settings model and,
 * for many keys, to a change or send flag. DatabaseKeys gives one entry per key stem with its
 * dimension and writing pass; KeysInWriteOrder expands the entries into single elements, pass by
 * pass and index by index. The accessor and flag checks compare addresses inside the global M, so
 * its contents do not matter. The expected counts and orders are written out here and do not come
 * from the registry.
 */
#include "model/key_registry.h"

#include <QSet>
#include <QTest>

using namespace kvx;

namespace {

// Every element of every key, to the full dimension whatever HasRTC says.
template <typename F> void forEveryElement(F f) {
    for (const DatabaseKey& k : DatabaseKeys())
        for (int i = 1; i <= k.dimension; ++i) f(k, i);
}

// Gives a string's identity instead of its text: two empty settings are equal as strings, but
// their addresses differ.
const void* address(const QString& s) {
    return &s;
}

} // namespace

class TestKeyRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyCountFollowsRtcOption() {
        // 1561 is the sum over the 34 passes of count times settings. Without the RTC option
        // passes 14, 23 and 26 lose 30 indexes each, with 4, 1 and 1 settings: 30 * 6 = 180 fewer
        // keys, which leaves 1381.
        QCOMPARE(int(KeysInWriteOrder(true).size()), 1561);
        QCOMPARE(int(KeysInWriteOrder(false).size()), 1381);
    }

    // The writing passes as the file format lays them out: index range and settings per index.
    void passesHaveTheirRangeAndSettings_data() {
        QTest::addColumn<int>("pass");
        QTest::addColumn<int>("count"); // with the RTC option
        QTest::addColumn<int>("countNoRTC");
        QTest::addColumn<int>("settings");
        QTest::addColumn<QString>("firstKey");
        // The count is how many indexes the pass runs through, and settings is how many keys it
        // writes for each: pass 2 gives 3 * 18 = 54 keys, starting with HangTime1(1).
        const struct {
            int pass, count, countNoRTC, settings;
            const char* first;
        } rows[] = {
            {1, 1, 1, 4, "KVXVersion"},
            {2, 3, 3, 18, "HangTime1(1)"},
            {3, 3, 3, 3, "P1MessageNum(1)"},
            {4, 3, 3, 1, "AuxTime(1)"},
            {5, 6, 6, 2, "GeneralTimer(1)"},
            {6, 1, 1, 4, "FanTime"},
            {7, 5, 5, 3, "AlarmLowMacroNum(1)"},
            {8, 20, 20, 7, "DOW(1)"},
            {9, 1, 1, 4, "TwentyFour"},
            {10, 8, 8, 5, "Meter(1)"},
            {11, 1, 1, 1, "Vref"},
            {12, 8, 8, 4, "MeterAlarmType(1)"},
            {13, 1, 1, 3, "RadioType"},
            {14, 40, 10, 4, "FreqString(1)"},
            {15, 3, 3, 13, "VoiceID1(1)"},
            {16, 1, 1, 5, "DTMFRegenPrefix"},
            {17, 200, 200, 1, "AutoDial(1)"},
            {18, 100, 100, 1, "TollRestrict(1)"},
            {19, 1, 1, 12, "RingNumber"},
            {20, 40, 40, 2, "Macro(1)"},
            {21, 50, 50, 2, "ShortMacro(1)"},
            {22, 90, 90, 1, "PortToAllow(1)"},
            {23, 70, 40, 1, "MessageMacro(1)"},
            {24, 3, 3, 2, "RcvMacroActive(1)"},
            {25, 10, 10, 16, "P1Delay1(1)"},
            {26, 50, 20, 1, "DTMF(1)"},
            {27, 1, 1, 2, "DTMFDur"},
            {28, 3, 3, 17, "TxEnable(1)"},
            {29, 1, 1, 1, "AllowTerminatorSpeech"},
            {30, 64, 64, 1, "DVRSeconds(1)"},
            {31, 20, 20, 1, "DVRTracks(1)"},
            {32, 20, 20, 1, "DVRRowsUsed(1)"},
            {33, 3, 3, 2, "CurrentPortUnlock(1)"},
            {34, 1, 1, 4, "Lock"},
        };
        for (const auto& r : rows)
            QTest::addRow("pass %d", r.pass)
                << r.pass << r.count << r.countNoRTC << r.settings << QString::fromLatin1(r.first);
    }
    void passesHaveTheirRangeAndSettings() {
        QFETCH(int, pass);
        QFETCH(int, count);
        QFETCH(int, countNoRTC);
        QFETCH(int, settings);
        QFETCH(QString, firstKey);
        for (bool rtc : {true, false}) {
            QStringList keys;
            for (const KeyElement& e : KeysInWriteOrder(rtc))
                if (e.key->pass == pass) keys << e.keyName();
            QCOMPARE(keys.size(), (rtc ? count : countNoRTC) * settings);
            // The first key is the same with and without RTC, because the option cuts a range at
            // its upper end.
            QCOMPARE(keys.first(), firstKey);
        }
    }

    void writeOrderRunsIndexByIndex() {
        QStringList keys;
        for (const KeyElement& e : KeysInWriteOrder(true)) keys << e.keyName();
        QCOMPARE(keys.mid(0, 4),
                 QStringList({"KVXVersion", "FirmwareVersion", "Converted", "HasRTC"}));
        // Pass 2 writes all 18 settings of port 1 before port 2.
        const int h = keys.indexOf("HangTime1(1)");
        // HangTime1(1) is the first of the 18, so offsets 15 to 17 are the last three of port 1
        // and offset 18 starts port 2.
        QCOMPARE(keys.mid(h + 15, 4), QStringList({"TailMessageNum(1)", "AnnounceTime(1)",
                                                   "TailCounter(1)", "HangTime1(2)"}));
        QCOMPARE(keys[keys.indexOf("IDStartSelect(3)") + 1], QString("AllowTerminatorSpeech"));
        QCOMPARE(keys[keys.indexOf("P1Tone8(1)") + 1], QString("P1Delay1(2)"));
        QCOMPARE(keys.last(), QString("NewTerminator"));
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    }

    void withoutRtcTheHigherMemoriesAreLeftOut() {
        QStringList keys;
        for (const KeyElement& e : KeysInWriteOrder(false)) keys << e.keyName();
        // These sit at the upper limits that remain: 10 indexes in pass 14, 40 message macros and
        // 20 DTMF keys. AutoDial and DVRSeconds keep their full 200 and 64.
        for (const char* present : {"FreqString(10)", "RadioMode(10)", "MessageMacro(40)",
                                    "DTMF(20)", "AutoDial(200)", "DVRSeconds(64)"})
            QVERIFY2(keys.contains(QLatin1StringView(present)), present);
        for (const char* absent : {"FreqString(11)", "CTCSS(40)", "MessageMacro(41)", "DTMF(21)"})
            QVERIFY2(!keys.contains(QLatin1StringView(absent)), absent);
    }

    void sectionsInFileOrder() {
        QCOMPARE(DatabaseSections(), QStringList({"Version",
                                                  "Timers",
                                                  "PortSwitches",
                                                  "Alarms",
                                                  "Scheduler",
                                                  "Analog",
                                                  "Remote",
                                                  "ID",
                                                  "IDExtras",
                                                  "Unlock",
                                                  "Autopatch",
                                                  "PadTest",
                                                  "PreAccess",
                                                  "PreProgram",
                                                  "MacroSubset",
                                                  "DTMFMuteDigitSelect",
                                                  "WindDirectionSelect",
                                                  "DR1Select",
                                                  "Macros",
                                                  "MessageMacros",
                                                  "Courtesy",
                                                  "DTMF",
                                                  "DVR"}));
        QStringList portSwitches;
        for (const KeyElement& e : KeysInWriteOrder(true))
            if (QLatin1StringView(e.key->section) == QLatin1StringView("PortSwitches"))
                portSwitches << e.keyName();
        // Sections and passes cut across each other: the first PortSwitches key is the sixteenth
        // setting of pass 2, after 15 keys of port 1 that belong to other sections.
        QCOMPARE(portSwitches.first(), QString("TailMessageNum(1)"));
    }

    // The registry reaches every text member of the controller settings exactly once: the
    // members are QStrings only, so equal sizes and distinct addresses leave no member out.
    void registryCoversEverySetting() {
        // Fifteen strings in ControllerSettings have no registry key, so the size comparison at
        // the end adds them to the elements counted.
        const int decoderCounters = 5 * 3;
        int elements = 0;
        QSet<const void*> seen;
        // M holds more than the controller settings, so the cast narrows it to that base; its
        // first and last bytes bound the addresses accepted below.
        const auto* begin = reinterpret_cast<const char*>(static_cast<ControllerSettings*>(&M));
        const auto* end = begin + sizeof(ControllerSettings);
        forEveryElement([&](const DatabaseKey& k, int i) {
            // Other kinds have no place in this count; HasRTC, for one, has no text and would
            // throw from value().
            if (k.kind != KeyKind::Setting) return;
            ++elements;
            const auto* p = static_cast<const char*>(address(k.value(i)));
            QVERIFY2(p >= begin && p < end, k.stem);
            seen.insert(p);
        });
        QCOMPARE(seen.size(), elements);
        // Arrays indexed from 1 must carry no spare slot 0, or the structure would be larger than
        // its elements.
        QCOMPARE(sizeof(ControllerSettings), (elements + decoderCounters) * sizeof(QString));
    }

    void accessorsReachTheNamedMembers() {
        QCOMPARE(address(FindKey(u"HangTime1")->value(2)), address(M.HangTime1[2]));
        QCOMPARE(address(FindKey(u"P1Tone8")->value(10)), address(M.Tone8[10]));
        // FindKey goes by the name in the file and FindSetting by the member's name. They differ
        // here: the key is DTMF and the member DTMFMemory, so FindKey(u"DTMFMemory") finds
        // nothing.
        QCOMPARE(address(FindKey(u"DTMF")->value(50)), address(M.DTMFMemory[50]));
        QCOMPARE(address(FindSetting(u"DTMFMemory")->value(1)), address(M.DTMFMemory[1]));
        QCOMPARE(address(FindKey(u"FanTime")->value()), address(M.FanTime));
        QCOMPARE(address(FindKey(u"KVXVersion")->value()), address(M.ProgramVersion));
        QVERIFY(FindKey(u"HasRTC")->text == nullptr);
        QCOMPARE(FindKey(u"DTMFMemory"), nullptr);
        // Lookup is case sensitive and answers an unknown name with a null pointer, whereas an
        // index outside the dimension throws.
        QCOMPARE(FindKey(u"hangtime1"), nullptr);
        QVERIFY_THROWS_EXCEPTION(KvxError, FindKey(u"HangTime1")->value(4));
        QVERIFY_THROWS_EXCEPTION(KvxError, FindKey(u"FanTime")->value(2));
        QVERIFY_THROWS_EXCEPTION(KvxError, FindKey(u"HasRTC")->value());
        QVERIFY_THROWS_EXCEPTION(KvxError, FindKey(u"Lock")->flag());
        QCOMPARE(FindKey(u"HangTime1")->keyName(2), QString("HangTime1(2)"));
        QCOMPARE(FindKey(u"DTMF")->keyName(17), QString("DTMF(17)"));
        QCOMPARE(FindKey(u"Lock")->keyName(), QString("Lock"));
    }

    void changeFlagListCoversEveryFlag() {
        QCOMPARE(int(ChangeFlagList().size()), 99);
        int elements = 0;
        QSet<const void*> flagElements;
        for (const ChangeFlagInfo& f : ChangeFlagList())
            for (int i = 1; i <= f.dimension; ++i, ++elements) flagElements.insert(&f.flag(i));
        QCOMPARE(flagElements.size(), elements);
        // With distinct addresses and a structure exactly as many bytes long as there are
        // elements, each flag takes one byte and none is missing from the list.
        QCOMPARE(sizeof(ChangeFlags), std::size_t(elements));

        // Every setting's flag is one of them, and every flag element guards some setting.
        QSet<const void*> guarded;
        forEveryElement([&](const DatabaseKey& k, int i) {
            if (!k.hasChangeFlag()) return;
            QVERIFY2(flagElements.contains(&k.flag(i)), k.stem);
            QVERIFY2(FindChangeFlag(QLatin1StringView(k.changeFlagName)), k.changeFlagName);
            guarded.insert(&k.flag(i));
        });
        // Equality works in both directions: a flag that guards no setting would fail here, just
        // as an unlisted one fails above.
        QCOMPARE(guarded, flagElements);
    }

    // Each flag takes its place in the list at the first setting it guards.
    void changeFlagsInTheOrderOfTheirSettings() {
        QStringList byFirstSetting;
        for (const DatabaseKey& k : DatabaseKeys()) {
            const QString name = QString::fromLatin1(k.changeFlagName);
            // A name already taken is passed over, so HangTimeChanged stands at HangTime1 and does
            // not return for HangTime3.
            if (k.hasChangeFlag() && !byFirstSetting.contains(name)) byFirstSetting << name;
        }
        QStringList listed;
        for (const ChangeFlagInfo& f : ChangeFlagList()) listed << QString::fromLatin1(f.name);
        QCOMPARE(listed, byFirstSetting);
        QCOMPARE(listed.first(), QString("HangTimeChanged"));
        QCOMPARE(listed.last(), QString("AllowTerminatorSpeechChanged"));
    }

    void sharedFlagsGuardTheirGroups_data() {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("flagIndex");
        QTest::newRow("hang timer 3 of port 2") << "HangTime3" << 2 << "HangTimeChanged" << 2;
        // Meter 8 uses element 8 of MeterChanged, and Vref, a single key, takes the ninth.
        QTest::newRow("Vref") << "Vref" << 1 << "MeterChanged" << 9;
        QTest::newRow("meter high 8") << "MeterHigh" << 8 << "MeterChanged" << 8;
        // The port in the key's prefix picks the flag element, not the index: P2MessageNum(3) is
        // message 3 of port 2 and is guarded by element 2.
        QTest::newRow("port 2 message 3") << "P2MessageNum" << 3 << "MessageNumChanged" << 2;
        QTest::newRow("port 1 message 2") << "P1MessageNum" << 2 << "MessageNumChanged" << 1;
        QTest::newRow("general timer macro")
            << "GeneralTimerMacro" << 6 << "GeneralTimerChanged" << 6;
        QTest::newRow("setpoint minutes") << "Minutes" << 20 << "SetpointChanged" << 20;
        QTest::newRow("yaesu type") << "YaesuType" << 1 << "RadioTypeChanged" << 1;
        // The memories share a flag that has no element per memory, so index 40 leads to element
        // 1.
        QTest::newRow("memory 40") << "RadioMode" << 40 << "RemoteMemoryChanged" << 1;
        QTest::newRow("regen port") << "DTMFPort" << 1 << "DTMFRegenChanged" << 1;
        // Two tones share a segment: tone 3 gives (3 + 1) / 2 = 2, and tone 8 gives 9 / 2 = 4 in
        // whole numbers. The index carries over unchanged.
        QTest::newRow("tone 3 is segment 2") << "P1Tone3" << 7 << "CTSegment2Changed" << 7;
        QTest::newRow("tone 8 is segment 4") << "P1Tone8" << 10 << "CTSegment4Changed" << 10;
        QTest::newRow("dur 1") << "P1Dur1" << 1 << "CTSegment1Changed" << 1;
        QTest::newRow("DTMF memory") << "DTMF" << 50 << "DTMFChanged" << 50;
        QTest::newRow("kerchunk timeout")
            << "KerchunkTimeout" << 3 << "KerchunkTimeoutChanged" << 3;
    }
    void sharedFlagsGuardTheirGroups() {
        QFETCH(QString, stem);
        QFETCH(int, index);
        QFETCH(QString, flag);
        QFETCH(int, flagIndex);
        const DatabaseKey* k = FindKey(stem);
        QVERIFY(k);
        QCOMPARE(QString::fromLatin1(k->changeFlagName), flag);
        // The addresses are compared, not the values, since two different flags that are both
        // unset would read the same.
        QCOMPARE(&k->flag(index), &FindChangeFlag(flag)->flag(flagIndex));
    }

    void keysWithoutChangeFlags() {
        for (const char* stem : {"KVXVersion", "FirmwareVersion", "Converted", "HasRTC",
                                 "DVRSeconds", "DVRTracks", "DVRRowsUsed", "CurrentPortUnlock",
                                 "NewPortUnlock", "Lock", "NewLock", "Terminator", "NewTerminator"})
            QVERIFY2(!FindKey(QLatin1StringView(stem))->hasChangeFlag(), stem);
        // The New keys carry a send flag instead: one per port for NewPortUnlock, a single one for
        // NewLock and NewTerminator, reached with index 1.
        QCOMPARE(&FindKey(u"NewPortUnlock")->sendFlag(M, 3), &M.SendPortUnlock[3]);
        QCOMPARE(&FindKey(u"NewLock")->sendFlag(M, 1), &M.SendLock);
        QCOMPARE(&FindKey(u"NewTerminator")->sendFlag(M, 1), &M.SendTerminator);
        // Lock itself has none, so the pointer has to be tested before it is called.
        QVERIFY(FindKey(u"Lock")->sendFlag == nullptr);
    }
};

QTEST_GUILESS_MAIN(TestKeyRegistry)
#include "test_key_registry.moc"
