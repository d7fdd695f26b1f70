/*
 * Lays out the macro editor: tabs of macro and code boxes, a last tab with port choices, and a
 * side column with the function list, counter and buttons. Boxes are bound to MacrosLogic fields,
 * and boxes_ remembers the field and element behind each macro or code box so that controlEntered
 * can report the focus. The logic keeps that row, and FunctionList_DblClick inserts the chosen
 * function into its macro box. The pages are built in the constructor and the combos on them are
 * loaded in fillLists.
 */
#include "editors/macros/widgets/macros_window.h"

#include "editors/common/widgets/box_sizes.h"
#include "model/tables/widgets/table_widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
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

// Must agree with the offset used by the logic, which numbers short macro elements from 1 while
// the labels here start at 41.
constexpr int ShortMacroOffset = 40;
constexpr int RowsPerColumn = 10;
// The most functions a macro (1-40) and a short macro (41-90) hold, of the shortest kind,
// and the most keys of a macro's code.
constexpr int LongMacroFunctions = 15;
// Used for box widths only; the logic enforces the limits on what is entered.
constexpr int ShortMacroFunctions = 6;
constexpr int MacroCodeKeys = 8;

// Page of tab t: macros first..last.
struct MacroTab {
    const char* caption;
    int first;
    int last;
};
// Macros 81 to 90 are absent because makeLastPage puts them beside the port choices. Pages of ten
// fill one column and pages of twenty fill two.
constexpr MacroTab MacroTabs[] = {{"1-10", 1, 10},   {"11-20", 11, 20}, {"21-30", 21, 30},
                                  {"31-40", 31, 40}, {"41-60", 41, 60}, {"61-80", 61, 80}};

} // namespace

// The base receives a MacrosLogic, which is what macros() stands for throughout the window.
MacrosWindow::MacrosWindow(QWidget* parent)
    : EditorWindow(std::make_unique<MacrosLogic>(), parent) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    for (const MacroTab& t : MacroTabs)
        tabs_->addTab(makeMacroPage(t.first, t.last), QString::fromLatin1(t.caption));
    tabs_->addTab(makeLastPage(), QStringLiteral("81-90/Port Restrictions/RcvMacro"));

    // Several functions go into a macro before it is checked.
    functions_ = new QListWidget(this);
    functions_->setObjectName(QStringLiteral("FunctionList"));
    setCausesValidation(functions_, false);
    connect(functions_, &QListWidget::itemDoubleClicked, this,
            &MacrosWindow::FunctionList_DblClick);
    counter_ = numberBox(this, 4);
    counter_->setObjectName(QStringLiteral("CharCounter"));
    counter_->setReadOnly(true);
    setCausesValidation(counter_, false);
    // The counter is written from the logic's signal alone, so it follows focus, edits and checks
    // without the window counting anything.
    connect(&macros(), &MacrosLogic::charCounterChanged, this,
            [this] { counter_->setText(QString::number(macros().CharCounter)); });

    auto* erase = new QPushButton(QStringLiteral("&Erase All Macros"), this);
    erase->setObjectName(QStringLiteral("Erase"));
    // Pressing the button does not first check the box being left; a successful erase discards
    // unapplied edits anyway.
    setCausesValidation(erase, false);
    connect(erase, &QPushButton::clicked, this, &MacrosWindow::Erase_Click);

    auto* headings = new QHBoxLayout;
    headings->addWidget(new QLabel(QStringLiteral("Number"), this));
    headings->addWidget(new QLabel(QStringLiteral("Descriptiion"), this), 1);
    auto* counterRow = new QHBoxLayout;
    counterRow->addWidget(new QLabel(QStringLiteral("Function Counter"), this));
    counterRow->addWidget(counter_);
    counterRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(makeApplyButton());
    buttons->addWidget(makeCancelButton(QStringLiteral("&Cancel Changes")));
    buttons->addWidget(erase);

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Function List"), this));
    side->addLayout(headings);
    side->addWidget(functions_, 1);
    side->addLayout(counterRow);
    side->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(side, 1);
}

// Controls missing from boxes_, such as the function list, are ignored. The last macro row
// therefore stays the target while the user works in the list.
void MacrosWindow::controlEntered(QWidget* control) {
    const auto it = boxes_.constFind(control);
    if (it != boxes_.cend()) macros().GotFocus(it->first, it->second);
}

