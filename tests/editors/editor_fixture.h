/*
 * Puts the shared model M into one fixed state, so that a test does not depend on what ran before
 * it. ClearAllData has to come first, as the assignments after it build on an emptied model. Slots
 * count from 1.
 */
#pragma once
// A valid Timers configuration in the model, as a loaded database leaves it.

#include "model/settings_model.h"

namespace kvx::test {

inline void loadTimersModel() {
    ClearAllData();
    for (int p = 1; p <= 3; ++p) {
        const QString n = QString::number(p);
        // Many values carry their index, so a value read from the wrong slot shows: for p = 2 the
        // hang times are "12", "22" and "32".
        M.HangTime1[p] = QStringLiteral("1") + n;
        M.HangTime2[p] = QStringLiteral("2") + n;
        M.HangTime3[p] = QStringLiteral("3") + n;
        M.TimeOut[p] = QStringLiteral("180");
        M.TOTReset[p] = QStringLiteral("0");
        M.TOTResetTimer[p] = QStringLiteral("5");
        M.IIDTime[p] = QStringLiteral("10");
        M.PIDTime[p] = QStringLiteral("10");
        M.InActiveTime[p] = QStringLiteral("0");
        M.InActivityMacro[p] = QStringLiteral("0") + n;
        M.DTMFTime[p] = QStringLiteral("20");
        M.CTCSSTime[p] = QStringLiteral("30");
        M.KerchunkTime[p] = QStringLiteral("500");
        M.KerchunkTimeout[p] = QStringLiteral("60");
        M.IDSpeakTime[p] = QStringLiteral("300");
        M.TailMessageNum[p] = QStringLiteral("1");
        M.AnnounceTime[p] = QStringLiteral("600");
        M.TailCounter[p] = QStringLiteral("3");
        M.P1MessageNum[p] = QStringLiteral("1") + n;
        M.P2MessageNum[p] = QStringLiteral("2") + n;
        M.P3MessageNum[p] = QStringLiteral("3") + n;
        M.AuxTime[p] = QStringLiteral("100");
    }
    for (int i = 1; i <= 6; ++i) {
        // The six timers run from "60" to "360" and their macros from "41" to "46".
        M.GeneralTimer[i] = QString::number(i * 60);
        M.GeneralTimerMacro[i] = QStringLiteral("4") + QString::number(i);
    }
    M.FanTime = QStringLiteral("5");
    M.FanSelect = QStringLiteral("0");
    M.XmtDelay = QStringLiteral("250");
    M.TimeoutLink = QStringLiteral("1");
    M.DatFileLoaded = true;
}

} // namespace kvx::test
