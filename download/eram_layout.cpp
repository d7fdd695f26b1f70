/*
 * Describes the controller's memory image as one ordered table of sections and fields, and answers
 * questions about it: how many lines an instance or a section takes, which settings a field fills
 * and which settings get nothing from the image. Fields carry accessor functions instead of
 * values, so the table itself holds no settings. It holds no addresses as numbers either: a
 * field's position follows from the lines before it, so order, counts and sizes are the format.
 * EramLayout builds the table on first use, and ImageFeeds walks it through FedSettings to collect
 * the fed strings. SettingsOutsideTheImage is a separate, hand-kept list whose start elements use
 * the same counts as the table.
 */
#include "download/eram_layout.h"

#include "model/settings_model.h"

#include <QSet>
#include <type_traits>

namespace kvx {

namespace {

using SM = SettingsModel;

// Element `index` of an array setting; a single setting ignores the index.
template <auto Member> QString& at(SM& m, int index) {
    // Both this and the return value are references into the model. A caller can therefore store
    // through the accessor, and ImageFeeds can identify a setting by the address of its string; a
    // copy would defeat both.
    auto& member = m.*Member;
    // The branch is chosen at compile time because indexing a plain QString yields a character,
    // not a QString&, so the array branch must be discarded for single settings. The index is not
    // checked for arrays: the field's first and count have to stay within the member's bounds.
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member)>, QString>)
        return member;
    else
        return member[index];
}

// For kinds whose line count InstanceLines fixes by itself. Size is left at its default here, so a
// Prefix, MacroList or Skip has to come from sized() instead, or its length would not be given.
ImageField field(ImageFieldKind kind, SettingAccessor setting, int count = 1,
                 FieldRule rule = FieldRule::None) {
    // Designated initializers must follow the order in which ImageField declares its members, so
    // reordering that struct affects the helpers here too.
    return ImageField{.kind = kind, .setting = setting, .count = count, .rule = rule};
}

// Prefixes, macro lists and skipped lines: `size` lines per instance.
ImageField sized(ImageFieldKind kind, int size, SettingAccessor setting, int count = 1,
                 FieldRule rule = FieldRule::None) {
    // Size counts the lines of one instance, not of the whole field: the port unlock codes have
    // size 9 and count 3, which makes 27 lines. A Skip passes a null accessor, since its lines are
    // passed over without feeding a setting.
    return ImageField{.kind = kind, .setting = setting, .count = count, .size = size, .rule = rule};
}

// Indexes first .. first + count - 1 of an array.
ImageField from(int first, ImageField f) {
    // The field arrives by value, so only this copy is shifted and its count stays as it was. For
    // the second group of general timers, first 4 with count 3 covers elements 4, 5 and 6.
    f.first = first;
    return f;
}

// One CW or voice identification, cut to the length of the same index.
ImageField list(ImageFieldKind kind, SettingAccessor setting, int index, SettingAccessor length) {
    // The length accessor names the setting that limits the list; it does not change how many
    // lines the list occupies, which InstanceLines fixes by kind. The sections that fill the
    // length settings stand earlier in the table than the lists, so a decode in table order has
    // stored the length before it reaches the list. Moving a list ahead of its length would break
    // that.
    return ImageField{
        .kind = kind, .setting = setting, .first = index, .count = 1, .length = length};
}

