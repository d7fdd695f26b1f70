#pragma once
// The access-code dialog, headless: new unlock codes for ports 1 to 3, a new lock code and a
// new terminator digit, sent to the controller at once, kept in the database for a later
// upload, or recorded as already made. Its five entry boxes follow the editors' working-copy,
// colour and check-on-leaving rules, with a pending-edit value of its own that guards only its
// Close button.
//
// Window event                 -> call
//   New box Change              -> change(item, text)
//   New box left (Validate)     -> validate(item)          false: keep the focus there
//   Send / Save / Record        -> cmdSend_Click() ...
//   Cancel Changes              -> cmdCancel_Click()
//   Close                       -> cmdClose_Click()         true: hide the dialog
// Items are 0..4: the unlock codes of ports 1 to 3, the lock code, the terminator.

#include "link/command_set.h"
#include "model/settings_model.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>

namespace kvx {

// One access code: its current and new value in the model, the send flag, how long it may be,
// its warning, its database keys and the command that sets it.
struct AccessCodeRow {
    QString control; // "NewPortUnlockSet", "NewLockSet", "NewTerminatorSet"
    int index;       // the port for an unlock code, else 0
    QString label;   // "Port 1 Unlock", "Global Lock", "Terminator"
    int pendingCode; // UnlockLogic::UnlockCode, LockCode or TerminatorCode
    KeyCount keys;   // how long it may be
    QString message;
    QString title;
    std::function<QString&()> current;
    std::function<QString&()> fresh; // the new value ("" when none)
    std::function<bool&()> send;
    QString currentKey; // section "Unlock"
    QString newKey;
    NamedCommand command; // the row of the command catalogue that sets it
};

class UnlockLogic : public QObject {
    Q_OBJECT
public:
    static constexpr int ItemCount = 5;
    static constexpr int LockItem = 3;
    static constexpr int TerminatorItem = 4;
    // Pending-edit codes: every unlock box shares one.
    static constexpr int UnlockCode = 1;
    static constexpr int LockCode = 2;
    static constexpr int TerminatorCode = 3;
    static const std::array<AccessCodeRow, ItemCount>& Rows();

    explicit UnlockLogic(QObject* parent = nullptr);

    // The dialog's working copy: the new codes typed (trimmed, in capitals; "" for none), and
    // the code each item will have (the new one when there is one, else the current one).
    std::array<QString, ItemCount> Entered;
    std::array<QString, ItemCount> Effective;
    // -1 nothing unapplied; 1, 2 or 3 after an edit of an unlock, the lock or the terminator box.
    int UnlockPendingEdit = -1;

    // What the boxes show: the current codes and the new codes as typed, all in the clear.
    QString currentText(int item) const;
    QString newText(int item) const { return newText_[item]; }
    bool isRed(int item) const { return !Entered[item].isEmpty(); }
    // True while codes are being sent; every button is refused meanwhile.
    bool busy() const { return busy_; }

    void Form_Load();
    void change(int item, const QString& text);
    bool validate(int item);
    void cmdSend_Click();
    void cmdSave_Click();
    void cmdRecord_Click();
    void cmdCancel_Click();
    bool cmdClose_Click();

Q_SIGNALS:
    void displayChanged();         // boxes, colours
    void focusRequested(int item); // a New box must get the focus
    void busyChanged(bool busy);

private:
    void LoadUnlockWorkingCopy();
    void SetUnlockCodesDisplay();
    void reload();
    void SendCodesToController();
    // In DTMF mode a code holding the terminator in force cannot be played: the command would
    // end early. Checked before anything is sent; false after the box.
    bool dtmfSendable();
    // Steps of Send and Save for one item: the conflict test (unlock codes and the lock code)
    // and the check of a typed code; false stops the operation.
    bool conflictFree(int item);
    bool takeEntered(int item);
    // Plays or sends the item's new code; false when it was not accepted.
    bool sendItem(int item);
    // The item's new code becomes current, in the model and the database.
    void makeCurrent(int item, const char* procedure);
    void writeKey(const QString& key, const QString& value, const char* procedure);

    std::array<QString, ItemCount> newText_;
    bool busy_ = false;
};

} // namespace kvx
