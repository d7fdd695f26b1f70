#include "link/upload.h"

#include "link/dtmf.h"
#include "link/dtmf_senders.h"
#include "link/serial.h"
#include "link/tone.h"
#include "model/key_registry.h"
#include "model/seams/clock.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/settings_model.h"
#include "model/system_error.h"
#include "model/text.h"
#include "storage/ini.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace kvx {
namespace {

class PlanBuilder {
public:
    std::vector<UploadStep> steps;

    void group(int port) { port_ = port; }

    UploadStep& item(std::initializer_list<const char*> labels, int n = 1) {
        UploadStep s;
        s.unlockPort = port_;
        for (const char* label : labels) {
            const CommandRow& row = CommandNamed(label);
            s.rows.push_back({&row, n});
            for (bool* f : CommandFlags(row, n))
                if (std::find(s.flags.begin(), s.flags.end(), f) == s.flags.end())
                    s.flags.push_back(f);
            s.completeOnly = row.completeOnly;
        }
        s.clears = s.flags;
        steps.push_back(s);
        return steps.back();
    }
    // Every element of a row in turn, one item each.
    void each(const char* label, int count) {
        for (int i = 1; i <= count; ++i) item({label}, i);
    }
    UploadStep& accessCode(const char* label, int n, int port, UploadStep::TakeOver takeOver) {
        UploadStep& s = item({label}, n);
        s.kind = UploadStep::AccessCode;
        s.unlockPort = port;
        s.takeOver = takeOver;
        return s;
    }
    void end() { marker(UploadStep::GroupEnd); }
    void breakGroup() { marker(UploadStep::GroupBreak); }
    void clear(bool& flag) {
        UploadStep& s = marker(UploadStep::ClearFlags);
        s.clears = {&flag};
    }
    void progress(int n) { marker(UploadStep::Progress).progress = n; }

private:
    UploadStep& marker(UploadStep::Kind kind) {
        UploadStep s;
        s.kind = kind;
        s.progress = kind == UploadStep::Progress ? 1 : 0;
        steps.push_back(s);
        return steps.back();
    }
    int port_ = 1;
};

constexpr int Ports = 3;

} // namespace