// Builds the table in file order. Moving, dropping or resizing an entry shifts the position of
// everything after it, which is why skipped stretches have entries of their own. The numbers
// inside the location texts are not used in any calculation here; line counts come from kind, size
// and count. Fields within a section also follow one another in full: each instance of the first
// field, then each instance of the next. The longer, regular runs are assembled in vectors first
// and placed in the table below.
std::vector<ImageSection> buildLayout() {
    using enum ImageFieldKind;
    using enum FieldRule;
    // The identification extras are stored port by port: ID1, ID2, ID3 of port 1, then port 2...
    std::vector<ImageField> extras;
    // The port loop has to be the outer one, as one field with count 3 would put the three ports
    // of ID1 together. This gives nine fields of one line each: ID1 of port 1, ID2 of port 1, ID3
    // of port 1, then ID1 of port 2 and so on.
    for (int p = 1; p <= 3; ++p)
        for (SettingAccessor s : {&at<&SM::ID1Extras>, &at<&SM::ID2Extras>, &at<&SM::ID3Extras>})
            extras.push_back(from(p, field(IDExtras, s)));
    // Unlike the extras, these lists are grouped by identification and then by port, hence one
    // loop per identification. Each port needs a field of its own because each is paired with the
    // length at its own index.
    std::vector<ImageField> cwLists, voiceLists;
    for (int p = 1; p <= 3; ++p)
        cwLists.push_back(list(CWList, at<&SM::CWID1>, p, at<&SM::CWID1Length>));
    // Appended after the three CWID1 lists, so the fourth CW field is CWID2 of port 1, limited by
    // CWID2Length of port 1.
    for (int p = 1; p <= 3; ++p)
        cwLists.push_back(list(CWList, at<&SM::CWID2>, p, at<&SM::CWID2Length>));
    // The voice lists go into a separate vector because they form their own section; the nine of
    // them run VoiceID1 for ports 1 to 3, then VoiceID2, then VoiceID3.
    for (int p = 1; p <= 3; ++p)
        voiceLists.push_back(list(VoiceList, at<&SM::VoiceID1>, p, at<&SM::VoiceID1Length>));
    for (int p = 1; p <= 3; ++p)
        voiceLists.push_back(list(VoiceList, at<&SM::VoiceID2>, p, at<&SM::VoiceID2Length>));
    for (int p = 1; p <= 3; ++p)
        voiceLists.push_back(list(VoiceList, at<&SM::VoiceID3>, p, at<&SM::VoiceID3Length>));
    // The courtesy tones are stored setting by setting, not tone by tone: ten words of Tone1, then
    // ten of Tone2, on through the delays to Dur4. One courtesy tone's values are therefore spread
    // over the whole section.
    std::vector<ImageField> courtesy;
    // The order of this list is the storage order. Sixteen settings of ten words, at two lines a
    // word, give 320 lines.
    for (SettingAccessor s :
         {&at<&SM::Tone1>, &at<&SM::Tone2>, &at<&SM::Tone3>, &at<&SM::Tone4>, &at<&SM::Tone5>,
          &at<&SM::Tone6>, &at<&SM::Tone7>, &at<&SM::Tone8>, &at<&SM::Delay1>, &at<&SM::Delay2>,
          &at<&SM::Delay3>, &at<&SM::Delay4>, &at<&SM::Dur1>, &at<&SM::Dur2>, &at<&SM::Dur3>,
          &at<&SM::Dur4>})
        courtesy.push_back(field(Word, s, 10));

    // clang-format off
    return {
        {"PreAccess Prefix (0-3)", {sized(Prefix, 4, at<&SM::PreAccessPrefix>, 1, EmptyIsZero)}},
        {"TT Pad Test Prefix/DTMF Test Prefix (4-9)", {sized(Prefix, 6, at<&SM::DTMFTestPrefix>)}},
        {"Say Hour (10)", {field(Text, at<&SM::SayHour>, 1, FlagElseZero)}},
        {"Hang Time (11, 12, 13)", {field(Text, at<&SM::HangTime1>, 3)}},
        {"Hang Time2 (14, 15, 16)", {field(Text, at<&SM::HangTime2>, 3)}},
        {"Hang Time3 (17, 18, 19)", {field(Text, at<&SM::HangTime3>, 3)}},
        {"IID Time (20, 21, 22)", {field(Text, at<&SM::IIDTime>, 3)}},
        {"PID Time (21, 22, 23)", {field(Text, at<&SM::PIDTime>, 3)}},
        {"TX Enable (24, 25, 26)", {field(Text, at<&SM::TxEnable>, 3)}},
        {"DTMF Covertone (27, 28, 29)", {field(Text, at<&SM::DTMFCovertone>, 3)}},
        {"Covertone Time (30 - 35)", {field(Word, at<&SM::DTMFTime>, 3)}},
        {"Kerchunk (36-38)", {field(Text, at<&SM::Kerchunk>, 3)}},
        {"Kerchunk Time (39-44)", {field(Word, at<&SM::KerchunkTime>, 3)}},
        {"One blank after Kerchunk Time (45)", {sized(Skip, 1, nullptr)}},
        {"PLID (46, 47, 48)", {field(Text, at<&SM::CTCSSID>, 3)}},
        {"PLCT (49, 50, 51)", {field(Text, at<&SM::CTCSSCT>, 3)}},
        {"TimeoutLink (52)", {field(Text, at<&SM::TimeoutLink>)}},
        {"SpeakDelay/XmtDelay (53, 54)", {field(Word, at<&SM::XmtDelay>)}},
        {"PLEncodePolarity (55, 56, 57)", {field(Text, at<&SM::PLEncodePolarity>, 3, EmptyIf255)}},
        {"Macro Subset (58-62)", {sized(Prefix, 5, at<&SM::MacroSubset>)}},
        {"DTMF Evaluate COS/CTCSS (63, 64, 65)", {field(Text, at<&SM::COSClose>, 3)}},
        {"DTMF Enable (66, 67, 68)", {field(Text, at<&SM::DTMFEnable>, 3)}},
        {"DTMF Need PL (69, 70, 71)", {field(Text, at<&SM::DTMFNeedPL>, 3)}},
        {"Current Port Unlock (72-98)", {sized(Prefix, 9, at<&SM::CurrentPortUnlock>, 3)}},
        {"Speech ID Override (99, 100, 101)", {field(Number, at<&SM::SpeechIDOverride>, 3, Text255IsZero)}},
        {"CW ID (102-120)", {field(BlankWord, at<&SM::CWTone1>, 3),
                             field(BlankWord, at<&SM::CWTone2>, 3, ZeroIs0000),
                             field(Text, at<&SM::CWSpeed>, 3),
                             field(Number, at<&SM::CWID1Length>, 3),
                             field(Number, at<&SM::CWID2Length>, 3)}},
        {"Voice ID (112-128)", {field(Number, at<&SM::VoiceID1Length>, 3),
                                field(Number, at<&SM::VoiceID2Length>, 3),
                                field(Number, at<&SM::VoiceID3Length>, 3)}},
        {"PL Access (132, 133, 134)", {field(Text, at<&SM::PLAccess>, 3)}},
        {"MonMix (135, 136, 137)", {field(Text, at<&SM::MonMix>, 3)}},
        {"Aux Time (138 - 143)", {field(Word, at<&SM::AuxTime>, 3)}},
        {"Inactive Time (144, 145, 146)", {field(Text, at<&SM::InActiveTime>, 3)}},
        {"Speech Override (147, 148, 149)", {field(Text, at<&SM::SpeechOverride>, 3)}},
        {"CTCSS Time (150, 151, 152)", {field(Text, at<&SM::CTCSSTime>, 3)}},
        {"Repeat/Non-Repeat (153, 154, 155)", {field(Text, at<&SM::FDup>, 3)}},
        {"Time Out (156- 161)", {field(Word, at<&SM::TimeOut>, 3)}},
        {"DTMF Mute (162, 163, 164)", {field(Text, at<&SM::DTMFMute>, 3)}},
        {"Logic Alarm Enabled (165 - 169)", {field(Text, at<&SM::Alarm>, 5)}},
        {"Logic Alarm Macros (170 - 179)", {field(Text, at<&SM::AlarmLowMacroNum>, 5),
                                            field(Text, at<&SM::AlarmHighMacroNum>, 5)}},
        {"VRef (180, 181)", {field(Word, at<&SM::Vref>)}},
        {"Meters (182-271)", {field(MeterType, at<&SM::Meter>, 8),
                              field(Calibration, at<&SM::RealLow>, 8),
                              field(Calibration, at<&SM::MeterLow>, 8),
                              field(Calibration, at<&SM::RealHigh>, 8),
                              field(Calibration, at<&SM::MeterHigh>, 8)}},
        {"Meter Alarms (272-281)", {field(Text, at<&SM::MeterNum>, 8, ZeroIf255)}},
        {"Meter Alarm Type (282-291)", {field(Text, at<&SM::MeterAlarmType>, 8, MeterAlarmType)}},
        {"Meter Alarm Setpoint (292-331)", {field(SetPoint, at<&SM::MeterSetPoint>, 8)}},
        {"Meter Alarm Macro (310- 317)", {field(Text, at<&SM::MeterMacro>, 8, ZeroIf255)}},
        {"Rcv Macros (318 - 323)", {field(Text, at<&SM::RcvMacroActive>, 3, AtMost90),
                                    field(Text, at<&SM::RcvMacroInactive>, 3, AtMost90)}},
        {"CW ID (324 - 413)", cwLists},
        {"Voice ID (416 - 811)", voiceLists},
        {"Sched DOW (812 - 831)", {field(DayRule, nullptr, 20)}},
        {"Sched Months (832 - 851)", {field(Text, at<&SM::MonthToRun>, 20)}},
        {"Sched Hours (852 - 871)", {field(Text, at<&SM::Hours>, 20, Hour)}},
        {"Sched Minutes (872 - 891)", {field(Text, at<&SM::Minutes>, 20, Minute)}},
        {"Sched Macro (892 - 911)", {field(Text, at<&SM::MacroToRun>, 20, ScheduledMacro)}},
        {"Sched Resume/Suspend (912 - 931)", {sized(Skip, 20, nullptr)}},
        {"Courtesy Tone(912 - 1252)", courtesy},
        {"Radio Type (1252)", {field(Text, at<&SM::RadioType>)}},
        {"Yaesu Type (1253)", {field(Text, at<&SM::YaesuType>)}},
        {"Fan Timeout (1254)", {field(Text, at<&SM::FanTime>)}},
        {"DTMF Regen Prefix (1255 - 1261)", {sized(Prefix, 7, at<&SM::DTMFRegenPrefix>)}},
        {"Clock 12/24 (1262)", {field(Text, at<&SM::TwentyFour>)}},
        {"Fan Active Select (1263)", {field(Text, at<&SM::FanSelect>)}},
        {"DTMF Duration (1264)", {field(Text, at<&SM::DTMFDur>, 1, EmptyIf255)}},
        {"DTMF PauseTime (1265)", {field(Text, at<&SM::DTMFDelay>)}},
        {"DTMF Memories (1266 - 1485)", {field(DTMFMemory, at<&SM::DTMFMemory>, DTMFMemoryWithoutRTC)}},
        {"DVR Seconds (1486 - 1549)", {field(Text, at<&SM::DVRSeconds>, 64)}},
        {"DVR Track (1550 - 1569)", {field(Text, at<&SM::DVRTracks>, 20)}},
        {"DVR Rows Used (1570 - 1609)", {field(BlankWord, at<&SM::DVRRowsUsed>, 20)}},
        {"Allow Speech w/ Terminator (1610)", {field(Trimmed, at<&SM::AllowTerminatorSpeech>)}},
        {"Radio Mode (1611 -1620)", {field(Text, at<&SM::RadioMode>, RemoteMemoryWithoutRTC)}},
        {"Port Inactivity Macro (1621 - 1626)", {field(Word, at<&SM::InActivityMacro>, 3, MacroAbove90Is1)}},
        {"AP Allowed Port(s) (1627)", {field(Text, at<&SM::EnablePatch>)}},
        {"AP Mute (1628)", {field(Text, at<&SM::PatchMute>)}},
        {"General Timers (1629 - 1634)", {field(Word, at<&SM::GeneralTimer>, 3)}},
        {"General Timers4-6 (1635 - 1640)", {from(4, field(Word, at<&SM::GeneralTimer>, 3))}},
        {"General Timer Macro (1641 - 1643)", {field(Text, at<&SM::GeneralTimerMacro>, 3)}},
        {"General Timer Macro4-6 (1644 - 1646)", {from(4, field(Text, at<&SM::GeneralTimerMacro>, 3))}},
        {"PreProgram Prefix (1647 -1651)", {sized(Prefix, 5, at<&SM::PreProgramPrefix>)}},
        {"Message Macros (2060 - 2459)", {field(MessageList, at<&SM::MessageMacro>, MessageMacroWithoutRTC)}},
        {"ID Extras (2460 - 2468)", extras},
        {"Macros 1 - 40 (2469 - 3108)", {sized(MacroList, 16, at<&SM::Macro>, 40)}},
        {"Macro 1-40 Code (3109 - 3308)", {field(MacroKeyCode, at<&SM::MacroCode>, 40)}},
        {"Macro 41-90 (3309 - 3558)", {sized(MacroList, 7, at<&SM::ShortMacro>, 50)}},
        {"Macro 41-90 Code (3559- 3808)", {field(MacroKeyCode, at<&SM::ShortMacroCode>, 50)}},
        {"Macro Port Allow (3809 - 3898)", {field(Text, at<&SM::PortToAllow>, 90)}},
        {"Speak Pending ID Time (3899 - 3904)", {field(Word, at<&SM::IDSpeakTime>, 3)}},
        {"Speech ID Enable (3905, 3906, 3907)", {field(Text, at<&SM::SpeechEnable>, 3)}},
        {"Macro Subset Enable (3908)", {field(Text, at<&SM::MacroSubsetEnable>)}},
        {"Remote Base Prefix (3909 - 3914)", {field(RemoteBasePrefix, at<&SM::RemoteBasePrefix>)}},
        {"Lock Code (3915 - 3919)", {sized(Prefix, 5, at<&SM::Lock>)}},
        {"Terminator (3920 - 3921)", {sized(Prefix, 2, at<&SM::Terminator>)}},
        {"Clock Correction (3922, 3923)", {field(SignedWord, at<&SM::ClockCorrection>)}},
        {"Say Year(3924)", {field(Text, at<&SM::SayYear>)}},
        {"Tail Messages (3925 - 3936)", {field(Text, at<&SM::P1MessageNum>, 3),
                                         field(Text, at<&SM::P2MessageNum>, 3),
                                         field(Text, at<&SM::P3MessageNum>, 3),
                                         field(Text, at<&SM::TailMessageNum>, 3)}},
        {"Tail Timer (3937 - 3942)", {field(Word, at<&SM::AnnounceTime>, 3)}},
        {"Tail Counter (3943, 3944, 3945)", {field(Text, at<&SM::TailCounter>, 3)}},
        {"RB Memories (3946 - 4025)", {field(RemoteBaseMemory, at<&SM::FreqString>, RemoteMemoryWithoutRTC),
                                       field(Text, at<&SM::CTCSS>, RemoteMemoryWithoutRTC),
                                       field(Text, at<&SM::CTCSSMode>, RemoteMemoryWithoutRTC)}},
        {"DTMF Memory Port (4046)", {field(Text, at<&SM::DTMFPort>)}},
        {"DTMF Regen Message (4047)", {field(Text, at<&SM::DTMFSpeech>)}},
        {"AP Prefix (4048 - 4053)", {sized(Prefix, 6, at<&SM::APPrefix>)}},
        {"DR1x Mode (4054)", {field(Trimmed, at<&SM::DR1Select>)}},
        {"TOT Reset(4055, 4056, 4057)", {field(Text, at<&SM::TOTReset>, 3)}},
        {"Kerchunk Timeout(4058, 4059, 4060)", {field(Text, at<&SM::KerchunkTimeout>, 3)}},
        {"Wind Direction Select (4061)", {field(Trimmed, at<&SM::WindDirectionSelect>)}},
        {"Constant ID (4062,4063.4064)", {field(Trimmed, at<&SM::ConstantID>, 3)}},
        {"ID Start COS/PTT (4065,4066.4067)", {field(Trimmed, at<&SM::IDStartSelect>, 3)}},
        {"TOT Reset Timer (4083, 4084, 4085)", {field(Text, at<&SM::TOTResetTimer>, 3)}},
    };
    // clang-format on
}

} // namespace

