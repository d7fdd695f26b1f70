// WAV images of the tone synthesiser: the header byte for byte, the samples of a key, and the
// keys a DTMF receiver hears in them.

#include "link/adapters/sound_server.h"
#include "link/tone.h"
#include "link/wave.h"
#include "tests/link/dtmf_decoder.h"
#include "tests/support/recording_audio.h"

#include <QtTest>

using namespace kvx;

namespace {

// Checks the WAV images byte by byte at fixed offsets, then reads them back through pcmFromWav and
// a DTMF decoder. Images come either from PlayDualTone, caught by a RecordingAudio that has only
// to exist before the call, or from BuildWaveHeader followed by AppendToneSamples on the same
// array, in that order. The header takes 44 bytes, so frame j of a 16-bit stereo image starts at
// 44 + 4 * j. sampleAt does not check its offset, which must leave two bytes inside the image.
qint16 sampleAt(const QByteArray& img, int byteOffset) {
    return qFromLittleEndian<qint16>(img.constData() + byteOffset);
}

} // namespace

class TestWave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyImageHeader() {
        test::RecordingAudio rec;
        PlayDualTone(697, 1209, 0.1);
        QCOMPARE(rec.stops, 1); // a sound still playing is stopped first
        QCOMPARE(rec.wavs.size(), 1);
        const QByteArray img = rec.wavs[0];
        // 0.1 s at 8000 Hz is 800 frames of 4 bytes, 3200 in all, plus the header of 44.
        QCOMPARE(img.size(), 3244);
        // The sizes hang together: the RIFF size 3236 is the image without its first 8 bytes, the
        // block align is 2 channels of 2 bytes, and 32000 bytes/s is 8000 frames of 4 bytes.
        const QByteArray header = QByteArray::fromHex("52494646"   // RIFF
                                                      "a40c0000"   // 3236
                                                      "57415645"   // WAVE
                                                      "666d7420"   // fmt
                                                      "10000000"   // 16
                                                      "0100"       // PCM
                                                      "0200"       // 2 channels
                                                      "401f0000"   // 8000 Hz
                                                      "007d0000"   // 32000 bytes/s
                                                      "0400"       // block align 4
                                                      "1000"       // 16 bits
                                                      "64617461"   // data
                                                      "800c0000"); // 3200
        QCOMPARE(img.left(44).toHex(), header.toHex());
    }

    void keyImageSamples() {
        test::RecordingAudio rec;
        PlayDualTone(697, 1209, 0.1);
        const QByteArray img = rec.wavs.value(0);
        QCOMPARE(img.size(), 3244);
        // Frame j: floor(0.5 * (0.25 sin(j 2pi/(8000/697)) + 0.25 sin(j 2pi/(8000/1209))) * 32767)
        const QList<QPair<int, int>> expected = {{0, 0},    {1, 5462},    {2, 7517},
                                                 {3, 5268}, {100, -1323}, {799, -6764}};
        for (const auto& [frame, value] : expected) {
            QCOMPARE(sampleAt(img, 44 + 4 * frame), qint16(value));
            QCOMPARE(sampleAt(img, 44 + 4 * frame + 2), qint16(value));
        }
        for (int at = 44; at < img.size(); at += 4) {
            const qint16 l = sampleAt(img, at);
            QCOMPARE(sampleAt(img, at + 2), l); // both channels carry the same signal
            // Both sines at their peak give 0.5 * 0.5 * 32767 = 8191.75, which floor turns into
            // 8191 above and -8192 below zero.
            QVERIFY(l >= -8192 && l <= 8191);
        }
    }

    void zeroFrequencyIsOneHertz() {
        test::RecordingAudio rec;
        PlayDualTone(0, 0, 0.1);
        const QByteArray img = rec.wavs.value(0);
        QCOMPARE(img.size(), 3244);
        // Two 1 Hz components: a slow, steady rise from 0.
        QCOMPARE(sampleAt(img, 44), qint16(0));
        qint16 last = 0;
        for (int at = 48; at < img.size(); at += 4) {
            // A frequency taken as a true 0 would leave every sample at 0; this check allows that,
            // the final value below does not.
            QVERIFY(sampleAt(img, at) >= last);
            last = sampleAt(img, at);
        }
        // The last frame is 799: 8191.75 * sin(2pi * 799 / 8000) is about 4809.8, cut down to
        // 4809.
        QCOMPARE(last, qint16(4809)); // a tenth of a 1 Hz period
    }

    void zeroSecondsLeavesHeaderOnly() {
        QByteArray b;
        BuildWaveHeader(b, 8000, 16, WaveStereo, 0.5, 0.5);
        ToneSpec t[1];
        t[0].Frequency = 440;
        AppendToneSamples(b, t, 0);
        QCOMPARE(b.size(), 44);
        QCOMPARE(qFromLittleEndian<quint32>(b.constData() + 40), 0u);
        // The RIFF size leaves out the first 8 bytes: 44 - 8 = 36 with no data behind the header.
        QCOMPARE(qFromLittleEndian<quint32>(b.constData() + 4), 36u);
    }

    void eightBitSilenceIsCentredAt127() {
        QByteArray b;
        BuildWaveHeader(b, 11025, 8, WaveMono, 1, 1);
        // The amplitudes are left at their defaults, which is what makes both tones silent despite
        // their frequencies.
        ToneSpec t[2];
        t[0].Frequency = 1000;
        t[1].Frequency = 300;
        AppendToneSamples(b, t, 0.01);
        QCOMPARE(qFromLittleEndian<quint16>(b.constData() + 22), quint16(1));
        QCOMPARE(qFromLittleEndian<quint32>(b.constData() + 28), 11025u);
        QCOMPARE(qFromLittleEndian<quint16>(b.constData() + 32), quint16(1));
        QCOMPARE(b.size(), 44 + 110); // 110.25 frames round to 110
        // 8-bit WAV samples are unsigned, so silence lies in the middle of the range and not at 0.
        QCOMPARE(b.mid(44), QByteArray(110, char(127)));
        // The writer stores its step in the caller's array: 2pi * 1000 / 11025 is about 0.5699
        // radians a frame.
        QVERIFY(t[0].PhaseStep > 0.569 && t[0].PhaseStep < 0.570); // written by the writer
    }

    void channelPlacement_data() {
        QTest::addColumn<short>("mode");
        QTest::addColumn<bool>("leftSounds");
        QTest::addColumn<bool>("rightSounds");
        QTest::newRow("stereo") << WaveStereo << true << true;
        QTest::newRow("left only") << WaveLeftOnly << true << false;
        QTest::newRow("right only") << WaveRightOnly << false << true;
    }
    void channelPlacement() {
        QFETCH(short, mode);
        QFETCH(bool, leftSounds);
        QFETCH(bool, rightSounds);
        QByteArray b;
        BuildWaveHeader(b, 8000, 16, mode, 1, 1);
        ToneSpec t[1];
        t[0].Frequency = 1000;
        t[0].LeftAmplitude = t[0].RightAmplitude = 0.5;
        AppendToneSamples(b, t, 0.01);
        // The one-sided modes still write two channels, 80 frames of 4 bytes; the unused side is
        // filled with zeros.
        QCOMPARE(b.size(), 44 + 80 * 4);
        bool left = false, right = false;
        // Looks at all frames because the sine starts from zero: frame 0 is silent even on a side
        // that sounds.
        for (int at = 44; at < b.size(); at += 4) {
            left |= sampleAt(b, at) != 0;
            right |= sampleAt(b, at + 2) != 0;
        }
        QCOMPARE(left, leftSounds);
        QCOMPARE(right, rightSounds);
    }

    void secondWriteRewritesTheData() {
        QByteArray b;
        BuildWaveHeader(b, 8000, 16, WaveMono, 0.5, 0.5);
        ToneSpec t[1];
        t[0].Frequency = 500;
        t[0].LeftAmplitude = 1;
        AppendToneSamples(b, t, 0.1);
        AppendToneSamples(b, t, 0.05);
        // The second call replaces the 1600 bytes of the first: 0.05 s is 400 frames of 2 bytes.
        // The size in the header has to follow, or a reader would look for the old length.
        QCOMPARE(b.size(), 44 + 800);
        QCOMPARE(qFromLittleEndian<quint32>(b.constData() + 40), 800u);
    }

    // Byte 0 is the lowest. Only byte 3 loses its top bit, so -1 gives 7F there and FF below;
    // -8192 is FFFFE000, whose byte 1 is E0.
    void longByteDropsTheSignBit() {
        QCOMPARE(int(LongByte(0x12345678, 0)), 0x78);
        QCOMPARE(int(LongByte(0x12345678, 3)), 0x12);
        QCOMPARE(int(LongByte(-1, 0)), 0xFF);
        QCOMPARE(int(LongByte(-1, 3)), 0x7F);
        QCOMPARE(int(LongByte(-8192, 1)), 0xE0);
    }

    // What the sound card adapter takes from an image: its format and its frames.
    void pcmOfAnImage() {
        test::RecordingAudio rec;
        PlayDualTone(770, 1336, 0.1);
        const auto pcm = pcmFromWav(rec.wavs.value(0));
        QVERIFY(pcm);
        QCOMPARE(pcm->format.sampleRate, 8000);
        QCOMPARE(pcm->format.channels, 2);
        QCOMPARE(pcm->format.sample, PcmFormat::Int16);
        QCOMPARE(pcm->data, rec.wavs[0].mid(44));

        // A chunk before the data, an odd-sized one, and a data size running past the end.
        QByteArray img;
        BuildWaveHeader(img, 11025, 8, WaveMono, 1, 1);
        ToneSpec t[1];
        t[0].Frequency = 1000;
        t[0].LeftAmplitude = 0.5;
        AppendToneSamples(img, t, 0.01);
        // The new chunk goes in at 36, between the format and the data. Its size says 3 but it
        // takes 4 bytes, as WAV pads odd chunks to an even length; a reader that skips only 3
        // would miss the data chunk by one byte.
        QByteArray withList = img.left(36) + QByteArray("LIST\x03\0\0\0abc\0", 12) + img.mid(36);
        withList.chop(10);
        const auto eight = pcmFromWav(withList);
        QVERIFY(eight);
        QCOMPARE(eight->format.sample, PcmFormat::UInt8);
        // The data size still says 110 while 10 bytes are gone, so the 100 that are there are
        // taken.
        QCOMPARE(eight->data, img.mid(44, 110 - 10));

        // The length 12 is given because the text holds zero bytes, which would otherwise end it
        // after RIFF. With neither format nor data there is nothing to play.
        QVERIFY(!pcmFromWav(QByteArray("RIFF\0\0\0\0WAVE", 12)));
        QByteArray compressed = img;
        compressed[20] = 2; // not PCM
        QVERIFY(!pcmFromWav(compressed));
        QVERIFY(!pcmFromWav(QByteArray("not a sound")));
    }

    // Each key is the pair of its row's low and its column's high frequency: key 5 is 770 with
    // 1336 Hz.
    void everyKeyIsHeard_data() {
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<QString>("key");
        const int rows[] = {697, 770, 852, 941};
        const int cols[] = {1209, 1336, 1477, 1633};
        const char* keys[] = {"123A", "456B", "789C", "*0#D"};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                QTest::newRow(QByteArray(1, keys[r][c]).constData())
                    << rows[r] << cols[c] << QString(QLatin1Char(keys[r][c]));
    }
    void everyKeyIsHeard() {
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(QString, key);
        test::RecordingAudio rec;
        PlayDualTone(low, high, 0.1);
        // Compares the whole decoded text, so a key heard twice fails as well as a wrong one.
        QCOMPARE(test::decodeImages(rec.wavs), key);
    }
};

QTEST_GUILESS_MAIN(TestWave)
#include "test_wave.moc"