std::vector<UploadStep> UploadPlan() {
    PlanBuilder b;

    b.accessCode("DTMFSendTerminator", 1, 1, UploadStep::TakeTerminator);

    for (int p = 1; p <= Ports; ++p) {
        b.group(p);
        b.item({"DTMFSendHangTime1", "DTMFSendHangTime2", "DTMFSendHangTime3"}, p);
        for (const char* l : {"DTMFSendTimeOut", "DTMFSendTOTReset", "DTMFSendTOTResetTimer",
                              "DTMFSendIIDTime", "DTMFSendPIDTime", "DTMFSendInActiveTime",
                              "DTMFSendInActivityMacro", "DTMFSendDTMFTime", "DTMFSendCTCSSTime",
                              "DTMFSendIDSpeakTime", "DTMFSendAnnounceTime"})
            b.item({l}, p);
        b.end();
    }

    for (int a = 1; a <= 3; ++a) {
        b.group(1);
        b.item({"DTMFSendAuxTime"}, a);
        b.end();
    }

    b.group(1);
    for (int i = 1; i <= 6; ++i) b.item({"DTMFSendGeneralTimer", "DTMFSendGeneralTimerMacro"}, i);
    for (const char* l :
         {"DTMFSendFanTime", "DTMFSendFanSelect", "DTMFSendXmtDelay", "DTMFSendTimeoutLink"})
        b.item({l});
    b.end();

    b.group(1);
    for (int i = 1; i <= 10; ++i)
        for (const char* l : {"DTMFSendCTSegment1", "DTMFSendCTSegment2", "DTMFSendCTSegment3",
                              "DTMFSendCTSegment4"})
            b.item({l}, i).waitAfterMs = 50;
    b.end();

    b.group(1);
    b.each("DTMFSendShortMacro", 50);
    b.end();

    for (int p = 1; p <= Ports; ++p) {
        b.group(p);
        for (const char* l : {"DTMFSendVoiceID1", "DTMFSendVoiceID2", "DTMFSendVoiceID3",
                              "DTMFSendCWSpeed", "DTMFSendCWTones"})
            b.item({l}, p);
        b.end();
    }

    b.group(1);
    b.each("DTMFSendSetpoint", 20);
    for (const char* l :
         {"DTMFSendSayYear", "DTMFSendTwentyFour", "DTMFSendSayHour", "DTMFSendClockCorrection"})
        b.item({l});
    b.end();

    b.group(1);
    b.each("DTMFSendMeter", 8);
    b.item({"DTMFSendVref"});
    // An alarm's flag is cleared by its enable line, sent after all eight alarms.
    for (int i = 1; i <= 8; ++i) b.item({"DTMFSendMeterAlarm"}, i).clears.clear();
    b.each("DTMFSendMeterAlarmEnable", 8);
    b.end();

    b.group(1);
    b.item({"DTMFSendRadioType", "DTMFSendYaesuType"});
    b.item({"DTMFSendRemoteBasePrefix"});
    // The memories share one flag: all of them go when it is set, and it is cleared once.
    for (int i = 1; i <= RemoteMemoryCount(); ++i) {
        UploadStep& s = b.item({"DTMFSendRemoteMemory"}, i);
        s.clears.clear();
        s.interruptAlways = true;
    }
    b.clear(M.RemoteMemoryChanged);
    b.each("DTMFSendMacro", 40);
    b.each("DTMFSendMacroCode", 40);
    b.each("DTMFSendPortToAllow", 90);
    b.breakGroup();

    for (int p = 1; p <= Ports; ++p) {
        b.group(p);
        b.item({"DTMFSendRcvMacros"}, p);
        b.end();
    }

    b.group(1);
    for (int i = 1; i <= 5; ++i) {
        b.item({"DTMFSendAlarmLowMacroNum"}, i);
        b.item({"DTMFSendAlarmHighMacroNum"}, i);
    }
    b.end();

    for (int p = 1; p <= Ports; ++p) {
        b.group(p);
        for (const char* l : {"DTMFSendID1Extras", "DTMFSendID2Extras", "DTMFSendID3Extras",
                              "DTMFSendSpeechEnable"})
            b.item({l}, p);
        b.end();
        b.item({"DTMFSendConstantID"}, p);
        b.end();
    }

    b.group(1);
    b.each("DTMFSendMessageMacro", MessageMacroCount());
    b.end();

    b.group(1);
    b.each("DTMFSendShortMacroCode", 50);
    b.end();

    b.group(1);
    b.each("DTMFSendDTMFMemory", DTMFMemoryCount());
    b.item({"DTMFSendDTMFDuration"});
    b.item({"DTMFSendDTMFDelaySetting"});
    b.end();

    for (int p = 1; p <= Ports; ++p)
        b.accessCode("DTMFSendPortUnlock", p, p, UploadStep::TakePortUnlock);
    b.accessCode("DTMFSendLock", 1, 1, UploadStep::TakeLock);

    b.group(1);
    b.item({"DTMFSendDTMFRegenPrefix", "DTMFSendDTMFPort", "DTMFSendDTMFSpeech"});
    b.item({"DTMFSendAPPrefix"});
    b.item({"DTMFSendAnswerCode"});
    b.each("DTMFSendAutoDial", 200);
    for (int i = 1; i <= 100; ++i) b.item({"DTMFSendTollRestrict"}, i).serialWaitAfterMs = 100;
    for (const char* l :
         {"DTMFSendRingNumber", "DTMFSendAPTimeOut", "DTMFSendEnablePatch", "DTMFSendPatchMute",
          "DTMFSendDTMFTestPrefix", "DTMFSendPreAccessPrefix", "DTMFSendPreProgramPrefix",
          "DTMFSendMacroSubset", "DTMFSendMacroSubsetEnable", "DTMFSendDTMFMuteDigitSelect",
          "DTMFSendWindDirectionSelect", "DTMFSendDR1Select"})
        b.item({l});
    b.end();

    for (int p = 1; p <= Ports; ++p) {
        b.group(p);
        for (const char* l : {"DTMFSendKerchunkTime",
                              "DTMFSendKerchunkTimeout",
                              "DTMFSendTxEnable",
                              "DTMFSendRxEnable",
                              "DTMFSendFDup",
                              "DTMFSendPLAccess",
                              "DTMFSendDTMFEnable",
                              "DTMFSendDTMFNeedPL",
                              "DTMFSendDTMFCovertone",
                              "DTMFSendMonMix",
                              "DTMFSendKerchunk",
                              "DTMFSendSpeechOverride",
                              "DTMFSendSpeechIDOverride",
                              "DTMFSendCTCSSCT",
                              "DTMFSendCTCSSID",
                              "DTMFSendDTMFMute",
                              "DTMFSendTailMessageNum",
                              "DTMFSendMessageNums",
                              "DTMFSendTailCounter",
                              "DTMFSendPLEncodePolarity",
                              "DTMFSendCOSClose"})
            b.item({l}, p);
        b.item({"DTMFSendIDStartSelect"}, p).progress = 0;
        b.end();
    }

    // The logic alarms stay unlocked into the CW identifiers: port 1's go under the same unlock.
    b.group(1);
    b.each("DTMFSendAlarmEnable", 5);
    b.item({"DTMFSendAllowTerminatorSpeech"}).progress = 2;

    if (M.DVRWrite) {
        for (const auto& [label, count] : {std::pair{"DVRSeconds", 64}, std::pair{"DVRTracks", 20},
                                           std::pair{"DVRRowsUsed", 20}}) {
            for (int i = 1; i <= count; ++i) {
                UploadStep& s = b.item({label}, i);
                s.progress = 0;
                s.serialOnly = true;
            }
            b.progress(1);
        }
    }

    // Each port's CW identifiers under that port's own unlock code.
    for (int p = 1; p <= Ports; ++p) {
        b.group(p);
        b.item({"DTMFSendCWID1"}, p);
        b.item({"DTMFSendCWID2"}, p);
        b.end();
    }
    return b.steps;
}

