// Key checks of the identification, access-code, user DTMF regenerate, autopatch and
// single-value special-code sections, and the conversion marker.

#include "model/key_registry.h"
#include "model/seams/interaction.h"
#include "model/tables/init_ids.h"
#include "model/tables/init_macros.h"
#include "model/text.h"
#include "model/validators.h"
#include "storage/factory_codes.h"
#include "storage/load_sections.h"

#include <algorithm>

namespace kvx::load {

namespace {

// For steps that read or write the file themselves; the rows here take their section from the
// registry.
const QString UnlockSection = QStringLiteral("Unlock");

// ---- Identification -------------------------------------------------------------------------

KeyCheck VoiceID(const char* stem, const char* item) {
    // The pre-steps run in this order before the validator, so a voice ID in lower case is put in
    // capitals without a log entry. Only a text that still fails is logged and replaced by the
    // default.
    return KeyCheck{.stem = stem,
                    .pre = {UpperCase(), Apply(NormalizeWordList)},
                    .fails = Validator(IsInvalidVoiceID),
                    .fallback = "K D NINE HUNDRED",
                    .item = item};
}

// CW characters keep their case: the CW table matches either.
KeyCheck CWID(const char* stem, const char* item) {
    return KeyCheck{.stem = stem,
                    .pre = {Apply(NormalizeWordList)},
                    .fails = Validator(IsInvalidCWID),
                    .fallback = "K D 9 0 0",
                    .item = item};
}

// There is no pre-step, so a missing key reaches the look-up as "" and, like any other code, is
// replaced by "0" if the look-up answers -1.
KeyCheck IDExtras(const char* stem, const char* item) {
    return KeyCheck{.stem = stem, .fails = Lookup(FindIDExtrasCode), .fallback = "0", .item = item};
}

// A second CW tone of 0 turns it off.
bool BadSecondTone(const QString& v, Range range) {
    // Both tests must refuse the value. Where the declared range starts above 0, "0" fails the
    // first test but passes the second and is accepted; a value that is neither 0 nor in the range
    // fails both and is defaulted.
    return IsInvalidNumber(v, range) != 0 && IsInvalidNumber(v, 0, 0) != 0;
}

// Runs three times, and "%1" in an item becomes the port. A CWSpeed outside its declared range at
// port 2 is logged as "IDs: Port 2: CW Speed not valid -- DAT item: " plus the key name, and "20"
// is stored. No row here has a flag, so a default in this block shows only in the log and the
// model.
const KeyBlock Identification{Times(3),
                              {
                                  VoiceID("VoiceID1", "IDs: Port %1: Voice ID 1"),
                                  VoiceID("VoiceID2", "IDs: Port %1: Voice ID 2"),
                                  VoiceID("VoiceID3", "IDs: Port %1: Voice ID 3"),
                                  CWID("CWID1", "IDs: Port %1: CW ID 1"),
                                  CWID("CWID2", "IDs: Port %1: CW ID 2"),
                                  KeyCheck{.stem = "CWSpeed",
                                           .fails = Number(),
                                           .fallback = "20",
                                           .item = "IDs: Port %1: CW Speed"},
                                  KeyCheck{.stem = "CWTone1",
                                           .fails = Number(),
                                           .fallback = "500",
                                           .item = "IDs: Port %1: CW Tone 1"},
                                  KeyCheck{.stem = "CWTone2",
                                           .fails = Check::ofRange(BadSecondTone),
                                           .fallback = "500",
                                           .item = "IDs: Port %1: CW Tone 2"},
                                  KeyCheck{.stem = "SpeechEnable",
                                           .fails = IsFlag(),
                                           .fallback = "1",
                                           .item = "IDs: Port %1: Speech IDs"},
                                  KeyCheck{.stem = "ConstantID",
                                           .fails = IsFlag(),
                                           .fallback = "0",
                                           .item = "IDs: Port %1: ConstantID"},
                                  IDExtras("ID1Extras", "IDs: Port %1: ID Extras ID1"),
                                  IDExtras("ID2Extras", "IDs: Port %1: ID Extras ID2"),
                                  IDExtras("ID3Extras", "IDs: Port %1: ID Extras ID3"),
                              }};

// ---- Access codes ---------------------------------------------------------------------------
//
// The codes are read by plain rows; their checks are steps of their own because error.log
// never shows an access code in the clear. A current code that fails falls back on its factory
// value and is announced in a box; a pending new code (empty: none) must follow the rules of
// the access-code dialog, and one that does not is dropped rather than sent some day.

constexpr const char* AccessItem = "Special Codes/Autopatch: Unlock/Lock/Terminator: ";
// The last log line for a pending code, whose default is no code at all; it holds nothing that
// needs masking.
const QString DroppedLine = QStringLiteral("Value has been defaulted to '' (NONE)");

QString AccessItemText(const QString& what) {
    return QLatin1String(AccessItem) + what;
}

// Masks the received value only. The other two lines are logged as given, so a caller that puts a
// code in line3 must mask it first, as CheckAccessCode does.
void LogMaskedFinding(const QString& line1, const QString& received, const QString& line3) {
    LogFinding(line1, QStringLiteral("Value received is '") + MaskedCode(received) + u'\'', line3);
}

// The code parameter is the name of the code, such as "Lock Code", not its digits; the box shows
// neither the bad value nor the factory one.
void ShowInvalidCodeBox(const QString& first, const QString& code, const QString& title) {
    MsgBox(first + CrLf + CrLf + QStringLiteral("If that is not the ") + code +
               QStringLiteral(", you must correct the ") + code +
               QStringLiteral(" data before you can upload any other changes to the controller"),
           Buttons::OK, Icon::Critical, title);
}

// Describes one access code as data, so that CheckAccessCode can treat lock, terminator and port
// unlock codes alike. A null factory is what marks a code as pending.
struct AccessCode {
    KeyStem stem;
    QString (*item)(int index);
    // Current codes only: the factory value and the box that announces its use.
    QString (*factory)(const FactoryCodes& codes, int index) = nullptr;
    // Set this together with factory: CheckAccessCode calls it without a null test once a current
    // code has been replaced.
    void (*announce)(int index) = nullptr;

