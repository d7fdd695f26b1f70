/*
 * Builds the widgets of the Timers window and binds each input to a field name and element number,
 * through which the shared TimersLogic handles the edits. The constructor makes three port pages
 * from one routine and then the global page, and passes tab changes on to the logic. The port
 * number or loop index doubles as the element number, except for the tail message macros, which
 * are numbered 1 to 9 across the ports. fillLists finds the combo boxes again by the same name and
 * number, so the pages must be built first and the two numberings must agree.
 */
#include "editors/timers/widgets/timers_window.h"

#include "editors/common/widgets/box_sizes.h"
#include "model/tables/widgets/table_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kvx {

namespace {

// For fixed captions that nothing looks up later; the parent widget owns and deletes the label.
QLabel* label(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

} // namespace

// The logic goes to the base class before any page is built, and its type here is what makes the
// static_cast in timers() valid.
TimersWindow::TimersWindow(QWidget* parent)
    : EditorWindow(std::make_unique<TimersLogic>(), parent) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    for (int p = 1; p <= 3; ++p)
        tabs_->addTab(makePortPage(p), QStringLiteral("Port ") + QString::number(p));
    tabs_->addTab(makeGlobalPage(), QStringLiteral("Global"));
    // Connected only after the tabs are in: QTabWidget emits currentChanged when its first tab is
    // added, and that must not reach the logic as a click. CurrentPort starts at 1, which already
    // matches the first tab.
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int index) { timers().SSTab1_Click(index); });

    // The buttons stand outside the tab widget, so they stay in view whichever tab is shown.
    auto* side = new QVBoxLayout;
    side->addWidget(makeApplyButton());
    side->addWidget(label(QStringLiteral("All Ports and Global"), this));
    side->addSpacing(12);
    side->addWidget(makeCancelButton());
    side->addWidget(label(QStringLiteral("All Ports and Global"), this));
    side->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(side);
}