int UploadStepCount() {
    int n = 0;
    for (const UploadStep& s : UploadPlan()) n += s.progress;
    return n;
}

namespace {

// One run of the engine.
class Run {
public:
    Run(bool complete, const std::function<void()>& stepProgress)
        : complete_(complete), dtmf_(M.ComPort == 0), stepProgress_(stepProgress),
          plan_(UploadPlan()) {}

    int go() {
        int result = Failure;
        M.PortError = false;
        std::optional<KvxError> failure;
        try {
            if (!valuesCanBeSent()) {
                finish();
                return Failure;
            }
            if (dtmf_) {
                KeyTransmitter(true);
                keyed_ = !M.PortError;
                if (keyed_) Sleep(M.TxTemp);
            } else if (!serialPort().isOpen()) {
                OpenSerialPort();
            }
            if (!M.PortError && runPlan()) result = Success;
        } catch (...) {
            failure = CurrentError();
            result = Failure;
        }
        // The link is let go before any box waits for the user: a transmitter must not stay
        // keyed behind an error box.
        try {
            closeLink();
        } catch (...) {
            if (!failure) failure = CurrentError();
            result = Failure;
        }
        if (soundRefused_)
            ShowSoundOutputFailure(QStringLiteral("Update"), QStringLiteral("fSendUpdate"));
        else if (failure)
            ShowSystemError(*failure, QStringLiteral("Update"), QStringLiteral("fSendUpdate"));
        finish();
        return result;
    }

private:
    bool selected(const UploadStep& s) const {
        if (s.completeOnly && !complete_) return false;
        if (complete_) return true;
        for (const bool* f : s.flags)
            if (*f) return true;
        return false;
    }
    bool sentHere(const UploadStep& s) const {
        return selected(s) && !(dtmf_ && s.serialOnly) && !notSent(s);
    }
    static bool notSent(const UploadStep& s) {
        for (const UploadStep::Row& r : s.rows)
            if (CommandNotSent(*r.row, r.n)) return true;
        return false;
    }
    QList<Command> commandsOf(const UploadStep& s) const {
        QList<Command> out;
        for (const UploadStep::Row& r : s.rows) out += RenderCommand(*r.row, r.n);
        return out;
    }

