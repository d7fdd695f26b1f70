#include "link/upload.h"

#include "link/dtmf.h"
#include "link/dtmf_senders.h"
#include "link/serial.h"
#include "link/tone.h"
#include "model/key_registry.h"
#include "model/seams/audio.h"
#include "model/seams/clock.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/settings_model.h"
#include "model/system_error.h"
#include "model/text.h"
#include "storage/ini.h"

#include <algorithm>
#include <optional>
#include <span>

namespace kvx {
namespace {

bool inPlan(const CommandRow& row) {
    return !row.upload.outside && (!row.upload.onlyWhile || *row.upload.onlyWhile);
}

// True when `row` is sent element by element with the row before it.
bool continuesLoop(const CommandRow& before, const CommandRow& row) {
    if (row.upload.loop != UploadPlace::Alone) return true;
    const auto perPort = [](const CommandRow& r) {
        return r.context == CommandContext::Port && r.upload.takeOver == TakeOver::NoTakeOver;
    };
    return perPort(before) && perPort(row);
}

// The item of `rows` (a row and those that join it) for element n. What the item is, its place
// among them, is its first row's: the rows that join it carry none of their own (the catalogue
// refuses them), and only their flags are added.
UploadStep item(std::span<const CommandRow> rows, int n) {
    const CommandRow& first = rows.front();
    const UploadPlace& place = first.upload;
    UploadStep s;
    s.kind = place.takeOver == TakeOver::NoTakeOver ? UploadStep::Send : UploadStep::AccessCode;
    s.unlockPort = first.context == CommandContext::Port ? n : 1;
    for (const CommandRow& row : rows) {
        s.rows.push_back({&row, n});
        for (bool* f : CommandFlags(row, n))
            if (std::find(s.flags.begin(), s.flags.end(), f) == s.flags.end()) s.flags.push_back(f);
    }
    if (place.clears == UploadPlace::OwnFlags) s.clears = s.flags;
    s.progress = place.progress;
    s.completeOnly = first.completeOnly;
    s.serialOnly = first.dtmf && !*first.dtmf;
    s.interruptAlways = place.interruptAlways;
    s.waitAfterMs = place.waitAfterMs;
    s.serialWaitAfterMs = place.serialWaitAfterMs;
    s.takeOver = place.takeOver;
    return s;
}

UploadStep marker(UploadStep::Kind kind) {
    UploadStep s;
    s.kind = kind;
    s.progress = 0;
    return s;
}

// What follows an item in the plan: the shared flags cleared, progress steps, the group's end.
void after(std::vector<UploadStep>& steps, const UploadPlace& place, bool last) {
    if (last && place.clears == UploadPlace::AfterLast) {
        UploadStep s = marker(UploadStep::ClearFlags);
        s.clears = steps.back().flags;
        steps.push_back(s);
    }
    if (last && place.progressAfterLast) {
        UploadStep s = marker(UploadStep::Progress);
        s.progress = place.progressAfterLast;
        steps.push_back(s);
    }
    if (place.end == UploadPlace::LockAfterEach ||
        (last && place.end == UploadPlace::LockAfterLast))
        steps.push_back(marker(UploadStep::GroupEnd));
    if (last && place.end == UploadPlace::ReopenAfterLast)
        steps.push_back(marker(UploadStep::GroupBreak));
}

} // namespace

std::vector<UploadStep> UploadPlan() {
    std::vector<UploadStep> steps;
    const std::span<const CommandRow> all = CommandCatalogue();
    std::size_t first = 0;
    while (first < all.size()) {
        if (!inPlan(all[first])) {
            ++first;
            continue;
        }
        // The rows sent element by element together, and how many elements they have.
        std::size_t end = first + 1;
        while (end < all.size() && continuesLoop(all[end - 1], all[end])) ++end;
        const int count = CommandElementCount(all[first]);
        for (int n = 1; n <= count; ++n) {
            for (std::size_t at = first; at < end;) {
                std::size_t next = at + 1;
                while (next < end && all[next].upload.loop == UploadPlace::JoinsPrevious) ++next;
                steps.push_back(item(all.subspan(at, next - at), n));
                after(steps, all[at].upload, n == count);
                at = next;
            }
        }
        first = end;
    }
    return steps;
}

int UploadStepCount() {
    int n = 0;
    for (const UploadStep& s : UploadPlan()) n += s.progress;
    return n;
}

namespace {

// Set by the Interrupt button while a run goes on; the run asks the user at its next boundary.
bool interruptRequested = false;

// One run of the engine.
class Run {
public:
    Run(bool complete, const std::function<void()>& stepProgress,
        const std::function<void()>& interrupted)
        : complete_(complete), dtmf_(M.ComPort == 0), stepProgress_(stepProgress),
          interrupted_(interrupted), plan_(UploadPlan()) {
        interruptRequested = false;
    }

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
        for (const QString& notice : notices_)
            MsgBox(notice, Buttons::OK, Icon::Exclamation, QStringLiteral("Database Not Updated"));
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
    // Whether the item goes is its first row's to say.
    static bool notSent(const UploadStep& s) {
        const UploadStep::Row& first = s.rows.front();
        return CommandNotSent(*first.row, first.n);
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
        unlockedPort_ = port;
    }