// Works for long and short macros alike, as the group is decided for each number n. makeLastPage
// uses it too, for 81 to 90.
QWidget* MacrosWindow::makeMacroPage(int first, int last) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // Ten rows to a column, so that a page of twenty stands beside itself, not below.
    for (int n = first; n <= last; ++n) {
        const bool isShort = n > ShortMacroOffset;
        // Elements count from 1 within their group, so macro 43 is element 3 of the short fields.
        const int i = isShort ? n - ShortMacroOffset : n;
        const int macroField = isShort ? MacrosLogic::ShortMacroSet : MacrosLogic::MacroSet;
        const int codeField = isShort ? MacrosLogic::ShortMacroCodeSet : MacrosLogic::MacroCodeSet;
        const TextName macroName = isShort ? MacrosNames::ShortMacroSet : MacrosNames::MacroSet;
        const TextName codeName =
            isShort ? MacrosNames::ShortMacroCodeSet : MacrosNames::MacroCodeSet;
        QLineEdit* macro = bindText(new QLineEdit(page), macroName, i);
        QLineEdit* code = bindText(new QLineEdit(page), codeName, i);
        // Wide enough for the most functions a macro holds; exactly as wide as the longest key
        // code.
        const QFontMetrics fm = macro->fontMetrics();
        // The width covers "NONE STORED" as well as a full macro of three-digit functions, 15 or 6
        // of them according to the group.
        widenFor(macro, {QStringLiteral("NONE STORED"),
                         widestRun(fm, {QStringLiteral("000")},
                                   isShort ? ShortMacroFunctions : LongMacroFunctions)});
        fitTo(code, {longestKeys(fm, MacroCodeKeys)});
        macro->installEventFilter(this); // its tool tip describes its functions
        // Both boxes of the row map to the same element, which lets a focused code box stand for
        // its macro.
        boxes_.insert(macro, {macroField, i});
        boxes_.insert(code, {codeField, i});
        // Row 0 is kept for headings and a column of macros takes three grid columns. On page 41
        // to 60, macro 53 is offset 12, so it lands in row 3 with its number in grid column 3.
        const int row = (n - first) % RowsPerColumn + 1;
        const int column = (n - first) / RowsPerColumn * 3;
        // The first row of each block adds the headings above it, so a page of twenty gets them
        // twice.
        if (row == 1) {
            grid->addWidget(new QLabel(QStringLiteral("Functions"), page), 0, column + 1);
            grid->addWidget(new QLabel(QStringLiteral("Code"), page), 0, column + 2);
        }
        grid->addWidget(new QLabel(QString::number(n), page), row, column);
        grid->addWidget(macro, row, column + 1);
        grid->addWidget(code, row, column + 2);
        grid->setColumnStretch(column + 1, 1);
    }
    // The empty row below the tenth takes the spare height and keeps the boxes together at the
    // top.
    grid->setRowStretch(RowsPerColumn + 1, 1);
    return page;
}

// Binds a combo like other fields and then replaces its reaction to a choice with choiceClick.
QComboBox* MacrosWindow::bindChoice(ComboName field, QWidget* parent) {
    // bindCombo also connects the standard reaction, which is removed below. The removal has to
    // precede the new connection, as it would drop that one too.
    QComboBox* box = bindCombo(new QComboBox(parent), field);
    // These choices leave the pending-edit word alone.
    disconnect(box, &QComboBox::activated, this, nullptr);
    const int f = macros().findField(field);
    connect(box, &QComboBox::activated, this, [this, box, f](int index) {
        // Passes the number stored with the item and not its position in the list, since the two
        // need not agree.
        macros().choiceClick(f, box->itemData(index, ItemNumberRole).toInt());
    });
    return box;
}

