/*
 * Builds the window in its constructor: a page of four segment frames whose sixteen boxes are
 * bound to field rows, beside a column of buttons. The tone list stays empty until Form_Load calls
 * fillLists. Choosing a tone runs CTSet_Click, which moves TabTone and refills the same sixteen
 * boxes, so no box belongs to one tone.
 */
#include "editors/courtesy/widgets/courtesy_window.h"

#include "editors/common/widgets/box_sizes.h"
#include "model/tables/widgets/table_widgets.h"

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

// courtesy() casts logic() down without a check, so the object handed to the base here must stay a
// CourtesyLogic.
CourtesyWindow::CourtesyWindow(QWidget* parent)
    : EditorWindow(std::make_unique<CourtesyLogic>(), parent) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    tabs_->addTab(makePoolPage(), QStringLiteral("Courtesy Tone Pool"));
    // One pool serves every port: the per-port pages stay switched off.
    for (const char* port : {"Port 2", "Port 3"})
        tabs_->setTabEnabled(tabs_->addTab(new QWidget, QString::fromLatin1(port)), false);
    // Tab indexes start at 0 and CourtesyTab at 1, so the pool page, index 0, is stored as 1.
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int index) { courtesy().CourtesyTab = index + 1; });

    auto* preview = new QPushButton(QStringLiteral("&Preview"), this);
    preview->setObjectName(QStringLiteral("Preview"));
    connect(preview, &QPushButton::clicked, this, &CourtesyWindow::Preview_Click);

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("All Ports/All Courtesy Tones"), this));
    side->addWidget(makeApplyButton());
    side->addSpacing(12);
    side->addWidget(new QLabel(QStringLiteral("All Ports/All Courtesy Tones"), this));
    side->addWidget(makeCancelButton(QStringLiteral("&Cancel Changes")));
    side->addSpacing(12);
    side->addWidget(preview);
    side->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(side);
}

// The page is made without a parent; addTab in the constructor takes it over. The controls inside
// are its children and go with it.
QWidget* CourtesyWindow::makePoolPage() {
    auto* page = new QWidget;
    tone_ = new QComboBox(page);
    tone_->setObjectName(QStringLiteral("CTSet1"));
    bindControl(tone_, CourtesyNames::CTSet, 1);
    // Both functions read the logic when they are called, so the box can follow a TabTone that
    // changed without a pick in it.
    bindSelector(
        tone_, [this] { return courtesy().TabTone; },
        [this](int tone) { courtesy().CTSet_Click(tone); });
    auto* select = new QHBoxLayout;
    select->addWidget(new QLabel(QStringLiteral("Courtesy Tone Select"), page));
    select->addWidget(tone_);
    select->addStretch();

    // Segment n: its delay, duration and tones 2n-1 and 2n.
    auto* segments = new QGridLayout;
    // ToneSet counts from 0, two entries to a segment: n = 3 takes entries 4 and 5, Tone5Set and
    // Tone6Set. The same n puts the frame at row 1, column 0 of the two-by-two grid.
    for (int n = 1; n <= 4; ++n) {
        auto* frame = new QGroupBox(QStringLiteral("Segment %1").arg(n), page);
        auto* grid = new QGridLayout(frame);
        const struct {
            const char* caption;
            TextName field;
            const char* unit;
        } rows[] = {
            {"Delay To This Segment", CourtesyNames::DelaySet[n - 1], "ms"},
            {"Duration", CourtesyNames::DurSet[n - 1], "ms"},
            {"Tone 1", CourtesyNames::ToneSet[2 * n - 2], "Hz"},
            {"Tone 2", CourtesyNames::ToneSet[2 * n - 1], "Hz"},
        };
        int row = 0;
        for (const auto& r : rows) {
            grid->addWidget(new QLabel(QString::fromLatin1(r.caption), frame), row, 0);
            grid->addWidget(bindText(numberBox(frame), r.field), row, 1);
            grid->addWidget(new QLabel(QString::fromLatin1(r.unit), frame), row, 2);
            ++row;
        }
        segments->addWidget(frame, (n - 1) / 2, (n - 1) % 2);
    }

    auto* note = new QLabel(QStringLiteral("Note: Setting Segment 1, Tone 1 to less than 41 will "
                                           "cause KD900 to use Message Macro 1 - 40 for Courtesy "
                                           "Tone"),
                            page);
    note->setWordWrap(true);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(select);
    layout->addLayout(segments);
    layout->addWidget(note);
    layout->addStretch();
    return page;
}

// Runs from Form_Load, after the constructor has made tone_. The first entry is selected to agree
// with TabTone, which starts at 1.
void CourtesyWindow::fillLists() {
    // Tone 1 is on show after loading.
    LoadCourtesyToneNumberCombo(tone_);
    tone_->setCurrentIndex(0);
}

// The call returns only when the preview has ended or a segment was refused. The button causes
// validation, so a click on it does not get here while the box being left is invalid.
void CourtesyWindow::Preview_Click() {
    courtesy().Preview_Click();
}

} // namespace kvx
