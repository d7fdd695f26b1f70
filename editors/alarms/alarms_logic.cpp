/*
 * Edits the logic alarms and the remote base (radio type, prefix and memories) on a working copy.
 * A table of fields built by alarmsFields drives the EditorLogic base, and the overrides add what
 * the table does not express. One alarm and one memory are on show at a time, and a control turns
 * red where the working copy differs from the model. A memory's frequency string is edited as two
 * parts: loadWorkingCopy splits it, and afterCopyBack joins it again and writes it to the model.
 * Validation may rewrite a value to its stored form before that.
 */
#include "editors/alarms/alarms_logic.h"

#include "editors/common/terminator_checks.h"
#include "model/seams/interaction.h"
#include "model/tables/choice_tables.h"
#include "model/text.h"
#include "model/validators.h"

#include <QStringList>

namespace kvx {

namespace {

const QString None = QStringLiteral("NONE");
const QString NoPrefix = QStringLiteral("No Prefix");
// Memories that must be complete.
constexpr int RequiredMemories = RemoteMemoryWithoutRTC;

// Brings a typed prefix to its stored form: " a7 " becomes "A7", and "no prefix" in any letter
// case becomes "0". Empty text stays empty, which validatePrefix replaces with the default.
QString storePrefix(const QString& text) {
    const QString prefix = AsciiUpper(TrimBlanks(text));
    return prefix == AsciiUpper(NoPrefix) ? QStringLiteral("0") : prefix;
}

// Undoes storePrefix for the box; passing the shown text back through storePrefix gives the same
// stored value.
QString prefixShown(const QString& prefix) {
    return prefix == QLatin1String("0") ? NoPrefix : prefix;
}

// An empty memory field is unset.
QString storeMemoryField(const QString& text) {
    const QString value = TrimBlanks(text);
    return value.isEmpty() ? None : value;
}

// The reverse of storeMemoryField: "NONE" shows as an empty box, and an empty box is stored as
// "NONE".
QString memoryFieldShown(const QString& value) {
    return value == None ? QString() : value;
}

} // namespace

// FreqString split into its frequency digits and offset digit, as loaded (the reference of
// the frequency box's and the offset frame's colour) and as edited.
struct AlarmsRemoteLogic::MemorySplit {
    // Indexed by memory number from 1. The stored pair is written by loadWorkingCopy and stays as
    // the reference, while the other pair takes the edits.
    TextArray<RemoteMemoryMax> storedFrequency, storedOffset, frequency, offset;
};

namespace {

// A part of the split as a setting: the model side reads the parts as loaded, the working
// copy the parts as edited. Apply writes FreqString itself, so the base copies none of it.
SettingRef splitPart(const char* key, std::shared_ptr<AlarmsRemoteLogic::MemorySplit> split,
                     bool offset, int memories) {
    // The accessor holds the shared pointer, so the split lives at least as long as the field
    // table that uses it.
    return {QString::fromLatin1(key),
            RemoteMemoryMax,
            false,
            [split, offset](ControllerSettings& s, int i) -> QString& {
                // Only the address tells the two sides apart: the settings inside M get the parts
                // as loaded, and any other settings object counts as the working copy. Passing a
                // copy of M here would reach the edited parts.
                const bool model = &s == &static_cast<ControllerSettings&>(M);
                if (offset) return model ? split->storedOffset[i] : split->offset[i];
                return model ? split->storedFrequency[i] : split->frequency[i];
            },
            [memories] { return memories; },
            true};
}

// One combo serves the alarm on show, so its element comes from elementOnShow and not from the
// table.
Field macroChoice(ComboName name, SettingRef setting, FlagRef flag) {
    return {.name = name.str(),
            .kind = FieldKind::Combo,
            .setting = std::move(setting),
            .index = IndexMode::OnShow,
            .flag = std::move(flag),
            .format = ChoiceFormat::TwoDigits,
            .display = ComboDisplay::ByIndex};
}

// The kind is taken from the type of the name, so a field cannot be declared with a kind that
// disagrees with its control's name.
template <FieldKind K>
Field choice(FieldName<K> name, SettingRef setting, IndexMode index, FlagRef flag) {
    return {.name = name.str(),
            .kind = K,
            .setting = std::move(setting),
            .index = index,
            .flag = std::move(flag)};
}

Field memoryText(TextName name, SettingRef setting, int code, const char* title, FlagRef flag) {
    return {.name = name.str(),
            .setting = std::move(setting),
            .index = IndexMode::OnShow,
            .code = code,
            .transform = storeMemoryField,
            .title = fixedTitle(QString::fromLatin1(title)),
            .flag = std::move(flag)};
}

QList<Field> alarmsFields(const std::shared_ptr<AlarmsRemoteLogic::MemorySplit>& split,
                          int memories) {
    using C = ChangeFlags;
    // The count is fixed when the table is built; a later change in the number of memories needs a
    // new editor object.
    const auto used = [memories] { return memories; };
    // The five memory fields share this flag, so a change to one part of one memory marks the
    // remote memories as a whole.
    const FlagRef memoryFlag = flagOf(&C::RemoteMemoryChanged);
    // Order matters: the alarm fields must come first and together, directly before the radio
    // type, because isAlarmField tells them by position.
    return {
        choice(AlarmsNames::LogicAlarmEnabled, KVX_SETTING(Alarm), IndexMode::OnShow,
               flagOf(&C::AlarmChanged)),
        macroChoice(AlarmsNames::UseLowMacroSet, KVX_SETTING(AlarmLowMacroNum),
                    flagOf(&C::AlarmLowMacroNumChanged)),
        macroChoice(AlarmsNames::UseHighMacroSet, KVX_SETTING(AlarmHighMacroNum),
                    flagOf(&C::AlarmHighMacroNumChanged)),
        choice(AlarmsNames::RadioType, KVX_SETTING(RadioType), IndexMode::Single,
               flagOf(&C::RadioTypeChanged)),
        choice(AlarmsNames::YaesuType, KVX_SETTING(YaesuType), IndexMode::Single,
               flagOf(&C::RadioTypeChanged)),
        {.name = AlarmsNames::RemoteBasePrefixSet.str(),
         .setting = KVX_SETTING(RemoteBasePrefix),
         .index = IndexMode::Single,
         .code = AlarmsRemoteLogic::RemoteBasePrefixCode,
         .transform = storePrefix,
         .emptyDefault = QStringLiteral("A7"),
         .message = QStringLiteral("Remote Base Setup: Remote Base Prefix is invalid.  Must be "
                                   "1-5 valid DTMF characters"),
         .title = fixedTitle(QStringLiteral("Remote Base Prefix")),
         .flag = flagOf(&C::RemoteBasePrefixChanged)},
        memoryText(AlarmsNames::OtherFreqStringSet,
                   splitPart("MemoryFrequency", split, false, memories),
                   AlarmsRemoteLogic::FrequencyCode, "Remote Base Frequency", memoryFlag),
        choice(AlarmsNames::MemoryOffset, splitPart("MemoryOffset", split, true, memories),
               IndexMode::OnShow, memoryFlag),
        memoryText(AlarmsNames::OtherCTCSSSet, settingOf(&ControllerSettings::CTCSS, "CTCSS", used),
                   AlarmsRemoteLogic::CTCSSCode, "Remote Base CTCSS", memoryFlag),
        choice(AlarmsNames::CTCSSMode, settingOf(&ControllerSettings::CTCSSMode, "CTCSSMode", used),
               IndexMode::OnShow, memoryFlag),
        choice(AlarmsNames::RadioMode, settingOf(&ControllerSettings::RadioMode, "RadioMode", used),
               IndexMode::OnShow, memoryFlag),
    };
}

} // namespace

// Makes the split first and delegates, so that the field table and split_ refer to the same
// object.
AlarmsRemoteLogic::AlarmsRemoteLogic(QObject* parent)
    : AlarmsRemoteLogic(std::make_shared<MemorySplit>(), parent) {}

// The base is initialised before the members, so the table has taken its copies of the pointer
// before split_ moves it away, and findField has a table to search. The kvx:: prefix is needed
// because the member RemoteMemoryCount hides the function of that name.
AlarmsRemoteLogic::AlarmsRemoteLogic(std::shared_ptr<MemorySplit> split, QObject* parent)
    : EditorLogic(EditorId::Alarms_Remote, alarmsFields(split, kvx::RemoteMemoryCount()), parent),
      RemoteMemoryCount(kvx::RemoteMemoryCount()), split_(std::move(split)),
      prefix_(findField(AlarmsNames::RemoteBasePrefixSet)),
      frequency_(findField(AlarmsNames::OtherFreqStringSet)),
      ctcss_(findField(AlarmsNames::OtherCTCSSSet)), radioType_(findField(AlarmsNames::RadioType)),
      yaesuType_(findField(AlarmsNames::YaesuType)), offset_(findField(AlarmsNames::MemoryOffset)),
      plMode_(findField(AlarmsNames::CTCSSMode)), radioMode_(findField(AlarmsNames::RadioMode)) {
    // The Yaesu model applies to the Yaesu radio only.
    governs(AlarmsNames::YaesuType,
            [this](int) { return working(radioType_, 1) == QLatin1String("3"); });
}

AlarmsRemoteLogic::~AlarmsRemoteLogic() = default;

// The edited frequency digits without the offset digit, or "NONE" when unset; memories count from
// 1.
QString AlarmsRemoteLogic::MemoryFrequency(int i) const {
    return working(frequency_, i);
}

QString AlarmsRemoteLogic::MemoryOffset(int i) const {
    return working(offset_, i);
}

// With the table above, the alarm fields have indexes 0 to 2 and the radio type has 3.
bool AlarmsRemoteLogic::isAlarmField(int f) const {
    return f < radioType_;
}

int AlarmsRemoteLogic::frameField(Frame frame) const {
    switch (frame) {
    case Frame::Offset:
        return offset_;
    case Frame::PL:
        return plMode_;
    case Frame::Mode:
        return radioMode_;
    }
    return offset_;
}

// The colour of a frame as last worked out by showMemory or changed; it is kept here because the
// buttons inside the frame are never left red.
bool AlarmsRemoteLogic::frameRed(Frame frame) const {
    return frameRed_[static_cast<int>(frame)];
}

// The field's index is found by pointer distance, so the argument must be a reference into
// fields(); a copy of a field would give a meaningless index.
int AlarmsRemoteLogic::elementOnShow(const Field& field) const {
    return isAlarmField(static_cast<int>(&field - &fields().front())) ? CurrentAlarm
                                                                      : CurrentMemory;
}

// Goes through the same handlers that switch the alarm or memory, so the current number and the
// colours follow.
void AlarmsRemoteLogic::showElement(const Field& field, int element) {
    if (isAlarmField(static_cast<int>(&field - &fields().front())))
        AlarmNumSet_Click(element);
    else
        OtherMemoryNum_Click(element);
}

// Splits the frequency strings before the base loads its copy, because the base reads them through
// splitPart. "1465201" gives "146520" and offset "1"; a string ending in "NONE" after its digits
// gives the digits and offset "NONE"; a plain "NONE" leaves both parts unset. Memories above
// RemoteMemoryCount are not touched.
void AlarmsRemoteLogic::loadWorkingCopy() {
    for (int i = 1; i <= RemoteMemoryCount; ++i) {
        const QString& freq = M.FreqString[i];
        const QString withoutOffset = FrequencyWithoutOffset(freq);
        const bool unset = freq == None;
        split_->storedFrequency[i] = unset                     ? None
                                     : !withoutOffset.isNull() ? withoutOffset
                                                               : freq.left(freq.size() - 1);
        split_->storedOffset[i] = unset || !withoutOffset.isNull() ? None : freq.right(1);
    }
    EditorLogic::loadWorkingCopy(); // the edited parts start as loaded
    // validatePrefix hands this record to CheckTerminators, so a fresh load starts without earlier
    // warnings.
    warned_.clear();
}

// The base goes first so that the texts set here are the last ones written: "No Prefix" in place
// of "0", and empty boxes in place of "NONE".
void AlarmsRemoteLogic::display() {
    EditorLogic::display();
    setControlText(prefix_, 0, prefixShown(working(prefix_, 1)));
    showMemory();
}

// Refreshes the two text boxes and the three frames for the current memory. The colour compares
// the stored forms, not the shown texts.
void AlarmsRemoteLogic::showMemory() {
    const int n = CurrentMemory;
    for (int f : {frequency_, ctcss_}) {
        setControlText(f, 0, memoryFieldShown(working(f, n)));
        setRed(f, 0, working(f, n) != modelValue(f, n));
    }
    for (Frame frame : {Frame::Offset, Frame::PL, Frame::Mode}) {
        const int f = frameField(frame);
        frameRed_[static_cast<int>(frame)] = working(f, n) != modelValue(f, n);
        setRed(f, 0, false); // the frame shows the colour, not its buttons
    }
}

void AlarmsRemoteLogic::AlarmNumSet_Click(int alarm) {
    CurrentAlarm = alarm;
    // The loop ends at the first field that is not an alarm field, which is the radio type.
    for (int f = 0; isAlarmField(f); ++f) setRed(f, 0, working(f, alarm) != modelValue(f, alarm));
}

void AlarmsRemoteLogic::OtherMemoryNum_Click(int memory) {
    CurrentMemory = memory;
    showMemory();
}

// Keeps dependent values and frame colours in step after an edit.
void AlarmsRemoteLogic::changed(const Field& field, int element) {
    const int f = static_cast<int>(&field - &fields().front());
    if (f == radioType_ && working(radioType_, 1) != QLatin1String("3")) {
        // Any other radio has no Yaesu model.
        work(yaesuType_, 1) = QStringLiteral("0");
        setRed(yaesuType_, 0, working(yaesuType_, 1) != modelValue(yaesuType_, 1));
    }
    for (Frame frame : {Frame::Offset, Frame::PL, Frame::Mode}) {
        // At most one frame matches; an edit to another field leaves the frame colours alone.
        if (f != frameField(frame)) continue;
        frameRed_[static_cast<int>(frame)] = working(f, element) != modelValue(f, element);
        setRed(f, 0, false);
    }
}

// The prefix and the two memory text fields have rules of their own; the others use the base
// check.
bool AlarmsRemoteLogic::validateElement(int f, int element) {
    if (f == prefix_) return validatePrefix(f);
    if (f == frequency_ || f == ctcss_) return validateMemoryField(f, element);
    return EditorLogic::validateElement(f, element);
}

// Puts the prefix into its final form first and tests it afterwards, so the checks see the value
// that would be stored. Returns false through refuse when a check fails.
bool AlarmsRemoteLogic::validatePrefix(int f) {
    const auto refuse = [&](const QString& text) {
        return EditorLogic::refuse(f, 1, text, titleFor(f, 1));
    };
    if (working(f, 1).isEmpty()) change(f, 0, field(f).emptyDefault);
    const QString prefix = working(f, 1);
    // Rewrites the box when it differs from the stored form, as when "a7" was typed and "A7" is
    // kept. The shown text is passed, so "0" goes in as "No Prefix" and storePrefix turns it back.
    if (controlText(f, 0) != prefixShown(prefix)) change(f, 0, prefixShown(prefix));
    if (IsInvalidDTMFString(prefix, range::RemoteBasePrefix) != 0) return refuse(messageFor(f, 1));

    // An empty result means no objection. warned_ is handed over on each call and lasts until the
    // next load, so the outcome can depend on earlier checks.
    const QString refusal = CheckTerminators(
        prefix, QStringLiteral("The Remote Base Prefix string"),
        {QStringLiteral("Change the Terminator before trying to upload the new Remote Base Prefix "
                        "or else change the Remote Base Terminator"),
         QStringLiteral("Failure to do so will result in loss of your new Remote Base Prefix")},
        titleFor(f, 1), prefix, warned_);
    if (!refusal.isEmpty()) return refuse(refusal);
    return true;
}

// Checks one frequency or CTCSS value in order: unset, then valid, then padded. It works for
// memories that are not on show too, so the messages carry the memory number.
bool AlarmsRemoteLogic::validateMemoryField(int f, int memory) {
    const bool frequency = f == frequency_;
    const auto refuse = [&](const char* text) {
        return EditorLogic::refuse(f, memory,
                                   QStringLiteral("Remote Base Memory ") + QString::number(memory) +
                                       CrLf + QString::fromLatin1(text),
                                   titleFor(f, memory));
    };
    const QString value = TrimBlanks(working(f, memory));
    if (value == None) {
        // The memories up to RequiredMemories must have both values; a higher one may stay unset,
        // and checkBeforeCopy warns if it is only partly set.
        if (memory > RequiredMemories) return true;
        return refuse(frequency ? "Remote Base Memory: Frequency is required for Remote Base "
                                  "Memories 1-10"
                                : "Remote Base Memory: CTCSS is required for Remote Base "
                                  "Memories 1-10");
    }
    if (frequency && IsInvalidRBFrequency(value, memory) != 0)
        return refuse("Remote Base Memory: Frequency is invalid.  Must be numeric");
    if (!frequency && IsInvalidRBCTCSSCode(value, memory) != 0)
        return refuse("Remote Base Memory: CTCSS code invalid, must be between numeric and must "
                      "be valid for the radio");
    // Short values get their leading zeros: 14652 is 014652, CTCSS 5 is 05.
    const QString padded = value.rightJustified(frequency ? 6 : 2, QLatin1Char('0'));
    // Compared with the untrimmed value, so stray blanks are removed here as well as zeros added.
    if (padded != working(f, memory)) {
        const int control = controlFor(f, memory);
        // A memory on show is changed through its control so that the box follows; for one without
        // a control, the working copy is written directly.
        if (control >= 0)
            change(f, control, padded);
        else
            work(f, memory) = padded;
    }
    return true;
}

// A missing Yaesu model refuses the copy and moves the focus to the radio type. Partly set
// memories only bring a warning, given after that test so that a refusal does not show two boxes.
bool AlarmsRemoteLogic::checkBeforeCopy() {
    if (working(radioType_, 1) == QLatin1String("3") &&
        working(yaesuType_, 1) == QLatin1String("0")) {
        MsgBox(QStringLiteral("Yaesu Type required with Radio Type: Yaesu"), Buttons::OK,
               Icon::Exclamation, QStringLiteral("Yaesu Type"));
        Q_EMIT focusRequested(radioType_, 0);
        return false;
    }
    warnOfPartlySetMemories();
    return true;
}

// Lists the memories in which some of the five parts are "NONE" and others are not. If memories 12
// and 15 are partly set, both are listed and the example shows the values of 15, the last one
// found.
void AlarmsRemoteLogic::warnOfPartlySetMemories() const {
    QStringList partly;
    int last = 0;
    for (int i = 1; i <= RemoteMemoryCount; ++i) {
        int unset = 0;
        for (int f : {offset_, frequency_, ctcss_, plMode_, radioMode_})
            if (working(f, i) == None) ++unset;
        // Complete (0) and wholly unset (5) memories are both consistent. The 5 must match the
        // number of fields in the loop above.
        if (unset == 0 || unset == 5) continue;
        partly.append(QString::number(i));
        last = i;
    }
    if (partly.isEmpty()) return;
    const auto quoted = [&](const char* label, int f) {
        return QStringLiteral("  ") + QString::fromLatin1(label) + QStringLiteral(" = '") +
               working(f, last) + QStringLiteral("'");
    };
    MsgBox(
        JoinLines({QStringLiteral("WARNING"), QString(),
                   QStringLiteral("Data for Remote Base Memories is inconsistent.  Some of the "
                                  "parameters for a memory have been entered and some have "
                                  "not been entered (value of 'NONE')."),
                   QStringLiteral("For example: "),
                   QStringLiteral("Remote Base Memory = ") + QString::number(last),
                   quoted("Freq", frequency_), quoted("Offset", offset_), quoted("CTCSS", ctcss_),
                   quoted("CTCSS Mode", plMode_), quoted("Radio Mode", radioMode_), QString(),
                   QStringLiteral("Data for the following Remote Base Memories is inconsistent "
                                  "and data for these individual memories will not be "
                                  "uploaded to the controller:"),
                   partly.join(QStringLiteral(", "))}),
        Buttons::OK, Icon::Exclamation, QStringLiteral("Remote Base Error"));
}

// Joins the edited parts into FreqString, which the base does not copy. "146520" with offset "1"
// becomes "1465201".
void AlarmsRemoteLogic::afterCopyBack() {
    for (int i = 1; i <= RemoteMemoryCount; ++i) {
        // A frequency without its offset keeps "NONE" in the offset's place: what was typed is
        // kept, and the memory is not uploaded until its offset is chosen.
        const QString& freq = split_->frequency[i];
        // Without a frequency a chosen offset is dropped, so the result is the plain "NONE" that
        // loadWorkingCopy reads as unset.
        const QString value = freq == None ? None : freq + split_->offset[i];
        // An unchanged string sets neither flag, so applying without a frequency edit does not
        // mark the data as unsaved here.
        if (value == M.FreqString[i]) continue;
        M.RemoteMemoryChanged = true;
        M.DataSaved = false;
        M.FreqString[i] = value;
    }
}

} // namespace kvx
