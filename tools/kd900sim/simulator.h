#pragma once
// The controller's side of the serial link on a pseudo-terminal, for tests, demonstrations and
// trying the program without hardware. The program opens devicePath() as its COM port.
//
// Every line the program sends (bytes up to a CR; LF is ignored) is recorded with its time.
// An empty line (the lone CR the program sends when it opens the port) gets no answer; a
// command line gets "+", the version query "1GetVersion" gets the version reply, and a line that
// is no command of the controller (controller_commands.h) gets "-": the lock line that ends a
// dump is a command only when it holds the controller's own lock code and terminator
// (setAccessCodes). The DVR's one-character commands "G" (start recording) and "S" (stop),
// sent without a CR, are lines of their own and get no answer. Faults change the answer to
// chosen lines. A worker thread serves the line, so the program under test can block in its
// own waits while the simulator answers.
//
// Its waits (reply delays, split answers, dump gaps) run on the real clock, or on a clock a test
// holds and moves on itself (holdTime, advanceTime), so that they pass in step with the
// program's serial timer ticks however busy the machine is.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kd900sim {

// What the simulator does with one received line instead of its normal answer. Build one
// with a factory, choose the lines it applies to, and shape the answer:
//     Fault::nack().onLine(3)            "-" to the third line
//     Fault::silence().fromLine(40)      no answer from the 40th line on
//     Fault::silence().on("^1\\*9000")   no answer to unlock-code lines
//     Fault::normal().delayed(200).withCrLfBefore().splitAfter(1, 30)
struct Fault {
    enum class Kind { Normal, Reply, Silence, Disconnect };

    static Fault normal() { return Fault{}; }
    static Fault nack() { return reply("-"); }
    static Fault reply(const QByteArray& text) {
        Fault f;
        f.kind = Kind::Reply;
        f.text = text;
        return f;
    }
    static Fault silence() {
        Fault f;
        f.kind = Kind::Silence;
        return f;
    }
    // The simulator drops the line: the program's port fails as if the cable were pulled.
    static Fault disconnect() {
        Fault f;
        f.kind = Kind::Disconnect;
        return f;
    }

    // The n-th line received (1-based; empty lines do not count).
    Fault& onLine(int n) {
        line = n;
        onward = false;
        return *this;
    }
    // The n-th line received and every later one.
    Fault& fromLine(int n) {
        line = n;
        onward = true;
        return *this;
    }
    // Lines matching this regular expression.
    Fault& on(const QByteArray& regex) {
        pattern = regex;
        return *this;
    }
    // At most this many times (-1 = every match).
    Fault& times(int n) {
        remaining = n;
        return *this;
    }
    Fault& delayed(int ms) {
        delayMs = ms;
        return *this;
    }
    Fault& withCrLfBefore() {
        crlfBefore = true;
        return *this;
    }
    Fault& withCrLfAfter() {
        crlfAfter = true;
        return *this;
    }
    // The answer goes out as two writes: its first `at` bytes, then the rest gapMs later.
    Fault& splitAfter(int at, int gapMs) {
        splitAt = at;
        splitGapMs = gapMs;
        return *this;
    }

    Kind kind = Kind::Normal;
    QByteArray text;
    int line = 0;
    bool onward = false;
    QByteArray pattern;
    int remaining = -1;
    int delayMs = 0;
    bool crlfBefore = false;
    bool crlfAfter = false;
    int splitAt = -1;
    int splitGapMs = 0;
};

// The controller's three memory dumps, each started by its request line and paced by its
// acknowledgement line:
//   main memory   "1SendEram"     lines "address,value" CR LF, then "Complete"   ack "OK"
//   RTC board     "1SendRTCEram"  records "T1".."T3" CR LF, then "Complete" CR LF  ack "r"
//   autopatch     "1SendAPEram"   records "RA","RT","RS","RR" CR LF, then "RIComplete" CR LF
//                                                                                ack "o"
enum class Dump { Main, RTC, AP };

// The firmware version the simulator reports unless told otherwise.
inline constexpr char DefaultFirmware[] = "702";

// How the main-memory dump is paced: one line per acknowledgement, everything at once, or
// every line in two halves, each half released by an acknowledgement.
enum class Pacing { LockStep, Burst, SplitLine };

// A scripted change to a dump. Records are numbered from 1; record count + 1 is the end
// marker. A write normally waits for the program's acknowledgement of the previous one.
struct DumpFault {
    enum class Kind { Split, JoinWithNext, StopAfter, DisconnectAfter, InsertBefore, Replace };

