// The key checks of the identification to DVR sections, one table per kind of check: a good
// database with a few keys changed is loaded, then the stored values and the log are compared.

#include "model/settings_model.h"
#include "storage/factory_codes.h"
#include "storage/ini.h"
#include "tests/storage/sections_support.h"

#include <QTest>

using namespace kvx;
using namespace kvx::test;

namespace {

// "Section|Key=Value" sets a key, "Section|Key" removes it.
QByteArray Overlay(const QStringList& changes) {
    // The first bar splits section from key, so a value may itself hold bars. Text with no equals
    // sign gets the marker <remove>, while "AutoDial(1)=" keeps its empty value: an empty key and
    // a missing one are different cases in the tables below. The section header is repeated for
    // each change, so "ID|CWSpeed(1)=5" becomes "[ID]", then "CWSpeed(1)=5".
    QByteArray out;
    for (const QString& change : changes) {
        const QString section = change.section(u'|', 0, 0);
        const QString rest = change.section(u'|', 1);
        out += '[' + section.toLatin1() + "]\n" +
               (rest.contains(u'=') ? rest.toLatin1() : rest.toLatin1() + "=<remove>") + '\n';
    }
    return out;
}

// Joins the lines of one log entry with CRLF and puts none after the last, because runRow()
// compares a finding as a single string. A three-line entry is therefore one element of a row's
// findings, not three.
QString Lines(std::initializer_list<const char*> lines) {
    QStringList all;
    for (const char* l : lines) all << QString::fromLatin1(l);
    return all.join(QStringLiteral("\r\n"));
}

} // namespace

// Qt Test runs a slot's _data function first and then the slot once per row, so most checks are
// rows handed to runRow(). Slots without a _data function drive SectionLoad themselves, where
// message boxes, kvx.ini or a second load matter.
class TestSections : public QObject {
    Q_OBJECT

    // Columns shared by the tables: the keys changed, the values expected afterwards, and the
    // findings of error.log (each an exact entry, or "*" for any entry).
    static void columns() {
        // The names and types here must match the QFETCH calls in runRow(), and their order must
        // match the values row() streams in.
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("findings");
    }
    // With the findings left out, a row demands that the load logs nothing. Many rows accept a
    // value and prove it only by that silence.
    static void row(const char* name, QStringList changes, QStringList expected,
                    QStringList findings = {}) {
        QTest::newRow(name) << changes << expected << findings;
    }
    // One finding for `key`, in any wording: shorthand for tables where the value matters more.
    static QStringList logged(int count = 1) { return QStringList(count, QStringLiteral("*")); }

    // Changes the good database, loads it, then checks stored values before findings. The
    // SectionLoad is new for every row, so a row does not build on the changes of the one before.
    static void runRow() {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, findings);
        SectionLoad run;
        run.load(Overlay(changes));
        run.expect(expected);
        // A failed check inside expect() leaves only expect(), not this function. Without this
        // test the row would go on to compare the log after it had already failed.
        if (QTest::currentTestFailed()) return;
        const QStringList got = run.findings();
        // The sizes must agree before the loop, which indexes findings by the length of got.
        // Entries are matched by position, so a row lists them in the order they are logged.
        QCOMPARE(got.size(), findings.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            if (findings[i] != QLatin1String("*")) QCOMPARE(got[i], findings[i]);
    }

private Q_SLOTS:
    // ---- numbers ------------------------------------------------------------------------------

