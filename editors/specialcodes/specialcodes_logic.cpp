/*
 * Edits the prefixes, autopatch settings, autodial numbers, toll restrictions and macro subset
 * through a field table, adding what a plain field cannot do. Autodial numbers share one box, with
 * CurrentAutoDialSlot choosing the slot; toll numbers live in the working copy and in a list whose
 * rows remember their slots; the macro subset is one text edited as two halves. On Apply,
 * checkBeforeApply and checkBeforeCopy can refuse. The second also notes whether the autopatch
 * numbers differ, which afterCopyBack needs once the copy has made both sides equal.
 */
#include "editors/specialcodes/specialcodes_logic.h"

#include "model/seams/interaction.h"
#include "model/tables/init_macros.h"
#include "model/text.h"
#include "model/validators.h"

#include <algorithm>

namespace kvx {

namespace {

using C = ChangeFlags;

// Gives checks and storage one form: " 12a " becomes "12A".
QString upperTrimmed(const QString& text) {
    return AsciiUpper(TrimBlanks(text));
}

// "NONE" exactly, or nothing at all, stands for no prefix ("0").
QString prefixOrNone(const QString& text) {
    // The counterpart of display(), which shows a stored "0" as "NONE"; leaving that word in the
    // box therefore gives "0" again.
    if (text == QLatin1String("NONE") || text.isEmpty()) return QStringLiteral("0");
    return upperTrimmed(text);
}

// Autodial and toll numbers are dialled by the controller: DTMF keys only (none: an empty slot).
bool dialsAsIs(QStringView number) {
    // One character outside the keypad set refuses the whole number: "5551234" passes and
    // "555-1234" does not.
    return std::all_of(number.begin(), number.end(), IsDTMFKeyChar);
}

const char* const DialKeysOnly = "invalid.  Must be DTMF characters only (0-9, A-D, *, #)";

QString autoDialMessage(int slot) {
    return QStringLiteral("Autopatch: Autodial Slot %1 Phone Number ").arg(slot) +
           QLatin1String(DialKeysOnly);
}

// `slot` 0: no slot is free for it.
QString tollMessage(int slot) {
    // With slot 7 the text starts "Toll Restrict: Slot 7 Number invalid."; with slot 0 it leaves
    // the slot out, since there is none to name.
    return (slot > 0 ? QStringLiteral("Toll Restrict: Slot %1 Number ").arg(slot)
                     : QStringLiteral("Toll Restrict: Number ")) +
           QLatin1String(DialKeysOnly);
}

const QString TollTitle = QStringLiteral("Toll Restrict");

// The macro subset depends on this width: its text is split by taking two characters from each
// end, so macro 5 must be joined as "05".
QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A box of DTMF keys, stored in capitals; "0" passes as "no prefix" where allowed.
Field keysField(TextName name, SettingRef setting, int code, KeyCount keys,
                const char* messageStart, const char* title, FlagRef flag,
                bool zeroIsNone = false) {
    // The validator outlives this call and therefore captures the key limits and the flag by
    // value. The message start ends in "between ", and the two limits are appended here.
    return {.name = name.str(),
            .setting = std::move(setting),
            .index = IndexMode::Single,
            .code = code,
            .transform = zeroIsNone ? prefixOrNone : upperTrimmed,
            .validator =
                [keys, zeroIsNone](const EditorLogic&, const QString& value, int) {
                    // Must precede the length check, which would otherwise judge "0" as a one-key
                    // prefix.
                    if (zeroIsNone && value == QLatin1String("0")) return Success;
                    return IsInvalidDTMFString(value, keys);
                },
            .message = QString::fromLatin1(messageStart) + QString::number(keys.min) +
                       QStringLiteral(" and ") + QString::number(keys.max) +
                       QStringLiteral(" DTMF characters"),
            .title = fixedTitle(QString::fromLatin1(title)),
            .flag = std::move(flag)};
}

// A decimal box; no box of this window is digits-only and none turns empty into "0".
Field numberField(TextName name, SettingRef setting, int code, Range range,
                  const char* messageStart, const char* title, FlagRef flag) {
    // Hands over a range in place of a validator. Unlike keysField, it does not append the limits
    // to the message, which ends in "between " at this point.
    return {.name = name.str(),
            .setting = std::move(setting),
            .index = IndexMode::Single,
            .code = code,
            .range = range,
            .message = QString::fromLatin1(messageStart),
            .title = fixedTitle(QString::fromLatin1(title)),
            .flag = std::move(flag)};
}

// The kind comes from the type of the name, so a combo name yields a combo field and a check name
// a check field, with no separate argument that could disagree.
template <FieldKind K>
Field choice(FieldName<K> name, SettingRef setting, FlagRef flag,
             ChoiceFormat format = ChoiceFormat::Decimal) {
    return {.name = name.str(),
            .kind = K,
            .setting = std::move(setting),
            .index = IndexMode::Single,
            .flag = std::move(flag),
            .format = format};
}

} // namespace

// AutoDialNumberSet is the only field with an element on show. The toll setting appears twice: as
// a value field that holds the slots, and as an entry box whose text reaches a slot only through
// TollAdd_Click. The three DTMF regenerate fields share one change flag.
QList<Field> SpecialCodesLogic::specialCodesFields() {
    using S = SpecialCodesLogic;
    return {
        keysField(SpecialCodesNames::DTMFRegenPrefixSet, KVX_SETTING(DTMFRegenPrefix),
                  S::DTMFRegenPrefixCode, range::DTMFRegenPrefix,
                  "User DTMF Regenerate: User DTMF Prefix invalid.  Must be between ",
                  "User DTMF Prefix", flagOf(&C::DTMFRegenChanged)),
        choice(SpecialCodesNames::DTMFPortSet, KVX_SETTING(DTMFPort), flagOf(&C::DTMFRegenChanged)),
        choice(SpecialCodesNames::DTMFSpeechSet, KVX_SETTING(DTMFSpeech),
               flagOf(&C::DTMFRegenChanged), ChoiceFormat::TwoDigits),
        keysField(SpecialCodesNames::APPrefixSet, KVX_SETTING(APPrefix), S::APPrefixCode,
                  range::APPrefix, "Autopatch: Prefix invalid.  Must be between ",
                  "Autopatch Prefix", flagOf(&C::APPrefixChanged)),
        keysField(SpecialCodesNames::AnswerCodeSet, KVX_SETTING(AnswerCode), S::AnswerCodeCode,
                  range::AnswerCode, "Autopatch: Answer Code invalid.  Must be between ",
                  "Answer Code", flagOf(&C::AnswerCodeChanged)),
        numberField(SpecialCodesNames::RingNumberSet, KVX_SETTING(RingNumber), S::RingNumberCode,
                    range::RingNumber,
                    "Autopatch: Number Of Rings To Answer invalid.  Must be between ",
                    "Ring Numbers", flagOf(&C::RingNumberChanged)),
        numberField(SpecialCodesNames::APTimeOutSet, KVX_SETTING(APTimeOut), S::APTimeOutCode,
                    range::APTimeOut, "Autopatch: Timeout invalid.  Must be between ", "AP Timeout",
                    flagOf(&C::APTimeOutChanged)),
        choice(SpecialCodesNames::EnablePatchSet, KVX_SETTING(EnablePatch),
               flagOf(&C::EnablePatchChanged)),
        choice(SpecialCodesNames::PatchMuteSet, KVX_SETTING(PatchMute),
               flagOf(&C::PatchMuteChanged)),
        // The phone number of the slot on show, in capitals, DTMF keys only.
        {.name = SpecialCodesNames::AutoDialNumberSet.str(),
         .setting = KVX_SETTING(AutoDial),
         .index = IndexMode::OnShow,
         .code = S::AutoDialNumberCode,
         .transform = upperTrimmed,
         .validator = [](const EditorLogic&, const QString& number,
                         int) { return dialsAsIs(number) ? Success : Failure; },
         .messageFor = autoDialMessage,
         .title = numberedTitle(QStringLiteral("Autodial Slot ")),
         .flag = flagOf(&C::AutoDialChanged)},
        {.name = SpecialCodesNames::TollRestrict.str(),
         .kind = FieldKind::Value,
         .setting = KVX_SETTING(TollRestrict),
         .index = IndexMode::Single,
         .flag = flagOf(&C::TollRestrictChanged)},
        // The number the Add button puts into the first free toll slot.
        {.name = SpecialCodesNames::TollRestrictSet.str(),
         .setting = KVX_SETTING(TollRestrict),
         .index = IndexMode::Single,
         .code = S::TollRestrictEntryCode,
         .entry = true,
         .flag = flagOf(&C::TollRestrictChanged)},
        keysField(SpecialCodesNames::DTMFTestPrefixSet, KVX_SETTING(DTMFTestPrefix),
                  S::DTMFTestPrefixCode, range::DTMFTestPrefix,
                  "DTMF Pad Test: Prefix invalid.  Must be between ", "DTMF Pad Test",
                  flagOf(&C::DTMFTestPrefixChanged)),
        keysField(SpecialCodesNames::PreAccessSet, KVX_SETTING(PreAccessPrefix), S::PreAccessCode,
                  range::PreAccessPrefix, "Pre Access Code invalid.  Must be between ",
                  "Pre Access Code", flagOf(&C::PreAccessPrefixChanged), true),
        keysField(SpecialCodesNames::PreProgramSet, KVX_SETTING(PreProgramPrefix),
                  S::PreProgramCode, range::PreProgramPrefix,
                  "Pre Program Prefix invalid.  Must be between ", "Pre Program Prefix",
                  flagOf(&C::PreProgramPrefixChanged), true),
        {.name = SpecialCodesNames::MacroSubset.str(),
         .kind = FieldKind::Value,
         .setting = KVX_SETTING(MacroSubset),
         .index = IndexMode::Single,
         .flag = flagOf(&C::MacroSubsetChanged)},
        choice(SpecialCodesNames::MacroSubsetEnable, KVX_SETTING(MacroSubsetEnable),
               flagOf(&C::MacroSubsetEnableChanged)),
        // Option pairs, coloured as their frames: FirstDigitSet "1" / SecondDigitSet "2",
        // CompassSet "1" / DegreesSet "0".
        choice(SpecialCodesNames::DTMF_Mute_Select_Frame, KVX_SETTING(DTMFMuteDigitSelect),
               flagOf(&C::DTMFMuteDigitSelectChanged)),
        choice(SpecialCodesNames::WindDirection_Select_Frame, KVX_SETTING(WindDirectionSelect),
               flagOf(&C::WindDirectionSelectChanged)),
        choice(SpecialCodesNames::DR1ModeSelect, KVX_SETTING(DR1Select),
               flagOf(&C::DR1SelectChanged)),
    };
}

// Looks up once the fields that the methods below treat specially; the indices refer to the table
// just passed to the base.
SpecialCodesLogic::SpecialCodesLogic(QObject* parent)
    : EditorLogic(EditorId::SpecialCodes, specialCodesFields(), parent),
      autoDial_(fieldNamed(SpecialCodesNames::AutoDialNumberSet)),
      tollRestrict_(fieldNamed(SpecialCodesNames::TollRestrict)),
      tollEntry_(fieldNamed(SpecialCodesNames::TollRestrictSet)),
      macroSubset_(fieldNamed(SpecialCodesNames::MacroSubset)),
      dtmfPort_(fieldNamed(SpecialCodesNames::DTMFPortSet)) {}

int SpecialCodesLogic::fieldNamed(EditorName name) const {
    return findField(name);
}

void SpecialCodesLogic::loadWorkingCopy() {
    EditorLogic::loadWorkingCopy();
    // Trimming turns a slot of nothing but blanks into an empty one, which firstFreeTollSlot can
    // then hand out.
    for (int slot = 1; slot <= field(tollRestrict_).setting.size; ++slot)
        work(tollRestrict_, slot) = TrimBlanks(working(tollRestrict_, slot));
    // "0140" splits into start "01" and end "40". The halves are kept apart so that either can be
    // chosen without losing the other.
    const QString subset = working(macroSubset_, 1);
    MacroSubsetStart = subset.left(2);
    MacroSubsetEnd = subset.right(2);
}

void SpecialCodesLogic::display() {
    // Set before the base display, which asks elementOnShow for the autodial slot.
    CurrentAutoDialSlot = 1;
    EditorLogic::display();
    for (TextName name : {SpecialCodesNames::PreAccessSet, SpecialCodesNames::PreProgramSet}) {
        const int f = fieldNamed(name);
        // Changes the text in the box only; the working copy keeps "0".
        if (working(f, 1) == QLatin1String("0")) setControlText(f, 0, QStringLiteral("NONE"));
    }
    const int answer = fieldNamed(SpecialCodesNames::AnswerCodeSet);
    setControlText(answer, 0, TrimBlanks(working(answer, 1)));

    tollList_.clear();
    for (int slot = 1; slot <= field(tollRestrict_).setting.size; ++slot) {
        const QString& number = M.TollRestrict[slot];
        if (number.isEmpty()) continue;
        // A row reads "007 | 5551234". The slot is stored beside the text because empty slots are
        // left out, so a row's position does not give its slot.
        tollList_.append({QStringLiteral("%1 | ").arg(slot, 3, 10, QLatin1Char('0')) +
                              working(tollRestrict_, slot),
                          slot});
    }
    // These colours belong to no field's own control, so they are reset here and announced through
    // extrasChanged.
    startRed_ = endRed_ = frame2Red_ = false;
    Q_EMIT extrasChanged();
}

int SpecialCodesLogic::elementOnShow(const Field&) const {
    return CurrentAutoDialSlot;
}

// Goes through the slot handler, so the range check, the box text and the colour are dealt with as
// for a choice by the user.
void SpecialCodesLogic::showElement(const Field&, int slot) {
    AutoDialSlotSet_Click(slot);
}

// Gives the lowest empty slot, or 0 when all are taken. It reads the working copy, so numbers
// added but not yet applied count as taken and deleted ones as free.
int SpecialCodesLogic::firstFreeTollSlot() const {
    for (int slot = 1; slot <= field(tollRestrict_).setting.size; ++slot)
        if (working(tollRestrict_, slot).isEmpty()) return slot;
    return 0;
}

bool SpecialCodesLogic::validateElement(int f, int element) {
    if (f != tollEntry_) return EditorLogic::validateElement(f, element);
    // The entry box is judged by its own text, because the toll setting behind it holds the slots
    // and not what is being typed. An empty box passes.
    if (dialsAsIs(upperTrimmed(controlText(f, 0)))) return true;
    return refuse(f, 1, tollMessage(firstFreeTollSlot()), TollTitle);
}

void SpecialCodesLogic::changed(const Field& f, int element) {
    // The fields are told apart by address, which works because `f` refers to an entry of the
    // table and not to a copy.
    if (&f == &field(autoDial_)) pendingEdit() = 0;
    // The port choice is compared as a number ("099" is port choice 99).
    if (&f == &field(dtmfPort_))
        setRed(dtmfPort_, 0,
               Val(working(dtmfPort_, element)) != Val(modelValue(dtmfPort_, element)));
}

void SpecialCodesLogic::AutoDialSlotSet_Click(int slot) {
    if (slot < 1 || slot > field(autoDial_).setting.size) return;
    // Set before the text changes, so that the change is stored in the new slot and not in the one
    // just left.
    CurrentAutoDialSlot = slot;
    const QString text = TrimBlanks(working(autoDial_, slot));
    // Two slots can hold the same number, or both be empty; then there is no text to change and
    // only the colour may need to.
    if (text != controlText(autoDial_, 0)) {
        change(autoDial_, 0, text); // as typing it, pending-edit word 0
    } else {
        // The box keeps its text, but its colour belongs to the slot now on show.
        setRed(autoDial_, 0, working(autoDial_, slot) != modelValue(autoDial_, slot));
    }
    Q_EMIT extrasChanged();
}

// Start "05" and end "12" become "0512". The order is not checked here, so a user may pass through
// a start above the end while choosing both; checkBeforeCopy refuses it if it is still so on
// Apply.
void SpecialCodesLogic::joinMacroSubset() {
    work(macroSubset_, 1) = MacroSubsetStart + MacroSubsetEnd;
    pendingEdit() = 0;
    Q_EMIT extrasChanged();
}

void SpecialCodesLogic::cboMacroSubsetStart_Click(int macro) {
    MacroSubsetStart = twoDigits(macro);
    // Each half is compared with its own half of the model: with "0140" stored, choosing start 5
    // marks the start alone.
    startRed_ = MacroSubsetStart != M.MacroSubset.left(2);
    joinMacroSubset();
}

void SpecialCodesLogic::cboMacroSubsetEnd_Click(int macro) {
    MacroSubsetEnd = twoDigits(macro);
    endRed_ = MacroSubsetEnd != M.MacroSubset.right(2);
    joinMacroSubset();
}

// Checks the number before the free space, so a mistyped number is reported as such even when the
// list is full. Returns true only when the number was put into a slot.
bool SpecialCodesLogic::TollAdd_Click(const QString& boxText) {
    // In capitals, as the autodial box stores its numbers.
    const QString number = upperTrimmed(boxText);
    // Blank input is ignored without a message.
    if (number.isEmpty()) return false;
    const int slot = firstFreeTollSlot();
    if (!dialsAsIs(number)) return refuse(tollEntry_, 1, tollMessage(slot), TollTitle);
    if (slot == 0) {
        MsgBox(QStringLiteral("You have used all 100 of your Toll Restrictions (Blacklist).  You "
                              "cannot enter additional restrictions until you delete one or more "
                              "existing restrictions\r\n\r\nToll restriction was NOT added"),
               Buttons::OK, Icon::Exclamation, TollTitle);
        Q_EMIT focusOn(Focus::TollRestrictSet);
        return false;
    }
    // The new row goes at the end even when it fills a gap: after slot 3 is deleted, "003 | ..."
    // stands last until the next display lists the slots in order again.
    tollList_.append({QStringLiteral("%1 | ").arg(slot, 3, 10, QLatin1Char('0')) + number, slot});
    work(tollRestrict_, slot) = number;
    frame2Red_ = number != M.TollRestrict[slot];
    pendingEdit() = 0;
    Q_EMIT extrasChanged();
    // Sends the focus back to the box, ready for another number.
    Q_EMIT focusOn(Focus::TollRestrictSet);
    return true;
}

// `row` is a position in the list and not a slot; a value outside the list, such as -1, counts as
// no selection.
void SpecialCodesLogic::TollDelete_Click(int row) {
    if (row < 0 || row >= tollList_.size()) {
        MsgBox(QStringLiteral("Nothing was selected for delete"), Buttons::OK, Icon::Exclamation,
               TollTitle);
        Q_EMIT focusOn(Focus::TollRestrictList);
        return;
    }
    // With rows for slots 1, 4 and 9, deleting row 1 empties slot 4. The other numbers keep their
    // slots, and the gap is open to the next Add.
    const int slot = tollList_.takeAt(row).slot;
    work(tollRestrict_, slot).clear();
    frame2Red_ = true;
    pendingEdit() = 0;
    Q_EMIT extrasChanged();
}

// A toll number reaches the working copy only through Add, which checks it; one the file held
// with blanks around it is taken trimmed and so counts as changed.
bool SpecialCodesLogic::checkBeforeApply() {
    for (int slot = 1; slot <= field(tollRestrict_).setting.size; ++slot) {
        const QString number = working(tollRestrict_, slot);
        // A number equal to the model's is passed unchecked, so one that was already stored does
        // not block Apply for the rest of the window.
        if (number == modelValue(tollRestrict_, slot) || dialsAsIs(number)) continue;
        Q_EMIT focusOn(Focus::TollRestrictList);
        MsgBox(tollMessage(slot), Buttons::OK, Icon::Exclamation, TollTitle);
        // Asked for again because the message box takes the focus while it is open.
        Q_EMIT focusOn(Focus::TollRestrictList);
        return false;
    }
    return true;
}

bool SpecialCodesLogic::checkBeforeCopy() {
    // Checks the joined text, where a start above the end can be seen: "4001" is refused and
    // "0140" is in order.
    if (IsInvalidMacroRange(working(macroSubset_, 1)) != Success) {
        MsgBox(QStringLiteral("Start and End must be valid macro numbers and Start must be less "
                              "than or equal to End"),
               Buttons::OK, Icon::Exclamation, QStringLiteral("Macro Subset"));
        Q_EMIT focusOn(Focus::MacroSubsetStart);
        return false;
    }
    // Worked out afresh on each Apply, and at this point because the working copy and the model
    // can still be told apart.
    autopatchDiffers_ = false;
    for (int f : {autoDial_, tollRestrict_})
        for (int i = 1; i <= field(f).setting.size; ++i)
            if (working(f, i) != modelValue(f, i)) autopatchDiffers_ = true;
    return true;
}

// Sets AutopatchEdited and clears DataSaved, but never the reverse, so marks left by earlier edits
// stay.
void SpecialCodesLogic::afterCopyBack() {
    if (autopatchDiffers_) M.AutopatchEdited = true;
    // The autodial and toll flags are not in this list; changes to those numbers count through
    // AutopatchEdited.
    const bool flagWaits =
        M.DTMFRegenChanged || M.APPrefixChanged || M.AnswerCodeChanged || M.RingNumberChanged ||
        M.APTimeOutChanged || M.EnablePatchChanged || M.PatchMuteChanged ||
        M.DTMFTestPrefixChanged || M.PreAccessPrefixChanged || M.PreProgramPrefixChanged ||
        M.MacroSubsetChanged || M.MacroSubsetEnableChanged || M.DTMFMuteDigitSelectChanged ||
        M.WindDirectionSelectChanged || M.DR1SelectChanged;
    if (M.AutopatchEdited || flagWaits) M.DataSaved = false;
}

} // namespace kvx