// Gives the lines of a single instance; the field's count is left to the caller. The decoder and
// encoder of a kind have to consume and produce exactly this number, or the fields behind it would
// be read from the wrong place.
int InstanceLines(const ImageField& f) {
    switch (f.kind) {
    case ImageFieldKind::Text:
    case ImageFieldKind::Trimmed:
    case ImageFieldKind::Number:
    case ImageFieldKind::IDExtras:
    // One line holds the whole day rule even though it feeds three settings; see FedSettings.
    case ImageFieldKind::DayRule:
        return 1;
    // The image has one byte per line, so a two-byte value takes two lines. Three Word instances,
    // as for the kerchunk times, take six.
    case ImageFieldKind::Word:
    case ImageFieldKind::BlankWord:
    case ImageFieldKind::SignedWord:
    case ImageFieldKind::Calibration:
    case ImageFieldKind::MeterType:
        return 2;
    case ImageFieldKind::SetPoint:
        return 4;
    case ImageFieldKind::MacroKeyCode:
        return 5;
    case ImageFieldKind::RemoteBasePrefix:
        return 6;
    case ImageFieldKind::RemoteBaseMemory:
        return 8;
    case ImageFieldKind::MessageList:
        return 10;
    case ImageFieldKind::DTMFMemory:
        return 11;
    // The two identification lists have a fixed room whatever their current length, so a short
    // identification does not move the sections after it.
    case ImageFieldKind::CWList:
        return CWListTokens;
    case ImageFieldKind::VoiceList:
        // Voice entries are words, so the room is counted in words and doubled to get lines.
        return 2 * VoiceListWords;
    // These kinds have no length of their own: the same kind appears with different sizes, such as
    // 16 lines for macros 1 to 40 and 7 for the short macros.
    case ImageFieldKind::Prefix:
    case ImageFieldKind::MacroList:
    case ImageFieldKind::Skip:
        return f.size;
    }
    // Reached only when the kind matches no case. Without a default label, compilers can warn
    // about an enumerator that was forgotten; a kind left out would count as no lines and make
    // SectionLines too small.
    return 0;
}

