/*
 * Clears the shared model M and fills it with known macros, codes, port restrictions and receiver
 * macros, so a window must be opened after the call to show them.
 */
#pragma once
// A valid macro configuration in the model, as a loaded database leaves it.

#include "model/settings_model.h"
#include "model/tables/init_macros.h"

namespace kvx::test {

inline const QString NoneStored = QStringLiteral("NONE STORED");

inline void loadMacrosModel() {
    ClearAllData();
    RebuildMacroFunctionList();
    for (int i = 1; i <= 40; ++i) {
        M.Macro[i] = NoneStored;
        M.MacroCode[i] = QStringLiteral("1090") + QString::number(i);
    }
    for (int i = 1; i <= 50; ++i) {
        M.ShortMacro[i] = NoneStored;
        // Short macro i is macro i + 40 in the window's numbering, so ShortMacroCode[5] is
        // "109045".
        M.ShortMacroCode[i] = QStringLiteral("1090") + QString::number(i + 40);
    }
    for (int i = 1; i <= 90; ++i) M.PortToAllow[i] = QStringLiteral("123");
    M.Macro[1] = QStringLiteral("001 002");
    M.Macro[12] = QStringLiteral("256");
    M.ShortMacro[5] = QStringLiteral("020 021");
    M.PortToAllow[2] = QStringLiteral("12");
    // Port 2 gets "05" so that tests can tell an entry merely shown as "5" from one written back.
    const char* active[] = {"5", "05", "90"};
    const char* inactive[] = {"6", "16", "90"};
    for (int p = 1; p <= 3; ++p) {
        M.RcvMacroActive[p] = QString::fromLatin1(active[p - 1]);
        M.RcvMacroInactive[p] = QString::fromLatin1(inactive[p - 1]);
    }
    M.Terminator = QStringLiteral("#");
    M.DatFileLoaded = true;
}

} // namespace kvx::test