    // Nothing goes out when any value of the run could not reach the controller intact.
    bool valuesCanBeSent() const {
        QString terminator = dtmf_ ? M.Terminator : QString();
        for (const UploadStep& s : plan_) {
            if ((s.kind != UploadStep::Send && s.kind != UploadStep::AccessCode) || !sentHere(s))
                continue;
            for (const UploadStep::Row& r : s.rows) {
                const QString problem =
                    UnsendableValue(*r.row, RenderCommand(*r.row, r.n), terminator);
                if (!problem.isEmpty()) {
                    ShowUnsendableValue(problem);
                    return false;
                }
            }
            if (dtmf_ && s.takeOver == UploadStep::TakeTerminator && !M.NewTerminator.isEmpty())
                terminator = M.NewTerminator;
        }
        return true;
    }

    void progress(int n) {
        for (int i = 0; i < n; ++i)
            if (stepProgress_) stepProgress_();
    }

    void unlock(int port) {
        if (unlocked_) return;
        SendUnlockCode(port);
        unlocked_ = true;
    }

    // Sends the item's commands; false when the controller refused one or did not answer.
    bool transmit(const UploadStep& s, const QList<Command>& commands) {
        if (!dtmf_) {
            for (const Command& c : commands) {
                if (!SendCommandLine(c)) return false;
                if (s.serialWaitAfterMs) Sleep(s.serialWaitAfterMs);
            }
            return true;
        }
        PlayCommandKeys(commands);
        return true;
    }

    bool runPlan() {
        for (const UploadStep& s : plan_) {
            switch (s.kind) {
            case UploadStep::GroupEnd:
                if (dtmf_ && unlocked_) {
                    const ToneWatch tones;
                    SendLockCode();
                    keysWentOut(tones);
                    unlocked_ = false;
                }
                break;
            case UploadStep::GroupBreak:
                unlocked_ = false;
                break;
            case UploadStep::ClearFlags:
                for (bool* f : s.clears) *f = false;
                break;
            case UploadStep::Progress:
                progress(s.progress);
                break;
            case UploadStep::AccessCode:
                if (!sendAccessCode(s)) return false;
                break;
            case UploadStep::Send:
                if (!sendItem(s)) return false;
                break;
            }
        }
        return true;
    }

    bool sendItem(const UploadStep& s) {
        if (!sentHere(s)) {
            if (s.interruptAlways && selected(s) && M.UpdateInterrupted) return false;
            progress(s.progress);
            return true;
        }
        for (const UploadStep::Row& r : s.rows) BlankNoneStored(*r.row, r.n);
        const QList<Command> commands = commandsOf(s);
        const ToneWatch tones;
        if (dtmf_) unlock(s.unlockPort);
        if (!transmit(s, commands) || M.CommError) return false;
        keysWentOut(tones);
        for (bool* f : s.clears) *f = false;
        if (M.UpdateInterrupted) return false;
        if (s.waitAfterMs) Sleep(s.waitAfterMs);
        progress(s.progress);
        return true;
    }

