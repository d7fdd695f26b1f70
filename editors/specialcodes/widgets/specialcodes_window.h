#pragma once
// The Special Codes window: frames for the user DTMF regenerate function, the autopatch with
// its autodial memories and toll-restriction list, the DTMF pad test, pre-access and
// pre-command prefixes, macro subset, DTMF mute and wind direction selections, DR1 mode, and
// the button that opens the access-code dialog.

#include "editors/common/widgets/editor_window.h"
#include "editors/specialcodes/specialcodes_logic.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;

namespace kvx {

class SpecialCodesWindow final : public EditorWindow {
    Q_OBJECT
public:
    explicit SpecialCodesWindow(QWidget* parent = nullptr);

    SpecialCodesLogic& codes() const { return static_cast<SpecialCodesLogic&>(logic()); }

    // "Change Unlock, Lock, Terminator Codes": the access-code dialog, modal, made afresh for
    // each showing.
    void cmdUnlock_Click();
    void TollAdd_Click();
    void TollDelete_Click();

protected:
    void fillLists() override;

private:
    QWidget* makeRegenerateFrame();
    QWidget* makeAutopatchFrame();
    QWidget* makeSmallFrames();
    QGroupBox* makeOptionFrame(OptionName field, const QString& title,
                               const QList<std::tuple<const char*, const char*, int>>& buttons);
    // The controls outside the field table, from the logic.
    void showExtras();
    void focusOn(SpecialCodesLogic::Focus control);

    QComboBox* autoDialSlotSet_ = nullptr;
    QComboBox* macroSubsetStart_ = nullptr;
    QComboBox* macroSubsetEnd_ = nullptr;
    QLineEdit* tollRestrictSet_ = nullptr;
    QListWidget* tollRestrictList_ = nullptr;
    QGroupBox* frame2_ = nullptr;
};

} // namespace kvx