    // Returns a reference into the model, so assigning to it changes the setting. A key that is no
    // array is taken as element 1 whatever the index.
    QString& value(int index) const {
        const DatabaseKey& key = stem.key();
        return key.value(key.array ? index : 1);
    }
    // Follows the same element rule as value(), so the log names the key whose value was judged.
    QString keyName(int index) const {
        const DatabaseKey& key = stem.key();
        return key.keyName(key.array ? index : 1);
    }
};

// The check of a code already read into the model.
void CheckAccessCode(const AccessCode& code, int index) {
    QString& stored = code.value(index);
    // Decides what an empty code means: a pending one is simply absent and passes, while an empty
    // current code still has to pass the DTMF test.
    const bool pending = code.factory == nullptr;
    if ((pending && stored.isEmpty()) ||
        IsInvalidDTMFString(stored, code.stem.key().declaredKeys()) == 0)
        return;
    const QString line1 = code.item(index) + QLatin1String(NotValid) + code.keyName(index);
    // A copy, because stored refers to the model and is cleared or replaced before the entry is
    // written.
    const QString received = stored;
    if (pending) {
        stored.clear();
        LogMaskedFinding(line1, received, DroppedLine);
        return;
    }
    // The factory codes are read only when a current code has failed, not on every load.
    stored = code.factory(ReadFactoryCodes(), index);
    LogMaskedFinding(line1, received,
                     QStringLiteral("Value has been defaulted to ") + MaskedCode(stored));
    // Comes last, so the replacement is in the model and in the log before the box appears.
    code.announce(index);
}

// Every access code is read upper-cased, then checked.
std::vector<Step> AccessCodeSteps(const AccessCode& code) {
    // The row has no check, so LoadContext::check() stores the capitals and logs nothing. The step
    // after it judges the value now in the model, so the two must stay in this order. The step
    // holds its own copy of the AccessCode and does not depend on the lifetime of the argument.
    return {KeyCheck{.stem = code.stem, .pre = {UpperCase()}},
            CustomStep{code.stem.name(),
                       [code](LoadContext&, int index) { CheckAccessCode(code, index); }}};
}

// Ports count from 1 but the factory list from 0, hence p - 1: port 1 takes portUnlock[0]. This
// constant, like the other access codes below, must be defined before the block that copies it,
// since globals of one source file are initialised in the order they are written.
const AccessCode CurrentPortUnlockCode{
    .stem = "CurrentPortUnlock",
    .item = [](int p) { return AccessItemText(QStringLiteral("Port %1").arg(p)); },
    .factory = [](const FactoryCodes& f, int p) { return f.portUnlock[p - 1]; },
    .announce =
        [](int p) {
            ShowInvalidCodeBox(
                QStringLiteral("The DAT file does not have a valid Unlock Code for Port %1 and "
                               "will use the factory default unlock code as specified in the "
                               "KD900 Operations Manual")
                    .arg(p),
                QStringLiteral("Unlock Code"), QStringLiteral("INVALID UNLOCK CODE"));
        },
};
// Has neither factory nor announce and is therefore pending: a bad new code for port 2 is emptied
// and logged, with no box.
const AccessCode NewPortUnlockCode{
    .stem = "NewPortUnlock",
    .item = [](int p) { return AccessItemText(QStringLiteral("New Port %1").arg(p)); },
};
// There is one lock code for all ports, so the functions ignore the index they are given.
const AccessCode LockCode{
    .stem = "Lock",
    .item = [](int) { return AccessItemText(QStringLiteral("Lock")); },
    .factory = [](const FactoryCodes& f, int) { return f.lock; },
    .announce =
        [](int) {
            ShowInvalidCodeBox(
                QStringLiteral("The DAT file does not have a valid Lock Code and will use the "
                               "factory default lock code as specified in the KD900 Operations "
                               "Manual"),
                QStringLiteral("Lock Code"), QStringLiteral("INVALID LOCK CODE"));
        },
};
// Pending like the new port codes: a bad value is cleared, and the current lock code is left as it
// is.
const AccessCode NewLockCode{
    .stem = "NewLock",
    .item = [](int) { return AccessItemText(QStringLiteral("New Lock")); },
};
// Takes the same path as the lock code. How many DTMF keys it may have comes from what the
// Terminator setting declares.
const AccessCode TerminatorCode{
    .stem = "Terminator",
    .item = [](int) { return AccessItemText(QStringLiteral("Terminator")); },
    .factory = [](const FactoryCodes& f, int) { return f.terminator; },
    .announce =
        [](int) {
            ShowInvalidCodeBox(
                QStringLiteral("The DAT file does not have a valid Terminator Code and will use "
                               "the factory default terminator code as specified in the KD900 "
                               "Operations Manual"),
                QStringLiteral("Terminator Code"), QStringLiteral("INVALID TERMINATOR CODE"));
        },
};
// A value that passes its own DTMF test can still be dropped afterwards by
// DropConflictingPendingCodes, which compares it with the other codes.
const AccessCode NewTerminatorCode{
    .stem = "NewTerminator",
    .item = [](int) { return AccessItemText(QStringLiteral("New Terminator")); },
};

QString Effective(const QString& pending, const QString& current) {
    // The code that counts once pending changes are applied: a pending "A5" wins over a current
    // "12", and with nothing pending "12" stays.
    return pending.isEmpty() ? current : pending;
}

// The terminator may not occur inside an unlock or lock code, as the access-code dialog
// demands before it sends. A pending terminator that would fall inside the codes in force is
// dropped first; then any pending unlock or lock code holding the terminator is.
void DropConflictingPendingCodes(LoadContext&, int) {
    const auto contains = [](const QString& code, const QString& terminator) {
        // QString::contains() is true for an empty search text, so without the first test an empty
        // terminator would seem to be inside every code.
        return !terminator.isEmpty() && code.contains(terminator);
    };
    if (!M.NewTerminator.isEmpty()) {
        // Compared with the codes as they would stand after the change. With Lock "A5B", no
        // NewLock and NewTerminator "5", the new terminator is inside and is dropped; the current
        // lock code is not touched.
        bool inside = contains(Effective(M.NewLock, M.Lock), M.NewTerminator);
        // The model's port arrays are used from index 1, unlike the factory list.
        for (int p = 1; p <= 3; ++p)
            inside = inside || contains(Effective(M.NewPortUnlock[p], M.CurrentPortUnlock[p]),
                                        M.NewTerminator);
        if (inside) {
            // Copied before the clear, so that the entry can still quote the value in masked form.
            const QString received = M.NewTerminator;
            M.NewTerminator.clear();
            LogMaskedFinding(AccessItemText(QStringLiteral("New Terminator")) +
                                 QStringLiteral(" is part of an Unlock or Lock Code -- DAT item: "
                                                "NewTerminator"),
                             received, DroppedLine);
        }
    }
    // Must come after the drop above, or pending codes would be judged by a terminator that is
    // already gone. With Terminator "D", NewTerminator "5" and NewLock "A5B", the first part
    // clears "5"; the lock is then tested against "D" and stays.
    const QString terminator = Effective(M.NewTerminator, M.Terminator);
    // Clears the field passed by reference. It is called for pending codes only, so a current code
    // that holds the terminator is left alone here.
    const auto dropIfHolding = [&](QString& pending, const QString& item, const QString& key) {
        if (pending.isEmpty() || !contains(pending, terminator)) return;
        const QString received = pending;
        pending.clear();
        LogMaskedFinding(AccessItemText(item) +
                             QStringLiteral(" contains the Terminator Digit -- DAT item: ") + key,
                         received, DroppedLine);
    };
    for (int p = 1; p <= 3; ++p)
        dropIfHolding(M.NewPortUnlock[p], QStringLiteral("New Port %1").arg(p),
                      NewPortUnlockCode.keyName(p));
    dropIfHolding(M.NewLock, QStringLiteral("New Lock"), QStringLiteral("NewLock"));
}

void CheckLockAgainstTerminator(LoadContext&, int) {
    // Compares the current codes in full, after their own checks, so factory values put in by
    // those checks are compared too. A terminator that is only part of the lock code does not
    // count here.
    if (M.Lock != M.Terminator) return;
    MsgBox(QStringLiteral("ERROR! Your Current Lock Code and Current Terminator Digit are the "
                          "same. This is not allowed! You must change one or the other before "
                          "you proceed further"),
           Buttons::OK, Icon::None, QStringLiteral("Error!"));
    // Both codes stay as they are; the flag is what records the clash after the box is closed.
    M.LockEqualsTerminator = true;
}

// The order of the parts is the order in which the steps run. They are copied because the elements
// of an initializer_list are const and cannot be moved from.
std::vector<Step> Concat(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const std::vector<Step>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// ---- User DTMF regenerate -------------------------------------------------------------------

const FlagRef RegenChanged = FlagOf(&SettingsModel::DTMFRegenChanged);
constexpr const char* RegenPrefixItem =
    "Special Codes/Autopatch: User DTMF Regenerate: User DTMF Prefix";
// Shared by the row and by the path for the old key, so both fall back on the same prefix.
constexpr const char* RegenPrefixDefault = "12345";

// Kept outside the AccessCodes block because LoadDTMFRegenPrefix decides whether the row runs; the
// block holds only that step.
const KeyCheck RegenPrefixRow{.stem = "DTMFRegenPrefix",
                              .pre = {UpperCase()},
                              .fails = Dtmf(),
                              .fallback = RegenPrefixDefault,
                              .item = RegenPrefixItem,
                              .flag = RegenChanged};

// Older databases kept the prefix as "CommandPrefix"; it moves to its own key in the file.
void LoadDTMFRegenPrefix(LoadContext& load, int) {
    const QString key = QStringLiteral("DTMFRegenPrefix");
    // A prefix under the new key wins, and the old key is then neither read nor removed. The word
    // "Default" reads as "", so it leads to the old key just as a missing entry does.
    if (!load.read(UnlockSection, key).isEmpty()) {
        load.check(RegenPrefixRow, 1);
        return;
    }
    const QString legacyKey = QStringLiteral("CommandPrefix");
    M.DTMFRegenPrefix = AsciiUpper(load.read(UnlockSection, legacyKey));
    // With neither key present nothing is written, and the empty prefix goes on to the check
    // below. Otherwise the move happens before the check, so the file receives the old prefix in
    // capitals even if the model ends up with the default.
    if (!M.DTMFRegenPrefix.isEmpty()) {
        // Each call changes the document in memory and then saves the whole file, so one move
        // makes two saves; if they fail, the user is told once.
        load.writeBack(UnlockSection, legacyKey, std::nullopt);
        load.writeBack(UnlockSection, key, M.DTMFRegenPrefix);
    }
    // Borrows the row's own test and declared key count, so a prefix from the old key is held to
    // the same rule as one from the new key.
    if (!RegenPrefixRow.fails.fails(RegenPrefixRow.stem.key(), M.DTMFRegenPrefix, 1)) return;
    const QString received = M.DTMFRegenPrefix;
    M.DTMFRegenPrefix = QLatin1String(RegenPrefixDefault);
    // Written by hand instead of through check(), because the entry has to name the old key, where
    // the value was found.
    LogFinding(QLatin1String(RegenPrefixItem) + QLatin1String(NotValid) + legacyKey,
               QStringLiteral("Value received is '") + received + u'\'',
               QStringLiteral("Value has been defaulted to ") + M.DTMFRegenPrefix);
    // The index means nothing to this flag; the 1 only satisfies the signature.
    RegenChanged(1) = true;
}

// The second text has no "%1", so it is logged as it stands. The DTMFSpeech row stores "0" as its
// default, and its TwoDigits post-step then turns that into "00", since it runs after a failure
// too.
constexpr Wording NoSpeechMacroForm{"Value received is '%1'",
                                    "Value has been defaulted to '0' (NONE)"};

// An empty count means one pass with index 1. The conflict step must follow the rows that load the
// lock and terminator codes, both current and pending, and the equality test needs both current
// codes checked. DTMFRegenPrefix is named a second time as the key its step loads, because no row
// of the block reads it.
const KeyBlock AccessCodes{
    {},
    Concat({
        AccessCodeSteps(LockCode),
        AccessCodeSteps(NewLockCode),
        AccessCodeSteps(TerminatorCode),
        AccessCodeSteps(NewTerminatorCode),
        {CustomStep{"PendingTerminatorConflicts", DropConflictingPendingCodes},
         CustomStep{"LockEqualsTerminator", CheckLockAgainstTerminator},
         CustomStep{"DTMFRegenPrefix", LoadDTMFRegenPrefix, "DTMFRegenPrefix"},
         KeyCheck{.stem = "DTMFPort",
                  .fails = [](const QString& v, int) { return FindPortChoice(v, 3) == -1; },
                  .fallback = "1",
                  .item = "Special Codes/Autopatch: User DTMF Regenerate: Send To Port",
                  .flag = RegenChanged},
         KeyCheck{.stem = "DTMFSpeech",
                  .fails = Number(),
                  .fallback = "0",
                  .item = "Special Codes/Autopatch: User DTMF Regenerate: Macro To Use",
                  .wording = NoSpeechMacroForm,
                  .flag = RegenChanged,
                  .post = Post::TwoDigits}},
    })};

// For each port the current code is loaded and checked, then the pending one, before the next port
// begins.
const KeyBlock PortUnlockCodes{
    Times(3), Concat({AccessCodeSteps(CurrentPortUnlockCode), AccessCodeSteps(NewPortUnlockCode)})};

// ---- Autopatch and the single-value special codes -------------------------------------------

const FlagRef Edited = FlagOf(&SettingsModel::AutopatchEdited);

// The unused index makes it fit IndexedText. Passing the function rather than a text puts off
// reading the factory codes until a default is needed, instead of when the row is built.
QString FactoryAnswerCode(int) {
    return ReadFactoryCodes().answerCode;
}

void BlankAnswerCodeIsFactory(QString& v, int) {
    // A blank code takes the factory value silently, without an entry or the Edited flag; a code
    // that is present but wrong goes through the row's fallback, which logs it masked and sets the
    // flag.
    if (v.isEmpty()) v = FactoryAnswerCode(1);
}

// "0", nothing or "NONE" means the whole range; shorter ranges are widened to "FFLL".
void WidenMacroSubset(QString& v, int) {
    // Tested before the padding, which would otherwise turn "0" into "0000" instead of the whole
    // range.
    if (v.isEmpty() || v == QLatin1String("0") || v == QLatin1String("NONE"))
        v = QStringLiteral("0190");
    // Fills up with zeros on the left: "590" becomes "0590". Four or more characters are left for
    // the validator to judge, and the size test keeps the fill count positive.
    if (v.size() < 4) v = QString(4 - v.size(), u'0') + v;
}

// The answer code needs its pre-step before the DTMF check, so that a blank one is filled in
// rather than reported. Its row is masked, which hides both the received value and the factory
// value in the log.
const KeyBlock Autopatch{{},
                         {
                             KeyCheck{.stem = "APPrefix",
                                      .fails = Dtmf(),
                                      .fallback = "C1",
                                      .item = "Special Codes/Autopatch: Prefix",
                                      .flag = Edited},
                             KeyCheck{.stem = "AnswerCode",
                                      .pre = {BlankAnswerCodeIsFactory},
                                      .fails = Dtmf(),
                                      .fallback = IndexedText(FactoryAnswerCode),
                                      .item = "Special Codes/Autopatch: Answer Code",
                                      .flag = Edited,
                                      .masked = true},
                         }};

// Numbers the controller dials: DTMF keys only, a to d taken as the capitals the editor
// stores. An empty slot holds none; one it could not dial is emptied rather than refused at
// upload, and the report quotes it as the file holds it.
bool NotDialable(const QString& v, int) {
    // all_of is true for an empty text, so an unused slot passes. Each character is raised to a
    // capital just for the test: "12a" passes and is still "12a" afterwards, while the hyphen in
    // "555-1234" makes it fail.
    return !std::all_of(v.begin(), v.end(), [](QChar c) { return IsDTMFKeyChar(c.toUpper()); });
}

// The default is empty, so the text names it outright instead of inserting it with "%1".
constexpr Wording EmptySlotForm{"Value received is '%1'", "Value has been defaulted to '' (NONE)"};

// Builds a block that runs once per slot. The row names no fallback, so a failed number becomes
// "". The capitals are made by a separate step after the check, because a pre-step would change
// the text before the log could quote it as found.
KeyBlock DialledNumbers(int slots, const char* stem, const char* item) {
    // Looked up once here; the row and the closure below each hold a copy.
    const KeyStem key(stem);
    return {Times(slots),
            {KeyCheck{.stem = key,
                      .fails = NotDialable,
                      .item = item,
                      .wording = EmptySlotForm,
                      .flag = Edited},
             CustomStep{"in capitals", [key](LoadContext&, int index) {
                            // The index goes straight to value() with no element 1 rule, so the
                            // stem must name an array key that has all the slots.
                            QString& number = key.key().value(index);
                            number = number.toUpper();
                        }}}};
}

// "%1" is the slot number: a bad entry in slot 17 is logged as "Special Codes/Autopatch: Autodial
// Slot 17 Phone Number", and the other slots are still loaded.
const KeyBlock AutoDials =
    DialledNumbers(200, "AutoDial", "Special Codes/Autopatch: Autodial Slot %1 Phone Number");
// Sets the same Edited flag as the autodial numbers, so the flag alone does not tell which list
// was corrected.
const KeyBlock TollRestrictions =
    DialledNumbers(100, "TollRestrict", "Special Codes/Autopatch: Toll Restrict: Slot %1 Number");

// Where a row has EmptyBecomes, a blank is filled in silently, while a wrong value is logged and
// flagged: a blank RingNumber becomes "2" without an entry, and one outside its range becomes "2"
// with an entry and Edited set. Rows without that step send a blank to their check. UpperCase
// stands before EmptyBecomes in PreProgramPrefix, and both come before the DTMF test. The macro
// subset and mute select rows have no flag, so their defaults show only in the log. Converted has
// no check and is stored as read.
const KeyBlock SpecialCodes{
    {},
    {
        KeyCheck{.stem = "RingNumber",
                 .pre = {EmptyBecomes("2")},
                 .fails = Number(),
                 .fallback = "2",
                 .item = "Special Codes/Autopatch: Number of Rings to Answer",
                 .flag = Edited,
                 .post = Post::Plain},
        KeyCheck{.stem = "APTimeOut",
                 .pre = {EmptyBecomes("120")},
                 .fails = Number(),
                 .fallback = "120",
                 .item = "Special Codes/Autopatch: Timeout",
                 .flag = Edited,
                 .post = Post::Plain},
        KeyCheck{.stem = "EnablePatch",
                 .fails = [](const QString& v, int) { return FindPortChoice(v, 2) == -1; },
                 .fallback = "1",
                 .item = "Special Codes/Autopatch: Ports To Allow",
                 .flag = Edited},
        KeyCheck{.stem = "PatchMute",
                 .fails = IsFlag(),
                 .fallback = "1",
                 .item = "Special Codes/Autopatch: Patch Muting",
                 .flag = Edited},
        KeyCheck{.stem = "DTMFTestPrefix",
                 .fails = Dtmf(),
                 .fallback = "85",
                 .item = "Special Codes/Autopatch: DTMF Pad Test: Prefix",
                 .flag = Edited},
        KeyCheck{.stem = "PreAccessPrefix",
                 .pre = {UpperCase()},
                 .fails = Dtmf(),
                 .fallback = "0",
                 .item = "Special Codes/Autopatch: Pre Access Code",
                 .flag = Edited},
        KeyCheck{.stem = "PreProgramPrefix",
                 .pre = {UpperCase(), EmptyBecomes("0")},
                 .fails = Dtmf(),
                 .fallback = "0",
                 .item = "Special Codes/Autopatch: Pre Program Prefix",
                 .flag = Edited},
        KeyCheck{.stem = "MacroSubset",
                 .pre = {WidenMacroSubset},
                 .fails = Validator(IsInvalidMacroRange),
                 .fallback = "0190",
                 .item = "Special Codes/Autopatch: Macro Subset: Range"},
        KeyCheck{.stem = "MacroSubsetEnable",
                 .fails = IsFlag(),
                 .fallback = "0",
                 .item = "Special Codes/Autopatch: Macro Subset: Enable"},
        KeyCheck{.stem = "DTMFMuteDigitSelect",
                 .pre = {EmptyBecomes("1")},
                 .fails = Number(),
                 .fallback = "1",
                 .item = "Special Codes/Autopatch: DTMF Mute Select"},
        KeyCheck{.stem = "WindDirectionSelect",
                 .fails = Number(),
                 .fallback = "1",
                 .item = "Special Codes/Autopatch: Wind Direction Select",
                 .flag = FlagOf(&SettingsModel::WindDirectionSelectChanged)},
        KeyCheck{.stem = "DR1Select",
                 .fails = Number(),
                 .fallback = "0",
                 .item = "Special Codes/Autopatch: DR1Select",
                 .flag = FlagOf(&SettingsModel::DR1SelectChanged)},
        // The numbering marker, compared by the macro section.
        KeyCheck{.stem = "Converted"},
    }};

} // namespace

const std::vector<KeyBlock>& IdToSpecialCodeBlocks() {
    // Order matters: AccessCodes compares pending terminators with the port unlock codes, so
    // PortUnlockCodes must have loaded them first. The list copies the constants above when it is
    // first asked for, so that first call has to come after this file's globals are built.
    static const std::vector<KeyBlock> blocks = {
        Identification, PortUnlockCodes,  AccessCodes,  Autopatch,
        AutoDials,      TollRestrictions, SpecialCodes,
    };
    return blocks;
}

} // namespace kvx::load
