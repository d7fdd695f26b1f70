// Decoding a full main memory image from its file into the model, as the download does.
// Baseline: reading the same file's 3763 lines and their values without decoding them.

#include "download/image_lines.h"
#include "download/load_eram.h"
#include "model/settings_model.h"
#include "model/tables/program_init.h"
#include "tests/download/image_encoder.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdio>

using namespace kvx;

// Encodes a known configuration into an image file, then averages 200 bare line reads and 200 full
// decodes of it. A missed target is only printed and does not fail the test.
class BenchEramDecode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullImage() {
        InitProgram();
        test::TestHome home;
        test::ScriptedUi ui;
        // The image comes from this separate model, so decoding into M never changes its source.
        SettingsModel config;
        test::FillKnownConfiguration(config);
        const QString path = home.file(QStringLiteral("download.mem"));
        QVERIFY(test::writeBytes(path, test::EramFile(test::EncodeEramValues(config))));

        constexpr int Runs = 200;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < Runs; ++i) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            ImageLines lines(f, LineEnds::Any);
            int n = 0;
            while (std::optional<QByteArray> l = lines.next()) n += int(ImageValue(*l).size());
            // Using the sum keeps the reads from being optimised away, and an image without values
            // fails here.
            QVERIFY(n > 0);
        }
        // Nanoseconds to ms per run: 400,000,000 ns over 200 runs gives 2.0 ms.
        const double baselineMs = t.nsecsElapsed() / 1e6 / Runs;

        t.restart();
        QString fault;
        // A non-zero result ends the test, so a failed decode never enters the average.
        for (int i = 0; i < Runs; ++i) QCOMPARE(LoadEram(path, M, fault), 0);
        const double measuredMs = t.nsecsElapsed() / 1e6 / Runs;
        QVERIFY(ui.boxes.isEmpty());

        // Qt Test reports this separately; the figures printed below come from the loops above.
        QBENCHMARK {
            LoadEram(path, M, fault);
        }
        std::printf("main image decode: %.3f ms per image; bare line read %.3f ms; ratio %.1f; "
                    "target <= 5 ms (%s)\n",
                    measuredMs, baselineMs, measuredMs / baselineMs,
                    measuredMs <= 5.0 ? "met" : "NOT met");
    }
};

QTEST_GUILESS_MAIN(BenchEramDecode)
#include "bench_eram_decode.moc"
