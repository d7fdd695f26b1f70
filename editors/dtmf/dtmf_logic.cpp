/*
 * Describes the DTMF memories and their two timing parameters as a field table, and replaces the
 * base's check for the memories alone. Entering a memory that holds NONE STORED empties it; its
 * check puts that text back if nothing was typed, or else spaces out the keys, counts them and
 * tests them. The counter also follows typing and memories shown anew. warned_ carries the last
 * warning's memory and text from one check to the next, so an unchanged memory is not warned about
 * twice.
 */
#include "editors/dtmf/dtmf_logic.h"

#include "editors/common/terminator_checks.h"
#include "model/seams/interaction.h"
#include "model/tables/init_dtmf.h"
#include "model/text.h"

#include <QStringList>

namespace kvx {

namespace {

// Stands in the working copy for an empty memory. It is compared exactly, so its spelling and
// capitals matter.
const QString NoneStored = QStringLiteral("NONE STORED");

// Upper case lets typed letters match: " 12a " is stored as "12A", and "none stored" becomes the
// text that marks an empty memory.
QString storeKeys(const QString& text) {
    return AsciiUpper(TrimBlanks(text));
}

Field parameter(TextName name, SettingRef setting, Range range, int code, const char* what,
                FlagRef flag) {
    return {.name = name.str(),
            .setting = std::move(setting),
            .index = IndexMode::Single,
            .code = code,
            .emptyDefault = QStringLiteral("1"),
            .digitsOnly = true,
            .range = range,
            .message = QStringLiteral("DTMF Paramaters: ") + QString::fromLatin1(what) +
                       QStringLiteral(" is invalid.  Must be integer number between "),
            .title = fixedTitle(QStringLiteral("DTMF Paramters: ") + QString::fromLatin1(what)),
            .flag = std::move(flag)};
}

// The count is captured by value because the table keeps the function after this call has
// returned. The memory row has no range or digits-only rule; validateElement tests its keys
// instead.
QList<Field> dtmfFields(int memories) {
    using C = ChangeFlags;
    return {
        {.name = DTMFNames::DTMFSet.str(),
         .setting =
             settingOf(&ControllerSettings::DTMFMemory, "DTMF", [memories] { return memories; }),
         .code = DTMFLogic::DTMFMemoryCode,
         .transform = storeKeys,
         .emptyDefault = NoneStored,
         .message =
             QStringLiteral("Invalid DTMF String or DTMF String contains more characters than 10"),
         .title = numberedTitle(QStringLiteral("DTMF Memory ")),
         .flag = flagOf(&C::DTMFChanged)},
        parameter(DTMFNames::DTMFDurSet, KVX_SETTING(DTMFDur), range::DTMFDur,
                  DTMFLogic::DurationCode, "Duration", flagOf(&C::DTMFDurChanged)),
        parameter(DTMFNames::DTMFDelaySet, KVX_SETTING(DTMFDelay), range::DTMFDelay,
                  DTMFLogic::DelayCode, "Delay", flagOf(&C::DTMFDelayChanged)),
    };
}

} // namespace

// The base is initialised before the members, so the count is fetched by a second call rather than
// read from the member, which is not set yet. The kvx:: is needed because the member hides the
// function's name. findField needs the base's table in place.
DTMFLogic::DTMFLogic(QObject* parent)
    : EditorLogic(EditorId::DTMF, dtmfFields(kvx::DTMFMemoryCount()), parent),
      DTMFMemoryCount(kvx::DTMFMemoryCount()), memory_(findField(DTMFNames::DTMFSet, 1)) {}

// The count is stored before the signal, so a receiver that reads DigitCounter sees the new value.
void DTMFLogic::setDigitCounter(const QString& keys) {
    DigitCounter = CountDTMFKeys(keys);
    Q_EMIT digitCounterChanged();
}

// Memory 3 holding "12A" gives "3:12A", so the same keys in another memory count as a new warning.
QString DTMFLogic::warningKey(int element) const {
    return QString::number(element) + QLatin1Char(':') + working(memory_, element);
}

void DTMFLogic::changed(const Field& field, int element) {
    // Rows are told apart by address, so the caller must pass the table's own row and not a copy.
    if (&field != &this->field(memory_)) return;
    setDigitCounter(working(memory_, element));
    // The memory told of last, typed into again: its next check tells the warning afresh. Left
    // again as it was told, also once applied, it is not told twice.
    const QString memoryTag = QString::number(element) + QLatin1Char(':');
    // The colon in the tag keeps memory 1 from matching a warning for memory 10: "10:..." does not
    // start with "1:".
    if (warned_.startsWith(memoryTag) && warned_ != warningKey(element)) warned_.clear();
}

void DTMFLogic::shownAnew(const Field& field, int element) {
    // Memories past DTMFMemoryCount sit on switched-off pages: never on show.
    if (&field == &this->field(memory_) && element <= DTMFMemoryCount)
        setDigitCounter(working(memory_, element));
}

void DTMFLogic::DTMFSet_GotFocus(int i) {
    FocusedMemory = i;
    // Clears the text so that typing starts in an empty box. Left empty, the memory gets NONE
    // STORED back from validateElement.
    if (TrimBlanks(controlText(memory_, i)) == NoneStored) change(memory_, i, QString());
    setDigitCounter(controlText(memory_, i));
}

// Returning true accepts the memory. The empty and NONE STORED cases must come first, since
// neither is a key sequence to be tested.
bool DTMFLogic::validateElement(int f, int element) {
    if (f != memory_) return EditorLogic::validateElement(f, element);
    const auto refuse = [&](const QString& text) {
        return EditorLogic::refuse(f, element, text, titleFor(f, element));
    };
    if (working(f, element).isEmpty()) {
        change(f, element, NoneStored);
        return true;
    }
    if (working(f, element) == NoneStored) return true;

    const QString spaced = SpaceOutKeys(working(f, element));
    // Changed only when the box differs, so checking a memory that is already spaced out does not
    // count as another change.
    if (controlText(f, element) != spaced) change(f, element, spaced);
    setDigitCounter(spaced);
    if (IsInvalidDTMFSequence(spaced) != 0) return refuse(messageFor(f, element));

    // CheckTerminators can accept the keys and still have warned; a changed warned_ is the only
    // sign of that, so the old value is kept for comparison.
    const QString warnedBefore = warned_;
    const QString refusal = CheckTerminators(
        spaced, QStringLiteral("The DTMF string"),
        {QStringLiteral("Change the Terminator before trying to upload the new DTMF strings or "
                        "else change the DTMF strings")},
        QStringLiteral("DTMF Strings"), warningKey(element), warned_);
    if (!refusal.isEmpty()) return refuse(refusal);
    if (warned_ != warnedBefore) focusAfterWarning(f, element);
    return true;
}

void DTMFLogic::focusAfterWarning(int f, int element) {
    // The memory is accepted, yet the user is brought back to it. A press that caused the
    // check still moves the focus after it, so the focus is given back once more when that
    // press has been handled.
    Q_EMIT focusRequested(f, element);
    // Queued, so it runs once control is back in the event loop. With this object as context, the
    // call is dropped if the logic is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, f, element] { Q_EMIT focusRequested(f, element); }, Qt::QueuedConnection);
}

} // namespace kvx