// Multiplies each field's instance size by its count and adds up the fields. The tail messages,
// four one-line fields of three instances, come to 12 lines. A section without fields gives 0.
int SectionLines(const ImageSection& section) {
    int n = 0;
    for (const ImageField& f : section.fields) n += InstanceLines(f) * f.count;
    return n;
}

// The table is built on the first call and shared afterwards. Later calls return the same object,
// so references and pointers into it, such as the field pointer of a decode place, stay valid
// while the program runs.
const std::vector<ImageSection>& EramLayout() {
    static const std::vector<ImageSection> layout = buildLayout();
    return layout;
}

// Lists the settings an instance of the field stores into, so that callers need not know the
// special kinds. The length accessor of a CW or voice list is left out: the list only consults it,
// and the lengths are fed by Number fields of their own.
std::vector<SettingAccessor> FedSettings(const ImageField& f) {
    // This test comes first because a day rule has a null accessor in the table, like a skipped
    // field, and would otherwise be reported as feeding nothing.
    if (f.kind == ImageFieldKind::DayRule) return {at<&SM::DOW>, at<&SM::Monthly>, at<&SM::Week>};
    if (f.setting) return {f.setting};
    // A skipped field ends here, and the empty result makes the loop in ImageFeeds pass over it.
    return {};
}

