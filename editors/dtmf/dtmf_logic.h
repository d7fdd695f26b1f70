#pragma once
// The DTMF editor: the controller's stored key sequences (20, or 50 with the RTC option) and
// the duration and delay of the tones it generates. Memories are typed as keys (blanks
// optional) or picked from the key list; leaving a memory spaces its keys out.

#include "editors/common/editor_logic.h"

namespace kvx {

// The DTMF editor's field and control names (see ControlName).
#define KVX_DTMF_NAMES(X)                                                                          \
    X(TextName, DTMFSet)                                                                           \
    X(TextName, DTMFDurSet)                                                                        \
    X(TextName, DTMFDelaySet)
namespace DTMFNames {
KVX_DECLARE_NAMES(KVX_DTMF_NAMES)
} // namespace DTMFNames

class DTMFLogic final : public EditorLogic {
    Q_OBJECT
public:
    explicit DTMFLogic(QObject* parent = nullptr);

    // Pending-edit codes of the text boxes: every memory box shares DTMFMemoryCode.
    static constexpr int DTMFMemoryCode = 1;
    static constexpr int DurationCode = 2;
    static constexpr int DelayCode = 3;

    // Memories in use, fixed when the window is made: 50 with the RTC option, else 20.
    const int DTMFMemoryCount;
    // The memory box that last had the focus: the target of key-list insertion.
    int FocusedMemory = 1;
    // Valid keys in the memory being edited.
    int DigitCounter = 0;

    // The focus entered memory box i: a box showing "NONE STORED" is emptied for typing.
    void DTMFSet_GotFocus(int i);

Q_SIGNALS:
    void digitCounterChanged();

protected:
    void changed(const Field& field, int element) override;
    void shownAnew(const Field& field, int element) override;
    bool validateElement(int f, int element) override;

private:
    void setDigitCounter(const QString& keys);
    // "memory:text", as the current-terminator warning is told for.
    QString warningKey(int element) const;
    // After the current-terminator warning the memory's box gets the focus.
    void focusAfterWarning(int f, int element);

    int memory_ = -1;
    QString warned_; // the key of the memory the warning was last told for
};

} // namespace kvx