    // Record n goes out in two writes: its first `at` bytes, then the rest together with the
    // following record.
    static DumpFault split(int n, int at) { return {Kind::Split, n, at, {}, -1}; }
    // Record n and the following write go out as one write.
    static DumpFault joinWithNext(int n) { return {Kind::JoinWithNext, n, 0, {}, -1}; }
    // Nothing more after record n.
    static DumpFault stopAfter(int n) { return {Kind::StopAfter, n, 0, {}, -1}; }
    // The line drops right after record n.
    static DumpFault disconnectAfter(int n) { return {Kind::DisconnectAfter, n, 0, {}, -1}; }
    // An extra write before record n; gapMs >= 0 sends record n that long after it without
    // waiting for an acknowledgement, -1 waits for one as usual.
    static DumpFault insertBefore(int n, const QByteArray& text, int gapMs = -1) {
        return {Kind::InsertBefore, n, 0, text, gapMs};
    }
    // Record n is sent as this text instead.
    static DumpFault replace(int n, const QByteArray& text) {
        return {Kind::Replace, n, 0, text, -1};
    }

    Kind kind;
    int record;
    int at;
    QByteArray text;
    int gapMs;
};

// A fault as the simulator's command line gives it, WHAT@WHERE[xCOUNT]:
//   WHAT   nack | silence | garbage[:TEXT] | split[:BYTES[:MS]] | delay:MS | crlf | disconnect
//   WHERE  N (line n) | N- (line n and every later one) | /REGEX/ (matching lines) | * (all)
//   COUNT  at most this many times
// TEXT may hold \r, \n, \\ and \xHH (an @ is written \x40). Returns nothing and says why in
// *error when the text is not a fault.
std::optional<Fault> ParseFault(const QString& faultText, QString* error = nullptr);
// The fault syntax as --help shows it.
QString FaultSyntaxHelp();
// A number of milliseconds as an option gives it: a whole number, 0 or more; nothing when the
// text is not one.
std::optional<int> ParseMilliseconds(const QString& text);
// A received line as a terminal can show it: a byte that is no printable ASCII as \xHH, a
// line longer than 200 bytes cut short with its length said.
QByteArray PrintableLine(const QByteArray& line);

struct TranscriptEntry {
    qint64 ms = 0;       // since the simulator started
    QByteArray line;     // without its CR
    bool command = true; // a command of the controller (IsControllerCommand); else answered "-"
};

class Simulator {
public:
    Simulator();
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // False when no pseudo-terminal could be made; errorString() says why.
    bool isRunning() const;
    QString errorString() const;
    // The device to open (the slave side of the pseudo-terminal).
    QString devicePath() const;

    // Answer to "1GetVersion"; "702+" unless set.
    void setVersionReply(const QByteArray& reply);
    // The controller's lock code and terminator: the line of the two is the lock command that
    // ends a dump. None until set (ServeConfiguration sets those of the memory it serves):
    // no line is taken for a lock command then.
    void setAccessCodes(const QByteArray& lock, const QByteArray& terminator);
    // Wait before every answer.
    void setReplyDelay(int ms);
    void addFault(const Fault& fault);
    void clearFaults();

    // Every non-empty line received, in order.
    QList<TranscriptEntry> transcript() const;
    QList<QByteArray> lines() const;
    // Every byte received, line ends included.
    QByteArray received() const;
    // Forgets the transcript and the received bytes; line numbers start again at 1.
    void clearTranscript();
    // Waits until at least n lines have been received; false after timeoutMs.
    bool waitForLines(int n, int timeoutMs) const;
    // Called on the simulator's thread for every line as it is recorded, before it is answered;
    // it holds nothing of the simulator's meanwhile, so that what it does keeps no caller waiting.
    void setLineObserver(std::function<void(const TranscriptEntry&)> observer);

    // Drops the line now, as a pulled cable would.
    void disconnect();

    // From now on the simulator's clock stands still but for advanceTime: what it has to send
    // later (delayed answers, the second half of a split one, dump gaps) goes once the clock
    // has been moved past its time. Transcript times are the held clock's.
    void holdTime();
    void advanceTime(int ms);
    // Waits until the simulator has read and answered every byte of the first `bytes` the
    // program has written to it, and has sent everything that is due by its clock (or as much as
    // the line takes before the program reads), or the line is down; false after timeoutMs.
    bool waitUntilIdle(qint64 bytes, int timeoutMs) const;
    // Bytes written to the program since the simulator started (clearTranscript does not
    // forget them).
    qint64 bytesSent() const;
    // Bytes the simulator has sent that wait at the program's end of the line, not yet taken
    // by the program's port (0 once the line is down).
    qint64 bytesWaitingAtDevice() const;

    // What the dumps send. Main-memory lines are given without line ends; option-board
    // records as sent, line ends included. Empty until set.
    void setMainImage(const QList<QByteArray>& lines);
    void setRecords(Dump dump, const QList<QByteArray>& records);
    // The end marker of a dump, as sent.
    void setEndMarker(Dump dump, const QByteArray& marker);
    void setPacing(Pacing pacing);
    void addDumpFault(Dump dump, const DumpFault& fault);
    void clearDumpFaults();
    // Acknowledgements received for the running or last dump.
    int dumpAcknowledgements() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace kd900sim
