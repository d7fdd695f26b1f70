#include "download/dump.h"

#include "download/image_lines.h"
#include "download/progress_window.h"
#include "link/serial.h"
#include "link/serial_timers.h"
#include "link/version_query.h"
#include "model/regular_file.h"
#include "model/seams/clock.h"
#include "model/seams/errors.h"
#include "model/seams/interaction.h"
#include "model/seams/programfolder.h"
#include "model/seams/serialport.h"
#include "model/settings_model.h"
#include "model/system_error.h"
#include "model/text.h"

#include <QFile>
#include <functional>

namespace kvx {

namespace {

const QString Object = QStringLiteral("KVXMain");

// The dump file: created or emptied at the start, readable by its owner only (dumps hold the
// access codes), every line ended by CR LF and on disk before the next read. A folder, device
// or pipe in its place is refused, never opened to wait on.
class DumpFile {
public:
    DumpFile() = default;
    DumpFile(const DumpFile&) = delete;
    DumpFile& operator=(const DumpFile&) = delete;
    ~DumpFile() { close(); }

    void open(const QString& path) { RequireOpened(OpenRegularForWriting(file_, path), path); }
    void writeLine(const QString& text) {
        const QByteArray bytes = ToLatin1(text) + "\r\n";
        if (file_.write(bytes) != bytes.size() || !file_.flush())
            throw KvxError(err::DeviceIO, QStringLiteral("Device I/O error"));
        NoteFileWrite(file_.fileName());
    }
    void close() {
        if (file_.isOpen()) file_.close();
    }

private:
    QFile file_;
};

// Runs one step of an exit block; a failure there must not keep the later steps from running.
template <typename F> void regardless(F&& step) {
    try {
        step();
    } catch (...) {
    }
}

// Writes text straight to the port (no serial delay), as the dumps always have.
void output(const QString& text) {
    SerialPort& port = serialPort();
    if (!port.isOpen()) throw KvxError(err::PortNotOpen, QStringLiteral("Port not open"));
    if (!port.write(ToLatin1(text)))
        throw KvxError(err::DeviceIO, QStringLiteral("Device I/O error"));
}

// False when the port had to be opened and could not be (OpenSerialPort has said so).
bool ensurePortOpen() {
    if (!serialPort().isOpen()) {
        OpenSerialPort();
        if (M.PortError) return false;
    }
    return true;
}

void showProgress(const QString& caption, int max) {
    ProgressWindow& w = progressWindow();
    w.showModeless();
    w.setCaption(caption);
    ShowOnlyProgressLabel(w, ProgressLabel::Downloading);
    w.setBarMax(max);
    w.setBarValue(0);
    w.setBarVisible(true);
    DoEvents();
}

// The silence clock always runs; the whole-transfer clock only when it is used.
void startTimers(bool transferClock) {
    serialTimers().setSerialTimerEnabled(true);
    if (transferClock) serialTimers().setSerialTimer2Enabled(true);
    M.SerialTimerTicks = 0;
    if (transferClock) M.SerialTimer2Ticks = 0;
}

void stopTimers(bool transferClock) {
    M.SerialTimerTicks = 0;
    if (transferClock) M.SerialTimer2Ticks = 0;
    serialTimers().setSerialTimerEnabled(false);
    if (transferClock) serialTimers().setSerialTimer2Enabled(false);
}

void closePort() {
    if (serialPort().isOpen()) serialPort().close();
}

// The lock command: the lock code and terminator, with no context digit in front.
void sendLock() {
    output(M.Lock + M.Terminator + QLatin1Char('\r'));
}

QString timeoutText(const QString& board) {
    return QStringLiteral("Data from the ") + board +
           QStringLiteral(
               " did not successfully download. Please try again. Press OK to continue.");
}

// The time-out and cancel tests every memory dump makes once per pass; true ends the dump.
bool silenceTimedOut(const QString& board) {
    if (M.SerialTimerTicks < 5) return false;
    MsgBox(timeoutText(board), Buttons::OK, Icon::None, QStringLiteral("Serial Timeout"));
    return true;
}

bool transferTimedOut(const QString& board, int limit) {
    if (limit == 0 || M.SerialTimer2Ticks <= limit) return false;
    MsgBox(timeoutText(board), Buttons::OK, Icon::None, QStringLiteral("Serial 2 Timeout"));
    return true;
}

bool cancelled() {
    if (!M.CancelDownload) return false;
    Sleep(100);
    MsgBox(QStringLiteral("Download Canceled. Click OK to return to KVX"));
    M.CancelDownload = false;
    return true;
}

const QString Complete = QStringLiteral("Complete");
const QString RtcRequest = QStringLiteral("1SendRTCEram\r");

// A late "+" answering the exchange before (the lock command that ended the previous dump)
// can arrive in front of a board's first record, or alone: it is no part of any record.
QString withoutStrayAcknowledgement(const QString& chunk) {
    if (!chunk.startsWith(u'+') || chunk.startsWith(QStringLiteral("+Send"))) return chunk;
    return WithoutLateAnswers(chunk);
}

// One memory dump under way: its file and the step a trapped failure names.
struct DumpRun {
    DumpFile file;
    QString step;
};

// How one exchange of the download runs around its own work: the step a trapped failure names,
// the dump file and progress window (none for the version query), the whole-transfer clock, and
// whether the board is locked again on the way out.
struct Exchange {
    const char* procedure; // named by a trapped failure
    const char* caption;   // of the progress window; nullptr: no file and no window
    int barMax;
    int transferLimit; // ticks of the whole-transfer clock; 0: no such clock
    const char* failureText;
    bool namesSteps; // a trapped failure reports the step it was in
    bool locksAtEnd; // the board is locked again, and let go of, first on the way out
};

// Opens the port (and the file and window), starts the clocks, runs `work` (true: the exchange
// ended normally) and closes all again, whatever happened. The step texts are those the RTC
// dump reports.
int runExchange(const Exchange& t, const QString& path, const std::function<bool(DumpRun&)>& work) {
    int result = Failure;
    DumpRun run;
    try {
        run.step = QStringLiteral("open port");
        M.PortError = false;
        if (ensurePortOpen()) {
            if (t.caption) {
                run.step = QStringLiteral("open output file and set progress bar");
                run.file.open(path);
                showProgress(QLatin1String(t.caption), t.barMax);
            }
            run.step = QStringLiteral("set timers");
            startTimers(t.transferLimit != 0);
            if (work(run)) result = Success;
        }
    } catch (...) {
        run.file.close();
        ShowSystemError(Object, QLatin1String(t.procedure), t.namesSteps ? run.step : QString(),
                        QLatin1String(t.failureText));
        result = Failure;
    }
    if (t.locksAtEnd) {
        regardless(sendLock);
        regardless(closePort);
    }
    regardless([&] { run.file.close(); });
    if (t.caption) regardless([] { progressWindow().hide(); });
    regardless([&] { stopTimers(t.transferLimit != 0); });
    if (!t.locksAtEnd) regardless(closePort);
    M.PortError = false;
    return result;
}

// What sets one memory dump apart from the others: its request, the rule by which it stores
// what arrives, and the end it waits for. The loop (runDump) polls, yields, times out and
// honours the cancel the same way for all three.
class MemoryDump {
public:
    MemoryDump(const Exchange& fixed, const char* boardName) : exchange(fixed), board(boardName) {}
    virtual ~MemoryDump() = default;
    MemoryDump(const MemoryDump&) = delete;
    MemoryDump& operator=(const MemoryDump&) = delete;

