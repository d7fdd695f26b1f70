#include "download/dump.h"

#include "download/progress_window.h"
#include "link/serial.h"
#include "link/serial_timers.h"
#include "model/seams/clock.h"
#include "model/seams/errors.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/settings_model.h"
#include "model/system_error.h"
#include "model/text.h"
#include "model/regular_file.h"

#include <QFile>

namespace kvx {

QString Memfile;
QString RTCMemfile;
QString APMemfile;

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

void startBothTimers() {
    serialTimers().setSerialTimerEnabled(true);
    serialTimers().setSerialTimer2Enabled(true);
    M.SerialTimerTicks = 0;
    M.SerialTimer2Ticks = 0;
}

void stopBothTimers() {
    M.SerialTimerTicks = 0;
    M.SerialTimer2Ticks = 0;
    serialTimers().setSerialTimerEnabled(false);
    serialTimers().setSerialTimer2Enabled(false);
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
    if (M.SerialTimer2Ticks <= limit) return false;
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

const QString CrLf = QStringLiteral("\r\n");
const QString Complete = QStringLiteral("Complete");

// Exit block of the option-board dumps: lock the controller again, then let go of the port,
// the file, the window and the timers.
void endBoardDump(DumpFile& file) {
    regardless(sendLock);
    regardless(closePort);
    regardless([&] { file.close(); });
    regardless([] { progressWindow().hide(); });
    regardless(stopBothTimers);
    M.PortError = false;
}

// A late "+" answering the exchange before (the lock command that ended the previous dump)
// can arrive in front of a board's first record, or alone: it is no part of any record.
QString withoutStrayAcknowledgement(const QString& chunk) {
    if (!chunk.startsWith(u'+') || chunk.startsWith(QStringLiteral("+Send"))) return chunk;
    qsizetype i = 0;
    while (i < chunk.size() && (chunk[i] == u'+' || chunk[i] == u'\r' || chunk[i] == u'\n')) ++i;
    return chunk.mid(i);
}

bool holdsMainEnd(const QString& text) {
    return text.contains(Complete) || text.contains(QLatin1Char('+'));
}

} // namespace

int KD900Download() {
    constexpr int MaxLines = 4097;
    const QString board = QStringLiteral("KD900");
    int result = Failure;
    DumpFile file;
    try {
        M.PortError = false;
        if (ensurePortOpen()) {
            file.open(Memfile);
            showProgress(QStringLiteral("Downloading From KD900"), 4096);
            startBothTimers();

            output(QStringLiteral("OK\r"));
            Sleep(50);
            ReadInput();

            int lineCounter = -1; // lines written minus one
            QString remainder;
            output(QStringLiteral("1SendEram\r"));
            Sleep(100);
            for (;;) {
                const QString chunk = ReadInput(PollSliceMs);
                if (holdsMainEnd(remainder) || lineCounter >= MaxLines - 1) {
                    // Complete lines still waiting ahead of the end marker are part of the
                    // image: write them rather than lose them behind a successful result.
                    for (int p = remainder.indexOf(CrLf);
                         p >= 0 && lineCounter < MaxLines - 1 && !holdsMainEnd(remainder.left(p));
                         p = remainder.indexOf(CrLf)) {
                        file.writeLine(remainder.left(p));
                        ++lineCounter;
                        remainder.remove(0, p + 2);
                    }
                    M.SerialTimerTicks = 0;
                    M.SerialTimer2Ticks = 0;
                    result = Success;
                    break;
                }
                DoEvents();
                if (silenceTimedOut(board) || transferTimedOut(board, 360)) break;
                if (!chunk.isEmpty()) {
                    remainder += chunk;
                    const int p = remainder.indexOf(CrLf);
                    if (p >= 0) {
                        file.writeLine(remainder.left(p));
                        ++lineCounter;
                        if (progressWindow().barMax() > lineCounter)
                            progressWindow().setBarValue(lineCounter);
                        M.SerialTimerTicks = 0;
                        remainder.remove(0, p + 2);
                    }
                    output(QStringLiteral("OK\r"));
                }
                if (cancelled()) break;
            }
        }
    } catch (...) {
        file.close();
        ShowSystemError(Object, QStringLiteral("KD900Download"), {},
                        QStringLiteral("Error downloading settings from controller:"));
        result = Failure;
    }
    regardless([&] { file.close(); });
    regardless([] { progressWindow().hide(); });
    regardless(stopBothTimers);
    regardless(closePort);
    M.PortError = false;
    return result;
}

int RTCDownload() {
    const QString board = QStringLiteral("RTC");
    int result = Failure;
    QString step;
    DumpFile file;
    try {
        step = QStringLiteral("open port");
        M.PortError = false;
        if (ensurePortOpen()) {
            step = QStringLiteral("open output file and set progress bar");
            file.open(RTCMemfile);
            showProgress(QStringLiteral("Downloading From RTC"), 50);
            step = QStringLiteral("set timers");
            startBothTimers();
            step = QStringLiteral("Send RTC eram query command");
            output(QStringLiteral("1SendRTCEram\r"));
            for (;;) {
                step = QStringLiteral("Get buffer contents");
                const QString chunk = withoutStrayAcknowledgement(ReadInput(PollSliceMs));

                step = QStringLiteral("Test buffer contents for end of data");
                const int end = chunk.indexOf(Complete);
                if (end >= 0) {
                    Sleep(100);
                    // A last record that came in the same read goes in before the end line.
                    const QString last = chunk.left(end);
                    if (!TrimBlanks(
                             QString(last).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')))
                             .isEmpty() &&
                        !last.startsWith(QStringLiteral("+SendR")) &&
                        !last.startsWith(QStringLiteral("T3C")))
                        file.writeLine(last);
                    file.writeLine(Complete);
                    M.SerialTimerTicks = 0;
                    M.SerialTimer2Ticks = 0;
                    result = Success;
                    break;
                }
                DoEvents();
                step = QStringLiteral("test download timer");
                if (silenceTimedOut(board)) break;
                step = QStringLiteral("test download timer2");
                if (transferTimedOut(board, 180)) break;

                step = QStringLiteral("test buffer contents for data");
                if (!chunk.isEmpty() && !chunk.startsWith(QStringLiteral("+SendR")) &&
                    !chunk.startsWith(QStringLiteral("T3C"))) {
                    file.writeLine(chunk);
                    M.SerialTimerTicks = 0;
                    output(QStringLiteral("r\r"));
                    if (progressWindow().barMax() > progressWindow().barValue())
                        progressWindow().setBarValue(progressWindow().barValue() + 1);
                }
                step = QStringLiteral("test for - or timeout");
                if (chunk.startsWith(QLatin1Char('-')) || chunk == QStringLiteral("Timeout"))
                    output(QStringLiteral("1SendRTCEram\r"));
                step = QStringLiteral("test for cancel operation");
                if (cancelled()) break;
                step = QStringLiteral("loop end");
                Sleep(250);
            }
        }
    } catch (...) {
        file.close();
        ShowSystemError(Object, QStringLiteral("RTCDownload"), step,
                        QStringLiteral("Error in downloading RTC data from controller"));
        result = Failure;
    }
    endBoardDump(file);
    return result;
}

int APDownload() {
    const QString board = QStringLiteral("LX5");
    int result = Failure;
    DumpFile file;
    try {
        M.PortError = false;
        if (ensurePortOpen()) {
            file.open(APMemfile);
            showProgress(QStringLiteral("Downloading From Autopatch"), 10);
            startBothTimers();

            ReadInput();
            while (serialPort().bytesAvailable() != 0) ReadInput();

            output(QStringLiteral("1SendAPEram\r"));
            int records = 0;
            for (;;) {
                const QString chunk = withoutStrayAcknowledgement(ReadInput(PollSliceMs));
                if (chunk.left(5) == QStringLiteral("RICom")) {
                    file.writeLine(Complete);
                    M.SerialTimerTicks = 0;
                    M.SerialTimer2Ticks = 0;
                    result = Success;
                    break;
                }
                DoEvents();
                if (silenceTimedOut(board) || transferTimedOut(board, 180)) break;
                if (!chunk.isEmpty() && !chunk.startsWith(QStringLiteral("+SendA")) &&
                    !chunk.startsWith(QLatin1Char('-'))) {
                    file.writeLine(chunk);
                    M.SerialTimerTicks = 0;
                    ++records;
                    output(QStringLiteral("o\r"));
                    Sleep(100);
                    if (progressWindow().barMax() > records) progressWindow().setBarValue(records);
                }
                if (cancelled()) break;
            }
        }
    } catch (...) {
        file.close();
        ShowSystemError(Object, QStringLiteral("APDownload"), {},
                        QStringLiteral("Error in downloading Autopatch data from controller"));
        result = Failure;
    }
    endBoardDump(file);
    return result;
}

int VersionDownload() {
    int result = Failure;
    QString step;
    try {
        step = QStringLiteral("Proc Begin");
        M.FirmwareVersion.clear();
        step = QStringLiteral("Open Port");
        M.PortError = false;
        if (ensurePortOpen()) {
            step = QStringLiteral("Send version query command");
            serialTimers().setSerialTimerEnabled(true);
            M.SerialTimerTicks = 0;
            // A late "+" (the lock line that ended the dump before) must not end the reply.
            DiscardInput();
            output(QStringLiteral("1GetVersion\r"));
            Sleep(100);
            // The reply is gathered across reads: a version cut in two by the line must not
            // come out as its last part.
            QString reply;
            for (;;) {
                step = QStringLiteral("Get buffer contents");
                reply += ReadInput(PollSliceMs);
                step = QStringLiteral("Test buffer contents");
                const int plus = reply.indexOf(QLatin1Char('+'));
                if (plus >= 0) {
                    Sleep(100);
                    M.FirmwareVersion =
                        reply.left(plus).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
                    result = Success;
                    break;
                }
                DoEvents();
                step = QStringLiteral("Test download timer");
                if (M.SerialTimerTicks >= 4) {
                    M.SerialTimerTicks = 0;
                    break;
                }
                step = QStringLiteral("ACK to controller");
                output(QStringLiteral("OK\r"));
                Sleep(100);
            }
        }
    } catch (...) {
        ShowSystemError(Object, QStringLiteral("VersionDownload"), step,
                        QStringLiteral("Error in downloading version number"));
        result = Failure;
    }
    regardless(sendLock);
    regardless(closePort);
    M.SerialTimerTicks = 0;
    regardless([] { serialTimers().setSerialTimerEnabled(false); });
    M.PortError = false;
    return result;
}

} // namespace kvx