    void numbers_data() {
        columns();
        // Both ends of the range are accepted: 5 and 50 are stored unchanged and nothing is
        // logged.
        row("CW speed bounds", {"ID|CWSpeed(1)=5", "ID|CWSpeed(2)=50"},
            {"CWSpeed(1)=5", "CWSpeed(2)=50"});
        row("CW speed below", {"ID|CWSpeed(3)=4"}, {"CWSpeed(3)=20"}, logged());
        // The value expected is 20 whether "+20" is accepted or replaced, so the finding alone
        // shows that a sign is refused.
        row("CW speed with a sign", {"ID|CWSpeed(3)=+20"}, {"CWSpeed(3)=20"}, logged());
        row("CW tone bounds", {"ID|CWTone1(1)=200", "ID|CWTone1(2)=3500"},
            {"CWTone1(1)=200", "CWTone1(2)=3500"});
        row("CW tone above", {"ID|CWTone1(1)=3501"}, {"CWTone1(1)=500"}, logged());
        // Zero stands apart from the tone range and means off. "00" is accepted too and keeps both
        // digits, unlike the ring count below, where "03" becomes 3.
        row("second CW tone off", {"ID|CWTone2(2)=0", "ID|CWTone2(3)=00"},
            {"CWTone2(2)=0", "CWTone2(3)=00"});
        // 199 is one under the lowest tone and is not the off value, so it is replaced by 500
        // rather than rounded to either neighbour.
        row("second CW tone between off and lowest", {"ID|CWTone2(3)=199"}, {"CWTone2(3)=500"},
            {Lines({"IDs: Port 3: CW Tone 2 not valid -- DAT item: CWTone2(3)",
                    "Value received is '199'", "Value has been defaulted to 500"})});
        row("rings written with a zero", {"Autopatch|RingNumber=03"}, {"RingNumber=3"});
        // A refused value is replaced, logged and marks the autopatch data as edited; the next row
        // shows that a missing key gets the same 2 with neither a finding nor the mark.
        row("rings above", {"Autopatch|RingNumber=9"}, {"RingNumber=2", "AutopatchEdited=1"},
            logged());
        row("rings missing", {"Autopatch|RingNumber"}, {"RingNumber=2", "AutopatchEdited=0"});
        // Seven characters are accepted because the number counts, not its length: without its
        // leading zeros it is 32767, the largest signed 16-bit value.
        row("patch time-out bounds", {"Autopatch|APTimeOut=0032767"}, {"APTimeOut=32767"});
        row("patch time-out zero", {"Autopatch|APTimeOut=0"},
            {"APTimeOut=120", "AutopatchEdited=1"}, logged());
        // This setting is stored in two digits, so 7 becomes 07. Padding is not a change: the flag
        // stays 0 and nothing is logged.
        row("regenerate macro written short", {"Unlock|DTMFSpeech=7"},
            {"DTMFSpeech=07", "DTMFRegenChanged=0"});
        row("regenerate macro none", {"Unlock|DTMFSpeech=0"}, {"DTMFSpeech=00"});
        // The report words the default as '0' (NONE) although the stored text is "00". The two are
        // checked separately and must not be made alike.
        row("regenerate macro above", {"Unlock|DTMFSpeech=91"},
            {"DTMFSpeech=00", "DTMFRegenChanged=1"},
            {Lines({"Special Codes/Autopatch: User DTMF Regenerate: Macro To Use not valid -- "
                    "DAT item: DTMFSpeech",
                    "Value received is '91'", "Value has been defaulted to '0' (NONE)"})});
        // A missing mute digit becomes 1 silently, whereas the missing wind direction two rows on
        // also becomes 1 but is logged and flagged as changed.
        row("mute digit missing", {"DTMFMuteDigitSelect|DTMFMuteDigitSelect"},
            {"DTMFMuteDigitSelect=1"});
        row("mute digit 2", {"DTMFMuteDigitSelect|DTMFMuteDigitSelect=2"},
            {"DTMFMuteDigitSelect=2"});
        row("wind direction missing", {"WindDirectionSelect|WindDirectionSelect"},
            {"WindDirectionSelect=1", "WindDirectionSelectChanged=1"}, logged());
        // The leading zero survives here, with no finding, so this selection must not be
        // normalised the way the ring count is.
        row("DR1 written with a zero", {"DR1Select|DR1Select=01"}, {"DR1Select=01"});
        // Kept as the single digit 5, where the regenerate macro above would be padded to two.
        row("receiver macro kept as written", {"Macros|RcvMacroInactive(1)=5"},
            {"RcvMacroInactive(1)=5", "RcvMacroInactiveChanged(1)=0"});
        // Zero is not a way to say "none" for a receiver macro: it is refused and replaced by 90,
        // with a finding.
        row("receiver macro zero", {"Macros|RcvMacroActive(3)=0"},
            {"RcvMacroActive(3)=90", "RcvMacroActiveChanged(3)=1"}, logged());
        // The inactive and active macros of a port have separate change flags. Replacing the
        // inactive one for port 2 must leave the active flag at 0.
        row("receiver macro missing", {"Macros|RcvMacroInactive(2)"},
            {"RcvMacroInactive(2)=90", "RcvMacroInactiveChanged(2)=1",
             "RcvMacroActiveChanged(2)=0"});
        row("courtesy delay written with zeros", {"Courtesy|P1Delay4(10)=0250"},
            {"P1Delay4(10)=250"});
        row("courtesy duration bound", {"Courtesy|P1Dur1(1)=10000"}, {"P1Dur1(1)=10000"});
        // Tones are numbered through a courtesy tone but reported in pairs per segment: tone 4 is
        // segment 2, tone 2, and tone 7 in the next row is segment 4, tone 1.
        row("courtesy tone above", {"Courtesy|P1Tone4(2)=3501"}, {"P1Tone4(2)=0"},
            {Lines({"Courtesy Tones: Port 1: Courtesy Tone 2: Segment 2: Tone 2 not valid -- "
                    "DAT item: P1Tone4(2)",
                    "Value received is '3501'", "Value has been defaulted to 0"})});
        // For a missing tone the report puts quotes around the default, '0', while a tone out of
        // range is reported with a bare 0. Both wordings are compared exactly.
        row("courtesy tone missing", {"Courtesy|P1Tone7(1)"}, {"P1Tone7(1)=0"},
            {Lines({"Courtesy Tones: Port 1: Courtesy Tone 1: Segment 4: Tone 1 not valid -- "
                    "DAT item: P1Tone7(1)",
                    "Value received is ''", "Value has been defaulted to '0'"})});
        // Each setting's load takes the range the setting declares, not a neighbour's.
        row("TOT reset bound", {"Timers|TOTReset(1)=4"}, {"TOTReset(1)=4"});
        row("TOT reset above", {"Timers|TOTReset(2)=5"}, {"TOTReset(2)=0"}, logged());
        row("kerchunk timeout above its own range", {"Timers|KerchunkTimeout(1)=256"},
            {"KerchunkTimeout(1)=60"}, logged());
        // Minutes run to 59, so 60 is refused, and the replacement is the two-digit "00", not "0".
        row("setpoint minutes above", {"Scheduler|Minutes(3)=60"}, {"Minutes(3)=00"}, logged());
        row("meter number above", {"Analog|MeterNum(2)=9"}, {"MeterNum(2)=1"}, logged());
        row("DTMF timing bounds", {"DTMF|DTMFDur=255", "DTMF|DTMFDelay=1"},
            {"DTMFDur=255", "DTMFDelay=1"});
        // Only the duration is out of range, one above the 255 accepted in the previous row. The
        // delay is expected at 100 as well, and a single finding is allowed for the pair.
        row("DTMF duration above", {"DTMF|DTMFDur=256"}, {"DTMFDur=100", "DTMFDelay=100"},
            logged());
    }
    void numbers() { runRow(); }

    // ---- flags --------------------------------------------------------------------------------