// The page has no parent here; addTab takes ownership of it. Widgets are created with the page or
// one of its group boxes as parent, so they are owned even before their layout is attached at the
// end.
QWidget* TimersWindow::makePortPage(int p) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds caption, box and unit as one row and moves on to the next. The captured row counter
    // therefore points past the new row, and extras for that same row are placed at row - 1.
    auto timerRow = [&](const QString& caption, TextName field, const QString& unit) {
        grid->addWidget(label(caption, page), row, 0);
        grid->addWidget(bindText(numberBox(page), field, p), row, 1);
        grid->addWidget(label(unit, page), row, 2);
        ++row;
    };

    // Three boxes share one grid row through a nested layout across columns 1 to 3, which leaves
    // column 4 for their common unit.
    auto* hang = new QHBoxLayout;
    hang->addWidget(bindText(numberBox(page), TimersNames::HangTimer1, p));
    hang->addWidget(label(QStringLiteral("#2"), page));
    hang->addWidget(bindText(numberBox(page), TimersNames::HangTimer2, p));
    hang->addWidget(label(QStringLiteral("#3"), page));
    hang->addWidget(bindText(numberBox(page), TimersNames::HangTimer3, p));
    hang->addStretch();
    grid->addWidget(label(QStringLiteral("Hang Timers       #1"), page), row, 0);
    grid->addLayout(hang, row, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("1/10 seconds"), page), row++, 4);

    timerRow(QStringLiteral("Timeout Timer"), TimersNames::TimeOutTimer, QStringLiteral("seconds"));
    timerRow(QStringLiteral("TOT Reset Timer"), TimersNames::TOTResetTimerSet,
             QStringLiteral("1/10 seconds"));
    // Goes beside the TOT Reset Timer just added, in the columns that timerRow leaves free.
    grid->addWidget(label(QStringLiteral("TOT Reset Point"), page), row - 1, 3);
    grid->addWidget(bindCombo(new QComboBox(page), TimersNames::TOTResetSet, p), row - 1, 4);
    timerRow(QStringLiteral("Initial ID Timer"), TimersNames::IIDTimer, QStringLiteral("minutes"));
    grid->addWidget(label(QStringLiteral("(note: setting this to 0 will disable IDs)"), page),
                    row - 1, 3, 1, 2);
    timerRow(QStringLiteral("Pending ID Timer"), TimersNames::PIDTimer, QStringLiteral("minutes"));
    timerRow(QStringLiteral("Pending ID Speech Timer"), TimersNames::IDSpeakTimer,
             QStringLiteral("seconds"));
    timerRow(QStringLiteral("DTMF Mute Timer"), TimersNames::DTMFTimer,
             QStringLiteral("1/10 seconds"));
    timerRow(QStringLiteral("Encode Timer"), TimersNames::CTCSSTimer,
             QStringLiteral("1/10 seconds"));
    timerRow(QStringLiteral("Kerchunk Timer"), TimersNames::KerchunkTimer,
             QStringLiteral("milliseconds"));
    timerRow(QStringLiteral("Kerchunk Timeout"), TimersNames::KerchunkTimeoutSet,
             QStringLiteral("seconds"));
    // Column 5 is empty and takes the spare width, so the captions, boxes and units stay close
    // together.
    grid->setColumnStretch(5, 1);

    auto* inactivity = new QGroupBox(QStringLiteral("Inactivity Timer"), page);
    auto* ia = new QGridLayout(inactivity);
    ia->addWidget(label(QStringLiteral("Timer  "), inactivity), 0, 0);
    ia->addWidget(bindText(numberBox(inactivity), TimersNames::InactiveTimer, p), 0, 1);
    ia->addWidget(label(QStringLiteral("  minutes"), inactivity), 0, 2);
    ia->addWidget(label(QStringLiteral("Macro To Use"), inactivity), 1, 0);
    ia->addWidget(bindCombo(new QComboBox(inactivity), TimersNames::InActivityMacroSet, p), 1, 1);
    ia->addWidget(
        label(QStringLiteral("Note: Setting Timer to 0 will disable Inactivity Timer"), inactivity),
        2, 0, 1, 3);

    auto* tail = new QGroupBox(QStringLiteral("Tail Message Program"), page);
    auto* tl = new QGridLayout(tail);
    tl->addWidget(label(QStringLiteral("Tail Msg #"), tail), 0, 0);
    tl->addWidget(bindCombo(new QComboBox(tail), TimersNames::TailMessageNumSet, p), 0, 1);
    // Unlike the other captions, this one and the Tail Counter caption are bound by name and port,
    // so they can be reached as controls and not just shown.
    tl->addWidget(
        bindControl(label(QStringLiteral("Timer  "), tail), TimersNames::TailTimerLabel, p), 1, 0);
    tl->addWidget(bindText(numberBox(tail), TimersNames::AnnounceTimer, p), 1, 1);
    tl->addWidget(label(QStringLiteral(" seconds"), tail), 1, 2);
    tl->addWidget(
        bindControl(label(QStringLiteral("Tail Counter"), tail), TimersNames::TailCounterLabel, p),
        2, 0);
    tl->addWidget(bindText(numberBox(tail), TimersNames::TailCounterSet, p), 2, 1);
    auto* messages = new QGroupBox(QStringLiteral("Macro To Use"), tail);
    auto* ml = new QGridLayout(messages);
    // MessageNumSet runs through the ports three at a time: port 1 has elements 1 to 3, and port
    // 2's Msg 1 is (2 - 1) * 3 + 1 = 4. Port 3's Msg 3 is the last, 9.
    for (int s = 1; s <= 3; ++s) {
        ml->addWidget(label(QStringLiteral("Msg ") + QString::number(s), messages), 0, s - 1);
        ml->addWidget(
            bindCombo(new QComboBox(messages), TimersNames::MessageNumSet, (p - 1) * 3 + s), 1,
            s - 1);
    }
    tl->addWidget(messages, 3, 0, 1, 3);

    auto* frames = new QHBoxLayout;
    frames->addWidget(inactivity);
    frames->addWidget(tail);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addLayout(frames);
    layout->addStretch();
    return page;
}

