// Writes the known image fixture: the test encoder's image of the known configuration, the file
// test_eram_decoder's fixtureIsTheKnownImage compares with tests/fixtures/download/known.mem.
// Run after the layout or the known configuration changed:
//
//     build/tests/download/make_known_image tests/fixtures/download/known.mem

#include "model/settings_model.h"
#include "model/tables/program_init.h"
#include "tests/download/image_encoder.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "Usage: make_known_image PATH (tests/fixtures/download/known.mem)\n");
        return 2;
    }
    kvx::InitProgram();
    kvx::SettingsModel config;
    kvx::test::FillKnownConfiguration(config);
    const QByteArray image = kvx::test::EramFile(kvx::test::EncodeEramValues(config));
    // Whole or not at all: a fixture cut short would fail every test that reads it.
    QSaveFile out(args[1]);
    if (!out.open(QIODevice::WriteOnly) || out.write(image) != image.size() || !out.commit()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(out.errorString()));
        return 1;
    }
    std::printf("%s: %lld lines\n", qPrintable(args[1]), static_cast<long long>(image.count('\n')));
    return 0;
}
