#pragma once
// Every command the program sends to the controller, as data. One row per command: where its
// context digit comes from, its body as a template over the settings model, the DTMF keys
// where they differ from the body, the upload change flags that guard it, and when it is not
// sent. One renderer makes both the serial line and the DTMF keys from a row.
//
// Templates are literal text with fields in braces:
//   {n}  {n:2}  {n:3}  {n+40:2}   the row's element (port or index), plain or zero-padded
//   {Name}                        setting Name of the model (element n of an array)
//   {conv:Name}                   the setting converted: words (vocabulary codes), cw (CW
//                                 codes), nospace (blanks removed), zero ("0" when empty),
//                                 zerotrim ("0" when blank), trim (blanks trimmed), yaesu
//                                 (codes above "2" as "2")
//   {cwtones} {day} {hour} {enable} {tail1} {tail2} {tail3}   values derived from several
//                                 settings (CW tone pair, scheduler day and hour, meter alarm
//                                 enable, the port's tail messages 1 to 3)
//   {arg}                         the caller's argument, else the row's default: "A|B" reads
//                                 setting A, or B when A is empty
// "|" separates the commands of a row that sends several.

#include "model/key_registry.h"

#include <QAnyStringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace kvx {

enum class CommandContext {
    One,  // "1" in front of the body
    Port, // the port (the row's element) in front of the body
    Line, // the body is the whole line
};

// The access code an upload row sends and the upload takes over once the controller has it.
enum class TakeOver : std::uint8_t { NoTakeOver, TakeTerminator, TakePortUnlock, TakeLock };

// Where a row stands in the upload. The catalogue holds the upload's rows in the order it sends
// them, and the upload's plan (UploadPlan) is read from them: adding a command to the upload is
// adding its row in its place. A row sends its elements one by one (element n is a port for a
// per-port row, else an index), one item each, before the next row; an item is sent when one
// of its flags is set. By radio the items go in groups, each opened by an unlock code, the
// port's for a per-port row, else port 1's, and closed where `end` says.
struct UploadPlace {
    enum Loop : std::uint8_t {
        Alone,         // the row's own elements in turn; per-port rows next to each other go
                       // port by port (port 1's rows, then port 2's, then port 3's)
        WithPrevious,  // element by element with the rows before it (tone 1's four segments,
                       // then tone 2's), as a separate item
        JoinsPrevious, // in the item of the row before it, for the same element: one item with
                       // their flags together; its place is that row's, and so are whether
                       // only a complete upload sends it, whether it goes by radio and when it
                       // is not sent: the row sets none of these itself
    };
    enum End : std::uint8_t {
        Open,            // the group goes on
        LockAfterEach,   // the lock code after the row's item of each element
        LockAfterLast,   // the lock code after the row's last element
        ReopenAfterLast, // after the row's last element the next item plays its unlock code
                         // again, with no lock code before it
    };
    enum Clears : std::uint8_t {
        OwnFlags,   // an item clears its flags once it is sent
        ByLaterRow, // a later row with the same flags clears them
        AfterLast,  // cleared once, after the row's last element (the elements share the flag)
    };
    bool outside = false; // not part of the upload: sent by name elsewhere
    Loop loop = Alone;
    End end = Open;
    Clears clears = OwnFlags;
    TakeOver takeOver = TakeOver::NoTakeOver; // an access code, sent whatever the group
    bool interruptAlways = false;        // the interrupt is tested after each element, sent or not
    std::uint8_t progress = 1;           // progress steps of each item
    std::uint8_t progressAfterLast = 0;  // progress steps after the row's last element
    std::uint16_t waitAfterMs = 0;       // after each sent item, both transports
    std::uint16_t serialWaitAfterMs = 0; // after each acknowledged line
    const bool* onlyWhile = nullptr;     // part of the upload only while this model flag is set
};

// The rows the program sends by its own name for them, besides or outside the upload. Each is
// given to one row with .named(); the catalogue refuses to build while one is missing.
enum class NamedCommand : std::uint8_t {
    None,
    Terminator,
    PortUnlock,
    Lock,
    RcvMacros,
    Reset,
    GetVersion,
    ClockDate,
    ClockTime,
    EraseAllMacros,
    EraseAll4006,
    Count
};

