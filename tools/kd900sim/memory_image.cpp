#include "tools/kd900sim/memory_image.h"

#include "model/key_registry.h"
#include "model/tables/init_dtmf.h"
#include "model/tables/init_ids.h"
#include "model/tables/program_init.h"
#include "model/text.h"
#include "storage/ini.h"

#include <QFile>
#include <QStringList>

#include <cstring>
#include <stdexcept>

namespace kd900sim {

namespace {

using kvx::ControllerSettings;

const QString NoneStored = QStringLiteral("NONE STORED");

void ensureTables() {
    if (kvx::Vocabulary.count() == 0) kvx::InitProgram();
}

int numberOf(const QString& text, int lo, int hi) {
    return static_cast<int>(kvx::ValClamped(text, lo, hi));
}

QStringList tokens(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool isEmptyEntry(const QString& text) {
    const QString t = kvx::TrimBlanks(text);
    return t.isEmpty() || t == NoneStored || t == QStringLiteral("NONE");
}

// The memory as a list of byte values, with a check that every field starts on its line.
class Image {
public:
    void at(int firstLine) {
        if (values_.size() + 1 != firstLine)
            throw std::logic_error("memory image field out of place at line " +
                                   std::to_string(values_.size() + 1) + ", expected " +
                                   std::to_string(firstLine));
    }
    void byte(int v) { values_.append(qBound(0, v, 255)); }
    void fill(int count, int v) {
        for (int i = 0; i < count; ++i) byte(v);
    }
    // One byte holding the number of the text.
    void text(const QString& t) { byte(numberOf(t, 0, 255)); }
    // One byte; the empty text is 255.
    void textOr255(const QString& t) { byte(t.isEmpty() ? 255 : numberOf(t, 0, 255)); }
    void word(int v) {
        v &= 0xFFFF;
        byte(v & 0xFF);
        byte(v >> 8);
    }
    void word(const QString& t) { word(numberOf(t, 0, 65535)); }
    void signedWord(const QString& t) {
        const QString s = kvx::TrimBlanks(t);
        const bool negative = s.startsWith(QLatin1Char('A')) || s.startsWith(QLatin1Char('-'));
        const int magnitude = numberOf(negative ? s.mid(1) : s, 0, 32767);
        word(negative ? 65536 - magnitude : magnitude);
    }
    // Up to n - 1 characters, then a 0 when there is room; the rest 0.
    void prefix(const QString& t, int n) {
        const QByteArray chars = kvx::ToLatin1(t).left(n - 1);
        for (char c : chars) byte(static_cast<unsigned char>(c));
        fill(n - static_cast<int>(chars.size()), 0);
    }
    // Characters of a key list, ended by 255.
    void keysEndedBy255(const QString& t, int n) {
        QByteArray keys;
        if (!isEmptyEntry(t)) keys = kvx::ToLatin1(t).replace(' ', QByteArray()).left(n);
        for (char c : keys) byte(static_cast<unsigned char>(c));
        fill(n - static_cast<int>(keys.size()), 255);
    }
    void cwList(const QString& t) {
        const QStringList list = tokens(t).mid(0, 15);
        for (const QString& token : list) byte(numberOf(kvx::CWCharToCode(token), 0, 255));
        fill(15 - static_cast<int>(list.size()), 255);
    }
    void voiceList(const QString& t) {
        const QStringList list = tokens(t).mid(0, 22);
        for (const QString& token : list)
            word(numberOf(kvx::VocabularyWordToCode(token), 0, 65535));
        for (qsizetype i = list.size(); i < 22; ++i) word(255);
    }
    // Up to nine one-byte word codes ended by 0; the word with code 0 is kept as 255.
    void messageWords(const QString& t) {
        int used = 0;
        if (!isEmptyEntry(t)) {
            for (const QString& token : tokens(t)) {
                if (used == 9) break;
                const QString code = kvx::VocabularyWordToCode(token);
                if (code.isEmpty()) continue;
                const int v = numberOf(code, 0, 255);
                byte(v == 0 ? 255 : v);
                ++used;
            }
        }
        fill(10 - used, 0);
    }
    // Function codes, each a byte below 255 or up to three escape bytes 255 adding the next
    // byte; ended by 0. A code that does not fit is left out with those after it.
    void macroList(const QString& t, int n) {
        QList<int> bytes;
        if (!isEmptyEntry(t)) {
            for (const QString& token : tokens(t)) {
                int code = numberOf(token, 0, 4 * 255);
                QList<int> one;
                for (int escapes = 0; code >= 255 && escapes < 3; ++escapes) {
                    one.append(255);
                    code -= 255;
                }
                one.append(code);
                if (code == 0 && one.size() == 1) continue; // a 0 would end the list
                if (bytes.size() + one.size() > n) break;
                bytes += one;
            }
        }
        for (int b : bytes) byte(b);
        fill(n - static_cast<int>(bytes.size()), 0);
    }
    // Up to eight keys packed two to a byte, first key in the low half; ended by 0.
    void macroKeyCode(const QString& t) {
        QList<int> halves;
        for (const QChar c : t) {
            const int row = kvx::FindDTMFKey(QString(c));
            if (row < 1) continue;
            const int code = kvx::DTMFKeys[row - 1].code;
            if (code < 16 && halves.size() < 8) halves.append(code);
        }
        int written = 0;
        for (qsizetype i = 0; i < halves.size(); i += 2, ++written)
            byte(halves[i] + 16 * (i + 1 < halves.size() ? halves[i + 1] : 0));
        fill(5 - written, 0);
    }
    void remoteMemory(const QString& freq) {
        QByteArray chars;
        if (!isEmptyEntry(freq)) chars = kvx::ToLatin1(freq).left(7);
        for (char c : chars) byte(static_cast<unsigned char>(c));
        fill(8 - static_cast<int>(chars.size()), 255);
    }
    void setPoint(const QString& t) {
        const QString s = kvx::TrimBlanks(t);
        const bool negative = s.startsWith(QLatin1Char('A')) || s.startsWith(QLatin1Char('-'));
        float v =
            static_cast<float>(kvx::Val(negative ? QStringView(s).mid(1) : QStringView(s)) / 100.0);
        if (negative) v = -v;
        quint32 bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i) byte(static_cast<int>((bits >> (8 * i)) & 0xFF));
    }
    void meterType(const QString& code) {
        static const int Values[] = {0, 224, 62, 227, 101, 150, 176};
        const QString c = kvx::TrimBlanks(code);
        const bool known = c.size() == 1 && c[0] >= QLatin1Char('0') && c[0] <= QLatin1Char('6');
        word(known ? Values[c[0].unicode() - '0'] : 255);
    }

    QList<QByteArray> lines() const {
        QList<QByteArray> out;
        out.reserve(values_.size());
        for (qsizetype i = 0; i < values_.size(); ++i)
            out.append(QByteArray::number(i) + ',' + QByteArray::number(values_[i]));
        return out;
    }
    int size() const { return static_cast<int>(values_.size()); }

private:
    QList<int> values_;
};

template <int N> void texts(Image& im, const kvx::TextArray<N>& a, int first = 1, int last = N) {
    for (int i = first; i <= last; ++i) im.text(a[i]);
}
template <int N> void words(Image& im, const kvx::TextArray<N>& a, int first = 1, int last = N) {
    for (int i = first; i <= last; ++i) im.word(a[i]);
}

int scheduleDay(const ControllerSettings& s, int i) {
    if (s.Monthly[i] == QStringLiteral("1"))
        return numberOf(kvx::TrimBlanks(s.Week[i]) + kvx::TrimBlanks(s.DOW[i]), 0, 255);
    return numberOf(s.DOW[i], 0, 255);
}

int scheduleHour(const QString& t) {
    if (t == QStringLiteral("0A")) return 254;
    return t.isEmpty() ? 255 : numberOf(t, 0, 255);
}

} // namespace

QList<QByteArray> EncodeMainImage(const ControllerSettings& s) {
    ensureTables();
    Image im;
    im.at(1);
    im.prefix(s.PreAccessPrefix == QStringLiteral("0") ? QString() : s.PreAccessPrefix, 4);
    im.at(5);
    im.prefix(s.DTMFTestPrefix, 6);
    im.at(11);
    im.text(s.SayHour);
    im.at(12);
    texts(im, s.HangTime1);
    texts(im, s.HangTime2);
    texts(im, s.HangTime3);
    texts(im, s.IIDTime);
    im.at(24);
    texts(im, s.PIDTime);
    texts(im, s.TxEnable);
    texts(im, s.DTMFCovertone);
    im.at(33);
    words(im, s.DTMFTime);
    im.at(39);
    texts(im, s.Kerchunk);
    words(im, s.KerchunkTime);
    im.at(48);
    im.byte(0);
    texts(im, s.CTCSSID);
    texts(im, s.CTCSSCT);
    im.at(55);
    im.text(s.TimeoutLink);
    im.word(s.XmtDelay);
    im.at(58);
    for (int p = 1; p <= 3; ++p) im.textOr255(s.PLEncodePolarity[p]);
    im.at(61);
    im.prefix(s.MacroSubset, 5);
    im.at(66);
    texts(im, s.COSClose);
    texts(im, s.DTMFEnable);
    texts(im, s.DTMFNeedPL);
    im.at(75);
    for (int p = 1; p <= 3; ++p) im.prefix(s.CurrentPortUnlock[p], 9);
    im.at(102);
    texts(im, s.SpeechIDOverride);
    im.at(105);
    words(im, s.CWTone1);
    words(im, s.CWTone2); // "0000" is 0
    texts(im, s.CWSpeed);
    for (int p = 1; p <= 3; ++p) im.byte(qMin<int>(tokens(s.CWID1[p]).size(), 15));
    for (int p = 1; p <= 3; ++p) im.byte(qMin<int>(tokens(s.CWID2[p]).size(), 15));
    im.at(126);
    for (const auto* v : {&s.VoiceID1, &s.VoiceID2, &s.VoiceID3})
        for (int p = 1; p <= 3; ++p) im.byte(qMin<int>(tokens((*v)[p]).size(), 22));
    im.at(135);
    texts(im, s.PLAccess);
    texts(im, s.MonMix);
    im.at(141);
    words(im, s.AuxTime);
    im.at(147);
    texts(im, s.InActiveTime);
    texts(im, s.SpeechOverride);
    texts(im, s.CTCSSTime);
    texts(im, s.FDup);
    im.at(159);
    words(im, s.TimeOut);
    im.at(165);
    texts(im, s.DTMFMute);
    im.at(168);
    texts(im, s.Alarm);
    im.at(173);
    texts(im, s.AlarmLowMacroNum);
    texts(im, s.AlarmHighMacroNum);
    im.at(183);
    im.word(s.Vref);
    im.at(185);
    for (int c = 1; c <= 8; ++c) im.meterType(s.Meter[c]);
    im.at(201);
    words(im, s.RealLow);
    words(im, s.MeterLow);
    words(im, s.RealHigh);
    words(im, s.MeterHigh);
    im.at(265);
    texts(im, s.MeterNum);
    im.at(273);
    texts(im, s.MeterAlarmType);
    im.at(281);
    for (int a = 1; a <= 8; ++a) im.setPoint(s.MeterSetPoint[a]);
    im.at(313);
    texts(im, s.MeterMacro);
    im.at(321);
    texts(im, s.RcvMacroActive);
    texts(im, s.RcvMacroInactive);
    im.at(327);
    for (int p = 1; p <= 3; ++p) im.cwList(s.CWID1[p]);
    for (int p = 1; p <= 3; ++p) im.cwList(s.CWID2[p]);
    im.at(417);
    for (const auto* v : {&s.VoiceID1, &s.VoiceID2, &s.VoiceID3})
        for (int p = 1; p <= 3; ++p) im.voiceList((*v)[p]);
    im.at(813);
    for (int i = 1; i <= 20; ++i) im.byte(scheduleDay(s, i));
    im.at(833);
    texts(im, s.MonthToRun);
    im.at(853);
    for (int i = 1; i <= 20; ++i) im.byte(scheduleHour(s.Hours[i]));
    im.at(873);
    for (int i = 1; i <= 20; ++i) im.textOr255(s.Minutes[i]);
    im.at(893);
    for (int i = 1; i <= 20; ++i) im.textOr255(s.MacroToRun[i]);
    im.at(913);
    im.fill(20, 0);
    im.at(933);
    for (const auto* v :
         {&s.Tone1, &s.Tone2, &s.Tone3, &s.Tone4, &s.Tone5, &s.Tone6, &s.Tone7, &s.Tone8, &s.Delay1,
          &s.Delay2, &s.Delay3, &s.Delay4, &s.Dur1, &s.Dur2, &s.Dur3, &s.Dur4})
        words(im, *v);
    im.at(1253);
    im.text(s.RadioType);
    im.text(s.YaesuType);
    im.text(s.FanTime);
    im.at(1256);
    im.prefix(s.DTMFRegenPrefix, 7);
    im.at(1263);
    im.text(s.TwentyFour);
    im.text(s.FanSelect);
    im.textOr255(s.DTMFDur);
    im.text(s.DTMFDelay);
    im.at(1267);
    for (int i = 1; i <= 20; ++i) im.keysEndedBy255(s.DTMFMemory[i], 11);
    im.at(1487);
    texts(im, s.DVRSeconds);
    im.at(1551);
    texts(im, s.DVRTracks);
    im.at(1571);
    words(im, s.DVRRowsUsed);
    im.at(1611);
    im.text(s.AllowTerminatorSpeech);
    im.at(1612);
    texts(im, s.RadioMode, 1, 10);
    im.at(1622);
    words(im, s.InActivityMacro);
    im.at(1628);
    im.text(s.EnablePatch);
    im.text(s.PatchMute);
    im.at(1630);
    words(im, s.GeneralTimer, 1, 3);
    im.at(1636);
    words(im, s.GeneralTimer, 4, 6);
    im.at(1642);
    texts(im, s.GeneralTimerMacro, 1, 3);
    im.at(1645);
    texts(im, s.GeneralTimerMacro, 4, 6);
    im.at(1648);
    im.prefix(s.PreProgramPrefix, 5);
    im.at(1653);
    for (int i = 1; i <= 40; ++i) im.messageWords(s.MessageMacro[i]);
    im.at(2053);
    for (int p = 1; p <= 3; ++p) {
        im.text(s.ID1Extras[p]);
        im.text(s.ID2Extras[p]);
        im.text(s.ID3Extras[p]);
    }
    im.at(2062);
    for (int i = 1; i <= 40; ++i) im.macroList(s.Macro[i], 16);
    im.at(2702);
    for (int i = 1; i <= 40; ++i) im.macroKeyCode(s.MacroCode[i]);
    im.at(2902);
    for (int i = 1; i <= 50; ++i) im.macroList(s.ShortMacro[i], 7);
    im.at(3252);
    for (int i = 1; i <= 50; ++i) im.macroKeyCode(s.ShortMacroCode[i]);
    im.at(3502);
    texts(im, s.PortToAllow);
    im.at(3592);
    words(im, s.IDSpeakTime);
    im.at(3598);
    texts(im, s.SpeechEnable);
    im.text(s.MacroSubsetEnable);
    im.at(3602);
    im.prefix(s.RemoteBasePrefix == QStringLiteral("0") ? QString() : s.RemoteBasePrefix, 6);
    im.at(3608);
    im.prefix(s.Lock, 5);
    im.at(3613);
    im.prefix(s.Terminator, 2);
    im.at(3615);
    im.signedWord(s.ClockCorrection);
    im.at(3617);
    im.text(s.SayYear);
    im.at(3618);
    texts(im, s.P1MessageNum);
    texts(im, s.P2MessageNum);
    texts(im, s.P3MessageNum);
    texts(im, s.TailMessageNum);
    im.at(3630);
    words(im, s.AnnounceTime);
    im.at(3636);
    texts(im, s.TailCounter);
    im.at(3639);
    for (int m = 1; m <= 10; ++m) im.remoteMemory(s.FreqString[m]);
    im.at(3719);
    texts(im, s.CTCSS, 1, 10);
    texts(im, s.CTCSSMode, 1, 10);
    im.at(3739);
    im.text(s.DTMFPort);
    im.text(s.DTMFSpeech);
    im.at(3741);
    im.prefix(s.APPrefix, 6);
    im.at(3747);
    im.text(s.DR1Select);
    im.at(3748);
    texts(im, s.TOTReset);
    texts(im, s.KerchunkTimeout);
    im.at(3754);
    im.text(s.WindDirectionSelect);
    texts(im, s.ConstantID);
    texts(im, s.IDStartSelect);
    im.at(3761);
    texts(im, s.TOTResetTimer);
    im.at(MainImageLines + 1);
    return im.lines();
}

QList<QByteArray> EncodeRtcRecords(const ControllerSettings& s) {
    ensureTables();
    const auto number = [](int n) { return QByteArray::number(n).rightJustified(2, '0'); };
    QList<QByteArray> records;
    for (int m = 11; m <= 40; ++m) {
        // A field the memory does not hold is blank in its place, as the controller keeps it.
        const auto field = [](const QString& value, int width) {
            return kvx::ToLatin1(isEmptyEntry(value) ? QString() : kvx::TrimBlanks(value))
                .leftJustified(width, ' ', true);
        };
        const QByteArray fields = field(s.FreqString[m], 7) + field(s.CTCSS[m], 2) +
                                  field(s.CTCSSMode[m], 1) + field(s.RadioMode[m], 1);
        if (fields.trimmed().isEmpty()) continue;
        records.append("T1" + number(m - 10) + fields + "\r\n");
    }
    for (int m = 41; m <= 70; ++m) {
        if (isEmptyEntry(s.MessageMacro[m])) continue;
        QByteArray codes;
        for (const QString& token : tokens(s.MessageMacro[m])) {
            const QString code = kvx::VocabularyWordToCode(token);
            if (!code.isEmpty()) codes.append(static_cast<char>(numberOf(code, 0, 255)));
        }
        records.append("T2" + number(m - 40) + codes + "\r\n");
    }
    for (int m = 21; m <= 50; ++m) {
        if (isEmptyEntry(s.DTMFMemory[m])) continue;
        records.append("T3" + number(m - 20) +
                       kvx::ToLatin1(s.DTMFMemory[m]).replace(' ', QByteArray()) + "\xFF\xFF\r\n");
    }
    return records;
}

QList<QByteArray> EncodeApRecords(const ControllerSettings& s) {
    const auto slot = [](int i) { return QByteArray::number(i).rightJustified(3, '0'); };
    QList<QByteArray> records;
    for (int i = 1; i <= 200; ++i)
        if (!kvx::TrimBlanks(s.AutoDial[i]).isEmpty())
            records.append("RA" + slot(i) + kvx::ToLatin1(s.AutoDial[i]) + "\r\n");
    for (int i = 1; i <= 100; ++i)
        if (!kvx::TrimBlanks(s.TollRestrict[i]).isEmpty())
            records.append("RT" + slot(i) + kvx::ToLatin1(s.TollRestrict[i]) + "\r\n");
    if (!s.AnswerCode.isEmpty()) records.append("RS" + kvx::ToLatin1(s.AnswerCode) + "\r\n");
    if (!s.RingNumber.isEmpty()) records.append("RR" + kvx::ToLatin1(s.RingNumber) + "\r\n");
    return records;
}

bool ReadConfiguration(const QString& path, kvx::SettingsModel& into) {
    if (!QFile::exists(path)) return false;
    const auto doc = kvx::IniDocument::loadForUpdate(path, kvx::IniKind::Database);
    if (!doc) return false;
    for (const kvx::KeyElement& e : kvx::KeysInWriteOrder(true)) {
        if (e.key->kind != kvx::KeyKind::Setting) continue;
        e.value(into) = doc->read(QString::fromLatin1(e.key->section), e.keyName());
    }
    into.HasRTC =
        doc->read(QStringLiteral("Version"), QStringLiteral("HasRTC")) == QStringLiteral("1");
    return true;
}

} // namespace kd900sim
