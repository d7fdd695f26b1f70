#pragma once
// The upload engine: sends the configuration held in the model to the controller in one
// fixed order, completely or only what changed, over the serial link (each line acknowledged)
// or by radio (each group of commands between the unlock and the lock code).
//
// The order is a plan of steps read from the command catalogue, whose rows are in upload order
// and say how they are grouped (UploadPlace); one runner executes it.

#include "link/command_set.h"

#include <functional>
#include <vector>

namespace kvx {

struct UploadStep {
    enum Kind {
        Send,       // an item: one or more catalogue rows sharing their change flags
        AccessCode, // a new access code: unlock, the code, lock, whatever the group state
        GroupEnd,   // DTMF: the lock code when the group was unlocked
        GroupBreak, // DTMF: the next group opens with its own unlock code, no lock played
        ClearFlags, // flags shared by the items before it
        Progress,   // progress steps of their own
    };
    using TakeOver = kvx::TakeOver;
    using enum kvx::TakeOver;

    Kind kind = Send;
    struct Row {
        const CommandRow* row;
        int n;
    };
    std::vector<Row> rows;
    std::vector<bool*> flags;  // any of them set: a changes-only upload sends the item
    std::vector<bool*> clears; // cleared once the item is sent
    int unlockPort = 1;        // DTMF: the port whose unlock code opens the group
    int progress = 1;
    bool completeOnly = false;
    bool serialOnly = false;      // no DTMF form: skipped by radio, its progress still taken
    bool interruptAlways = false; // the interrupt is tested even when nothing was sent
    int waitAfterMs = 0;          // after a sent item, both transports
    int serialWaitAfterMs = 0;    // after each acknowledged line
    TakeOver takeOver = NoTakeOver;
};

// The steps of a run for the model's HasRTC and DVRWrite.
std::vector<UploadStep> UploadPlan();
// Progress steps a run takes (the same for both upload modes).
int UploadStepCount();

// Runs an upload: 0 when every item of the selection was sent, 8 when it stopped (refused or
// unanswered line, port error, interrupt, a value that cannot be sent, or a run-time error).
// stepProgress is called once per progress step; interrupted once the user has confirmed an
// interrupt, before the run lets the link go.
//
// An interrupt asked with RequestUploadInterrupt is put to the user ("Interrupt Update") by the
// run itself, between two items: the item under way goes out whole, through its last
// terminator or acknowledgement, and by radio the lock code then closes the exchange and the
// transmitter drops before the question waits. No goes on with the next item: keyed again,
// after TxTemp, with the unlock code of the group that was open. Nothing counts as a time-out
// while the question waits.
int fSendUpdate(bool complete, const std::function<void()>& stepProgress = {},
                const std::function<void()>& interrupted = {});

// Asks the user whether to interrupt the update ("Interrupt Update"); on Yes shows "Wait",
// marks the update interrupted (M.UpdateInterrupted) and returns true.
bool ConfirmUploadInterrupt();

// Asks the running upload to stop at its next item boundary (the Interrupt button). Outside a
// run it does nothing: each run starts without a request.
void RequestUploadInterrupt();
bool UploadInterruptRequested();

} // namespace kvx
