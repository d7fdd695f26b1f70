/*
 * Builds the DTMF window's controls and passes what the user does on to DTMFLogic, which holds the
 * digit count and the focused memory. The constructor makes and binds boxes for all 50 memories
 * whatever the option, then disables the later tabs when only 20 are in use. Entering a memory box
 * reaches the logic through controlEntered, and FocusedMemory later tells DTMFList_DblClick where
 * a picked key goes.
 */
#include "editors/dtmf/widgets/dtmf_window.h"

#include "editors/common/widgets/box_sizes.h"
#include "model/tables/widgets/table_widgets.h"

#include <QApplication>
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

constexpr int RowsPerColumn = 10;
constexpr int MemoryKeys = 10; // the most keys a memory holds, shown spaced

} // namespace

// dtmf() casts the base's logic back without a check, so the object handed over here has to be a
// DTMFLogic.
DTMFWindow::DTMFWindow(QWidget* parent) : EditorWindow(std::make_unique<DTMFLogic>(), parent) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    tabs_->addTab(makeMemoryPage(1, 20), QStringLiteral("1 - 20"));
    tabs_->addTab(makeMemoryPage(21, 40), QStringLiteral("21 -40"));
    tabs_->addTab(makeMemoryPage(41, 50), QStringLiteral("41-50"));
    // Without the RTC option only memories 1 to 20 exist.
    for (int tab = 1; tab < tabs_->count(); ++tab)
        tabs_->setTabEnabled(tab, dtmf().DTMFMemoryCount > 20);

    keys_ = new QListWidget(this);
    keys_->setObjectName(QStringLiteral("DTMFList"));
    narrowTo(keys_, QStringLiteral("00000"));
    setCausesValidation(keys_, false); // several keys go in before the memory is checked
    connect(keys_, &QListWidget::itemDoubleClicked, this, &DTMFWindow::DTMFList_DblClick);

    counter_ = numberBox(this, 4);
    counter_->setObjectName(QStringLiteral("DigitCounter"));
    counter_->setReadOnly(true);
    setCausesValidation(counter_, false);
    // The counter box is filled by this signal alone, so it stays empty until the logic first
    // emits it.
    connect(&dtmf(), &DTMFLogic::digitCounterChanged, this,
            [this] { counter_->setText(QString::number(dtmf().DigitCounter)); });

    auto* parameters = new QGroupBox(QStringLiteral("DTMF Parameters"), this);
    auto* pl = new QGridLayout(parameters);
    pl->addWidget(new QLabel(QStringLiteral("Duration"), parameters), 0, 0);
    pl->addWidget(bindText(numberBox(parameters, 5), DTMFNames::DTMFDurSet), 0, 1);
    pl->addWidget(new QLabel(QStringLiteral("ms"), parameters), 0, 2);
    pl->addWidget(new QLabel(QStringLiteral("Delay"), parameters), 1, 0);
    pl->addWidget(bindText(numberBox(parameters, 5), DTMFNames::DTMFDelaySet), 1, 1);
    pl->addWidget(new QLabel(QStringLiteral("ms"), parameters), 1, 2);

    auto* counterRow = new QHBoxLayout;
    counterRow->addWidget(new QLabel(QStringLiteral("Digit Counter"), this));
    counterRow->addWidget(counter_);
    counterRow->addStretch();

    auto* side = new QVBoxLayout;
    side->addWidget(keys_, 1);
    side->addLayout(counterRow);
    side->addWidget(parameters);
    side->addWidget(makeApplyButton());
    side->addWidget(makeCancelButton(QStringLiteral("&Cancel Changes"), QStringLiteral("Cancel")));

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(side);
}

void DTMFWindow::controlEntered(QWidget* control) {
    // A box still up belongs to the check of the field just left, and every box that check
    // shows gives that field the focus back: the memory was not entered.
    if (QApplication::activeModalWidget()) return;
    // Compared by pointer, so at most one box matches. The key list and the parameter boxes match
    // none, which keeps the focused memory unchanged while keys are picked.
    for (int i = 1; i <= DTMFMemoryMax; ++i)
        if (control == DTMFSet(i)) dtmf().DTMFSet_GotFocus(i);
}

QWidget* DTMFWindow::makeMemoryPage(int first, int last) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    for (int i = first; i <= last; ++i) {
        // Memories run down ten rows, then on to the next pair of label and box columns. On the
        // page from 21, memory 33 has offset 12: row 2, label in column 2, box in column 3.
        const int row = (i - first) % RowsPerColumn;
        const int column = (i - first) / RowsPerColumn * 2;
        grid->addWidget(new QLabel(QString::number(i), page), row, column);
        QLineEdit* box = bindText(new QLineEdit(page), DTMFNames::DTMFSet, i);
        widenFor(box, {QStringLiteral("NONE STORED"),
                       longestKeys(box->fontMetrics(), MemoryKeys, true)});
        grid->addWidget(box, row, column + 1);
    }
    // The row below the ten filled ones takes the spare height, so the boxes stay together at the
    // top.
    grid->setRowStretch(RowsPerColumn, 1);
    return page;
}

QLineEdit* DTMFWindow::DTMFSet(int i) const {
    return requireControl<QLineEdit>(DTMFNames::DTMFSet, i);
}

void DTMFWindow::DTMFList_DblClick(QListWidgetItem* item) {
    if (!item) return;
    // FocusedMemory starts at 1, so a key picked before any memory was entered goes into memory 1.
    InsertKeyAtCaret(DTMFSet(dtmf().FocusedMemory), item->text());
}

void DTMFWindow::fillLists() {
    LoadDTMFKeyList(keys_);
    showAllRows(keys_); // all sixteen keys, none hidden below the list's edge
}

} // namespace kvx
