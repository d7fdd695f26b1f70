#include "editors/courtesy/courtesy_logic.h"

#include "link/tone.h"
#include "model/seams/clock.h"
#include "model/text.h"

#include <QScopedValueRollback>

namespace kvx {

namespace {

using Values = TextArray<10> ControllerSettings::*;
using Flags = FlagArray<10> ChangeFlags::*;

// A segment's four settings, the upload flag any of them sets, and their ranges.
struct Segment {
    Values delay;
    Values duration;
    Values firstTone;
    Values secondTone;
    Flags flag;
    Range delayRange;
    Range durationRange;
    Range firstToneRange;
    Range secondToneRange;
};

using S = ControllerSettings;
using C = ChangeFlags;
constexpr Segment Segments[4] = {
    {&S::Delay1, &S::Dur1, &S::Tone1, &S::Tone2, &C::CTSegment1Changed, range::Delay1, range::Dur1,
     range::Tone1, range::Tone2},
    {&S::Delay2, &S::Dur2, &S::Tone3, &S::Tone4, &C::CTSegment2Changed, range::Delay2, range::Dur2,
     range::Tone3, range::Tone4},
    {&S::Delay3, &S::Dur3, &S::Tone5, &S::Tone6, &C::CTSegment3Changed, range::Delay3, range::Dur3,
     range::Tone5, range::Tone6},
    {&S::Delay4, &S::Dur4, &S::Tone7, &S::Tone8, &C::CTSegment4Changed, range::Delay4, range::Dur4,
     range::Tone7, range::Tone8},
};

// A box of the pool page: digits only, empty becomes "0", checked against 0..max. Warnings
// are titled with the page ("WhichPort 1: Delay1"); only the pool page is ever in front.
Field segmentBox(TextName name, Values member, int code, Range range, const char* message,
                 Flags flag) {
    const QString stem = name.str().chopped(3); // "Delay1" of "Delay1Set"
    SettingRef setting = settingOf(member, "");
    setting.key = stem;
    return {.name = name.str(),
            .setting = std::move(setting),
            .index = IndexMode::OnShow,
            .code = code,
            .emptyDefault = QStringLiteral("0"),
            .digitsOnly = true,
            .range = range,
            .message = QString::fromLatin1(message),
            .title = fixedTitle(QStringLiteral("WhichPort 1: ") + stem),
            .flag = flagOf(flag)};
}

QList<Field> courtesyFields() {
    QList<Field> fields;
    for (int n = 1; n <= 4; ++n)
        fields.append(segmentBox(CourtesyNames::DelaySet[n - 1], Segments[n - 1].delay,
                                 CourtesyLogic::DelayCode + n - 1, Segments[n - 1].delayRange,
                                 "Delay invalid, must be between ", Segments[n - 1].flag));
    for (int n = 1; n <= 4; ++n)
        fields.append(segmentBox(CourtesyNames::DurSet[n - 1], Segments[n - 1].duration,
                                 CourtesyLogic::DurationCode + n - 1, Segments[n - 1].durationRange,
                                 "Duration invalid, must be between ", Segments[n - 1].flag));
    for (int k = 1; k <= 8; ++k) {
        const Segment& s = Segments[(k - 1) / 2];
        fields.append(segmentBox(CourtesyNames::ToneSet[k - 1], k % 2 ? s.firstTone : s.secondTone,
                                 CourtesyLogic::ToneCode + k - 1,
                                 k % 2 ? s.firstToneRange : s.secondToneRange,
                                 "Tone invalid, must be between ", s.flag));
    }
    return fields;
}

} // namespace

CourtesyLogic::CourtesyLogic(QObject* parent)
    : EditorLogic(EditorId::Courtesy, courtesyFields(), parent) {}

int CourtesyLogic::elementOnShow(const Field&) const {
    return TabTone;
}

void CourtesyLogic::showElement(const Field&, int tone) {
    CTSet_Click(tone);
}

void CourtesyLogic::CTSet_Click(int tone) {
    if (tone < 1 || tone > 10) return;
    const int word = pendingEdit();
    TabTone = tone;
    for (int f = 0; f < fields().size(); ++f) {
        setControlText(f, 0, working(f, tone));
        setRed(f, 0, working(f, tone) != modelValue(f, tone));
    }
    pendingEdit() = word;
    Q_EMIT statesChanged();
}

void CourtesyLogic::Preview_Click() {
    // The waits yield to the event loop: a second press meanwhile does not start another.
    if (previewing_) return;
    const QScopedValueRollback<bool> previewing(previewing_, true);
    // Values have passed the digits-only boxes and their checks; the clamp only keeps a value
    // that never went through a box (an empty model) from reaching the sound card as garbage.
    const ControllerSettings& w = workingCopy();
    const auto ms = [&](Values v, Range r) {
        return int(ValClamped((w.*v)[TabTone], r.min, r.max));
    };
    const auto hz = [&](Values v) { return int(ValClamped((w.*v)[TabTone], 0, 32767)); };
    const ToneWatch tones;
    for (const Segment& s : Segments) {
        Sleep(ms(s.delay, s.delayRange));
        PlayDualTone(hz(s.firstTone), hz(s.secondTone), ms(s.duration, s.durationRange) / 1000.0);
        if (tones.refused()) {
            ShowSoundOutputFailure(QStringLiteral("Courtesy"), QStringLiteral("Preview_Click"));
            return;
        }
    }
}

void CourtesyLogic::afterCopyBack() {
    for (const Segment& s : Segments)
        for (int i = 1; i <= 10; ++i)
            if ((M.*s.flag)[i]) M.DataSaved = false;
}

} // namespace kvx
