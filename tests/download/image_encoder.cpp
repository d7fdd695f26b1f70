/*
 * Turns a configuration of text settings into the byte values of a memory image and fills the
 * known configuration used for it. EncodeEramValues passes the settings in layout order to one
 * ImageOut, whose methods append decimal texts to a shared list. A setting's place in the image
 * follows from the number of lines appended before it, so order and field widths must both hold.
 * EramFile then puts an index before each value. The lookup tables must be filled before encoding,
 * since words and keys are turned into codes through them.
 */
#include "tests/download/image_encoder.h"

#include "model/settings_model.h"
#include "model/tables/init_dtmf.h"
#include "model/tables/init_ids.h"

#include <QStringList>
#include <cstring>

namespace kvx::test {

namespace {

// Text that is no decimal number gives 0, as toInt does on failure, so an empty setting and "0000"
// both become 0.
int valueOf(const QString& text) {
    return text.trimmed().toInt();
}

// Skipping empty parts keeps double blanks from counting as words and makes an empty text give no
// words, which matters where the list size is written as a length.
QStringList wordsOf(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Each entry of `lines` is one byte of memory. The methods pad short values but do not cut long
// ones, so a value wider than its field would push all later fields down.
class ImageOut {
public:
    QList<QByteArray> lines;

    // The text goes out as it stands, so it must already be a decimal byte value. A leading zero
    // stays: "03" is written "03", not "3".
    void text(const QString& t) { lines << t.toLatin1(); }
    void byte(int b) { lines << QByteArray::number(b); }
    // Low byte first: 700 gives 188, then 2 (2 * 256 + 188). Bits above the sixteenth are dropped.
    void word(int w) {
        byte(w & 0xFF);
        byte((w >> 8) & 0xFF);
    }
    template <int N> void texts(const OneBased<QString, N>& a, int first, int last) {
        for (int i = first; i <= last; ++i) text(a[i]);
    }
    // Both bytes of one index come before the next index, so the field takes two lines per index.
    template <int N> void words(const OneBased<QString, N>& a, int first, int last) {
        for (int i = first; i <= last; ++i) word(valueOf(a[i]));
    }
    // Character codes, then 0 to the end of the field.
    void chars(const QString& s, int lineCount, int fill = 0) {
        // One line per character, holding its code: "12" in a field of 4 gives 49, 50, 0, 0.
        for (QChar c : s) byte(c.unicode());
        for (qsizetype i = s.size(); i < lineCount; ++i) byte(fill);
    }
    void prefix(const QString& s, int n) { chars(s, n); }
    // The text counts hundredths and the image holds a 4-byte float: "1250" becomes 12.5, whose
    // bytes are 0, 0, 72, 65.
    void setPoint(const QString& s) {
        const float x = static_cast<float>(s.toInt()) / 100.0f;
        // Unsigned, so that bytes above 127 are written as 128 to 255 and not as negative numbers:
        // -5.00 gives 0, 0, 160, 192.
        unsigned char b[4];
        std::memcpy(b, &x, 4); // little-endian host: least significant byte first
        for (unsigned char v : b) byte(v);
    }
    void meterType(const QString& code) {
        // The setting's code is the index into this table and must be 0 to 6, as no range check is
        // made. Code "1" gives 224, then 0 for the high byte.
        static const int words[] = {0, 224, 62, 227, 101, 150, 176};
        word(words[code.toInt()]);
    }
    // Takes 15 lines, one per word of the text. A name such as WORD_SPACE is one word and takes
    // one line.
    void cwList(const QString& id) {
        const QStringList tokens = wordsOf(id);
        for (const QString& t : tokens) byte(CWCharToCode(t).toInt());
        for (qsizetype i = tokens.size(); i < 15; ++i) byte(99); // no character
    }
    // Takes 44 lines, two for each of 22 words. The fill value 0 is also the code of ZERO, so the
    // word count written earlier in the image is what tells a final ZERO from the fill.
    void voiceList(const QString& id) {
        const QStringList tokens = wordsOf(id);
        for (const QString& t : tokens) word(VocabularyWordToCode(t).toInt());
        for (qsizetype i = tokens.size(); i < 22; ++i) word(0);
    }
    void message(const QString& m) {
        // "NONE STORED" must be caught before the lookup, or it would be encoded as two words. It
        // gives ten zeros, the same as an empty text.
        const QStringList tokens = m == QLatin1String("NONE STORED") ? QStringList() : wordsOf(m);
        for (const QString& t : tokens) {
            const int code = VocabularyWordToCode(t).toInt();
            byte(code == 0 ? 255 : code); // 0 ends a message, so ZERO is written 255
        }
        for (qsizetype i = tokens.size(); i < 10; ++i) byte(0);
    }
    void macro(const QString& m, int n) {
        QList<int> bytes;
        if (m != QLatin1String("NONE STORED")) {
            for (const QString& t : wordsOf(m)) {
                // Worked cases: 265 gives 255, 10; 800 gives 255, 255, 255, 35; 1020 gives 255
                // four times, where the fourth is the remainder and not an escape. 1020 is the
                // largest code that fits this form.
                int code = t.toInt();
                // Each escape 255 adds the next byte to the code, at most three times.
                for (int escapes = 0; code >= 255 && escapes < 3; ++escapes) {
                    bytes << 255;
                    code -= 255;
                }
                // The remainder is written even when it is 0, because an escape must be followed
                // by another byte: 255 gives 255, 0 and 510 gives 255, 255, 0.
                bytes << code;
            }
        }
        while (bytes.size() < n) bytes << 0;
        for (int b : bytes) byte(b);
    }
    void keyCode(const QString& keys) {
        QList<int> codes;
        for (QChar k : keys) codes << FindDTMFKey(QString(k)); // the row is the key's code
        QList<int> bytes;
        // Two keys share a byte, the first in the low half: codes 5 and 6 give 5 + 16 * 6 = 101.
        // With an odd number of keys the last high half is 0. Five lines hold up to ten keys.
        for (qsizetype i = 0; i < codes.size(); i += 2)
            bytes << codes[i] + 16 * (i + 1 < codes.size() ? codes[i + 1] : 0);
        while (bytes.size() < 5) bytes << 0;
        for (int b : bytes) byte(b);
    }
    void dtmfMemory(const QString& m) {
        const QString keys =
            m == QLatin1String("NONE STORED") ? QString() : QString(m).remove(QLatin1Char(' '));
        // The fill is 255 here, not 0: "1 2 #" gives 49, 50, 35 and eight times 255, and an empty
        // memory gives 255 eleven times.
        chars(keys, 11, 255);
    }
    void remoteMemory(const QString& f) {
        // Seven characters and a closing 0 make 8 lines: "2921" gives 50, 57, 50, 49, then 255
        // three times, then 0.
        chars(f == QLatin1String("NONE STORED") ? QString() : f, 7, 255);
        byte(0);
    }
    void signedWord(const QString& s) {
        // A leading A is the minus sign. "A5" becomes -5, which the mask turns into 65531, written
        // as 251, 255.
        const int v = s.startsWith(QLatin1Char('A')) ? -s.mid(1).toInt() : s.toInt();
        word(v & 0xFFFF);
    }
};

} // namespace

// The order of the statements is the layout, so adding, removing or moving one shifts what
// follows. With values that fit their fields the result has 3763 lines.
QList<QByteArray> EncodeEramValues(const SettingsModel& c) {
    ImageOut o;
    // A prefix of "0" means none here and gives four zero bytes, not the character code 48.
    o.prefix(c.PreAccessPrefix == QLatin1String("0") ? QString() : c.PreAccessPrefix, 4);
    o.prefix(c.DTMFTestPrefix, 6);
    o.text(c.SayHour);
    o.texts(c.HangTime1, 1, 3);
    o.texts(c.HangTime2, 1, 3);
    o.texts(c.HangTime3, 1, 3);
    o.texts(c.IIDTime, 1, 3);
    o.texts(c.PIDTime, 1, 3);
    o.texts(c.TxEnable, 1, 3);
    o.texts(c.DTMFCovertone, 1, 3);
    o.words(c.DTMFTime, 1, 3);
    o.texts(c.Kerchunk, 1, 3);
    o.words(c.KerchunkTime, 1, 3);
    o.byte(0); // unused
    o.texts(c.CTCSSID, 1, 3);
    o.texts(c.CTCSSCT, 1, 3);
    o.text(c.TimeoutLink);
    o.word(valueOf(c.XmtDelay));
    o.texts(c.PLEncodePolarity, 1, 3);
    o.prefix(c.MacroSubset, 5);
    o.texts(c.COSClose, 1, 3);
    o.texts(c.DTMFEnable, 1, 3);
    o.texts(c.DTMFNeedPL, 1, 3);
    for (int p = 1; p <= 3; ++p) o.prefix(c.CurrentPortUnlock[p], 9);
    o.texts(c.SpeechIDOverride, 1, 3);
    o.words(c.CWTone1, 1, 3);
    o.words(c.CWTone2, 1, 3); // "0000" is 0
    o.texts(c.CWSpeed, 1, 3);
    // The length settings, such as CWID1Length, are not read. These counts come long before the
    // lists they belong to, which are written after the meter fields.
    for (int p = 1; p <= 3; ++p) o.byte(int(wordsOf(c.CWID1[p]).size()));
    for (int p = 1; p <= 3; ++p) o.byte(int(wordsOf(c.CWID2[p]).size()));
    for (int p = 1; p <= 3; ++p) o.byte(int(wordsOf(c.VoiceID1[p]).size()));
    for (int p = 1; p <= 3; ++p) o.byte(int(wordsOf(c.VoiceID2[p]).size()));
    for (int p = 1; p <= 3; ++p) o.byte(int(wordsOf(c.VoiceID3[p]).size()));
    o.texts(c.PLAccess, 1, 3);
    o.texts(c.MonMix, 1, 3);
    o.words(c.AuxTime, 1, 3);
    o.texts(c.InActiveTime, 1, 3);
    o.texts(c.SpeechOverride, 1, 3);
    o.texts(c.CTCSSTime, 1, 3);
    o.texts(c.FDup, 1, 3);
    o.words(c.TimeOut, 1, 3);
    o.texts(c.DTMFMute, 1, 3);
    o.texts(c.Alarm, 1, 5);
    o.texts(c.AlarmLowMacroNum, 1, 5);
    o.texts(c.AlarmHighMacroNum, 1, 5);
    o.word(valueOf(c.Vref));
    for (int i = 1; i <= 8; ++i) o.meterType(c.Meter[i]);
    o.words(c.RealLow, 1, 8);
    o.words(c.MeterLow, 1, 8);
    o.words(c.RealHigh, 1, 8);
    o.words(c.MeterHigh, 1, 8);
    o.texts(c.MeterNum, 1, 8);
    o.texts(c.MeterAlarmType, 1, 8);
    for (int i = 1; i <= 8; ++i) o.setPoint(c.MeterSetPoint[i]);
    o.texts(c.MeterMacro, 1, 8);
    o.texts(c.RcvMacroActive, 1, 3);
    o.texts(c.RcvMacroInactive, 1, 3);
    for (int p = 1; p <= 3; ++p) o.cwList(c.CWID1[p]);
    for (int p = 1; p <= 3; ++p) o.cwList(c.CWID2[p]);
    for (int p = 1; p <= 3; ++p) o.voiceList(c.VoiceID1[p]);
    for (int p = 1; p <= 3; ++p) o.voiceList(c.VoiceID2[p]);
    for (int p = 1; p <= 3; ++p) o.voiceList(c.VoiceID3[p]);
    // Week and day are joined into one number when Monthly is "1": week 2 and day 1 give "21".
    // Otherwise the day stands alone and the week is left out.
    for (int i = 1; i <= 20; ++i)
        o.text(c.Monthly[i] == QLatin1String("1") ? c.Week[i] + c.DOW[i] : c.DOW[i]);
    o.texts(c.MonthToRun, 1, 20);
    // "0A" needs its own case because it is no decimal number and would otherwise become 0, the
    // same as hour "00".
    for (int i = 1; i <= 20; ++i)
        o.byte(c.Hours[i] == QLatin1String("0A") ? 254 : valueOf(c.Hours[i]));
    for (int i = 1; i <= 20; ++i) o.byte(valueOf(c.Minutes[i]));
    for (int i = 1; i <= 20; ++i) o.byte(valueOf(c.MacroToRun[i]));
    for (int i = 0; i < 20; ++i) o.byte(0); // resume/suspend
    // Ten words per array, one whole array after the other, 320 lines in all. Pointers avoid
    // copying the arrays.
    for (const auto* tone :
         {&c.Tone1, &c.Tone2, &c.Tone3, &c.Tone4, &c.Tone5, &c.Tone6, &c.Tone7, &c.Tone8, &c.Delay1,
          &c.Delay2, &c.Delay3, &c.Delay4, &c.Dur1, &c.Dur2, &c.Dur3, &c.Dur4})
        o.words(*tone, 1, 10);
    o.text(c.RadioType);
    o.text(c.YaesuType);
    o.text(c.FanTime);
    o.prefix(c.DTMFRegenPrefix, 7);
    o.text(c.TwentyFour);
    o.text(c.FanSelect);
    o.text(c.DTMFDur);
    o.text(c.DTMFDelay);
    for (int i = 1; i <= 20; ++i) o.dtmfMemory(c.DTMFMemory[i]);
    o.texts(c.DVRSeconds, 1, 64);
    o.texts(c.DVRTracks, 1, 20);
    o.words(c.DVRRowsUsed, 1, 20);
    o.text(c.AllowTerminatorSpeech);
    o.texts(c.RadioMode, 1, 10);
    o.words(c.InActivityMacro, 1, 3);
    o.text(c.EnablePatch);
    o.text(c.PatchMute);
    o.words(c.GeneralTimer, 1, 3);
    o.words(c.GeneralTimer, 4, 6);
    o.texts(c.GeneralTimerMacro, 1, 3);
    o.texts(c.GeneralTimerMacro, 4, 6);
    o.prefix(c.PreProgramPrefix, 5);
    for (int i = 1; i <= 40; ++i) o.message(c.MessageMacro[i]);
    // Grouped by index, not by setting: the three extras of index 1 come first, then those of 2
    // and 3.
    for (int p = 1; p <= 3; ++p) {
        o.text(c.ID1Extras[p]);
        o.text(c.ID2Extras[p]);
        o.text(c.ID3Extras[p]);
    }
    for (int i = 1; i <= 40; ++i) o.macro(c.Macro[i], 16);
    for (int i = 1; i <= 40; ++i) o.keyCode(c.MacroCode[i]);
    for (int i = 1; i <= 50; ++i) o.macro(c.ShortMacro[i], 7);
    for (int i = 1; i <= 50; ++i) o.keyCode(c.ShortMacroCode[i]);
    o.texts(c.PortToAllow, 1, 90);
    o.words(c.IDSpeakTime, 1, 3);
    o.texts(c.SpeechEnable, 1, 3);
    o.text(c.MacroSubsetEnable);
    o.chars(c.RemoteBasePrefix, 6);
    o.prefix(c.Lock, 5);
    o.prefix(c.Terminator, 2);
    o.signedWord(c.ClockCorrection);
    o.text(c.SayYear);
    o.texts(c.P1MessageNum, 1, 3);
    o.texts(c.P2MessageNum, 1, 3);
    o.texts(c.P3MessageNum, 1, 3);
    o.texts(c.TailMessageNum, 1, 3);
    o.words(c.AnnounceTime, 1, 3);
    o.texts(c.TailCounter, 1, 3);
    for (int i = 1; i <= 10; ++i) o.remoteMemory(c.FreqString[i]);
    o.texts(c.CTCSS, 1, 10);
    o.texts(c.CTCSSMode, 1, 10);
    o.text(c.DTMFPort);
    o.text(c.DTMFSpeech);
    o.prefix(c.APPrefix, 6);
    o.text(c.DR1Select);
    o.texts(c.TOTReset, 1, 3);
    o.texts(c.KerchunkTimeout, 1, 3);
    o.text(c.WindDirectionSelect);
    o.texts(c.ConstantID, 1, 3);
    o.texts(c.IDStartSelect, 1, 3);
    o.texts(c.TOTResetTimer, 1, 3);
    return o.lines;
}

// The index starts at 0 and the number of values is not checked. With the known configuration the
// first line is "0,49".
QByteArray EramFile(const QList<QByteArray>& values) {
    QByteArray file;
    for (qsizetype i = 0; i < values.size(); ++i)
        file += QByteArray::number(i) + ',' + values[i] + "\r\n";
    return file;
}

// Later statements overwrite single entries set by earlier loops, so their order matters. Values
// are kept within their field widths, as the encoder does not cut them.
void FillKnownConfiguration(SettingsModel& c) {
    auto n = [](int v) { return QString::number(v); };
    auto flag = [](int i) { return i % 2 ? QStringLiteral("1") : QStringLiteral("0"); };
    // Pads to two digits but does not shorten: 5 gives "05".
    auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };

    c.PreAccessPrefix = QStringLiteral("12");
    c.DTMFTestPrefix = QStringLiteral("A#9*7");
    c.SayHour = QStringLiteral("1");
    for (int p = 1; p <= 3; ++p) {
        c.HangTime1[p] = n(10 + p);
        c.HangTime2[p] = n(20 + p);
        c.HangTime3[p] = n(30 + p);
        c.IIDTime[p] = n(p);
        c.PIDTime[p] = n(3 + p);
        c.TxEnable[p] = flag(p);
        c.DTMFCovertone[p] = flag(p + 1);
        // 340, 640 and 940 need both bytes of the word, so swapped or lost high bytes show up: 340
        // is 84, 1.
        c.DTMFTime[p] = n(40 + 300 * p);
        c.Kerchunk[p] = flag(p);
        c.KerchunkTime[p] = n(1000 * p);
        c.CTCSSID[p] = flag(p + 1);
        c.CTCSSCT[p] = flag(p);
        c.PLEncodePolarity[p] = flag(p + 1);
        c.COSClose[p] = flag(p);
        c.DTMFEnable[p] = flag(p + 1);
        c.DTMFNeedPL[p] = flag(p);
        c.SpeechIDOverride[p] = flag(p + 1);
        c.CWTone1[p] = QLatin1Char(' ') + n(600 + 100 * p);
        // Index 2 holds "0000", which encodes as 0; the others carry a leading blank that valueOf
        // trims.
        c.CWTone2[p] = p == 2 ? QStringLiteral("0000") : QLatin1Char(' ') + n(1000 + 50 * p);
        c.CWSpeed[p] = n(15 + p);
        c.PLAccess[p] = flag(p);
        c.MonMix[p] = flag(p + 1);
        c.AuxTime[p] = n(260 + p);
        c.InActiveTime[p] = n(5 * p);
        c.SpeechOverride[p] = flag(p);
        c.CTCSSTime[p] = n(7 + p);
        c.FDup[p] = flag(p + 1);
        // 230, 290 and 350 lie on both sides of 255: 230 is 230, 0 and 290 is 34, 1.
        c.TimeOut[p] = n(170 + 60 * p);
        c.DTMFMute[p] = flag(p);
        c.RcvMacroActive[p] = two(p + 4);
        c.RcvMacroInactive[p] = n(80 + p);
        c.InActivityMacro[p] = n(10 * p);
        c.IDSpeakTime[p] = n(300 + 2 * p);
        c.SpeechEnable[p] = flag(p);
        c.P1MessageNum[p] = two(p);
        c.P2MessageNum[p] = two(10 + p);
        c.P3MessageNum[p] = two(20 + p);
        c.TailMessageNum[p] = n(p);
        c.AnnounceTime[p] = n(900 + p);
        c.TailCounter[p] = n(p + 2);
        c.TOTReset[p] = n(p + 1);
        c.KerchunkTimeout[p] = n(p * 4);
        c.ConstantID[p] = flag(p + 1);
        c.IDStartSelect[p] = flag(p);
        c.TOTResetTimer[p] = n(15 + p);
        c.ID1Extras[p] = n(p);
        c.ID2Extras[p] = n(p + 4);
        c.ID3Extras[p] = n(p + 8);
    }
    // Eight characters in a field of 9, leaving a single 0 at the end.
    c.CurrentPortUnlock[1] = QStringLiteral("12345678");
    c.CurrentPortUnlock[2] = QStringLiteral("9*");
    c.CurrentPortUnlock[3] = QStringLiteral("A");
    c.CWID1[1] = QStringLiteral("W 1 A W");
    // Fifteen words, the full list, so no 99 follows. The single word of the next entry is
    // followed by fourteen.
    c.CWID1[2] = QStringLiteral("K 9 WORD_SPACE R P T / AR , ? - 0 Z Q X");
    c.CWID1[3] = QStringLiteral("N");
    c.CWID2[1] = QStringLiteral("T E S T");
    c.CWID2[2] = QStringLiteral("Y");
    c.CWID2[3] = QStringLiteral("D E 5");
    c.VoiceID1[1] = QStringLiteral("THIS IS W ONE A W REPEATER");
    c.VoiceID1[2] = QStringLiteral("HELLO");
    // Twenty-two words fill the whole list, and the first is ZERO, whose code equals the fill.
    c.VoiceID1[3] = QStringLiteral("ZERO ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE TEN ELEVEN "
                                   "TWELVE THIRTEEN FOURTEEN FIFTEEN SIXTEEN SEVENTEEN EIGHTEEN "
                                   "NINETEEN TWENTY THIRTY");
    c.VoiceID2[1] = QStringLiteral("GOOD MORNING");
    c.VoiceID2[2] = QStringLiteral("DVR19 ZULU");
    c.VoiceID2[3] = QStringLiteral("-S(MAKES_PLURAL) SILENCE(PAUSE)");
    c.VoiceID3[1] = QStringLiteral("THE(LONG) THE_TIME_IS");
    c.VoiceID3[2] = QStringLiteral("A.M. P.M.");
    c.VoiceID3[3] = QStringLiteral("DVR1");
    // Must come after the ID texts are set, since the lengths are counted from them.
    for (int p = 1; p <= 3; ++p) {
        c.CWID1Length[p] = n(int(wordsOf(c.CWID1[p]).size()));
        c.CWID2Length[p] = n(int(wordsOf(c.CWID2[p]).size()));
        c.VoiceID1Length[p] = n(int(wordsOf(c.VoiceID1[p]).size()));
        c.VoiceID2Length[p] = n(int(wordsOf(c.VoiceID2[p]).size()));
        c.VoiceID3Length[p] = n(int(wordsOf(c.VoiceID3[p]).size()));
    }
    c.TimeoutLink = QStringLiteral("1");
    c.XmtDelay = QStringLiteral("700");
    c.MacroSubset = QStringLiteral("0190");
    for (int i = 1; i <= 5; ++i) {
        c.Alarm[i] = flag(i);
        c.AlarmLowMacroNum[i] = two(i * 3);
        c.AlarmHighMacroNum[i] = two(i * 3 + 1);
    }
    c.Vref = QStringLiteral("510");
    // In hundredths: 35000 and -35000 are the limits 350.00 and -350.00, and 32768 is beyond a
    // signed 16-bit number.
    const char* setPoints[] = {"1250", "-500", "0", "35000", "32768", "-35000", "7", "10000"};
    for (int i = 1; i <= 8; ++i) {
        // Runs through codes 0 to 6 and returns to 0 for the eighth meter, so the whole type table
        // is used.
        c.Meter[i] = n((i - 1) % 7);
        c.RealLow[i] = n(i);
        c.MeterLow[i] = n(100 * i);
        c.RealHigh[i] = n(1000 + i);
        c.MeterHigh[i] = n(30000 + i);
        c.MeterNum[i] = n(9 - i);
        c.MeterAlarmType[i] = n(i % 3);
        c.MeterSetPoint[i] = QString::fromLatin1(setPoints[i - 1]);
        c.MeterMacro[i] = two(i + 20);
    }
    const char* hours[] = {"07", "25", "99", "0A", "00", "23"};
    for (int i = 1; i <= 20; ++i) {
        c.Monthly[i] = flag(i);
        // Odd entries are the monthly ones and have a week from 1 to 5. Even ones hold "~", which
        // the encoder does not write.
        c.Week[i] = i % 2 ? n(1 + i % 5) : QStringLiteral("~");
        c.DOW[i] = n(i % 10);
        c.MonthToRun[i] = n(i % 13);
        c.Hours[i] = QString::fromLatin1(hours[i % 6]);
        // Runs from "02" to "59", within the minutes of an hour.
        c.Minutes[i] = two(i * 3 - 1);
        c.MacroToRun[i] = two(i + 1);
    }
    const QList<OneBased<QString, 10>*> courtesy = {
        &c.Tone1,  &c.Tone2,  &c.Tone3,  &c.Tone4,  &c.Tone5, &c.Tone6, &c.Tone7, &c.Tone8,
        &c.Delay1, &c.Delay2, &c.Delay3, &c.Delay4, &c.Dur1,  &c.Dur2,  &c.Dur3,  &c.Dur4};
    // Each array starts 200 above the one before and spans 7 to 70 above its base, so no two of
    // the 160 values are equal. The largest is 15 * 200 + 70 = 3070.
    for (qsizetype k = 0; k < courtesy.size(); ++k)
        for (int t = 1; t <= 10; ++t) (*courtesy[k])[t] = n(int(k) * 200 + t * 7);
    c.RadioType = QStringLiteral("9");
    c.YaesuType = QStringLiteral("0");
    c.FanTime = QStringLiteral("3");
    c.DTMFRegenPrefix = QStringLiteral("123456");
    c.TwentyFour = QStringLiteral("1");
    c.FanSelect = QStringLiteral("0");
    c.DTMFDur = QStringLiteral("80");
    c.DTMFDelay = QStringLiteral("60");
    for (int i = 1; i <= 20; ++i) c.DTMFMemory[i] = QStringLiteral("1 2 #");
    c.DTMFMemory[2] = QStringLiteral("NONE STORED");
    // Ten keys once the blanks are removed, so one 255 is left in the field of 11.
    c.DTMFMemory[3] = QStringLiteral("1 2 3 4 5 6 7 8 9 0");
    c.DTMFMemory[4] = QStringLiteral("* # A B C D");
    for (int i = 1; i <= 64; ++i) c.DVRSeconds[i] = n(i * 3);
    for (int i = 1; i <= 20; ++i) {
        c.DVRTracks[i] = n(i % 2);
        // Entry 20 is 260 and needs the high byte (4, 1); the others stay below 256.
        c.DVRRowsUsed[i] = QLatin1Char(' ') + n(i * 13);
    }
    c.AllowTerminatorSpeech = QStringLiteral("1");
    for (int i = 1; i <= 10; ++i) {
        c.RadioMode[i] = n(1 + i % 5);
        // Seven characters, the full width of a memory. Entries 4 and 5 are replaced below by an
        // empty and a short one.
        c.FreqString[i] = QStringLiteral("14652") + n(i % 10) + n(1 + i % 3);
        c.CTCSS[i] = two(i * 4);
        c.CTCSSMode[i] = n(i % 3);
    }
    c.FreqString[4] = QStringLiteral("NONE STORED");
    c.FreqString[5] = QStringLiteral("2921");
    c.EnablePatch = QStringLiteral("12");
    c.PatchMute = QStringLiteral("1");
    for (int i = 1; i <= 6; ++i) {
        c.GeneralTimer[i] = n(i * 1000 + 5);
        c.GeneralTimerMacro[i] = two(60 + i);
    }
    c.PreProgramPrefix = QStringLiteral("*99");
    const char* messages[] = {
        "GOOD MORNING",       "ZERO ONE",
        "NONE STORED",        "THIS IS THE(LONG) REPEATER OF THE(SHORT) ZULU NET ON",
        "A B C D E F G H I",  "DVR19",
        "SILENCE(PAUSE) NINE"};
    for (int i = 1; i <= 40; ++i) c.MessageMacro[i] = QString::fromLatin1(messages[i % 7]);
    // Nine words, leaving one 0 to end the message in its ten lines.
    c.MessageMacro[5] = QStringLiteral("ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE");
    const char* macros[] = {"012 265",          "517",        "NONE STORED", "001 002 003 800",
                            "255 510 765 1020", "254 256 100"};
    for (int i = 1; i <= 40; ++i) c.Macro[i] = QString::fromLatin1(macros[i % 6]);
    // Sixteen one-byte codes fill the block with no zero after them.
    c.Macro[40] = QStringLiteral("001 002 003 004 005 006 007 008 009 010 011 012 013 014 015 016");
    // Also exactly 16 bytes: fourteen single codes, then 300 as 255, 45, so the escape pair ends
    // on the block's last byte.
    c.Macro[39] = QStringLiteral("001 002 003 004 005 006 007 008 009 010 011 012 013 014 300");
    const char* shortMacros[] = {"001 300", "NONE STORED", "001 002 003 004 005 006 007", "800",
                                 "254 255"};
    // The seven-code entry fills a short macro's 7 lines, and "254 255" gives 254, 255, 0 on
    // either side of the escape limit.
    for (int i = 1; i <= 50; ++i) c.ShortMacro[i] = QString::fromLatin1(shortMacros[i % 5]);
    const char* keyCodes[] = {"5678", "0*", "1", "#ABC", "", "90", "4"};
    for (int i = 1; i <= 40; ++i) c.MacroCode[i] = QString::fromLatin1(keyCodes[i % 7]);
    // The shift by 3 gives a short macro a different key text from the macro with the same index.
    for (int i = 1; i <= 50; ++i) c.ShortMacroCode[i] = QString::fromLatin1(keyCodes[(i + 3) % 7]);
    const char* ports[] = {"1", "2", "3", "12", "13", "23", "123"};
    // The digits form one number on one line: "123" is the byte 123.
    for (int i = 1; i <= 90; ++i) c.PortToAllow[i] = QString::fromLatin1(ports[i % 7]);
    c.MacroSubsetEnable = QStringLiteral("1");
    c.RemoteBasePrefix = QStringLiteral("A7#");
    c.Lock = QStringLiteral("9876");
    c.Terminator = QStringLiteral("#");
    c.ClockCorrection = QStringLiteral("A5");
    c.SayYear = QStringLiteral("0");
    c.DTMFPort = QStringLiteral("99");
    // Written unchanged by text(), so the image line reads "00", not "0".
    c.DTMFSpeech = QStringLiteral("00");
    c.APPrefix = QStringLiteral("*5");
    c.DR1Select = QStringLiteral("0");
    c.WindDirectionSelect = QStringLiteral("1");
}

} // namespace kvx::test
