#pragma once
// The MessageMacros editor: numbered phrases of at most nine vocabulary words, 70 of them
// with the RTC option and 40 without, typed or picked from the vocabulary list.

#include "editors/common/editor_logic.h"

namespace kvx {

// The MessageMacros editor's field and control names (see ControlName).
#define KVX_MESSAGE_MACROS_NAMES(X) X(TextName, MessageSet)
namespace MessageMacrosNames {
KVX_DECLARE_NAMES(KVX_MESSAGE_MACROS_NAMES)
} // namespace MessageMacrosNames

class MessageMacrosLogic final : public EditorLogic {
    Q_OBJECT
public:
    explicit MessageMacrosLogic(QObject* parent = nullptr);

    // The pending-edit code every message box shares.
    static constexpr int MessageCode = 1;

    // 70 with the RTC option when the window was made, else 40; boxes above it stay empty
    // and their messages are neither shown nor applied.
    const int MessageCount;
    // The message box that had the focus last; word picks go into it.
    int FocusedMessage = 1;
    // Word count of the message being edited, as the counter shows it.
    QString CharCounter;

    // Entering box n: an empty message ("NONE STORED") is emptied for typing.
    void MessageSet_GotFocus(int n);

protected:
    void display() override;
    void changed(const Field& field, int element) override;
    // Leaving a box shows its words normalised, or "NONE STORED" when it is empty.
    bool validateElement(int f, int element) override;
    // Apply checks the box that had the focus last.
    bool revalidatePending() override;

private:
    void count(int n);
};

} // namespace kvx