QWidget* TimersWindow::makeGlobalPage() {
    auto* page = new QWidget;

    auto* aux = new QGroupBox(QStringLiteral("Aux Audio Timers"), page);
    auto* al = new QGridLayout(aux);
    for (int i = 1; i <= 3; ++i) {
        al->addWidget(label(QString::number(i), aux), i - 1, 0);
        al->addWidget(bindText(numberBox(aux), TimersNames::AuxTimer, i), i - 1, 1);
    }
    al->addWidget(label(QStringLiteral("seconds"), aux), 0, 2);

    auto* fan = new QGroupBox(QStringLiteral("Fan"), page);
    auto* fl = new QGridLayout(fan);
    // The fan, delay and link controls exist once for the controller, so they are bound without an
    // element number.
    fl->addWidget(bindText(numberBox(fan), TimersNames::FanTimer), 0, 0);
    fl->addWidget(label(QStringLiteral("minutes"), fan), 0, 1);
    fl->addWidget(
        bindCheck(new QCheckBox(QStringLiteral("All Xmt Activity"), fan), TimersNames::FanSelect),
        1, 0, 1, 2);

    auto* delay = new QGroupBox(QStringLiteral("Speech/CW Delay"), page);
    auto* dl = new QGridLayout(delay);
    dl->addWidget(label(QStringLiteral("Before Transmit"), delay), 0, 0);
    dl->addWidget(bindText(numberBox(delay), TimersNames::XmtDelaySet), 0, 1);
    dl->addWidget(label(QStringLiteral("ms"), delay), 0, 2);

    auto* general = new QGroupBox(QStringLiteral("General Timers"), page);
    auto* gl = new QGridLayout(general);
    // The heading takes row 0, which lets the loop use i both as the grid row and as the timer's
    // element number.
    gl->addWidget(label(QStringLiteral("Macro To Use"), general), 0, 3);
    for (int i = 1; i <= 6; ++i) {
        gl->addWidget(label(QStringLiteral("Timer ") + QString::number(i), general), i, 0);
        gl->addWidget(bindText(numberBox(general), TimersNames::GeneralTimerSet, i), i, 1);
        gl->addWidget(label(QStringLiteral("seconds"), general), i, 2);
        gl->addWidget(bindCombo(new QComboBox(general), TimersNames::GeneralTimerMacroSet, i), i,
                      3);
    }

    auto* link = new QGroupBox(QStringLiteral("Timeout Timer Control"), page);
    auto* ll = new QVBoxLayout(link);
    ll->addWidget(bindCheck(new QCheckBox(QStringLiteral("Enable Linking Control"), link),
                            TimersNames::TimeoutLinkSet));

    auto* left = new QVBoxLayout;
    left->addWidget(aux);
    left->addWidget(fan);
    left->addWidget(delay);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(general);
    right->addWidget(link);
    right->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addLayout(right);
    return page;
}

void TimersWindow::fillLists() {
    for (int p = 1; p <= 3; ++p) {
        LoadMacroNumberCombo(requireControl<QComboBox>(TimersNames::InActivityMacroSet, p));
        // Steps through one message of each port, not the three of one port: p = 1 fills 1, 4 and
        // 7, p = 2 fills 2, 5 and 8. Over the outer loop each of the nine boxes is filled once.
        for (int s = p; s <= 9; s += 3)
            LoadMacroNumberCombo(requireControl<QComboBox>(TimersNames::MessageNumSet, s));
        LoadTailMessageCombo(requireControl<QComboBox>(TimersNames::TailMessageNumSet, p));
        LoadTOTResetCombo(requireControl<QComboBox>(TimersNames::TOTResetSet, p));
    }
    for (int i = 1; i <= 6; ++i)
        LoadMacroNumberCombo(requireControl<QComboBox>(TimersNames::GeneralTimerMacroSet, i));
}

} // namespace kvx