    void flags_data() {
        columns();
        row("speech IDs off", {"ID|SpeechEnable(2)=0"}, {"SpeechEnable(2)=0"});
        // A flag must be written as exactly 0 or 1. The stored value would be 1 either way, so the
        // finding is what shows "01" being refused.
        row("speech IDs 01", {"ID|SpeechEnable(2)=01"}, {"SpeechEnable(2)=1"}, logged());
        row("constant ID missing", {"ID|ConstantID(1)"}, {"ConstantID(1)=0"}, logged());
        row("patch muting off", {"Autopatch|PatchMute=0"}, {"PatchMute=0"});
        // A refused flag falls back to its own default, here 1 and not 0, and marks the autopatch
        // data as edited.
        row("patch muting yes", {"Autopatch|PatchMute=yes"}, {"PatchMute=1", "AutopatchEdited=1"},
            logged());
        row("subset enabled", {"MacroSubset|MacroSubsetEnable=1"}, {"MacroSubsetEnable=1"});
        // A missing key is logged here but leaves AutopatchEdited at 0; compare the refused value
        // "yes" above, which sets it.
        row("subset enable missing", {"MacroSubset|MacroSubsetEnable"},
            {"MacroSubsetEnable=0", "AutopatchEdited=0"}, logged());
    }
    void flags() { runRow(); }

    // ---- DTMF key strings ---------------------------------------------------------------------

    void dtmfStrings_data() {
        columns();
        row("patch prefix of eight keys", {"Autopatch|APPrefix=C1D2A3B*"}, {"APPrefix=C1D2A3B*"});
        // One key too many refuses the whole string. The result is the default C1, not the first
        // eight keys of what was written.
        row("patch prefix of nine keys", {"Autopatch|APPrefix=C1D2A3B*#"},
            {"APPrefix=C1", "AutopatchEdited=1"}, logged());
        // Lower case is refused for this prefix, while the pre-access, pre-program and regenerate
        // prefixes below are raised to capitals. The default happens to equal "c1" in capitals, so
        // the exact finding tells refusal from conversion.
        row("patch prefix in lower case", {"Autopatch|APPrefix=c1"}, {"APPrefix=C1"},
            {Lines({"Special Codes/Autopatch: Prefix not valid -- DAT item: APPrefix",
                    "Value received is 'c1'", "Value has been defaulted to C1"})});
        row("answer code of fifteen keys", {"Autopatch|AnswerCode=123456789012345"},
            {"AnswerCode=123456789012345"});
        row("answer code of sixteen keys", {"Autopatch|AnswerCode=1234567890123456"},
            {"AnswerCode=7259"}, logged());
        // A missing answer code takes the same default as one that is too long, but silently and
        // without the edited mark.
        row("answer code missing", {"Autopatch|AnswerCode"},
            {"AnswerCode=7259", "AutopatchEdited=0"});
        row("pad test prefix", {"PadTest|DTMFTestPrefix=12345"}, {"DTMFTestPrefix=12345"});
        row("pad test prefix of six keys", {"PadTest|DTMFTestPrefix=123456"}, {"DTMFTestPrefix=85"},
            logged());
        row("pre-access in lower case", {"PreAccess|PreAccessPrefix=a*d"}, {"PreAccessPrefix=A*D"});
        // Three keys are accepted in the row above and four are refused. The replacement is "0".
        row("pre-access of four keys", {"PreAccess|PreAccessPrefix=1234"},
            {"PreAccessPrefix=0", "AutopatchEdited=1"}, logged());
        // Unlike the answer code, a missing pre-access prefix is logged.
        row("pre-access missing", {"PreAccess|PreAccessPrefix"}, {"PreAccessPrefix=0"}, logged());
        row("pre-program in lower case", {"PreProgram|PreProgramPrefix=abcd"},
            {"PreProgramPrefix=ABCD"});
        row("pre-program of five keys", {"PreProgram|PreProgramPrefix=12345"},
            {"PreProgramPrefix=0"}, logged());
        row("regenerate prefix of six keys", {"Unlock|DTMFRegenPrefix=a1b2c3"},
            {"DTMFRegenPrefix=A1B2C3"});
        row("regenerate prefix of seven keys", {"Unlock|DTMFRegenPrefix=1234567"},
            {"DTMFRegenPrefix=12345", "DTMFRegenChanged=1"},
            {Lines({"Special Codes/Autopatch: User DTMF Regenerate: User DTMF Prefix not valid "
                    "-- DAT item: DTMFRegenPrefix",
                    "Value received is '1234567'", "Value has been defaulted to 12345"})});
        row("macro code in lower case", {"Macros|MacroCode(40)=a1b2c3d4"},
            {"MacroCode(40)=A1B2C3D4"});
        // The default code ends in the macro's number: macro 12 gets 109012. The missing value is
        // reported without quotes, so the second line ends in a blank that must stay.
        row("macro code missing", {"Macros|MacroCode(12)"}, {"MacroCode(12)=109012"},
            {Lines({"Macros: Macro Number 12: Code not valid -- DAT item: MacroCode(12)",
                    "Value received is ", "Value has been defaulted to 109012"})});
        // Short macro 50 is reported as macro 90, and its default code follows that number:
        // 109090, not 109050.
        row("short macro code of nine keys", {"Macros|ShortMacroCode(50)=123456789"},
            {"ShortMacroCode(50)=109090"},
            {Lines({"Macros: Macro Number 90 (Short Macro 50): Code not valid -- DAT item: "
                    "ShortMacroCode(50)",
                    "Value received is '123456789'", "Value has been defaulted to 109090"})});
    }
    void dtmfStrings() { runRow(); }

    // ---- numbers the controller dials --------------------------------------------------------

