/*
 * Describes the ID settings of three ports as a table of fields and adds the handling that the
 * five ID boxes need beyond the common editor. A field's index in the table decides its kind: rows
 * 0 to 2 are voice IDs, 3 and 4 CW IDs, and the rest get the base behaviour. Entering an ID box
 * selects its list and counter, edits recount its words, and leaving it normalises the text before
 * the base validates it. List states are flags that the view rereads after statesChanged.
 */
#include "editors/id/id_logic.h"

#include "model/tables/init_ids.h"
#include "model/text.h"
#include "model/validators.h"

namespace kvx {

namespace {

using S = ControllerSettings;
using C = ChangeFlags;
using PortValues = TextArray<3> S::*;
using PortFlags = FlagArray<3> C::*;

// The five ID boxes come first in the table: voice IDs 1 to 3, then CW IDs 1 and 2.
constexpr int VoiceRows = 3;
constexpr int CWRows = 2;

// One ID box for all three ports: setting and flag point to members that are three-element arrays,
// and the port picks the element.
struct IDBox {
    TextName name;
    const char* stem;  // setting
    const char* title; // warning title before " Port " and the port
    PortValues setting;
    PortFlags flag;
    const char* message;
};
// The order is binding. The index gives both the pending-edit code and the validator, so row 3,
// CWID1, gets code 1 + 3 = 4 and the CW check; a voice row moved below row 2 would be checked as
// CW.
constexpr IDBox IDBoxes[VoiceRows + CWRows] = {
    {IDNames::VoiceID1Set, "VoiceID1", "Voice ID1", &S::VoiceID1, &C::VoiceID1Changed,
     "Invalid Voice ID contents or contains more than 22 words"},
    {IDNames::VoiceID2Set, "VoiceID2", "Voice ID2", &S::VoiceID2, &C::VoiceID2Changed,
     "Invalid Voice ID Contents or contains more than 22 words"},
    {IDNames::VoiceID3Set, "VoiceID3", "Voice ID3", &S::VoiceID3, &C::VoiceID3Changed,
     "Invalid Voice ID Contents or contains more than 22 words"},
    {IDNames::CWID1Set, "CWID1", "CW ID1", &S::CWID1, &C::CWID1Changed,
     "Invalid CW ID Contents or contains more than 15 characters"},
    {IDNames::CWID2Set, "CWID2", "CW ID2", &S::CWID2, &C::CWID2Changed,
     "Invalid CW ID Contents or contains more than 15 characters"},
};

// Typed words are kept in upper case, blanks around them trimmed.
QString upperTrimmed(const QString& text) {
    return AsciiUpper(TrimBlanks(text));
}

SettingRef portSetting(const char* stem, PortValues member) {
    return settingOf(member, stem);
}

Field idBox(int row) {
    const IDBox& b = IDBoxes[row];
    const bool voice = row < VoiceRows;
    return {
        .name = b.name.str(),
        .setting = portSetting(b.stem, b.setting),
        .code = IDLogic::IDBoxCode + row,
        .transform = upperTrimmed,
        .validator = [voice](const EditorLogic&, const QString& text,
                             int) { return voice ? IsInvalidVoiceID(text) : IsInvalidCWID(text); },
        .message = QString::fromLatin1(b.message),
        .title = numberedTitle(QString::fromLatin1(b.title) + QStringLiteral(" Port ")),
        .flag = flagOf(b.flag)};
}

// A digits-only box; an empty one becomes its default when left.
Field cwNumber(TextName name, const char* stem, PortValues member, int code,
               const char* emptyDefault, Range range, const char* title, PortFlags flag) {
    return {.name = name.str(),
            .setting = portSetting(stem, member),
            .code = code,
            .emptyDefault = QString::fromLatin1(emptyDefault),
            .digitsOnly = true,
            .range = range,
            .message = QStringLiteral("Entry must be whole number between "),
            .title = numberedTitle(QString::fromLatin1(title)),
            .flag = flagOf(flag)};
}

// The kind is deduced from the type of the name, so a combo name makes a combo field and a check
// name a check field. No pending-edit code is set.
template <FieldKind K>
Field choice(FieldName<K> name, const char* stem, PortValues member, PortFlags flag) {
    return {
        .name = name.str(), .kind = K, .setting = portSetting(stem, member), .flag = flagOf(flag)};
}

QList<Field> idFields() {
    QList<Field> fields;
    for (int row = 0; row < VoiceRows + CWRows; ++row) fields.append(idBox(row));
    fields.append(cwNumber(IDNames::CWSpeedSet, "CWSpeed", &S::CWSpeed, IDLogic::CWSpeedCode, "5",
                           range::CWSpeed, "CW Speed Port ", &C::CWSpeedChanged));
    fields.append(cwNumber(IDNames::CWTone1Set, "CWTone1", &S::CWTone1, IDLogic::CWTone1Code, "200",
                           range::CWTone1, "CW Tone 1 Port ", &C::CWTone1Changed));
    // The second tone may also be off.
    Field tone2 = cwNumber(IDNames::CwTone2Set, "CWTone2", &S::CWTone2, IDLogic::CWTone2Code, "0",
                           range::CWTone2, "CW Tone 2 Port ", &C::CWTone2Changed);
    // Zero means accepted. The plain range alone would refuse the "0" that an emptied box turns
    // into, so a second test allows exactly 0 to 0. With the range the message gives, "0" passes
    // the second test, "200" the first, and "150" fails both and returns 8.
    tone2.validator = [](const EditorLogic&, const QString& text, int) {
        return IsInvalidNumber(text, range::CWTone2) == 0 || IsInvalidNumber(text, 0, 0) == 0 ? 0
                                                                                              : 8;
    };
    tone2.message = QStringLiteral("Entry must be whole number between 200 and 3500, or 0");
    fields.append(tone2);
    const struct {
        ComboName name;
        const char* stem;
        PortValues member;
        PortFlags flag;
    } extras[] = {{IDNames::IDExtrasSet[0], "ID1Extras", &S::ID1Extras, &C::ID1ExtrasChanged},
                  {IDNames::IDExtrasSet[1], "ID2Extras", &S::ID2Extras, &C::ID2ExtrasChanged},
                  {IDNames::IDExtrasSet[2], "ID3Extras", &S::ID3Extras, &C::ID3ExtrasChanged}};
    for (const auto& e : extras) fields.append(choice(e.name, e.stem, e.member, e.flag));
    fields.append(
        choice(IDNames::SpeechEnabled, "SpeechEnable", &S::SpeechEnable, &C::SpeechEnableChanged));
    fields.append(
        choice(IDNames::ConstantIDSet, "ConstantID", &S::ConstantID, &C::ConstantIDChanged));
    return fields;
}

} // namespace

// The lambdas read the flags when they are asked, so code that changes a flag has to emit
// statesChanged afterwards.
IDLogic::IDLogic(QObject* parent) : EditorLogic(EditorId::ID, idFields(), parent) {
    // Each list is enabled while a box of its kind is being edited.
    governs(IDNames::VocabList, [this](int) { return vocabularyEnabled_; });
    governs(IDNames::CwList, [this](int) { return cwEnabled_; });
}

bool IDLogic::isVoiceBox(int f) const {
    return f >= 0 && f < VoiceRows;
}

bool IDLogic::isCWBox(int f) const {
    return f >= VoiceRows && f < VoiceRows + CWRows;
}

void IDLogic::SSTab1_Click(int tab) {
    if (tab >= 0 && tab <= 2) CurrentPort = tab + 1;
}

void IDLogic::count(int f, int port) {
    CharCounter = QString::number(CountWords(working(f, port)));
}

void IDLogic::GotFocus(int f, int port) {
    if (!isVoiceBox(f) && !isCWBox(f)) return;
    const bool voice = isVoiceBox(f);
    // The number restarts at 1 for each kind: row 4 gives 4 - 3 + 1 = 2, the same as voice ID 2.
    // focusedField_ keeps the row itself, which validateElement needs to tell the two apart.
    FocusedIDBox = voice ? f + 1 : f - VoiceRows + 1;
    focusedField_ = f;
    focusedPort_ = port;
    vocabularyShown_ = voice;
    vocabularyEnabled_ = voice;
    cwEnabled_ = !voice;
    count(f, port);
    Q_EMIT statesChanged();
}

// Turns the box number back into a table row. Box 2 is row 1 for the vocabulary and 3 + 2 - 1 =
// row 4 for the CW list; box 3 has no CW row and gives -1.
int IDLogic::pickTarget(bool vocabulary) const {
    if (vocabulary) return FocusedIDBox >= 1 && FocusedIDBox <= VoiceRows ? FocusedIDBox - 1 : -1;
    return FocusedIDBox >= 1 && FocusedIDBox <= CWRows ? VoiceRows + FocusedIDBox - 1 : -1;
}

void IDLogic::display() {
    EditorLogic::display();
    // The ID boxes show their text trimmed; storing it keeps the working copy in upper case.
    for (int port = 1; port <= 3; ++port) {
        for (int f = 0; f < VoiceRows + CWRows; ++f) {
            // The case is left alone in the box but not in the working copy: " abc " shows as
            // "abc" and is kept as "ABC".
            const QString shown = TrimBlanks(working(f, port));
            setControlText(f, port, shown);
            work(f, port) = upperTrimmed(shown);
            count(f, port);
        }
    }
}

void IDLogic::changed(const Field& field, int element) {
    // The row is found by pointer distance, so field must be a reference into fields() itself; a
    // copy would give a meaningless index.
    const int f = static_cast<int>(&field - &fields().front());
    if (isVoiceBox(f) || isCWBox(f)) count(f, element);
}

bool IDLogic::validateElement(int f, int element) {
    if (!isVoiceBox(f) && !isCWBox(f)) return EditorLogic::validateElement(f, element);
    // The counter and the list belong to the box entered last. A box is checked before the
    // next one is entered, but when the check comes late that box has taken them already.
    const bool current = f == focusedField_ && element == focusedPort_;
    // Saved first because count() overwrites the counter when the normalised text is put in. If
    // voice ID 1 with 4 words is checked after a CW ID with 2 was entered, the counter must still
    // read 2 at the end.
    const QString counter = CharCounter;
    const QString normalised = NormalizeWordList(working(f, element));
    if (controlText(f, element) != normalised) change(f, element, normalised);
    if (current)
        count(f, element);
    else
        CharCounter = counter;
    // Runs after the normalising, so the validator judges the text that will be kept.
    const bool valid = EditorLogic::validateElement(f, element);
    // The conditional picks which flag to clear. A refused box keeps its list enabled for
    // correcting, and vocabularyShown_ is untouched, so a list put away is disabled but not
    // swapped for the other.
    if (valid && current) (isVoiceBox(f) ? vocabularyEnabled_ : cwEnabled_) = false;
    Q_EMIT statesChanged();
    return valid;
}

bool IDLogic::revalidatePending() {
    // The kind is tested first because combo and check fields carry no code of their own. Code 7
    // finds CW tone 1, checked for the port in front; with no match there is nothing to check and
    // the result is true.
    for (int f = 0; f < fields().size(); ++f)
        if (field(f).kind == FieldKind::Text && field(f).code == pendingEdit())
            return validateElement(f, CurrentPort);
    return true;
}

void IDLogic::afterCopyBack() {
    // DataSaved is only ever cleared here. With no flag set on any port it keeps its value, so
    // unsaved changes from elsewhere are not forgotten.
    for (const Field& row : fields())
        for (int port = 1; port <= 3; ++port)
            if (row.flag.at(M, port)) M.DataSaved = false;
}

} // namespace kvx
