#pragma once
// Access codes in the model and in an open database, as a load leaves them.

#include "model/settings_model.h"
#include "storage/ini.h"
#include "tests/link/dtmf_decoder.h"
#include "tests/support/recording_audio.h"
#include "tests/support/test_home.h"

#include <QString>

namespace kvx::test {

inline constexpr const char* UnlockPort1 = "123";
inline constexpr const char* UnlockPort2 = "A45";
inline constexpr const char* UnlockPort3 = "9C";
inline constexpr const char* LockCode = "77";
inline constexpr const char* TerminatorKey = "#";

// Current codes as above, no new codes, no send flags; the database (in `home`) holds them.
inline void loadAccessCodes(const TestHome& home) {
    const char* unlock[] = {UnlockPort1, UnlockPort2, UnlockPort3};
    QByteArray db = "[Unlock]\r\n";
    for (int p = 1; p <= 3; ++p) {
        M.CurrentPortUnlock[p] = QString::fromLatin1(unlock[p - 1]);
        M.NewPortUnlock[p].clear();
        M.SendPortUnlock[p] = false;
        db += "CurrentPortUnlock(" + QByteArray::number(p) + ")=" + unlock[p - 1] + "\r\n";
        db += "NewPortUnlock(" + QByteArray::number(p) + ")=\r\n";
    }
    M.Lock = QString::fromLatin1(LockCode);
    M.Terminator = QString::fromLatin1(TerminatorKey);
    M.NewLock.clear();
    M.NewTerminator.clear();
    M.SendLock = M.SendTerminator = false;
    db += QByteArray("Lock=") + LockCode + "\r\nNewLock=\r\nTerminator=" + TerminatorKey +
          "\r\nNewTerminator=\r\n[Version]\r\nHasRTC=1\r\n";
    M.DatFileName = home.file(QStringLiteral("repeater.dat"));
    writeBytes(M.DatFileName, db);
    M.DataSaved = true;
    M.DatFileLoaded = true;
}

inline QString databaseKey(const QString& key) {
    return ReadSetting(QStringLiteral("Unlock"), key, M.DatFileName);
}

// The keys heard, one per sound played.
QString heard(const RecordingAudio& audio) {
    QString keys;
    for (const QByteArray& wav : audio.wavs) {
        const QString k = decodeImages({wav});
        keys += k.size() == 1 ? k : QStringLiteral("?");
    }
    return keys;
}

} // namespace kvx::test