    void dialledNumbers_data() {
        columns();
        // All sixteen keys in one number: ten digits, A to D, star and pound. It is stored as
        // written and nothing is marked as edited.
        row("autodial of every kind of key", {"Autopatch|AutoDial(7)=0123456789ABCD*#"},
            {"AutoDial(7)=0123456789ABCD*#", "AutopatchEdited=0"});
        // Raising letters to capitals counts neither as an error nor as an edit, so the flag stays
        // 0 and the log stays empty.
        row("autodial in lower case", {"Autopatch|AutoDial(200)=12ab*cd"},
            {"AutoDial(200)=12AB*CD", "AutopatchEdited=0"});
        // The report quotes the number as the file holds it.
        row("autodial of other letters", {"Autopatch|AutoDial(1)=55xQ"},
            {"AutoDial(1)=", "AutoDial(2)=", "AutopatchEdited=1", "AutoDialChanged(1)=0"},
            {Lines({"Special Codes/Autopatch: Autodial Slot 1 Phone Number not valid -- DAT item: "
                    "AutoDial(1)",
                    "Value received is '55xQ'", "Value has been defaulted to '' (NONE)"})});
        // The dash is not stripped. One character that is no key empties the whole slot, and the
        // edit is marked and logged.
        row("autodial with a dash", {"Autopatch|AutoDial(150)=555-1212"},
            {"AutoDial(150)=", "AutopatchEdited=1"}, logged());
        // An empty slot is a valid one. Empty and missing keys, here and in the next row, both
        // load as empty without a finding.
        row("autodial empty", {"Autopatch|AutoDial(1)="}, {"AutoDial(1)=", "AutopatchEdited=0"});
        row("autodial missing", {"Autopatch|AutoDial(1)"}, {"AutoDial(1)=", "AutopatchEdited=0"});
        row("toll number", {"Autopatch|TollRestrict(100)=1900"},
            {"TollRestrict(100)=1900", "AutopatchEdited=0"});
        row("toll number in lower case", {"Autopatch|TollRestrict(3)=9d"},
            {"TollRestrict(3)=9D", "AutopatchEdited=0"});
        // The refusal marks the autopatch data as a whole, but the slot's own changed flag stays
        // 0, as for the autodial slot above.
        row("toll number of other letters", {"Autopatch|TollRestrict(4)=976x"},
            {"TollRestrict(4)=", "AutopatchEdited=1", "TollRestrictChanged(4)=0"},
            {Lines({"Special Codes/Autopatch: Toll Restrict: Slot 4 Number not valid -- DAT item: "
                    "TollRestrict(4)",
                    "Value received is '976x'", "Value has been defaulted to '' (NONE)"})});
        row("toll number empty", {"Autopatch|TollRestrict(1)="},
            {"TollRestrict(1)=", "AutopatchEdited=0"});
    }
    void dialledNumbers() { runRow(); }

    // ---- table look-ups -----------------------------------------------------------------------

    void lookups_data() {
        columns();
        row("ID extras last code", {"IDExtras|ID3Extras(3)=11"}, {"ID3Extras(3)=11"});
        // Code 11 in the row above is the last one known; 12 falls back to 0.
        row("ID extras beyond", {"IDExtras|ID3Extras(3)=12"}, {"ID3Extras(3)=0"}, logged());
        // Codes are matched as text, not as numbers, so "05" is not taken for 5 and is replaced by
        // 0.
        row("ID extras in two digits", {"IDExtras|ID2Extras(1)=05"}, {"ID2Extras(1)=0"}, logged());
        // For the regenerate setting 99 is the code for no port and 0 is refused. The patch
        // setting below is the other way round: 0 is accepted and 99 refused.
        row("regenerate to no port", {"Unlock|DTMFPort=99"}, {"DTMFPort=99"});
        row("regenerate to none", {"Unlock|DTMFPort=0"}, {"DTMFPort=1", "DTMFRegenChanged=1"},
            logged());
        // The digits are a list of ports: 13 means ports 1 and 3, not thirteen.
        row("regenerate to ports 1 and 3", {"Unlock|DTMFPort=13"}, {"DTMFPort=13"});
        row("patch on no port", {"Autopatch|EnablePatch=0"}, {"EnablePatch=0"});
        row("patch on all ports", {"Autopatch|EnablePatch=123"}, {"EnablePatch=123"});
        row("patch on port 99", {"Autopatch|EnablePatch=99"},
            {"EnablePatch=1", "AutopatchEdited=1"}, logged());
        row("macro on ports 2 and 3", {"Macros|PortToAllow(90)=23"}, {"PortToAllow(90)=23"});
        // The digits must come in the table's order. "31" names ports that exist but is no entry,
        // so it is replaced by 123, all three ports.
        row("macro on ports 3 and 1", {"Macros|PortToAllow(1)=31"}, {"PortToAllow(1)=123"},
            {Lines({"Macros: Port Restrictions: Port 1 not valid -- DAT item: PortToAllow(1)",
                    "Value received is '31'", "Value has been defaulted to 123"})});
        // A macro cannot be barred from all ports with 0, though the patch setting accepts that
        // value.
        row("macro on no port", {"Macros|PortToAllow(45)=0"}, {"PortToAllow(45)=123"}, logged());
    }
    void lookups() { runRow(); }

    // ---- word, character, key and function lists ----------------------------------------------