// Says whether a download of the image fills this element. The answer is per element, not per
// setting: an array whose first elements are in the image can have later ones that are not.
bool ImageFeeds(const DatabaseKey& key, int element) {
    // Told apart by the model's storage each setting element has.
    static const QSet<const QString*> fed = [] {
        // Filled once, on the first call, and kept. The comparison therefore relies on the model's
        // strings staying where they were at that moment, and on the key's value() referring to
        // the same model.
        QSet<const QString*> elements;
        for (const ImageSection& section : EramLayout())
            for (const ImageField& f : section.fields)
                for (SettingAccessor setting : FedSettings(f))
                    for (int i = f.first; i < f.first + f.count; ++i)
                        elements.insert(&setting(M, i));
        // Index ranges split over several fields merge here: the general timers come from two
        // sections, the second adding elements 4 to 6. A single setting ignores the index and adds
        // the same address again, which a set absorbs.
        return elements;
    }();
    // Takes the address of the string itself, so equal text in two settings does not matter.
    return fed.contains(&key.value(element));
}

// The counterpart of the table: settings, or the tail of an array, that the image does not fill,
// each with the reason. Nothing here derives the list from the table, so an entry has to be
// revised by hand when a field for its setting is added to or removed from buildLayout.
const std::vector<SettingReason>& SettingsOutsideTheImage() {
    static constexpr const char* autopatchBoard = "the autopatch board's records hold it";
    static constexpr const char* notKept = "the memory image holds no field of it: a download "
                                           "leaves it as it was";
    static constexpr const char* pendingCode = "a new code waiting to be sent: the controller "
                                               "holds the one in use";
    static constexpr const char* rtcBoard = "the RTC board's records hold the elements only the "
                                            "RTC option has";
    // Entries with a number concern arrays that are only partly in the image. The number is one
    // past the count that the table uses for the same array, so the reason begins where the
    // image's elements end; changing one of those constants moves both together.
    static const std::vector<SettingReason> settings = {
        {"FirmwareVersion", "the version query reads it"},
        {"APTimeOut", notKept},
        {"AnswerCode", autopatchBoard},
        {"RingNumber", autopatchBoard},
        {"AutoDial", autopatchBoard},
        {"TollRestrict", autopatchBoard},
        {"DTMFMuteDigitSelect", notKept},
        {"RxEnable", notKept},
        {"NewPortUnlock", pendingCode},
        {"NewLock", pendingCode},
        {"NewTerminator", pendingCode},
        {"FreqString", rtcBoard, RemoteMemoryWithoutRTC + 1},
        {"CTCSS", rtcBoard, RemoteMemoryWithoutRTC + 1},
        {"CTCSSMode", rtcBoard, RemoteMemoryWithoutRTC + 1},
        {"RadioMode", rtcBoard, RemoteMemoryWithoutRTC + 1},
        {"MessageMacro", rtcBoard, MessageMacroWithoutRTC + 1},
        {"DTMFMemory", rtcBoard, DTMFMemoryWithoutRTC + 1},
    };
    return settings;
}

} // namespace kvx