    const Exchange exchange;
    const char* const board; // named in the time-out boxes

    // Sends the request, with whatever flush comes before it.
    virtual void request(DumpRun& run) = 0;
    // One take of what has arrived.
    virtual QString read() { return withoutStrayAcknowledgement(ReadInput(PollSliceMs)); }
    // True at the board's normal end, with what the end leaves written to the file.
    virtual bool ended(const QString& chunk, DumpRun& run) = 0;
    // Stores what the pass brought and acknowledges it.
    virtual void store(const QString& chunk, DumpRun& run) = 0;
    // The end of a pass that goes on to the next.
    virtual void passEnd(DumpRun&) {}
    // True once what arrived was found damaged (the dump has said so): the dump ends with 8.
    virtual bool refused() const { return false; }
};

// The loop all three memory dumps share.
int runDump(MemoryDump& dump, const QString& path) {
    const QString board = QLatin1String(dump.board);
    return runExchange(dump.exchange, path, [&](DumpRun& run) {
        dump.request(run);
        for (;;) {
            run.step = QStringLiteral("Get buffer contents");
            const QString chunk = dump.read();
            run.step = QStringLiteral("Test buffer contents for end of data");
            if (dump.ended(chunk, run)) {
                M.SerialTimerTicks = 0;
                M.SerialTimer2Ticks = 0;
                return !dump.refused();
            }
            DoEvents();
            run.step = QStringLiteral("test download timer");
            if (silenceTimedOut(board)) return false;
            run.step = QStringLiteral("test download timer2");
            if (transferTimedOut(board, dump.exchange.transferLimit)) return false;
            run.step = QStringLiteral("test buffer contents for data");
            dump.store(chunk, run);
            if (dump.refused()) return false;
            run.step = QStringLiteral("test for cancel operation");
            if (cancelled()) return false;
            dump.passEnd(run);
        }
    });
}

// The main memory: one image line per read at most, "OK" after every read that brought
// anything; the end is "Complete" or "+" waiting in what is left over, or the last line.
class MainMemoryDump final : public MemoryDump {
public:
    MainMemoryDump()
        : MemoryDump({.procedure = "KD900Download",
                      .caption = "Downloading From KD900",
                      .barMax = 4096,
                      .transferLimit = 360,
                      .failureText = "Error downloading settings from controller:",
                      .namesSteps = false,
                      .locksAtEnd = false},
                     "KD900") {}