    void texts_data() {
        columns();
        // 21 words each followed by a blank, plus a last one without, make exactly 22 words and no
        // trailing blank, so the text can be expected back unchanged.
        const QString words22 = QStringLiteral("ONE ").repeated(21) + QStringLiteral("ONE");
        row("voice ID of 22 words", {"ID|VoiceID3(1)=" + words22}, {"VoiceID3(1)=" + words22});
        // One more word in front makes 23. The whole ID is then replaced by the default rather
        // than cut to 22 words.
        row("voice ID of 23 words", {"ID|VoiceID3(1)=ONE " + words22},
            {"VoiceID3(1)=K D NINE HUNDRED"}, logged());
        // Runs of blanks shrink to one and letters become capitals, without a finding.
        row("voice ID in lower case with blanks", {"ID|VoiceID1(2)=k  d   nine"},
            {"VoiceID1(2)=K D NINE"});
        row("voice ID missing", {"ID|VoiceID1(3)"}, {"VoiceID1(3)=K D NINE HUNDRED"},
            {Lines({"IDs: Port 3: Voice ID 1 not valid -- DAT item: VoiceID1(3)",
                    "Value received is ''", "Value has been defaulted to K D NINE HUNDRED"})});
        row("CW ID of 15 characters", {"ID|CWID2(1)=1 2 3 4 5 6 7 8 9 0 1 2 3 4 5"},
            {"CWID2(1)=1 2 3 4 5 6 7 8 9 0 1 2 3 4 5"});
        // Blanks are reduced as in a voice ID, but the case of the letters is kept.
        row("CW ID in lower case", {"ID|CWID1(2)=k  d /"}, {"CWID1(2)=k d /"});
        // The characters of a CW ID must be separated by blanks. "KD9" is read as one item that is
        // no single character, so the ID is replaced.
        row("CW ID with a word", {"ID|CWID1(2)=KD9"}, {"CWID1(2)=K D 9 0 0"}, logged());
        row("message of nine words",
            {"MessageMacros|MessageMacro(40)=ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE"},
            {"MessageMacro(40)=ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE"});
        row("message of ten words",
            {"MessageMacros|MessageMacro(41)=ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE TEN"},
            {"MessageMacro(41)=NONE STORED"}, logged());
        // The words for an empty slot are recognised in any of the cases tried here, and are
        // stored in capitals without a finding.
        row("message stored as none", {"MessageMacros|MessageMacro(7)=none stored"},
            {"MessageMacro(7)=NONE STORED"});
        // Message 70 may be missing without comment, while the missing message 40 in the next row
        // is logged; the stored text is the same for both.
        row("message 70 missing", {"MessageMacros|MessageMacro(70)"},
            {"MessageMacro(70)=NONE STORED"});
        row("message 40 missing", {"MessageMacros|MessageMacro(40)"},
            {"MessageMacro(40)=NONE STORED"}, logged());
        // Keys written together are stored one by one with blanks between, so ten keys pass in
        // either form.
        row("DTMF memory of ten keys", {"DTMF|DTMF(50)=1234567890"},
            {"DTMF(50)=1 2 3 4 5 6 7 8 9 0"});
        row("DTMF memory of eleven keys", {"DTMF|DTMF(50)=1 2 3 4 5 6 7 8 9 0 *"},
            {"DTMF(50)=NONE STORED"}, logged());
        // The report shows 'a b c d' although the file holds "abcd": the keys are spaced out
        // before they are checked. Lower case is refused, not raised.
        row("DTMF memory in lower case", {"DTMF|DTMF(21)=abcd"}, {"DTMF(21)=NONE STORED"},
            {Lines({"DTMF: Message 21 not valid -- DAT item: DTMF(21)",
                    "Value received is 'a b c d'", "Value has been defaulted to NONE STORED"})});
        // The macro is refused as a whole for one unknown function, 255; the valid 001 is not
        // kept. Macro reports quote the value received without quotation marks.
        row("macro of unknown function", {"Macros|Macro(40)=001 255"}, {"Macro(40)=NONE STORED"},
            {Lines({"Macros: Macro Number 40: Contains invalid macro functions -- DAT item: "
                    "Macro(40)",
                    "Value received is 001 255", "Value has been defaulted to NONE STORED"})});
        row("macro in lower case none", {"Macros|Macro(40)=none"}, {"Macro(40)=NONE STORED"});
        // Macro length is counted in bytes, not in functions. Seven functions of two bytes and 001
        // with one byte make 15, which fits.
        row("macro of seven two-byte functions",
            {"Macros|Macro(3)=256 257 258 259 260 261 262 001"},
            {"Macro(3)=256 257 258 259 260 261 262 001"});
        // The same number of functions as above, but eight of two bytes make 16, one more than the
        // accepted 15.
        row("macro of eight two-byte functions",
            {"Macros|Macro(3)=256 257 258 259 260 261 262 263"}, {"Macro(3)=NONE STORED"},
            logged());
        // Only four functions, yet four bytes each make 16 again, so the macro is refused.
        row("macro of four four-byte functions", {"Macros|Macro(3)=860 861 862 863"},
            {"Macro(3)=NONE STORED"}, logged());
        // Short macros have a smaller allowance: three functions of two bytes make 6, which is
        // accepted.
        row("short macro of three two-byte functions", {"Macros|ShortMacro(50)=256 257 258"},
            {"ShortMacro(50)=256 257 258"});
        // One, four and two bytes make 7, one over the 6 accepted above. This report calls the
        // macro number 50, whereas the report on its code calls it 90.
        row("short macro of seven bytes", {"Macros|ShortMacro(50)=001 860 256"},
            {"ShortMacro(50)=NONE STORED"},
            {Lines({"Macros: Macro Number 50: Exceeds allowed number of macro functions -- DAT "
                    "item: ShortMacro(50)",
                    "Value received is 001 860 256", "Value has been defaulted to NONE STORED"})});
        // Both kinds share the index 5 here. The invalid short macro must be replaced without
        // touching the long macro of the same number.
        row("short macro leaves the long one alone",
            {"Macros|Macro(5)=001", "Macros|ShortMacro(5)=xyz"},
            {"Macro(5)=001", "ShortMacro(5)=NONE STORED"}, logged());
    }
    void texts() { runRow(); }

    // ---- macro subset range -------------------------------------------------------------------

    void macroSubset_data() {
        columns();
        // The stored form is four digits, first macro then last. "190" is padded to 0190, macros
        // 01 to 90, and "0" and "NONE" mean that same range.
        for (const char* whole : {"0", "NONE", "190", "0190"})
            row(qPrintable(QStringLiteral("whole range as '%1'").arg(QLatin1String(whole))),
                {QStringLiteral("MacroSubset|MacroSubset=") + QLatin1String(whole)},
                {"MacroSubset=0190"});
        row("whole range missing", {"MacroSubset|MacroSubset"}, {"MacroSubset=0190"});
        // First and last may be equal: 45 to 45 selects one macro.
        row("one macro", {"MacroSubset|MacroSubset=4545"}, {"MacroSubset=4545"});
        // Each half is a valid macro number, but 90 comes before 01, so the range is refused.
        row("first after last", {"MacroSubset|MacroSubset=9001"}, {"MacroSubset=0190"}, logged());
        // The value is padded before it is checked, so "1" is read as 00 to 01, and the report
        // shows '0001' rather than what the file holds. Macro 00 does not exist.
        row("single digit", {"MacroSubset|MacroSubset=1"}, {"MacroSubset=0190"},
            {Lines({"Special Codes/Autopatch: Macro Subset: Range not valid -- DAT item: "
                    "MacroSubset",
                    "Value received is '0001'", "Value has been defaulted to 0190"})});
        row("beyond macro 90", {"MacroSubset|MacroSubset=0191"}, {"MacroSubset=0190"}, logged());
    }
    void macroSubset() { runRow(); }

