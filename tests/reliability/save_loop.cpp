// Saves a database again and again, for the test that kills it in the middle of a save.
//   save_loop <file> once a|b   writes configuration a or b once and exits (0 when saved)
//   save_loop <file> loop       prints "saving", then writes b, a, b, a ... until killed
// The two configurations differ in every value and in the length of most, so any mix of the
// two, or a cut file, differs from both.

#include "model/key_registry.h"
#include "model/settings_model.h"
#include "model/tables/program_init.h"
#include "storage/file_write.h"

#include <cstdio>
#include <cstring>

using namespace kvx;

namespace {

void setConfiguration(char which) {
    int n = 0;
    for (const KeyElement& e : KeysInWriteOrder(true)) {
        if (e.key->kind != KeyKind::Setting) continue;
        ++n;
        e.value() = which == 'a' ? QString::number(n % 10)
                                 : QStringLiteral("b%1-%2").arg(n).arg(e.keyName());
    }
}

bool save(char which) {
    setConfiguration(which);
    return FileWrite() == Success;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    InitProgram();
    M.HasRTC = true;
    M.DatFileName = QString::fromLocal8Bit(argv[1]);
    if (std::strcmp(argv[2], "once") == 0 && argc == 4) return save(argv[3][0]) ? 0 : 1;
    if (std::strcmp(argv[2], "loop") != 0) return 2;
    std::printf("saving\n");
    std::fflush(stdout);
    for (char which = 'b';; which = which == 'a' ? 'b' : 'a')
        if (!save(which)) return 1;
}