    void request(DumpRun&) override {
        output(QStringLiteral("OK\r"));
        Sleep(50);
        ReadInput();
        output(QStringLiteral("1SendEram\r"));
        Sleep(100);
    }
    // "+" is the main dump's own end marker: the read is taken as it comes.
    QString read() override { return ReadInput(PollSliceMs); }
    bool ended(const QString&, DumpRun& run) override {
        if (!holdsEnd(remainder_) && lineCounter_ < MaxLines - 1) return false;
        // Complete lines still waiting ahead of the end marker are part of the image: write
        // them rather than lose them behind a successful result.
        for (int p = remainder_.indexOf(CrLf);
             p >= 0 && lineCounter_ < MaxLines - 1 && !holdsEnd(remainder_.left(p)) && !refused();
             p = remainder_.indexOf(CrLf)) {
            writeLine(run, remainder_.left(p));
            remainder_.remove(0, p + 2);
        }
        return true;
    }
    void store(const QString& chunk, DumpRun& run) override {
        if (chunk.isEmpty()) return;
        remainder_ += chunk;
        const int p = remainder_.indexOf(CrLf);
        if (p >= 0) {
            writeLine(run, remainder_.left(p));
            if (refused()) return;
            if (progressWindow().barMax() > lineCounter_)
                progressWindow().setBarValue(lineCounter_);
            M.SerialTimerTicks = 0;
            remainder_.remove(0, p + 2);
        }
        output(QStringLiteral("OK\r"));
    }

    bool refused() const override { return order_.broken(); }

private:
    static constexpr int MaxLines = 4097;
    static bool holdsEnd(const QString& text) {
        return text.contains(Complete) || text.contains(QLatin1Char('+'));
    }
    // Writes an image line; a line out of order ends the dump with the box that says so. What
    // came stays in the file, as after a time-out.
    void writeLine(DumpRun& run, const QString& line) {
        run.file.writeLine(line);
        ++lineCounter_;
        if (order_.take(ToLatin1(line))) return;
        MsgBox(timeoutText(QLatin1String(board)) + CrLf + CrLf +
                   QStringLiteral("Its lines arrived out of order. ") + order_.breakText(),
               Buttons::OK, Icon::None, QStringLiteral("Serial Data Error"));
    }
    int lineCounter_ = -1; // lines written minus one
    QString remainder_;
    ImageLineOrder order_;
};

// The RTC board: one record per read, "r" after each; the request again after a "-" or a
// "Timeout"; the end is a read holding "Complete".
class RtcDump final : public MemoryDump {
public:
    RtcDump()
        : MemoryDump({.procedure = "RTCDownload",
                      .caption = "Downloading From RTC",
                      .barMax = 50,
                      .transferLimit = 180,
                      .failureText = "Error in downloading RTC data from controller",
                      .namesSteps = true,
                      .locksAtEnd = true},
                     "RTC") {}

