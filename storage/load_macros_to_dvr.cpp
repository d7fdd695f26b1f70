// Key checks of the macro, message macro, courtesy tone, DTMF memory and DVR sections.

#include "model/key_registry.h"
#include "model/seams/interaction.h"
#include "model/tables/init_dtmf.h"
#include "model/tables/init_ids.h"
#include "model/tables/init_macros.h"
#include "model/text.h"
#include "storage/load_sections.h"

#include <cmath>

namespace kvx::load {

namespace {

// Describes each stored key as a row of a table, so that loading comes down to walking lists: a
// row names its key stem, the steps that tidy the value, the test it must pass and the text that
// replaces a bad one. Where a row is not enough, a CustomStep calls a function that may run a row
// through load.check and then work on the stored value. The steps of a macro depend on their
// order, because the byte count reads what the text check has left in the model. Long and short
// macros share the same functions and, through LoadContext, the flag that limits the renumbering
// notice to one showing.
const QString NoneStored = QStringLiteral("NONE STORED");

// Macros 41 to 90 are the short macros 1 to 50.
constexpr int MacroCount = 40;
// Together with MacroCount this makes up the 90 of ControllerMacros, so the three constants have
// to change together: short macro 50 is number 50 + 40 = 90.
constexpr int ShortMacroCount = 50;
// Port restrictions run through one series of numbers, long macros first, so element 41 belongs to
// short macro 1.
constexpr int ControllerMacros = 90;

// ---- Macros ---------------------------------------------------------------------------------

// Function numbers 660 to 799 of a database made before the current numbering move up by
// 200 ("660" becomes "860").
QString RenumberedFunctions(const QString& text, bool& renumbered) {
    // The split keeps empty elements, so two blanks in a row are still two blanks after the join.
    QStringList elements = text.split(u' ');
    for (QString& element : elements) {
        const double value = Val(element);
        // Both limits are exclusive: 660 and 799 move, 659 and 800 stay. A moved number is above
        // 800 (660 gives 860, 799 gives 999), so a second pass over the same text would change
        // nothing.
        if (value > 659 && value < 800) {
            // A whole result is written as an integer; one with a fraction keeps up to 15
            // significant digits, so 700.5 becomes "900.5".
            const double moved = value + 200;
            element = moved == std::floor(moved) ? QString::number(qint64(moved))
                                                 : QString::number(moved, 'g', 15);
            // Set here but not cleared anywhere in the function, so the caller has to pass it in
            // as false.
            renumbered = true;
        }
    }
    return elements.join(u' ');
}

// Informs the user and changes nothing itself. LoadMacroText calls it after the value has been
// renumbered, and the new numbers reach the dat file when the user saves.
void ShowRenumberingNotice() {
    MsgBox(QStringLiteral("Your dat file has Macro Functions in the old range and KVX has updated "
                          "them to") +
               QString(52, u' ') + QStringLiteral("the new Range for you") +
               QStringLiteral("\r\n\r\n") +
               QStringLiteral("      PLEASE SAVE YOUR DAT FILE TO WRITE THESE UPDATED FUNCTION") +
               QString(60, u' ') + QStringLiteral("NUMBERS BEFORE PROCEEDING"),
           Buttons::OK, Icon::None);
}

// Macro texts quote their value without apostrophes.
constexpr Wording BareIsForm{"Value received is %1", "Value has been defaulted to %1"};

// Holds what differs between long and short macros, so that one text check and one byte check
// serve both.
struct MacroKind {
    KeyStem stem;
    // Inclusive limit: a long macro that needs exactly 15 bytes is kept, one that needs 16 is
    // replaced.
    int maxBytes;
    int firstMacro; // controller number of element 1
};
const MacroKind LongMacros{"Macro", 15, 1};
const MacroKind ShortMacros{"ShortMacro", 6, MacroCount + 1};

// The macro text: normalised, renumbered when the database predates the current numbering,
// and checked against the function list.
void LoadMacroText(LoadContext& load, const MacroKind& kind, int i) {
    // Converted belongs to the second section of the load and the macros to the third, so it has
    // been read by now. Any text other than "7.02", an empty one included, counts as the old
    // numbering.
    const bool oldNumbering = M.Converted != QLatin1String("7.02");
    // The row is built anew for each macro because its last step holds a reference to this call's
    // load context. Renumbering comes after normalising, so that it splits a text already in the
    // normal form, and before the test, so that the function list is compared with the new
    // numbers.
    const KeyCheck row{.stem = kind.stem,
                       .pre = {UpperCase(), Apply(NormalizeMacroText),
                               [&load, oldNumbering](QString& v, int) {
                                   bool renumbered = false;
                                   if (oldNumbering) v = RenumberedFunctions(v, renumbered);
                                   // The local flag speaks for this macro, the one in the context
                                   // for the whole load: however many macros are renumbered, the
                                   // notice appears once.
                                   if (renumbered && !load.renumberingShown) {
                                       ShowRenumberingNotice();
                                       load.renumberingShown = true;
                                   }
                               }},
                       .fails = Validator(IsInvalidMacroText),
                       .fallback = "NONE STORED",
                       .item = "Macros: Macro Number %1: Contains invalid macro functions",
                       .wording = BareIsForm,
                       .connector = " -- DAT item: "};
    // The result is not needed. A text that fails has become "NONE STORED", and the byte count
    // that follows as a separate step works on whatever is stored.
    load.check(row, i);
}

// What the controller can hold of one macro, counted after the text check.
void CheckMacroBytes(const MacroKind& kind, int i) {
    const DatabaseKey& key = kind.stem.key();
    // A reference into the model, so the assignment below replaces the stored macro itself.
    QString& text = key.value(i);
    if (MacroMemoryBytes(text) <= kind.maxBytes) return;
    // Copied before the overwrite; read afterwards, the log entry would give "NONE STORED" as the
    // value received.
    const QString received = text;
    // The whole macro is dropped, not cut to size, so no macro is left that runs only part of its
    // functions.
    text = NoneStored;
    LogFinding(QStringLiteral("Macros: Macro Number %1: Exceeds allowed number of macro functions "
                              "-- DAT item: ")
                       .arg(i) +
                   key.keyName(i),
               QStringLiteral("Value received is ") + received,
               QStringLiteral("Value has been defaulted to ") + text);
}

// The number is appended without padding: macro 1 gets "10901" and short macro 1, which is macro
// 41, gets "109041".
QString DefaultMacroCode(int controllerMacro) {
    return QStringLiteral("1090") + QString::number(controllerMacro);
}

// The byte count has to follow the text step, since normalising, renumbering or defaulting can
// change the text it measures. The fallback code is worked out from the index, because one fixed
// text would give several macros the same code.
const KeyBlock Macros{
    Times(MacroCount),
    {
        CustomStep{"Macro", [](LoadContext& load, int i) { LoadMacroText(load, LongMacros, i); },
                   "Macro"},
        CustomStep{"MacroBytes", [](LoadContext&, int i) { CheckMacroBytes(LongMacros, i); }},
        KeyCheck{.stem = "MacroCode",
                 .pre = {UpperCase()},
                 .fails = Dtmf(),
                 .fallback = IndexedText(DefaultMacroCode),
                 .item = "Macros: Macro Number %1: Code",
                 .wording = BareIsForm},
    }};

// Elements count from 1 here, while codes and code messages use the controller's numbers, hence
// the added MacroCount: a bad code of short macro 3 becomes "109043".
const KeyBlock ShortMacroBlock{
    Times(ShortMacroCount),
    {
        CustomStep{"ShortMacro",
                   [](LoadContext& load, int i) { LoadMacroText(load, ShortMacros, i); },
                   "ShortMacro"},
        CustomStep{"ShortMacroBytes", [](LoadContext&, int i) { CheckMacroBytes(ShortMacros, i); }},
        KeyCheck{.stem = "ShortMacroCode",
                 .pre = {UpperCase()},
                 .fails = Dtmf(),
                 .fallback = IndexedText([](int i) { return DefaultMacroCode(i + MacroCount); }),
                 .item = IndexedText([](int i) {
                     // Element 1 is reported as "Macro Number 41 (Short Macro 1)", so the entry
                     // can be found under either number.
                     return QStringLiteral("Macros: Macro Number %1 (Short Macro %2): Code")
                         .arg(i + MacroCount)
                         .arg(i);
                 })},
    }};

// A lookup result of -1 means that no port choice matches the text, and the restriction then
// becomes "123".
const KeyBlock PortRestrictions{
    Times(ControllerMacros),
    {KeyCheck{.stem = "PortToAllow",
              .fails = [](const QString& v, int) { return FindPortChoice(v, 1) == -1; },
              .fallback = "123",
              .item = "Macros: Port Restrictions: Port %1"}}};

// A receiver macro missing from the file is marked for the next upload of changes, as is one
// that is defaulted. A valid value is kept as written ("5" stays "5").
template <typename Base, int N>
KeyCheck ReceiverMacro(const char* stem, const char* item, FlagArray<N> Base::*changed) {
    // The step has to raise the changed flag itself: once "90" is filled in, the test sees an
    // ordinary value, and the row's own flag, meant for defaulted values, would leave the missing
    // key unmarked. The member pointer lets both receiver arrays share the step.
    return KeyCheck{.stem = stem,
                    .pre = {[changed](QString& v, int p) {
                        if (v.isEmpty()) {
                            v = QStringLiteral("90");
                            (M.*changed)[p] = true;
                        }
                    }},
                    .fails = Number(),
                    .fallback = "90",
                    .item = item,
                    .flag = FlagOf(changed)};
}

const KeyBlock ReceiverMacros{
    Times(3),
    {
        ReceiverMacro("RcvMacroActive", "Macros: Port %1 RcvMacroActive",
                      &SettingsModel::RcvMacroActiveChanged),
        ReceiverMacro("RcvMacroInactive", "Macros: Port %1 RcvMacroInactive",
                      &SettingsModel::RcvMacroInactiveChanged),
    }};

// ---- Message macros -------------------------------------------------------------------------

// Message macros above 40 exist only with the RTC option and may be left empty.
void EmptyAboveFortyIsNoneStored(QString& v, int i) {
    // Stands last among the steps, so a text that normalising leaves empty is covered too. Lower
    // numbers stay empty and go to the test like that.
    if (v.isEmpty() && i > MessageMacroWithoutRTC) v = NoneStored;
}

// The count is handed over as MessageMacroCount, not as a fixed Times, because the number of
// messages depends on the RTC option of the loaded model.
const KeyBlock MessageMacros{
    MessageMacroCount,
    {KeyCheck{.stem = "MessageMacro",
              .pre = {UpperCase(), Apply(NormalizeWordList), EmptyAboveFortyIsNoneStored},
              .fails = Validator(IsInvalidMessageText),
              .fallback = "NONE STORED",
              .item = "Message: Number %1"}}};

// ---- Courtesy tones -------------------------------------------------------------------------

constexpr Wording ToneZeroForm{"Value received is '%1'", "Value has been defaulted to '0'"};

// Number() names no limits here. They come from the range declared with the setting, and
// CheckDeclaredBounds stops the program at its start if a row's setting declares none.
KeyCheck CourtesyValue(const char* stem, const char* fallback, const char* item,
                       Wording wording = IsForm) {
    return KeyCheck{.stem = stem,
                    .fails = Number(),
                    .fallback = fallback,
                    .item = item,
                    .wording = wording,
                    .post = Post::Plain};
}

// Joined to the next literal at compile time, which gives the single const char* that
// CourtesyValue takes; %1 stays in it for the tone number.
#define COURTESY "Courtesy Tones: Port 1: Courtesy Tone %1: "

// Delays and durations carry their segment's number, but tones come in pairs: segment n uses tones
// 2n - 1 and 2n, so segment 3 has P1Tone5 and P1Tone6.
const KeyBlock CourtesyTones{
    Times(10),
    {
        CourtesyValue("P1Delay1", "250", COURTESY "Segment 1: Delay to This Segment"),
        CourtesyValue("P1Delay2", "250", COURTESY "Segment 2: Delay to This Segment"),
        CourtesyValue("P1Delay3", "250", COURTESY "Segment 3: Delay to This Segment"),
        CourtesyValue("P1Delay4", "250", COURTESY "Segment 4: Delay to This Segment"),
        CourtesyValue("P1Dur1", "250", COURTESY "Segment 1: Duration"),
        CourtesyValue("P1Dur2", "250", COURTESY "Segment 2: Duration"),
        CourtesyValue("P1Dur3", "250", COURTESY "Segment 3: Duration"),
        CourtesyValue("P1Dur4", "250", COURTESY "Segment 4: Duration"),
        CourtesyValue("P1Tone1", "0", COURTESY "Segment 1: Tone 1"),
        CourtesyValue("P1Tone2", "0", COURTESY "Segment 1: Tone 2"),
        CourtesyValue("P1Tone3", "0", COURTESY "Segment 2: Tone 1"),
        CourtesyValue("P1Tone4", "0", COURTESY "Segment 2: Tone 2"),
        CourtesyValue("P1Tone5", "0", COURTESY "Segment 3: Tone 1", ToneZeroForm),
        CourtesyValue("P1Tone6", "0", COURTESY "Segment 3: Tone 2", ToneZeroForm),
        CourtesyValue("P1Tone7", "0", COURTESY "Segment 4: Tone 1", ToneZeroForm),
        CourtesyValue("P1Tone8", "0", COURTESY "Segment 4: Tone 2", ToneZeroForm),
    }};

#undef COURTESY

// ---- DTMF memories --------------------------------------------------------------------------

const KeyBlock DTMFMemories{DTMFMemoryCount,
                            {KeyCheck{.stem = "DTMF",
                                      .pre = {EmptyBecomes("NONE STORED"), Apply(SpaceOutKeys)},
                                      .fails = Validator(IsInvalidDTMFSequence),
                                      .fallback = "NONE STORED",
                                      .item = "DTMF: Message %1"}}};

// A missing parameter is "1"; one present but out of range gets the usual 100 ms.
const KeyBlock DTMFTiming{{},
                          {
                              KeyCheck{.stem = "DTMFDur",
                                       .pre = {EmptyBecomes("1")},
                                       .fails = Number(),
                                       .fallback = "100",
                                       .item = "DTMF: DTMF Parameters: Duration"},
                              KeyCheck{.stem = "DTMFDelay",
                                       .pre = {EmptyBecomes("1")},
                                       .fails = Number(),
                                       .fallback = "100",
                                       .item = "DTMF: DTMF Parameters: Delay"},
                          }};

} // namespace

// The list copies the blocks above, so the first call has to come after they are initialised.
// Later calls return the same object, whose address LoadSections passes on.
const std::vector<KeyBlock>& MacrosToDtmfBlocks() {
    static const std::vector<KeyBlock> blocks = {
        Macros,        ShortMacroBlock, PortRestrictions, ReceiverMacros,
        MessageMacros, CourtesyTones,   DTMFMemories,     DTMFTiming,
    };
    return blocks;
}

// Track information as the controller reported it; a missing value is "0".
const std::vector<KeyBlock>& DvrBlocks() {
    // These rows have neither test nor fallback: an empty value is filled in, and anything else
    // stays as it was read.
    static const std::vector<KeyBlock> blocks = {
        KeyBlock{Times(64), {KeyCheck{.stem = "DVRSeconds", .pre = {EmptyBecomes("0")}}}},
        KeyBlock{Times(20), {KeyCheck{.stem = "DVRTracks", .pre = {EmptyBecomes("0")}}}},
        KeyBlock{Times(20), {KeyCheck{.stem = "DVRRowsUsed", .pre = {EmptyBecomes("0")}}}},
    };
    return blocks;
}

} // namespace kvx::load