struct CommandRow {
    const char* label; // the DTMF sender that plays it ("DTMFSendTimeOut"), else the command's name
    CommandContext context;
    const char* serial;      // body template(s)
    const char* dtmf;        // key template(s) where they differ; nullptr: as the body; "": none
    const char* flags;       // upload change flags, "|" between; a fixed element as "Name[9]"
    bool completeOnly;       // only a complete upload sends it (no flag)
    const char* noneStored;  // body sent instead while a setting of the row is "NONE STORED"
    const char* notSentWhen; // the command is not sent while a setting of the row holds this
    const char* arg;         // default of {arg}
    bool blanksNoneStored;   // "NONE STORED" becomes "" in the model before it is sent
    NamedCommand named = NamedCommand::None;
    UploadPlace upload = {};
};

// One command ready for either transport.
struct Command {
    QString context; // "1" to "3"; "" when the body is the whole line
    QString body;
    bool hasKeys = false;
    QString keys; // DTMF keys without the terminator, one character per key
    struct Value {
        QString name; // database key of the setting ("AutoDial(7)") or what the value is
        QString text;
    };
    QList<Value> values; // the values it carries, as on the serial line and as keys
    QString line() const { return context + body; }
};

// Every row: the complete upload's commands in upload order, then those sent elsewhere. The
// first use resolves every name the rows give (settings of the templates, change flags) and
// checks each row's place in the upload, and throws a KvxError naming the row and the name (or
// the fault) when one is wrong; the program builds it as it starts.
const std::vector<CommandRow>& CommandCatalogue();
// Resolves the names a row gives, and checks its place in the upload after `before` when
// given, as the catalogue does its own; throws the same KvxError.
void ResolveCommandRow(const CommandRow& row, const CommandRow* before = nullptr);
// The row with this label; nullptr when there is none.
const CommandRow* FindCommand(QAnyStringView label);
// As FindCommand, for labels given from outside the catalogue: an unknown label is a KvxError.
const CommandRow& CommandNamed(QAnyStringView label);
// The row the program names so.
const CommandRow& CommandNamed(NamedCommand name);

// Whether a row of the catalogue carries (elements of) the setting `key` in its commands.
bool CommandsSend(const DatabaseKey& key);
// The settings no row of the catalogue carries, each with the reason it is not sent.
const std::vector<SettingReason>& SettingsNotSent();

// The change flags guarding element n of a catalogue row, each once, in the row's order.
std::vector<bool*> CommandFlags(const CommandRow& row, int n);

// Elements the row has: 3 for a per-port row, the used size of its indexed setting (HasRTC
// decides where it matters), else 1.
int CommandElementCount(const CommandRow& row);

// One piece of a serial line as a row's template gives it.
struct LinePiece {
    enum Kind : std::uint8_t {
        Text,    // `text` as it stands
        Element, // the row's element (1 to `most`; the port of a per-port row) plus `offset`,
                 // zero-padded to `width` digits when `width` is above 0
        Value,   // a setting's value, a value worked out from settings, or the caller's argument
    };
    Kind kind = Text;
    QString text;
    int offset = 0;
    int width = 0;
    int most = 1;
};

// The forms of serial line a row sends, each without its context digit: one per command of its
// body and one per command of the body sent in place of "NONE STORED". For a reader of command
// lines (the controller simulator) that tells a whole command from one cut short or garbled.
QList<QList<LinePiece>> CommandLineForms(const CommandRow& row);

// True when the row's notSentWhen marker stands in one of its settings for element n.
bool CommandNotSent(const CommandRow& row, int n = 1);

// The row's commands for element n; empty when the row is not sent for it. Throws KvxError
// for an element outside its setting's range.
QList<Command> RenderCommand(const CommandRow& row, int n = 1,
                             const std::optional<QString>& arg = std::nullopt);
QList<Command> RenderCommand(QAnyStringView label, int n = 1,
                             const std::optional<QString>& arg = std::nullopt);
QList<Command> RenderCommand(NamedCommand name, int n = 1,
                             const std::optional<QString>& arg = std::nullopt);

// For a row that blanks "NONE STORED" before it is sent: its settings of element n holding
// "NONE STORED" become "" in the model.
void BlankNoneStored(const CommandRow& row, int n);

// Why a value cannot go to the controller inside a command: a CR or LF (which would end a
// serial line early), or the terminator key (which would end a DTMF command early; give ""
// on the serial link, where it is an ordinary key). "" when every value can be sent. The
// terminator command's own value is its terminator key and is exempt from that test.
QString UnsendableValue(const CommandRow& row, const QList<Command>& commands,
                        const QString& terminator);

// The box shown when a value is refused before sending: title "Value Not Sent".
void ShowUnsendableValue(const QString& reason);
inline constexpr const char* UnsendableValueTitle = "Value Not Sent";

} // namespace kvx