    // Between two items: true when the run must stop for the user, who confirmed an interrupt
    // now or before. The question never waits in the middle of a command or with the
    // transmitter keyed.
    bool stopForUser() {
        if (M.UpdateInterrupted) return true;
        if (!interruptRequested) return false;
        interruptRequested = false;
        const bool reopen = unlocked_;
        // A transmitter that would not drop has been reported: the run ends there.
        if (dtmf_ && !releaseTransmitter()) return true;
        if (ConfirmUploadInterrupt()) {
            if (interrupted_) interrupted_();
            return true;
        }
        // The answer also stands for a press made while the question was open.
        interruptRequested = false;
        if (!dtmf_) return false;
        KeyTransmitter(true);
        keyed_ = !M.PortError;
        if (!keyed_) return true; // its box has told the user
        Sleep(M.TxTemp);
        if (reopen) {
            const ToneWatch tones;
            unlocked_ = false;
            unlock(unlockedPort_);
            keysWentOut(tones);
        }
        return false;
    }

    // The exchange under way is closed with the lock code, and the transmitter drops once
    // every key has been heard; false when it could not be dropped.
    bool releaseTransmitter() {
        if (!keyed_) return true;
        if (unlocked_) {
            const ToneWatch tones;
            SendLockCode();
            keysWentOut(tones);
            unlocked_ = false;
        }
        keyed_ = false;
        KeyTransmitter(false);
        keysWentOut(air_);
        return !M.PortError;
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
                cleared(s.clears);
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
            if (s.interruptAlways && selected(s) && stopForUser()) return false;
            progress(s.progress);
            return true;
        }
        for (const UploadStep::Row& r : s.rows) BlankNoneStored(*r.row, r.n);
        const QList<Command> commands = commandsOf(s);
        const ToneWatch tones;
        if (dtmf_) unlock(s.unlockPort);
        if (!transmit(s, commands) || M.CommError) return false;
        keysWentOut(tones);
        cleared(s.clears);
        if (stopForUser()) return false;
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
            // The code is taken over only once it has been heard whole.
            audio().settle();
            keysWentOut(tones);
            // From here on the controller expects the new code: the lock code that closes
            // this exchange must already end with it.
            takeOver(s, r.n);
            const ToneWatch lockTones;
            SendLockCode();
            keysWentOut(lockTones);
        }
        if (stopForUser()) return false;
        progress(s.progress);
        return true;
    }

    // By radio nothing answers: keys the sound card refused, or that the sound server was
    // found later not to have played whole, are the only sign that the controller did not
    // hear an item. That finding can come after the item's flags were cleared: they are set
    // again for every item from the first such key on.
    void keysWentOut(const ToneWatch& tones) {
        if (!dtmf_ || (!tones.refused() && !air_.refused())) return;
        soundRefused_ = true;
        const qint64 first = audio().firstFoundCut(air_.firstSound());
        if (first != 0)
            for (const Cleared& c : cleared_)
                if (c.lastSound >= first)
                    for (bool* f : c.flags) *f = true;
        throw SoundOutputError();
    }

    void cleared(const std::vector<bool*>& flags) {
        for (bool* f : flags) *f = false;
        if (dtmf_) cleared_.push_back({audio().soundsGiven(), flags});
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
        // Told once the link is let go: no box waits with the transmitter keyed.
        if (!written)
            notices_.append(
                JoinLines({QStringLiteral("The controller now uses the new code of ") + currentKey +
                               QStringLiteral(", but it could not be written to"),
                           M.DatFileName, QString(),
                           QStringLiteral("Save the database before you close KVX, or the new "
                                          "code will be lost.")}));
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
            // What the sound server had not yet played when the last item went is known now.
            keysWentOut(air_);
        } else if (serialPort().isOpen()) {
            serialPort().close();
        }
    }

    static void finish() {
        M.CommError = false;
        M.UpdateInterrupted = false;
        interruptRequested = false;
    }

    const bool complete_;
    const bool dtmf_;
    const std::function<void()>& stepProgress_;
    const std::function<void()>& interrupted_;
    const std::vector<UploadStep> plan_;
    bool unlocked_ = false;
    int unlockedPort_ = 1;
    bool keyed_ = false;
    const ToneWatch air_; // every key of the run
    struct Cleared {
        qint64 lastSound; // the last sound given when the flags were cleared
        std::vector<bool*> flags;
    };
    std::vector<Cleared> cleared_;
    QStringList notices_;
    bool soundRefused_ = false;
};

} // namespace

int fSendUpdate(bool complete, const std::function<void()>& stepProgress,
                const std::function<void()>& interrupted) {
    return Run(complete, stepProgress, interrupted).go();
}

bool ConfirmUploadInterrupt() {
    if (MsgBox(QStringLiteral("Are you sure you want to interrupt the update?"), Buttons::YesNo,
               Icon::None, QStringLiteral("Interrupt Update")) != Answer::Yes)
        return false;
    MsgBox(QStringLiteral("Please wait while I finish the current operation"), Buttons::OK,
           Icon::None, QStringLiteral("Wait"));
    M.UpdateInterrupted = true;
    return true;
}

void RequestUploadInterrupt() {
    interruptRequested = true;
}

bool UploadInterruptRequested() {
    return interruptRequested;
}

} // namespace kvx
