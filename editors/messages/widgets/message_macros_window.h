#pragma once
// The Message Macros window: tabs "1-10" to "61-70" of message boxes (the last three
// switched off without the RTC option), the vocabulary list and word counter, Cancel Changes
// and Apply, and the "DVR Wave Record" frame that records a sound file into a DVR track.

#include "editors/common/widgets/editor_window.h"
#include "editors/dvr/dvr_recording.h"
#include "editors/messages/message_macros_logic.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;

namespace kvx {

class WordBoxes;

class MessageMacrosWindow final : public EditorWindow {
    Q_OBJECT
public:
    explicit MessageMacrosWindow(QWidget* parent = nullptr);

    MessageMacrosLogic& messages() const { return static_cast<MessageMacrosLogic&>(logic()); }
    DVRRecording& dvr() { return dvr_; }
    QTabWidget* SSTab1() const { return tabs_; }
    QListWidget* VocabList() const { return vocabList_; }

    void VocabList_DblClick(QListWidgetItem* item);

protected:
    void fillLists() override;
    void controlEntered(QWidget* box) override;

private:
    QWidget* makePage(int tab);
    QWidget* makeSideColumn();
    QWidget* makeDVRFrame(QWidget* parent);

    DVRRecording dvr_;
    WordBoxes* words_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QListWidget* vocabList_ = nullptr;
    QLineEdit* counter_ = nullptr;
    QComboBox* track_ = nullptr;
};

} // namespace kvx