    void request(DumpRun& run) override {
        run.step = QStringLiteral("Send RTC eram query command");
        output(RtcRequest);
    }
    bool ended(const QString& chunk, DumpRun& run) override {
        const int end = chunk.indexOf(Complete);
        if (end < 0) return false;
        Sleep(100);
        // A last record that came in the same read goes in before the end line.
        const QString last = chunk.left(end);
        if (!TrimBlanks(QString(last).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')))
                 .isEmpty() &&
            isRecord(last))
            run.file.writeLine(last);
        run.file.writeLine(Complete);
        return true;
    }
    void store(const QString& chunk, DumpRun& run) override {
        if (!chunk.isEmpty() && isRecord(chunk)) {
            run.file.writeLine(chunk);
            M.SerialTimerTicks = 0;
            output(QStringLiteral("r\r"));
            if (progressWindow().barMax() > progressWindow().barValue())
                progressWindow().setBarValue(progressWindow().barValue() + 1);
        }
        run.step = QStringLiteral("test for - or timeout");
        if (chunk.startsWith(QLatin1Char('-')) || chunk == QStringLiteral("Timeout"))
            output(RtcRequest);
    }
    void passEnd(DumpRun& run) override {
        run.step = QStringLiteral("loop end");
        Sleep(250);
    }

private:
    // The echo of the request and a stray "T3C" are no records.
    static bool isRecord(const QString& text) {
        return !text.startsWith(QStringLiteral("+SendR")) &&
               !text.startsWith(QStringLiteral("T3C"));
    }
};

// The autopatch board: one record per read, "o" after each; the end is a read beginning
// "RICom", written as "Complete".
class AutopatchDump final : public MemoryDump {
public:
    AutopatchDump()
        : MemoryDump({.procedure = "APDownload",
                      .caption = "Downloading From Autopatch",
                      .barMax = 10,
                      .transferLimit = 180,
                      .failureText = "Error in downloading Autopatch data from controller",
                      .namesSteps = false,
                      .locksAtEnd = true},
                     "LX5") {}

    void request(DumpRun&) override {
        ReadInput();
        while (serialPort().bytesAvailable() != 0) ReadInput();
        output(QStringLiteral("1SendAPEram\r"));
    }
    bool ended(const QString& chunk, DumpRun& run) override {
        if (chunk.left(5) != QStringLiteral("RICom")) return false;
        run.file.writeLine(Complete);
        return true;
    }
    void store(const QString& chunk, DumpRun& run) override {
        if (chunk.isEmpty() || chunk.startsWith(QStringLiteral("+SendA")) ||
            chunk.startsWith(QLatin1Char('-')))
            return;
        run.file.writeLine(chunk);
        M.SerialTimerTicks = 0;
        ++records_;
        output(QStringLiteral("o\r"));
        Sleep(100);
        if (progressWindow().barMax() > records_) progressWindow().setBarValue(records_);
    }

private:
    int records_ = 0;
};

} // namespace

int KD900Download(const QString& path) {
    MainMemoryDump dump;
    return runDump(dump, path);
}

int RTCDownload(const QString& path) {
    RtcDump dump;
    return runDump(dump, path);
}

int APDownload(const QString& path) {
    AutopatchDump dump;
    return runDump(dump, path);
}

// The firmware version: the query, with "OK" after every pass without its "+" and a late
// answer to the lock line before it passed over. Its time-out shows no box.
int VersionDownload() {
    M.FirmwareVersion.clear();
    static constexpr Exchange version{.procedure = "VersionDownload",
                                      .caption = nullptr,
                                      .barMax = 0,
                                      .transferLimit = 0,
                                      .failureText = "Error in downloading version number",
                                      .namesSteps = true,
                                      .locksAtEnd = true};
    return runExchange(version, QString(), [](DumpRun& run) {
        return QueryFirmwareVersion({.skipLateAnswer = true,
                                     .acknowledge =
                                         [] {
                                             output(QStringLiteral("OK\r"));
                                             Sleep(100);
                                         },
                                     .step = &run.step});
    });
}

} // namespace kvx