    bool sendAccessCode(const UploadStep& s) {
        if (!selected(s)) {
            progress(s.progress);
            return true;
        }
        const UploadStep::Row& r = s.rows.front();
        if (!dtmf_) {
            if (!SendCommandLine(RenderCommand(*r.row, r.n).first())) return false;
            takeOver(s, r.n);
        } else {
            const ToneWatch tones;
            SendUnlockCode(s.unlockPort);
            DTMFSend(*r.row, r.n);
            keysWentOut(tones);
            // From here on the controller expects the new code: the lock code that closes
            // this exchange must already end with it.
            takeOver(s, r.n);
            const ToneWatch lockTones;
            SendLockCode();
            keysWentOut(lockTones);
        }
        if (M.UpdateInterrupted) return false;
        progress(s.progress);
        return true;
    }

    // By radio nothing answers: keys the sound card refused are the only sign that the
    // controller did not hear the item.
    void keysWentOut(const ToneWatch& tones) {
        if (!dtmf_ || !tones.refused()) return;
        soundRefused_ = true;
        tones.check();
    }

    void takeOver(const UploadStep& s, int p) {
        QString* current = nullptr;
        QString* pending = nullptr;
        QString currentKey, pendingKey;
        switch (s.takeOver) {
        case UploadStep::TakeTerminator:
            M.SendTerminator = false;
            current = &M.Terminator;
            pending = &M.NewTerminator;
            currentKey = QStringLiteral("Terminator");
            pendingKey = QStringLiteral("NewTerminator");
            break;
        case UploadStep::TakePortUnlock:
            M.SendPortUnlock[p] = false;
            current = &M.CurrentPortUnlock[p];
            pending = &M.NewPortUnlock[p];
            currentKey = QStringLiteral("CurrentPortUnlock(%1)").arg(p);
            pendingKey = QStringLiteral("NewPortUnlock(%1)").arg(p);
            break;
        case UploadStep::TakeLock:
            M.SendLock = false;
            current = &M.Lock;
            pending = &M.NewLock;
            currentKey = QStringLiteral("Lock");
            pendingKey = QStringLiteral("NewLock");
            break;
        case UploadStep::NoTakeOver:
            return;
        }
        if (!pending->isEmpty()) {
            *current = *pending;
            pending->clear();
        }
        // Both keys in one write: the database must never hold the new code half taken over.
        std::optional<IniDocument> doc = IniDocument::loadForUpdate(M.DatFileName);
        const bool written = doc && doc->write(QStringLiteral("Unlock"), currentKey, *current) &&
                             doc->write(QStringLiteral("Unlock"), pendingKey, *pending) &&
                             doc->save(M.DatFileName);
        if (!written)
            MsgBox(QStringList{QStringLiteral("The controller now uses the new code of ") +
                                   currentKey + QStringLiteral(", but it could not be written to"),
                               M.DatFileName, QString(),
                               QStringLiteral("Save the database before you close KVX, or the new "
                                              "code will be lost.")}
                       .join(CrLf),
                   Buttons::OK, Icon::Exclamation, QStringLiteral("Database Not Updated"));
    }

    void closeLink() {
        if (dtmf_) {
            if (keyed_) {
                keyed_ = false;
                try {
                    // A sound output that refused the last item would refuse the lock code too.
                    if (!soundRefused_) {
                        const ToneWatch tones;
                        SendLockCode();
                        keysWentOut(tones);
                    }
                } catch (...) {
                    KeyTransmitter(false); // never left keyed, even when the lock code fails
                    throw;
                }
                KeyTransmitter(false);
            }
        } else if (serialPort().isOpen()) {
            serialPort().close();
        }
    }

    static void finish() {
        M.CommError = false;
        M.UpdateInterrupted = false;
    }

    const bool complete_;
    const bool dtmf_;
    const std::function<void()>& stepProgress_;
    const std::vector<UploadStep> plan_;
    bool unlocked_ = false;
    bool keyed_ = false;
    bool soundRefused_ = false;
};

} // namespace

int fSendUpdate(bool complete, const std::function<void()>& stepProgress) {
    return Run(complete, stepProgress).go();
}

} // namespace kvx
