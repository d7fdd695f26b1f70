/*
 * Holds the editing rules for the controller's macros and carries out the erase of all of them
 * over the serial link or by radio tones. macrosFields describes the fields to the EditorLogic
 * base, which calls back into the overrides here to choose the element on show, keep the memory
 * counter current and check entries. Erase_Click first puts the new receiver macros into the
 * model, then runs one link step, and uses its EraseOutcome to decide between restoring the old
 * values, marking items for resending and clearing the model. The table order must match the enum
 * of fields in MacrosLogic, because fields are identified by their position.
 */
#include "editors/macros/macros_logic.h"

#include "link/command_set.h"
#include "link/dtmf.h"
#include "link/dtmf_senders.h"
#include "link/serial.h"
#include "link/tone.h"
#include "model/seams/clock.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/system_error.h"
#include "model/tables/init_macros.h"
#include "model/text.h"
#include "model/validators.h"
#include "storage/file_load.h"

#include <QScopedValueRollback>
#include <QStringList>

namespace kvx {

namespace {

// Stands for an empty macro in the model. GotFocus compares against this exact text, and a
// successful erase writes it.
const QString NoneStored = QStringLiteral("NONE STORED");
constexpr int ShortMacroOffset = 40; // ShortMacro(i) is controller macro i + 40
// Controller memory a macro may take (MacroMemoryBytes).
constexpr int LongMacroLimit = 15;
// Both limits are compared with the result of MacroMemoryBytes, not with the length of the text.
constexpr int ShortMacroLimit = 6;

QString storeUpperTrimmed(const QString& text) {
    return AsciiUpper(TrimBlanks(text));
}

// The returned function keeps its own copy of the prefix, so it can outlive this call. With "Macro
// " and offset 40, element 3 gives "Macro 43".
ElementText macroTitle(const char* prefix, int offset) {
    const QString p = QString::fromLatin1(prefix);
    return [p, offset](int i) { return p + QString::number(i + offset); };
}

// Describes a text box field. The two macro fields pass an empty message because validateMacro
// composes its own refusal; the code fields' messages are used by validateCode.
Field macroText(TextName name, SettingRef setting, int code, const char* title, int offset,
                const char* message, FlagRef flag) {
    return {.name = name.str(),
            .setting = std::move(setting),
            .code = code,
            .transform = storeUpperTrimmed,
            .message = QString::fromLatin1(message),
            .title = macroTitle(title, offset),
            .flag = std::move(flag)};
}

// Describes a combo that exists once but serves many elements: IndexMode::OnShow leaves the
// element to elementOnShow.
Field choice(ComboName name, SettingRef setting, FlagRef flag) {
    return {.name = name.str(),
            .kind = FieldKind::Combo,
            .setting = std::move(setting),
            .index = IndexMode::OnShow,
            .flag = std::move(flag),
            .display = ComboDisplay::ByItemNumber};
}

// Keep the entries in the order of the MacrosLogic enum. shownAnew and changed turn a position in
// this table into an enum value, so a swapped pair would send one field through the other's rules.
QList<Field> macrosFields() {
    using C = ChangeFlags;
    QList<Field> fields{
        macroText(MacrosNames::MacroSet, KVX_SETTING(Macro), MacrosLogic::MacroCode, "Macro ", 0,
                  "", flagOf(&C::MacroChanged)),
        macroText(MacrosNames::MacroCodeSet, KVX_SETTING(MacroCode), MacrosLogic::MacroCodeCode,
                  "Macro Code ", 0, "Macro Code must be 1 to 8 DTMF characters",
                  flagOf(&C::MacroCodeChanged)),
        macroText(MacrosNames::ShortMacroSet, KVX_SETTING(ShortMacro), MacrosLogic::ShortMacroCode,
                  "Macro ", ShortMacroOffset, "", flagOf(&C::ShortMacroChanged)),
        macroText(MacrosNames::ShortMacroCodeSet, KVX_SETTING(ShortMacroCode),
                  MacrosLogic::ShortMacroCodeCode, "Macro Code ", ShortMacroOffset,
                  "Macro Code must be 1 to 8 characters DTMF characters",
                  flagOf(&C::ShortMacroCodeChanged)),
        choice(MacrosNames::PortToAllow, KVX_SETTING(PortToAllow), flagOf(&C::PortToAllowChanged)),
        // Receiver macro numbers are stored without a leading zero.
        choice(MacrosNames::RcvMacroActiveSet, KVX_SETTING(RcvMacroActive),
               flagOf(&C::RcvMacroActiveChanged)),
        choice(MacrosNames::RcvMacroInactiveSet, KVX_SETTING(RcvMacroInactive),
               flagOf(&C::RcvMacroInactiveChanged)),
    };
    return fields;
}

bool isMacroBox(int f) {
    return f == MacrosLogic::MacroSet || f == MacrosLogic::ShortMacroSet;
}

bool isShort(int f) {
    return f == MacrosLogic::ShortMacroSet || f == MacrosLogic::ShortMacroCodeSet;
}

// Turns a field's element into the controller's macro number: element 3 is macro 3 in the long
// fields and macro 43 in the short ones.
int macroNumber(int f, int element) {
    return isShort(f) ? element + ShortMacroOffset : element;
}

} // namespace

MacrosLogic::MacrosLogic(QObject* parent) : EditorLogic(EditorId::Macros, macrosFields(), parent) {}

// Compares addresses, so the argument must be the table's own entry and not a copy. PortToAllow
// follows the selected macro; the receiver macro fields follow the selected port.
int MacrosLogic::elementOnShow(const Field& field) const {
    return &field == &this->field(PortToAllow) ? CurrentMacro : CurrentPort;
}

void MacrosLogic::setCharCounter(const QString& macro) {
    CharCounter = MacroMemoryBytes(macro);
    Q_EMIT charCounterChanged();
}

void MacrosLogic::display() {
    EditorLogic::display();
    // No box shown anew: the counter keeps its number.
    Q_EMIT charCounterChanged();
}

// The field number is the distance from the first table entry, which holds only for a reference
// into fields().
void MacrosLogic::shownAnew(const Field& field, int element) {
    const int f = static_cast<int>(&field - &fields().front());
    if (isMacroBox(f)) setCharCounter(working(f, element));
}

void MacrosLogic::changed(const Field& field, int element) {
    const int f = static_cast<int>(&field - &fields().front());
    if (isMacroBox(f)) setCharCounter(working(f, element));
}

// One combo shows the restriction of 90 macros, so its colour has to be worked out again for the
// macro now selected. The 0 addresses the single control, while macro addresses the value: an
// unapplied edit of macro 12 turns red again when 12 is reselected.
void MacrosLogic::MacroNum_Click(int macro) {
    CurrentMacro = macro;
    setRed(PortToAllow, 0, working(PortToAllow, macro) != modelValue(PortToAllow, macro));
}

// Both receiver combos change port together, so both colours are recomputed from that port's
// working and model values.
void MacrosLogic::RcvMacroPortSet_Click(int port) {
    CurrentPort = port;
    for (int f : {RcvMacroActiveSet, RcvMacroInactiveSet})
        setRed(f, 0, working(f, port) != modelValue(f, port));
}

// pendingEdit() gives access to the word itself, so the value saved before click can be put back
// after it.
void MacrosLogic::choiceClick(int field, int value) {
    const int saved = pendingEdit();
    click(field, 0, value);
    pendingEdit() = saved;
}

// The focus is recorded before the early return, so a code box also sets the row that function
// insertion will use.
void MacrosLogic::GotFocus(int field, int i) {
    FocusedShortMacro = isShort(field);
    FocusedMacroIndex = i;
    if (!isMacroBox(field)) return;
    const QString value = working(field, i);
    if (value == NoneStored)
        change(field, i, QString());
    else if (controlText(field, i) != value)
        change(field, i, value);
    // Reads the working value again, because the copy taken above is out of date once "NONE
    // STORED" has been emptied.
    setCharCounter(working(field, i));
}

// Macros and codes have their own checks; the combos fall through to the base class.
bool MacrosLogic::validateElement(int f, int element) {
    if (isMacroBox(f)) return validateMacro(f, element);
    if (f == MacroCodeSet || f == ShortMacroCodeSet) return validateCode(f, element);
    return EditorLogic::validateElement(f, element);
}

// Normalises first and then checks the normalised text, so what is accepted is also what the box
// shows.
bool MacrosLogic::validateMacro(int f, int element) {
    // An empty macro is "NONE STORED"; blanks between functions are single.
    const QString normal = NormalizeMacroText(working(f, element));
    // Calls change only when the text differs, so checking an already normal macro makes no edit.
    if (controlText(f, element) != normal) change(f, element, normal);
    setCharCounter(working(f, element));
    // Macros 1 to 40 may take 15 bytes and macros 41 to 90 may take 6. Invalid functions are
    // tested first, and the size is judged only for text that passes.
    const int limit = isShort(f) ? ShortMacroLimit : LongMacroLimit;
    QString refusal;
    if (IsInvalidMacroText(working(f, element)) != 0)
        refusal = QStringLiteral("Macro contains invalid macro functions");
    else if (MacroMemoryBytes(working(f, element)) > limit)
        refusal = QStringLiteral("Macro contains more than ") + QString::number(limit) +
                  QStringLiteral(" functions");
    if (refusal.isEmpty()) return true;
    return refuse(f, element, refusal, titleFor(f, element));
}

// The default is written into the box and then checked like typed text. Element 5 of the long
// codes becomes "10905"; element 3 of the short codes becomes "109043".
bool MacrosLogic::validateCode(int f, int element) {
    // An empty code becomes the default code, 1090 and the macro's number.
    const QString code = working(f, element).isEmpty()
                             ? QStringLiteral("1090") + QString::number(macroNumber(f, element))
                             : working(f, element);
    if (controlText(f, element) != code) change(f, element, code);
    // The permitted number of keys differs between the two groups, so the range follows the field.
    const KeyCount keys = isShort(f) ? range::ShortMacroCode : range::MacroCode;
    if (IsInvalidDTMFString(working(f, element), keys) == 0) return true;
    return refuse(f, element, messageFor(f, element), titleFor(f, element));
}

// ---- Erase all macros -----------------------------------------------------------------------

namespace {

// The serial control refused a line: not open, or its device has gone.
KvxError portNotOpen() {
    // The error number matters: EraseMacros_Serial treats it as a failed erase, while other errors
    // end the program.
    return KvxError(err::PortNotOpen, QStringLiteral("Port not open"));
}

// Writes one line straight to the port (no wait after it) and awaits its acknowledgement;
// `shown` is the command text the communications error box quotes. What the controller sent
// before the line cannot be its answer and is thrown away.
bool sendEraseLine(const QString& line, const QString& shown) {
    SerialPort& port = serialPort();
    try {
        if (port.isOpen()) DiscardInput();
    } catch (const KvxError&) {
        throw portNotOpen(); // the device has gone, as a failed write would say
    }
    // A port that was closed from the start, or that refuses the write, ends in the same error, so
    // the caller has one case to handle.
    if (!port.isOpen() || !port.write(ToLatin1(line))) throw portNotOpen();
    M.LastCommand = shown;
    // The result comes back through M.CommError, not a return value, so it must be read before
    // another command changes it.
    CheckInput(shown);
    return !M.CommError;
}

// Runs before each stage of the serial erase, so a stage does not depend on the port having stayed
// open since the last one.
void openIfClosed() {
    Sleep(50);
    if (!serialPort().isOpen()) OpenSerialPort();
}

// Only tells the user. The caller ends the program itself, after the port has been closed.
void showEndOfProgram(const KvxError& e) {
    MsgBox(JoinLines({QStringLiteral("Error Number = ") + QString::number(e.number()),
                      QStringLiteral("Error = ") + e.description(),
                      QStringLiteral("Location = Macros: EraseMacros_Serial"), QString(),
                      QStringLiteral("An error occurred during serial communications with the "
                                     "controller"),
                      QStringLiteral("The program will terminate"),
                      QStringLiteral("Please run the program again.  If the error continues, "
                                     "please notify Kestova and make sure you give them the "
                                     "information above.")}),
           Buttons::OK, Icon::Critical, QLatin1String(SystemErrorTitle));
}

const QString EraseFailureTitle = QStringLiteral("MACRO ERASE FAILURE");

// The controller heard the erase of its macros but not all that follows it: the model keeps
// its macros, and every item of the group is marked to be sent again.
void markEraseGroupForResend() {
    // Long and short macros have separate flag arrays of 40 and 50, but port restrictions are
    // numbered straight through 1 to 90.
    for (int i = 1; i <= 40; ++i) M.MacroChanged[i] = M.MacroCodeChanged[i] = true;
    for (int i = 1; i <= 50; ++i) M.ShortMacroChanged[i] = M.ShortMacroCodeChanged[i] = true;
    for (int i = 1; i <= 90; ++i) M.PortToAllowChanged[i] = true;
    for (int p = 1; p <= 3; ++p) M.RcvMacroActiveChanged[p] = M.RcvMacroInactiveChanged[p] = true;
    MsgBox(QStringLiteral("The command to erase all macros reached the controller, but a later "
                          "erase command did not.") +
               CrLf + CrLf +
               QStringLiteral("The controller may have lost its macros. KVX keeps them and has "
                              "marked them to be sent again: use 'Update Changes Only' to put "
                              "them back into the controller."),
           Buttons::OK, Icon::Critical, EraseFailureTitle);
}

// One erase at a time: the link waits yield to the event loop, where the button is live.
bool eraseRunning = false;

} // namespace

// Sends three stages: the macros, the port restrictions, then the receiver macros of ports 1 to 3.
// A later stage is sent only when the one before was acknowledged, and outcome records how far it
// got, so the caller can tell an untouched controller from a half-erased one.
MacrosLogic::EraseOutcome MacrosLogic::EraseMacros_Serial() {
    const QString CR = QStringLiteral("\r");
    EraseOutcome outcome = EraseOutcome::Nothing;
    bool endProgram = false;
    try {
        openIfClosed();
        const Command eraseMacros = RenderCommand(NamedCommand::EraseAllMacros).first();
        const Command eraseRestrictions = RenderCommand(NamedCommand::EraseAll4006).first();
        // Line 1 ends in the terminator, line 2 in "#" itself.
        if (sendEraseLine(eraseMacros.line() + M.Terminator + CR,
                          eraseMacros.body + M.Terminator + CR)) {
            // Set as soon as the first line is acknowledged. If a later stage throws, the handlers
            // below leave this value alone and the caller still learns that the macros are gone.
            outcome = EraseOutcome::Partly;
            openIfClosed();
            if (sendEraseLine(eraseRestrictions.line() + QStringLiteral("#") + CR,
                              eraseRestrictions.body + QStringLiteral("#") + CR)) {
                openIfClosed();
                bool accepted = true;
                // The break leaves only the commands of one port; the accepted test in the loop
                // condition stops the remaining ports.
                for (int p = 1; p <= 3 && accepted; ++p)
                    for (const Command& c : RenderCommand(NamedCommand::RcvMacros, p))
                        if (!sendEraseLine(c.line() + CR, c.context + c.body.mid(1))) {
                            accepted = false;
                            break;
                        }
                if (accepted) outcome = EraseOutcome::Whole;
            }
        }
        if (outcome == EraseOutcome::Whole)
            MsgBox(QStringLiteral("The macros were erased in the controller"), Buttons::OK,
                   Icon::Information, QStringLiteral("Erase All Macros"));
    } catch (const KvxError& e) {
        // A closed or vanished port is an ordinary failure the user can put right, so the program
        // goes on. Other errors end it.
        if (e.number() == err::PortNotOpen) {
            // After an accepted erase the caller says what the controller lost instead.
            if (outcome == EraseOutcome::Nothing)
                MsgBox(QStringLiteral("The program could not communicate with the controller and "
                                      "did not erase the macro data in the controller"),
                       Buttons::OK, Icon::Critical, EraseFailureTitle);
        } else {
            showEndOfProgram(e);
            endProgram = true;
        }
    } catch (...) {
        showEndOfProgram(CurrentError());
        endProgram = true;
    }
    // Reached after success, refusal and exception alike, so the port is closed before the program
    // may end and before the caller goes on.
    if (serialPort().isOpen()) serialPort().close();
    // The failure has been turned into outcome by now; a flag left set would carry over to later
    // link work.
    M.CommError = false;
    if (endProgram) EndProgram();
    return outcome;
}

// The radio path gets no acknowledgement. Whole therefore means that the tones were all played,
// not that the controller confirmed them.
MacrosLogic::EraseOutcome MacrosLogic::EraseMacros_DTMF() {
    if (MsgBox(QStringLiteral("KVX Prepared to send commands to controller to erase all macros") +
                   CrLf +
                   QStringLiteral("Is your computer connected to the radio and is the radio tuned "
                                  "to the proper frequency for repeater control?") +
                   CrLf + CrLf +
                   QStringLiteral("YES to proceed and send the erase command, NO to cancel "
                                  "without sending the erase command"),
               Buttons::YesNo, Icon::Question, QStringLiteral("ERASE ALL MACROS")) != Answer::Yes)
        return EraseOutcome::Nothing;
    KeyTransmitter(true);
    // A transmitter that could not be keyed has been reported; nothing is played unkeyed.
    if (M.PortError) return EraseOutcome::Nothing;
    EraseOutcome heard = EraseOutcome::Nothing;
    const ToneWatch tones;
    try {
        // Waits between keying the transmitter and the first tone, so the unlock code does not
        // start at the moment of keying.
        Sleep(M.TxTemp);
        SendUnlockCode(QStringLiteral("1"));
        DTMFSendEraseAllMacros();
        // Once the sound output refuses a key nothing more is played: it would not be heard.
        if (!tones.refused()) {
            // From here a refused tone yields Partly, since the erase of the macros has already
            // gone out.
            heard = EraseOutcome::Partly;
            Sleep(500);
            DTMFSendEraseAll4006();
            // Locks again before the loop, because each port's receiver macros are sent under an
            // unlock code of their own.
            SendLockCode();
            Sleep(500);
            // By radio the unlock code sounded first chooses the port of each receiver-macro
            // command.
            for (int p = 1; p <= 3 && !tones.refused(); ++p) {
                SendUnlockCode(QString::number(p));
                DTMFSendRcvMacros(p);
                SendLockCode();
            }
        }
    } catch (...) {
        KeyTransmitter(false); // never left keyed
        throw;
    }
    KeyTransmitter(false);
    // Told once the transmitter is off.
    if (tones.refused()) {
        // The transmitter is off by now, so it is not held keyed while the user reads the message.
        ShowSoundOutputFailure(QStringLiteral("Macros"), QStringLiteral("EraseMacros_DTMF"));
        return heard;
    }
    return EraseOutcome::Whole;
}

bool MacrosLogic::Erase_Click() {
    // A second click arriving while the link step waits is dropped without a message.
    if (eraseRunning) return false;
    // Clears the flag on each way out, including the early returns and exceptions.
    const QScopedValueRollback<bool> running(eraseRunning, true);
    if (MsgBox(QStringLiteral("This will IMMEDIATELY erase all macros and all port restrictions "
                              "IN THE CONTROLLER") +
                   CrLf + CrLf + QStringLiteral("Are you sure you want to proceed?") + CrLf +
                   QStringLiteral("YES to erase ALL, NO to return to editing"),
               Buttons::YesNo, Icon::Critical,
               QStringLiteral("ERASING ALL MACROS and PORT RESTRICTIONS")) != Answer::Yes)
        return false;

    // The receiver macros become 90 before the link step, which sends them.
    const TextArray<3> active = M.RcvMacroActive, inactive = M.RcvMacroInactive;
    // Values and flags are both kept: restoring the values alone would leave the receiver macros
    // marked as changed after a failed erase.
    const FlagArray<3> activeFlags = M.RcvMacroActiveChanged,
                       inactiveFlags = M.RcvMacroInactiveChanged;
    const auto restore = [&] {
        M.RcvMacroActive = active;
        M.RcvMacroInactive = inactive;
        M.RcvMacroActiveChanged = activeFlags;
        M.RcvMacroInactiveChanged = inactiveFlags;
    };
    for (int p = 1; p <= 3; ++p) {
        M.RcvMacroActive[p] = M.RcvMacroInactive[p] = QStringLiteral("90");
        M.RcvMacroActiveChanged[p] = M.RcvMacroInactiveChanged[p] = true;
    }

    // Stays Nothing if the link step throws, which leads to restore() without marking the group.
    EraseOutcome outcome = EraseOutcome::Nothing;
    try {
        // A ComPort of 0 selects the radio; other values use the serial port.
        outcome = M.ComPort == 0 ? EraseMacros_DTMF() : EraseMacros_Serial();
    } catch (...) {
        ShowSystemError(QStringLiteral("Macros"), QStringLiteral("Erase_Click"));
        if (M.ComPort == 0) KeyTransmitter(false);
    }
    if (outcome != EraseOutcome::Whole) {
        // Not sent, or not all of it: the link step has said so, and the model stays as it
        // was rather than claim an erase. When the controller did lose its macros, the group
        // is marked so that the next changes-only upload puts them back.
        restore();
        // Must follow restore(), which would otherwise overwrite the receiver macro flags set
        // here.
        if (outcome == EraseOutcome::Partly) markEraseGroupForResend();
        return false;
    }

    // Only the functions are replaced. The codes keep their values in the model and are marked as
    // changed, so they are due to be sent again.
    for (int i = 1; i <= 40; ++i) {
        M.Macro[i] = NoneStored;
        M.MacroChanged[i] = M.MacroCodeChanged[i] = true;
    }
    for (int i = 1; i <= 50; ++i) {
        M.ShortMacro[i] = NoneStored;
        M.ShortMacroChanged[i] = M.ShortMacroCodeChanged[i] = true;
    }
    // Each restriction becomes "123", which names all three ports.
    for (int i = 1; i <= 90; ++i) {
        M.PortToAllow[i] = QStringLiteral("123");
        M.PortToAllowChanged[i] = true;
    }
    // Unapplied edits go with the erase.
    CurrentMacro = CurrentPort = 1;
    // Comes after the model and both selectors are set, so the working copies and the single
    // combos start again from macro 1 and port 1.
    reloadAndShow();
    Q_EMIT onShowChanged();
    // The model now differs from the file on disk, so it counts as unsaved.
    M.DataSaved = false;
    if (serialPort().isOpen()) serialPort().close();
    MsgBox(QStringLiteral("All Macros have been erased, both in KVX and in the KD900. You should "
                          "save your dat file now to reflect these changes"),
           Buttons::OK, Icon::Critical, QStringLiteral("MACROS ERASED"));
    pendingEdit() = -1;
    return true;
}

} // namespace kvx
