#pragma once
// The ID Messages window: tabs "Port 1" to "Port 3", each with the port's voice and CW IDs,
// CW speed and tones, speech and constant ID boxes and ID extras; beside them, for all
// ports, the vocabulary list or the CW list (whichever kind of ID box was entered last),
// the counter, Cancel Changes and Apply.

#include "editors/common/widgets/editor_window.h"
#include "editors/id/id_logic.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;

namespace kvx {

class WordBoxes;

class IDWindow final : public EditorWindow {
    Q_OBJECT
public:
    explicit IDWindow(QWidget* parent = nullptr);

    IDLogic& ids() const { return static_cast<IDLogic&>(logic()); }
    QTabWidget* SSTab1() const { return tabs_; }
    QListWidget* VocabList() const { return vocabList_; }
    QListWidget* CwList() const { return cwList_; }

    void VocabList_DblClick(QListWidgetItem* item);
    void CwList_DblClick(QListWidgetItem* item);

protected:
    void fillLists() override;
    void controlEntered(QWidget* box) override;

private:
    QWidget* makePortPage(int port);
    QWidget* makeSharedColumn();
    void pick(QListWidgetItem* item, bool vocabulary);
    void showListState();

    WordBoxes* words_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QListWidget* vocabList_ = nullptr;
    QListWidget* cwList_ = nullptr;
    QLabel* vocabLabel_ = nullptr;
    QLabel* cwLabel_ = nullptr;
    QLabel* wordCharLabel_ = nullptr;
    QLabel* cwCharLabel_ = nullptr;
    QLineEdit* counter_ = nullptr;
};

} // namespace kvx
