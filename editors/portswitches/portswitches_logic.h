#pragma once
// The PortSwitches editor: each port's on/off switches and two-way choices side by side, and
// the controller-wide "Allow Speech w/Terminator". Every edit is a click; nothing is typed,
// so nothing is validated.

#include "editors/common/editor_logic.h"

namespace kvx {

// One per-port control (a control array over ports 1 to 3), read by the field table and by
// the window that lays the controls out.
struct PortSwitchRow {
    FieldKind kind;     // Check, Combo or Option (a pair of option buttons)
    QString control;    // check box or combo; the "0" button of an option pair
    QString caption;    // its caption
    QString control1;   // the "1" button of an option pair
    QString caption1;   //   and its caption
    SettingRef setting; // an option pair's field is named after its setting
    FlagRef flag;
    QString field() const { return kind == FieldKind::Option ? setting.key : control; }
    // The field's name as the window binds it; its kind is checked when bound.
    template <FieldKind K> FieldName<K> name() const { return FieldName<K>(latin1_.constData()); }

    QByteArray latin1_ = field().toLatin1(); // keeps name()'s text
};

// The PortSwitches editor's names the window uses beside the rows (see ControlName).
#define KVX_PORT_SWITCHES_NAMES(X)                                                                 \
    X(CheckName, AllowTerminatorSpeechSet)                                                         \
    X(ComboName, AccessMode)                                                                       \
    X(CheckName, PLID)                                                                             \
    /* the "0" buttons of option pairs, naming their rows */                                       \
    X(ControlName, PLCOS)                                                                          \
    X(ControlName, IDCOSSelect)                                                                    \
    X(ControlName, COSCloseSet)                                                                    \
    X(ControlName, PLLow)
namespace PortSwitchesNames {
KVX_DECLARE_NAMES(KVX_PORT_SWITCHES_NAMES)
} // namespace PortSwitchesNames

class PortSwitchesLogic final : public EditorLogic {
    Q_OBJECT
public:
    explicit PortSwitchesLogic(QObject* parent = nullptr);

    // Every per-port control, in the order Apply copies their settings: the sixteen whose
    // flags keep the database unsaved, then IDStartSelect.
    static const QList<PortSwitchRow>& Rows();
    // The row whose control (or either option button) is named so.
    static const PortSwitchRow& Row(EditorName control);

protected:
    // A port whose change flags still wait for an upload keeps the database unsaved, even
    // when this Apply changed nothing there.
    void afterCopyBack() override;
};

} // namespace kvx