// Places the last ten macros beside two groups, where a selector picks the macro or port and the
// combos under it show that element's values.
QWidget* MacrosWindow::makeLastPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(makeMacroPage(81, 90), 1);

    auto* ports = new QGroupBox(QStringLiteral("Macro Port Assignments"), page);
    auto* pl = new QFormLayout(ports);
    macroNumber_ = new QComboBox(ports);
    macroNumber_->setObjectName(QStringLiteral("MacroNum"));
    // The first function reads the logic's current macro and the second reports a new choice.
    // Selecting a macro changes what is shown and edits nothing.
    bindSelector(
        macroNumber_, [this] { return macros().CurrentMacro; },
        [this](int macro) { macros().MacroNum_Click(macro); });
    pl->addRow(QStringLiteral("Macro Number"), macroNumber_);
    pl->addRow(QStringLiteral("Ports Allowed To Run From"),
               bindChoice(MacrosNames::PortToAllow, ports));

    auto* rcv = new QGroupBox(QStringLiteral("Rcv Macros"), page);
    auto* rl = new QFormLayout(rcv);
    rcvPort_ = new QComboBox(rcv);
    rcvPort_->setObjectName(QStringLiteral("RcvMacroPortSet"));
    // Works like the macro selector, but one choice of port changes both receiver combos below.
    bindSelector(
        rcvPort_, [this] { return macros().CurrentPort; },
        [this](int port) { macros().RcvMacroPortSet_Click(port); });
    rl->addRow(QStringLiteral("Port"), rcvPort_);
    rl->addRow(QStringLiteral("Macro Active"), bindChoice(MacrosNames::RcvMacroActiveSet, rcv));
    rl->addRow(QStringLiteral("Macro Inactive"), bindChoice(MacrosNames::RcvMacroInactiveSet, rcv));

    auto* frames = new QVBoxLayout;
    frames->addWidget(ports);
    frames->addWidget(rcv);
    frames->addStretch();
    layout->addLayout(frames);
    return page;
}

// Takes a controller macro number, not an element: 43 finds element 3 of the short boxes.
// requireControl is used because the constructor has made a box for each number from 1 to 90.
QLineEdit* MacrosWindow::macroBox(int n) const {
    return n > ShortMacroOffset ? requireControl<QLineEdit>(MacrosNames::ShortMacroSet, n - 40)
                                : requireControl<QLineEdit>(MacrosNames::MacroSet, n);
}

QLineEdit* MacrosWindow::codeBox(int n) const {
    return n > ShortMacroOffset ? requireControl<QLineEdit>(MacrosNames::ShortMacroCodeSet, n - 40)
                                : requireControl<QLineEdit>(MacrosNames::MacroCodeSet, n);
}

// Functions are written as three digits, so code 7 goes in as "007". With a short macro focused at
// element 3, the target is macroBox(43), which leads back to element 3 of the short boxes.
void MacrosWindow::FunctionList_DblClick(QListWidgetItem* item) {
    if (!item) return;
    const int code = item->data(ItemNumberRole).toInt();
    if (code == 0) return; // a separator row
    const MacrosLogic& m = macros();
    // Into the macro of the row last focused, also when that was its code box.
    InsertFunctionAtCaret(macroBox(m.FocusedShortMacro ? m.FocusedMacroIndex + ShortMacroOffset
                                                       : m.FocusedMacroIndex),
                          QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0')));
}

// The result is not needed here: the logic shows its own messages and refreshes the display.
void MacrosWindow::Erase_Click() {
    macros().Erase_Click();
}

bool MacrosWindow::eventFilter(QObject* watched, QEvent* event) {
    // The tip is made when it is about to appear, so it describes the text now in the box,
    // including unapplied typing. The event then goes on to the base class and is not swallowed.
    if (event->type() == QEvent::ToolTip) {
        auto* box = static_cast<QLineEdit*>(watched);
        box->setToolTip(DescribeMacroText(box->text()));
    }
    return EditorWindow::eventFilter(watched, event);
}

// The three macro number combos share one loader, so the selector and both receiver choices offer
// the same items. The lookups depend on makeLastPage having bound the combos.
void MacrosWindow::fillLists() {
    LoadMacroFunctionList(functions_);
    showWholeRows(functions_);
    LoadMacroNumberCombo(macroNumber_);
    LoadMacroNumberCombo(requireControl<QComboBox>(MacrosNames::RcvMacroActiveSet));
    LoadMacroNumberCombo(requireControl<QComboBox>(MacrosNames::RcvMacroInactiveSet));
    LoadPortNumberCombo(rcvPort_);
    LoadPortChoiceCombo(requireControl<QComboBox>(MacrosNames::PortToAllow), 1);
}

} // namespace kvx