    // ---- current access codes -----------------------------------------------------------------

    void accessCodes_data() {
        columns();
        row("unlock code of eight keys", {"Unlock|CurrentPortUnlock(1)=*#ABCD12"},
            {"CurrentPortUnlock(1)=*#ABCD12"});
        row("unlock code in lower case", {"Unlock|CurrentPortUnlock(3)=abc"},
            {"CurrentPortUnlock(3)=ABC"});
        // The report masks codes with one x per key: nine for the refused value, five for the
        // default 37406. Writing either in the clear would break the exact comparison.
        row("unlock code of nine keys", {"Unlock|CurrentPortUnlock(3)=123456789"},
            {"CurrentPortUnlock(3)=37406"},
            {Lines({"Special Codes/Autopatch: Unlock/Lock/Terminator: Port 3 not valid -- DAT "
                    "item: CurrentPortUnlock(3)",
                    "Value received is 'xxxxxxxxx'", "Value has been defaulted to xxxxx"})});
        row("lock code of four keys", {"Unlock|Lock=a*1#"}, {"Lock=A*1#"});
        // A missing code shows as empty quotes, since there is nothing to mask, while the one-key
        // default D still appears as x.
        row("lock code missing", {"Unlock|Lock"}, {"Lock=D"},
            {Lines({"Special Codes/Autopatch: Unlock/Lock/Terminator: Lock not valid -- DAT "
                    "item: Lock",
                    "Value received is ''", "Value has been defaulted to x"})});
        row("terminator star", {"Unlock|Terminator=*"}, {"Terminator=*"});
        // The letters among the keys end at D, so E is refused and the terminator falls back to #.
        row("terminator not a key", {"Unlock|Terminator=E"}, {"Terminator=#"}, logged());
        // The codes keep their values in the file: the load never writes them.
        row("invalid codes stay in the file", {"Unlock|Lock=LOCK"},
            {"Lock=D", "file:Unlock/Lock=LOCK"}, logged());
    }
    void accessCodes() { runRow(); }

    // ---- pending access codes: the access-code dialog's rules ---------------------------------

    void pendingCodes_data() {
        columns();
        // With no changes at all, absent pending codes load as empty and are not reported.
        row("none pending", {}, {"NewPortUnlock(1)=", "NewLock=", "NewTerminator="});
        // The new lock code may hold a star because the pending terminator is C, which is in none
        // of the new codes.
        row("valid new codes in lower case",
            {"Unlock|NewPortUnlock(2)=abd12345", "Unlock|NewLock=a*", "Unlock|NewTerminator=c"},
            {"NewPortUnlock(2)=ABD12345", "NewLock=A*", "NewTerminator=C"});
        // A refused pending code is emptied instead of getting a factory default, and the current
        // code of the same port is left alone.
        row("new unlock code of nine keys", {"Unlock|NewPortUnlock(3)=123456789"},
            {"NewPortUnlock(3)=", "CurrentPortUnlock(3)=37406"},
            {Lines({"Special Codes/Autopatch: Unlock/Lock/Terminator: New Port 3 not valid -- "
                    "DAT item: NewPortUnlock(3)",
                    "Value received is 'xxxxxxxxx'", "Value has been defaulted to '' (NONE)"})});
        row("new lock code of five keys", {"Unlock|NewLock=12345"}, {"NewLock=", "Lock=D"},
            logged());
        row("new terminator of two keys", {"Unlock|NewTerminator=**"}, {"NewTerminator="},
            {Lines({"Special Codes/Autopatch: Unlock/Lock/Terminator: New Terminator not valid "
                    "-- DAT item: NewTerminator",
                    "Value received is 'xx'", "Value has been defaulted to '' (NONE)"})});
        // No new terminator is pending, so the code is checked against the current one, #, which
        // "12#4" contains. The length is fine; this has a wording of its own in the log.
        row("new unlock code holding the terminator", {"Unlock|NewPortUnlock(1)=12#4"},
            {"NewPortUnlock(1)="},
            {Lines({"Special Codes/Autopatch: Unlock/Lock/Terminator: New Port 1 contains the "
                    "Terminator Digit -- DAT item: NewPortUnlock(1)",
                    "Value received is 'xxxx'", "Value has been defaulted to '' (NONE)"})});
        // Both new codes are valid alone but clash over the 9. The clash costs the terminator: the
        // lock code stays and there is a single finding.
        row("new lock code holding the new terminator",
            {"Unlock|NewLock=19", "Unlock|NewTerminator=9"}, {"NewLock=19", "NewTerminator="},
            logged());
        // With no new unlock codes pending, the current ones count, and port 3's 37406 holds a 7.
        row("new terminator inside a current unlock code", {"Unlock|NewTerminator=7"},
            {"NewTerminator="},
            {Lines({"Special Codes/Autopatch: Unlock/Lock/Terminator: New Terminator is part "
                    "of an Unlock or Lock Code -- DAT item: NewTerminator",
                    "Value received is 'x'", "Value has been defaulted to '' (NONE)"})});
        // A pending code stands in for the current one in the clash check. All three ports are
        // given new codes without a 7; were port 3 left out, its 37406 would still bar the new
        // terminator.
        row("new terminator freed by new unlock codes",
            {"Unlock|NewTerminator=7", "Unlock|NewPortUnlock(1)=1", "Unlock|NewPortUnlock(2)=2",
             "Unlock|NewPortUnlock(3)=3"},
            {"NewTerminator=7", "NewPortUnlock(1)=1"});
        // Once a star is pending as terminator, the old # is an ordinary key, so "1#" is accepted.
        // Without the pending star it would be refused as "12#4" is above.
        row("new unlock code holding the old terminator once a new one is pending",
            {"Unlock|NewTerminator=*", "Unlock|NewPortUnlock(2)=1#"},
            {"NewTerminator=*", "NewPortUnlock(2)=1#"});
    }
    void pendingCodes() { runRow(); }

