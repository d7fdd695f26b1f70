/*
 * Builds the window in which message macros are edited and passes the user's actions on to
 * MessageMacrosLogic, which holds the texts. Entering a message box makes it the logic's focused
 * message, and a double-click in the vocabulary list later inserts its word there. The logic keeps
 * the word count and emits statesChanged, on which the counter here is refreshed. fillLists relies
 * on the controls the constructor has built. The recording frame works through dvr_ and does not
 * touch the messages.
 */
#include "editors/messages/widgets/message_macros_window.h"

#include "editors/common/widgets/box_sizes.h"
#include "editors/common/widgets/word_boxes.h"
#include "model/tables/init_ids.h"
#include "model/tables/widgets/table_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kvx {

namespace {

// Tabs times PerTab has to reach MessageMacroMax, because controlEntered asks for a box for each
// number up to it: 7 * 10 gives 70.
constexpr int Tabs = 7;
constexpr int PerTab = 10;
constexpr int Tracks = 19;
constexpr int MessageWords = 9;

// A message of the nine widest words of the vocabulary.
QString longestMessage(const QFontMetrics& fm) {
    QStringList words;
    for (const TableRow& row : Vocabulary.rows()) words << row.name;
    return widestWords(fm, words, MessageWords);
}

} // namespace

MessageMacrosWindow::MessageMacrosWindow(QWidget* parent)
    : EditorWindow(std::make_unique<MessageMacrosLogic>(), parent) {
    // Has to exist before the pages are built, since makePage hands each message box to it.
    words_ = new WordBoxes(this);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    for (int k = 0; k < Tabs; ++k)
        tabs_->addTab(makePage(k),
                      QStringLiteral("%1-%2").arg(k * PerTab + 1).arg((k + 1) * PerTab));

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addWidget(makeSideColumn());
    // Connected after makeSideColumn has set counter_, which the lambda uses without a check.
    connect(&logic(), &EditorLogic::statesChanged, this,
            [this] { counter_->setText(messages().CharCounter); });
}

// Finds the message number by comparing the entered control with each message box. Entering
// something else, such as the vocabulary list, matches none and leaves FocusedMessage as it was,
// so a word pick still knows its box.
void MessageMacrosWindow::controlEntered(QWidget* box) {
    for (int n = 1; n <= MessageMacroMax; ++n)
        if (requireControl<QLineEdit>(MessageMacrosNames::MessageSet, n) == box)
            messages().MessageSet_GotFocus(n);
}

QWidget* MessageMacrosWindow::makePage(int tab) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    for (int i = 1; i <= PerTab; ++i) {
        // Tabs count from 0 and rows from 1, so the fourth row of tab 2 is message 2 * 10 + 4 =
        // 24.
        const int n = tab * PerTab + i;
        grid->addWidget(new QLabel(QString::number(n), page), i - 1, 0);
        auto* box = bindText(new QLineEdit(page), MessageMacrosNames::MessageSet, n);
        widenFor(box, {longestMessage(box->fontMetrics())});
        words_->watch(box);
        grid->addWidget(box, i - 1, 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(PerTab, 1);
    return page;
}

QWidget* MessageMacrosWindow::makeSideColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);

    layout->addWidget(
        new QLabel(QStringLiteral("Vocabulary List      (NOTE: There is no DVR20)"), column));
    vocabList_ = new QListWidget(column);
    vocabList_->setObjectName(QStringLiteral("VocabList"));
    connect(vocabList_, &QListWidget::itemDoubleClicked, this,
            &MessageMacrosWindow::VocabList_DblClick);
    layout->addWidget(vocabList_, 1);

    counter_ = numberBox(column, 5);
    counter_->setObjectName(QStringLiteral("CharCounter"));
    counter_->setReadOnly(true);
    // Several words can be picked into a box before it is checked.
    for (QWidget* w : {static_cast<QWidget*>(vocabList_), static_cast<QWidget*>(counter_)})
        setCausesValidation(w, false);
    auto* counter = new QHBoxLayout;
    counter->addWidget(new QLabel(QStringLiteral("Word Counter"), column));
    counter->addWidget(counter_);
    counter->addWidget(new QLabel(QStringLiteral("(9 Max)"), column));
    counter->addStretch();
    layout->addLayout(counter);

    layout->addWidget(new QLabel(QStringLiteral("All Macros"), column));
    layout->addWidget(makeApplyButton());
    layout->addWidget(new QLabel(QStringLiteral("All Macros"), column));
    layout->addWidget(makeCancelButton(QStringLiteral("&Cancel Changes")));
    layout->addWidget(makeDVRFrame(column));
    return column;
}

QWidget* MessageMacrosWindow::makeDVRFrame(QWidget* parent) {
    auto* frame = new QGroupBox(QStringLiteral("DVR Wave Record"), parent);
    track_ = new QComboBox(frame);
    track_->setObjectName(QStringLiteral("DVRTrackSet"));
    // The signal activated comes only from a choice by the user, not from setCurrentIndex, so
    // fillLists has to report the first track itself.
    connect(track_, &QComboBox::activated, this, [this](int index) {
        dvr_.DVRTrackSet_Click(track_->itemData(index, ItemNumberRole).toInt());
    });
    auto* getFile = new QPushButton(QStringLiteral("&Load Wav"), frame);
    getFile->setObjectName(QStringLiteral("GetFile"));
    connect(getFile, &QPushButton::clicked, this, [this] { dvr_.GetFile_Click(); });
    auto* send = new QPushButton(QStringLiteral("&Send to 900"), frame);
    send->setObjectName(QStringLiteral("SendTo900"));
    connect(send, &QPushButton::clicked, this, [this] { dvr_.SendTo900_Click(); });

    auto* grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(QStringLiteral("DVR Track"), frame), 0, 0);
    grid->addWidget(track_, 0, 1);
    grid->addWidget(getFile, 1, 0, 1, 2);
    grid->addWidget(send, 2, 0, 1, 2);
    return frame;
}

// With 40 messages the last loop starts at 40 / 10 = 4 and disables tabs 41-50, 51-60 and 61-70;
// with 70 it starts at 7 and does nothing. The tabs are disabled rather than left out because the
// logic's display() still writes to all 70 boxes.
void MessageMacrosWindow::fillLists() {
    LoadVocabularyList(vocabList_);
    showWholeRows(vocabList_);
    for (int t = 1; t <= Tracks; ++t) track_->addItem(QString::number(t), t);
    track_->setCurrentIndex(0);
    dvr_.DVRTrackSet_Click(1);
    // Without the RTC option only messages 1 to 40 exist.
    for (int k = messages().MessageCount / PerTab; k < Tabs; ++k) tabs_->setTabEnabled(k, false);
}

void MessageMacrosWindow::VocabList_DblClick(QListWidgetItem* item) {
    // The blank separator row of the vocabulary carries -1.
    if (!item || item->data(ItemNumberRole).toInt() < 0) return;
    // FocusedMessage starts at 1 and MessageSet_GotFocus ignores numbers outside 1 to
    // MessageCount, so the word goes into a box on an enabled tab, even before one has been
    // entered.
    words_->insert(
        requireControl<QLineEdit>(MessageMacrosNames::MessageSet, messages().FocusedMessage),
        item->text());
}

} // namespace kvx
