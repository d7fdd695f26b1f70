/*
 * Describes the per-port switches in one table and derives the editor's field list from it, so
 * that the logic and the window work from the same rows. The constructor turns the rows into
 * fields and adds the one controller-wide check box, while the window reads captions and control
 * names through Rows() and Row(). After an Apply, the change flags named in the rows decide
 * whether the database still counts as unsaved.
 */
#include "editors/portswitches/portswitches_logic.h"

#include "model/key_registry.h"

namespace kvx {

namespace {

using C = ChangeFlags;

PortSwitchRow check(const char* control, const char* caption, SettingRef setting, FlagRef flag) {
    return {FieldKind::Check,
            QString::fromLatin1(control),
            QString::fromLatin1(caption),
            {},
            {},
            std::move(setting),
            std::move(flag)};
}

// Two buttons share one row and one setting, with control0 standing for the value 0 and control1
// for 1. The field takes its name from the setting's key, not from either button, which is why
// Row() has to search by both control names.
PortSwitchRow pair(const char* control0, const char* caption0, const char* control1,
                   const char* caption1, SettingRef setting, FlagRef flag) {
    return {FieldKind::Option,
            QString::fromLatin1(control0),
            QString::fromLatin1(caption0),
            QString::fromLatin1(control1),
            QString::fromLatin1(caption1),
            std::move(setting),
            std::move(flag)};
}

// The order matters: afterCopyBack takes the first 16 rows by position, so a new row whose flag
// should mark the database unsaved goes before IDStartSelect, and FlagRowsThatMarkUnsaved grows
// with it.
QList<PortSwitchRow> makeRows() {
    return {
        check("TxEnable", "Transmitter Enable", KVX_SETTING(TxEnable), flagOf(&C::TxEnableChanged)),
        check("RxEnable", "Receiver Enable", KVX_SETTING(RxEnable), flagOf(&C::RxEnableChanged)),
        check("FDup", "Repeater Mode", KVX_SETTING(FDup), flagOf(&C::FDupChanged)),
        {FieldKind::Combo,
         PortSwitchesNames::AccessMode.str(),
         QStringLiteral("Access Mode"),
         {},
         {},
         KVX_SETTING(PLAccess),
         flagOf(&C::PLAccessChanged)},
        check("DTMFEnable", "DTMF Enable", KVX_SETTING(DTMFEnable), flagOf(&C::DTMFEnableChanged)),
        check("DTMFNeedPL", "DTMF Require Tone", KVX_SETTING(DTMFNeedPL),
              flagOf(&C::DTMFNeedPLChanged)),
        check("DTMFMute", "DTMF Mute", KVX_SETTING(DTMFMute), flagOf(&C::DTMFMuteChanged)),
        check("DTMFCovertone", "DTMF Covertone", KVX_SETTING(DTMFCovertone),
              flagOf(&C::DTMFCovertoneChanged)),
        check("MonMix", "Monitor Mix", KVX_SETTING(MonMix), flagOf(&C::MonMixChanged)),
        check("Kerchunk", "Kerchunk Filter", KVX_SETTING(Kerchunk), flagOf(&C::KerchunkChanged)),
        check("SpeechOverride", "Speech Override", KVX_SETTING(SpeechOverride),
              flagOf(&C::SpeechOverrideChanged)),
        check("SpeechIDOverride", "Speech ID Override", KVX_SETTING(SpeechIDOverride),
              flagOf(&C::SpeechIDOverrideChanged)),
        pair("PLCOS", "Timer Starts After COS", "PLCT", "Timer Starts After CT",
             KVX_SETTING(CTCSSCT), flagOf(&C::CTCSSCTChanged)),
        check("PLID", "ON During ID/Speech", KVX_SETTING(CTCSSID), flagOf(&C::CTCSSIDChanged)),
        pair("PLLow", "Lo", "PLHigh", "Hi", KVX_SETTING(PLEncodePolarity),
             flagOf(&C::PLEncodePolarityChanged)),
        pair("COSCloseSet", "COS", "PLCloseSet", "Tone", KVX_SETTING(COSClose),
             flagOf(&C::COSCloseChanged)),
        pair("IDCOSSelect", "On COS", "IDPTTSelect", "On PTT", KVX_SETTING(IDStartSelect),
             flagOf(&C::IDStartSelectChanged)),
    };
}

// The rows whose flags keep the database unsaved: all but the last (IDStartSelect).
constexpr int FlagRowsThatMarkUnsaved = 16;

QList<Field> portSwitchesFields() {
    QList<Field> fields;
    for (const PortSwitchRow& row : PortSwitchesLogic::Rows())
        fields.append(
            {.name = row.field(), .kind = row.kind, .setting = row.setting, .flag = row.flag});
    // Belongs to the controller and not to a port, hence the single index and its place outside
    // Rows(), whose entries the window repeats for ports 1 to 3.
    fields.append({.name = PortSwitchesNames::AllowTerminatorSpeechSet.str(),
                   .kind = FieldKind::Check,
                   .setting = KVX_SETTING(AllowTerminatorSpeech),
                   .index = IndexMode::Single,
                   .flag = flagOf(&C::AllowTerminatorSpeechChanged)});
    return fields;
}

} // namespace

const QList<PortSwitchRow>& PortSwitchesLogic::Rows() {
    // Built once, on the first call, and kept until the program ends. Row() returns references
    // into this list, and name() points into a row's own latin1_ text, so the rows must stay in
    // place.
    static const QList<PortSwitchRow> rows = makeRows();
    return rows;
}

// Either button of a pair leads to the same row: PLCOS and PLCT both give the CTCSSCT row. A name
// found in neither column throws instead of returning a default.
const PortSwitchRow& PortSwitchesLogic::Row(EditorName control) {
    for (const PortSwitchRow& row : Rows())
        if (row.control == control.str() || row.control1 == control.str()) return row;
    throw UnknownName(u"PortSwitches control", control.str());
}

PortSwitchesLogic::PortSwitchesLogic(QObject* parent)
    : EditorLogic(EditorId::PortSwitches, portSwitchesFields(), parent) {}

// Looks at the flags themselves, 16 rows for each of 3 ports, and only ever clears DataSaved. The
// flags of IDStartSelect and AllowTerminatorSpeech are not looked at here.
void PortSwitchesLogic::afterCopyBack() {
    for (int port = 1; port <= 3; ++port)
        for (int r = 0; r < FlagRowsThatMarkUnsaved; ++r)
            if (Rows().at(r).flag.at(M, port)) M.DataSaved = false;
}

} // namespace kvx