    // ---- the rest, one case each ----------------------------------------------------------------

    void accessCodeBoxes() {
        SectionLoad run;
        // One fault per kind of code: X is no key, five keys are too many for a lock code, and a
        // terminator has a single key.
        run.load(Overlay(
            {"Unlock|CurrentPortUnlock(2)=X", "Unlock|Lock=12345", "Unlock|Terminator=##"}));
        // Each invalid current code gets its own box, in the order unlock, lock, terminator; the
        // general box about errors in the file comes last.
        QCOMPARE(run.ui.titles(), QStringList({"INVALID UNLOCK CODE", "INVALID LOCK CODE",
                                               "INVALID TERMINATOR CODE", "DAT File Errors"}));
        QCOMPARE(run.ui.texts()[0],
                 QStringLiteral("The DAT file does not have a valid Unlock Code for Port 2 and "
                                "will use the factory default unlock code as specified in the "
                                "KD900 Operations Manual\r\n\r\nIf that is not the Unlock Code, "
                                "you must correct the Unlock Code data before you can upload "
                                "any other changes to the controller"));
        QCOMPARE(run.ui.texts()[1],
                 QStringLiteral("The DAT file does not have a valid Lock Code and will use the "
                                "factory default lock code as specified in the KD900 Operations "
                                "Manual\r\n\r\nIf that is not the Lock Code, you must correct "
                                "the Lock Code data before you can upload any other changes to "
                                "the controller"));
        QCOMPARE(run.ui.texts()[2],
                 QStringLiteral("The DAT file does not have a valid Terminator Code and will "
                                "use the factory default terminator code as specified in the "
                                "KD900 Operations Manual\r\n\r\nIf that is not the Terminator "
                                "Code, you must correct the Terminator Code data before you can "
                                "upload any other changes to the controller"));
        // Covers the three code boxes only; the closing "DAT File Errors" box is left out.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(run.ui.boxes[i].request.icon, Icon::Critical);
            QCOMPARE(run.ui.boxes[i].request.buttons, Buttons::OK);
        }
        // The invalid codes were replaced by defaults that differ from each other, so the flag
        // must be clear.
        QVERIFY(!M.LockEqualsTerminator);
    }

    void lockEqualToTerminator() {
        SectionLoad run;
        // A star is valid both as a lock code and as a terminator. Only the pair is wrong, so the
        // box is shown while the log holds nothing beyond its header.
        run.load(Overlay({"Unlock|Lock=*", "Unlock|Terminator=*"}));
        QCOMPARE(run.ui.titles(), QStringList({"Error!"}));
        QCOMPARE(run.ui.texts()[0],
                 QStringLiteral("ERROR! Your Current Lock Code and Current Terminator Digit are "
                                "the same. This is not allowed! You must change one or the other "
                                "before you proceed further"));
        // This box carries no icon, unlike the critical ones for invalid codes.
        QCOMPARE(run.ui.boxes[0].request.icon, Icon::None);
        QVERIFY(M.LockEqualsTerminator);
        QCOMPARE(run.log(), run.header());
    }

    // The factory codes come from kvx.ini; a malformed one is replaced by the built-in value.
    void factoryCodesFromProgramSettings() {
        // The settings must be written after run exists, since its home folder holds kvx.ini, and
        // before load(), which takes the factory codes from there.
        SectionLoad run;
        const QString ini = run.home.file(QStringLiteral("kvx.ini"));
        // A failed QCOMPARE in the lambda returns from the lambda only. The test is marked as
        // failed but carries on with the remaining settings.
        const auto set = [&](const char* key, const char* value) {
            QCOMPARE(WriteSetting(QStringLiteral("FactoryCodes"), QLatin1String(key),
                                  QLatin1String(value), ini, IniKind::ProgramSettings),
                     Success);
        };
        set("Unlock1", "a1");
        set("Unlock2", "123456789");
        set("Lock", "c");
        set("Terminator", "*");
        set("AnswerCode", "99");
        // All these keys are removed so that the load has to fall back on the factory codes just
        // written.
        run.load(Overlay({"Unlock|CurrentPortUnlock(1)", "Unlock|CurrentPortUnlock(2)",
                          "Unlock|CurrentPortUnlock(3)", "Unlock|Lock", "Unlock|Terminator",
                          "Autopatch|AnswerCode"}));
        // The "a1" in kvx.ini is raised to capitals, as a code in the database would be.
        QCOMPARE(M.CurrentPortUnlock[1], QStringLiteral("A1"));
        // Nine keys are too many, so Unlock2 is passed over for the built-in code. Port 3 was not
        // set in kvx.ini at all and gets its built-in code the same way.
        QCOMPARE(M.CurrentPortUnlock[2], QStringLiteral("27406"));
        QCOMPARE(M.CurrentPortUnlock[3], QStringLiteral("37406"));
        QCOMPARE(M.Lock, QStringLiteral("C"));
        QCOMPARE(M.Terminator, QStringLiteral("*"));
        QCOMPARE(M.AnswerCode, QStringLiteral("99"));

        // Reads the codes under a TestHome of its own, to which no settings were written, so the
        // built-in values come back. The result is made before that home is destroyed at the end
        // of the lambda.
        const FactoryCodes built = [] {
            TestHome empty;
            return ReadFactoryCodes();
        }();
        // portUnlock counts from 0, while M.CurrentPortUnlock above is indexed by port number from
        // 1.
        QCOMPARE(built.portUnlock[0], QStringLiteral("17406"));
        QCOMPARE(built.lock, QStringLiteral("D"));
        QCOMPARE(built.terminator, QStringLiteral("#"));
        QCOMPARE(built.answerCode, QStringLiteral("7259"));
    }

    // No access code reaches error.log in the clear, current or pending, valid or not.
    void logShowsNoAccessCode() {
        SectionLoad run;
        // Each of the seven codes is refused: X is no key, 98769876# has nine keys, 1# is refused
        // as a pending code, 98765 is too long for a lock code, and 98 is too long for a
        // terminator.
        run.load(Overlay({"Unlock|CurrentPortUnlock(1)=9876X", "Unlock|NewPortUnlock(2)=98769876#",
                          "Unlock|NewPortUnlock(3)=1#", "Unlock|Lock=98765", "Unlock|NewLock=9876X",
                          "Unlock|Terminator=98", "Unlock|NewTerminator=98"}));
        // Pins the count first. Were a code accepted, nothing would be written about it and the
        // search below would pass without testing its masking.
        QCOMPARE(run.findings().size(), 7);
        // Pieces of the codes are searched for, so a partly masked value fails too; 17406 covers
        // the default put in place of port 1's code. The header is cut off first, since digits in
        // it are not part of a finding.
        for (const char* secret : {"9876", "98", "1#", "17406"})
            QVERIFY2(!run.log().mid(run.header().size()).contains(secret), secret);
    }

    void legacyPrefixKey_data() {
        columns();
        // The old key is read only when the new one is absent. The value is raised to capitals and
        // moved in the file itself, leaving CommandPrefix empty, and the move does not count as a
        // change.
        row("moved to its own key", {"Unlock|DTMFRegenPrefix", "Unlock|CommandPrefix=a5"},
            {"DTMFRegenPrefix=A5", "DTMFRegenChanged=0",
             "file:Unlock/CommandPrefix=", "file:Unlock/DTMFRegenPrefix=A5"});
        // With both keys present the old one is ignored and stays in the file as it was.
        row("the new key wins", {"Unlock|DTMFRegenPrefix=77", "Unlock|CommandPrefix=a5"},
            {"DTMFRegenPrefix=77", "file:Unlock/CommandPrefix=a5"});
        // The move happens even if the value is then refused: the file holds 1234567 under the new
        // key while the loaded value is the default 12345. The report names the old key, where the
        // value came from.
        row("moved and refused", {"Unlock|DTMFRegenPrefix", "Unlock|CommandPrefix=1234567"},
            {"DTMFRegenPrefix=12345", "DTMFRegenChanged=1",
             "file:Unlock/CommandPrefix=", "file:Unlock/DTMFRegenPrefix=1234567"},
            {Lines({"Special Codes/Autopatch: User DTMF Regenerate: User DTMF Prefix not valid "
                    "-- DAT item: CommandPrefix",
                    "Value received is '1234567'", "Value has been defaulted to 12345"})});
        // The report names CommandPrefix even when neither key exists, because the old key is the
        // last one tried.
        row("neither key", {"Unlock|DTMFRegenPrefix"},
            {"DTMFRegenPrefix=12345", "DTMFRegenChanged=1"},
            {Lines({"Special Codes/Autopatch: User DTMF Regenerate: User DTMF Prefix not valid "
                    "-- DAT item: CommandPrefix",
                    "Value received is ''", "Value has been defaulted to 12345"})});
    }
    void legacyPrefixKey() { runRow(); }

    // Old function numbers 660 to 799 move up by 200, announced once per load.
    void renumbering_data() {
        columns();
        // Shows both edges at once: 660 and 799 become 860 and 999, while 659 and 800 stay. The
        // report holds the new numbers, so renumbering comes before the check that then refuses
        // the macro.
        row("bounds", {"Version|Converted=7.01", "Macros|Macro(1)=659 660 799 800"},
            {"Macro(1)=NONE STORED"},
            {Lines({"Macros: Macro Number 1: Contains invalid macro functions -- DAT item: "
                    "Macro(1)",
                    "Value received is 659 860 999 800",
                    "Value has been defaulted to NONE STORED"})});
        // An empty Converted value is treated like the old version 7.01: 690 becomes 890.
        row("short macros too", {"Version|Converted=", "Macros|ShortMacro(50)=690 001"},
            {"ShortMacro(50)=890 001"});
        // The database's own version is left alone here, so 690 already belongs to the current
        // numbering and must not move.
        row("current numbering", {"Macros|ShortMacro(50)=690 001"}, {"ShortMacro(50)=690 001"});
    }
    void renumbering() { runRow(); }

    void renumberingNoticeOncePerLoad() {
        SectionLoad run;
        // Three macros, long and short, need renumbering, but a single notice is expected for
        // them.
        run.load(Overlay({"Version|Converted=7.01", "Macros|Macro(2)=661", "Macros|Macro(3)=662",
                          "Macros|ShortMacro(1)=663"}));
        QCOMPARE(run.ui.titles(), QStringList({"KVX"}));
        // The runs of 52 and 60 blanks are part of the message and are compared exactly.
        QCOMPARE(run.ui.texts()[0],
                 QStringLiteral("Your dat file has Macro Functions in the old range and KVX has "
                                "updated them to") +
                     QString(52, u' ') +
                     QStringLiteral("the new Range for you\r\n\r\n      PLEASE SAVE YOUR DAT FILE "
                                    "TO WRITE THESE UPDATED FUNCTION") +
                     QString(60, u' ') + QStringLiteral("NUMBERS BEFORE PROCEEDING"));
        QCOMPARE(run.ui.boxes[0].request.icon, Icon::None);
        QCOMPARE(M.Macro[2], QStringLiteral("861"));
        QCOMPARE(M.ShortMacro[1], QStringLiteral("863"));

        // A second load on the same object adds its box to those already recorded. Two titles
        // therefore mean one notice per load, and that the first notice did not silence the
        // second.
        run.load(Overlay({"Version|Converted=7.01", "Macros|ShortMacro(1)=663"}));
        QCOMPARE(run.ui.titles(), QStringList({"KVX", "KVX"}));
    }
};

// Runs the tests without a GUI application; the message boxes are checked through what run.ui has
// recorded.
QTEST_GUILESS_MAIN(TestSections)
#include "test_sections.moc"
