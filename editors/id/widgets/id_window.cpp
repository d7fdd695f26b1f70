/*
 * Builds a window of three port tabs beside one column shared by the ports, and binds its boxes to
 * fields of an IDLogic object that decides which word list is on show. Focus entering a voice or
 * CW ID box goes through controlEntered to the logic; when the logic emits statesChanged,
 * showListState swaps the lists and refreshes the counter. A double click in a list runs through
 * pick, which asks the logic for the target field and inserts the word into that field's box on
 * the current port. fillLists needs the pages and the column to exist already, since it looks up
 * controls made there.
 */
#include "editors/id/widgets/id_window.h"

#include "editors/common/widgets/box_sizes.h"
#include "editors/common/widgets/word_boxes.h"
#include "model/tables/widgets/table_widgets.h"

#include <QCheckBox>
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

// Sizes the ID boxes and nothing else; it does not limit how much may be typed.
constexpr int IDCharacters = 100;

} // namespace

// The base class is handed an IDLogic here, and ids() relies on that when it casts logic() without
// a check.
IDWindow::IDWindow(QWidget* parent) : EditorWindow(std::make_unique<IDLogic>(), parent) {
    // Made before the tabs, because makePortPage passes its ID boxes to words_->watch.
    words_ = new WordBoxes(this);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    // Pages are created without a parent and addTab takes them over. Ports count from 1 and tab
    // indexes from 0, so port 2 is tab 1.
    for (int p = 1; p <= 3; ++p) tabs_->addTab(makePortPage(p), QStringLiteral("Port %1").arg(p));
    // Connected after the tabs are in place: adding the first tab already changes the current
    // index, and that change should not reach the logic as a click.
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int index) { ids().SSTab1_Click(index); });
    // Apply and Cancel Changes bring the tab of the port they last showed forward again.
    connect(&logic(), &EditorLogic::redisplayed, this,
            [this] { tabs_->setCurrentIndex(ids().CurrentPort - 1); });
    connect(&logic(), &EditorLogic::statesChanged, this, &IDWindow::showListState);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addWidget(makeSharedColumn());
}

// Finds which field and port the entered box belongs to by comparing it with the bound controls.
// Boxes that are neither voice nor CW IDs, such as CW Speed, are not reported, so moving through
// them does not tell the logic of a new ID box.
void IDWindow::controlEntered(QWidget* box) {
    for (int p = 1; p <= 3; ++p)
        for (int f = 0; f < logic().fields().size(); ++f)
            if ((ids().isVoiceBox(f) || ids().isCWBox(f)) && boundControl(f, p) == box)
                ids().GotFocus(f, p);
}

// The port number p is the element number of the bindings made here, so the three pages share
// field names and differ just in p.
QWidget* IDWindow::makePortPage(int p) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout;
    int row = 0;
    // Captures row by reference, so each call takes the next grid row: the five ID boxes use rows
    // 0 to 4 and CW Speed starts at row 5.
    const auto wordBox = [&](const char* caption, TextName field) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), page), row, 0);
        auto* box = bindText(new QLineEdit(page), field, p);
        // Room for a whole identification of short words (a spoken call sign, its numbers
        // and a few words), about a hundred characters.
        widenFor(box, {QString(IDCharacters, QLatin1Char('x'))});
        words_->watch(box);
        grid->addWidget(box, row++, 1, 1, 3);
    };
    wordBox("Voice ID 1", IDNames::VoiceID1Set);
    wordBox("Voice ID 2", IDNames::VoiceID2Set);
    wordBox("Voice ID 3", IDNames::VoiceID3Set);
    wordBox("CW ID 1", IDNames::CWID1Set);
    wordBox("CW ID 2", IDNames::CWID2Set);
    const struct {
        const char* caption;
        TextName field;
        const char* unit;
    } numbers[] = {{"CW Speed", IDNames::CWSpeedSet, "WPM"},
                   {"CW Tone 1", IDNames::CWTone1Set, "Hz"},
                   {"CW Tone 2", IDNames::CwTone2Set, "Hz"}};
    for (const auto& n : numbers) {
        grid->addWidget(new QLabel(QString::fromLatin1(n.caption), page), row, 0);
        grid->addWidget(bindText(numberBox(page), n.field, p), row, 1);
        // The row advances with the unit label because that is the last cell of its line; caption
        // and box above must still see the old value.
        grid->addWidget(new QLabel(QString::fromLatin1(n.unit), page), row++, 2);
    }
    // The spare width goes to column 3. ID boxes span columns 1 to 3 and grow with it, while a
    // number box and its unit stay together at the left.
    grid->setColumnStretch(3, 1);

    auto* speech = new QGroupBox(QStringLiteral("Speech IDs"), page);
    auto* sl = new QVBoxLayout(speech);
    sl->addWidget(
        bindCheck(new QCheckBox(QStringLiteral("Enabled"), speech), IDNames::SpeechEnabled, p));

    auto* constant = new QGroupBox(QStringLiteral("Constant ID"), page);
    auto* cl = new QVBoxLayout(constant);
    cl->addWidget(
        bindCheck(new QCheckBox(QStringLiteral("Enabled"), constant), IDNames::ConstantIDSet, p));
    auto* note =
        new QLabel(QStringLiteral("Note:Enabling Constant IDs means that this Port will ID "
                                  "every Pending ID Timer interval regardless of actual "
                                  "repeater activity"),
                   constant);
    // Without wrapping, the long note would set the minimum width of the page.
    note->setWordWrap(true);
    cl->addWidget(note);

    auto* extras = new QGroupBox(QStringLiteral("ID Extras"), page);
    auto* el = new QGridLayout(extras);
    for (int n = 1; n <= 3; ++n) {
        el->addWidget(new QLabel(QStringLiteral("Voice ID %1").arg(n), extras), n - 1, 0);
        // IDExtrasSet counts from 0, so Voice ID 1 uses entry 0 and grid row 0. The choices
        // themselves are loaded by fillLists.
        el->addWidget(bindCombo(new QComboBox(extras), IDNames::IDExtrasSet[n - 1], p), n - 1, 1);
    }

    auto* frames = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    checks->addWidget(speech);
    checks->addWidget(constant);
    frames->addLayout(checks, 1);
    frames->addWidget(extras, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addLayout(frames);
    layout->addStretch();
    return page;
}

// Both lists occupy one grid cell, and so do their captions and the two limit labels. They would
// lie on top of each other if showListState did not hide one of each pair.
QWidget* IDWindow::makeSharedColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QGridLayout(column);
    layout->addWidget(new QLabel(QStringLiteral("All Ports"), column), 0, 0, 1, 2);

    // The two lists, their labels and the counter labels share their places.
    vocabLabel_ = new QLabel(QStringLiteral("Vocabulary List"), column);
    vocabLabel_->setObjectName(QStringLiteral("VocabLabel"));
    cwLabel_ = new QLabel(QStringLiteral("CW List"), column);
    cwLabel_->setObjectName(QStringLiteral("CwLabel"));
    vocabList_ = new QListWidget(column);
    vocabList_->setObjectName(QStringLiteral("VocabList"));
    cwList_ = new QListWidget(column);
    cwList_->setObjectName(QStringLiteral("CwList"));
    for (QListWidget* list : {vocabList_, cwList_}) {
        // Several words can be picked into a box before it is checked.
        setCausesValidation(list, false);
    }
    bindControl(vocabList_, IDNames::VocabList);
    bindControl(cwList_, IDNames::CwList);
    layout->addWidget(vocabLabel_, 1, 0, 1, 2);
    layout->addWidget(cwLabel_, 1, 0, 1, 2);
    layout->addWidget(vocabList_, 2, 0, 1, 2);
    layout->addWidget(cwList_, 2, 0, 1, 2);
    connect(vocabList_, &QListWidget::itemDoubleClicked, this, &IDWindow::VocabList_DblClick);
    connect(cwList_, &QListWidget::itemDoubleClicked, this, &IDWindow::CwList_DblClick);

    auto* counterLabel = new QLabel(QStringLiteral("Character Counter"), column);
    counterLabel->setObjectName(QStringLiteral("CharCounterLabel"));
    // Five digits wide instead of the default seven, and read-only below because its text comes
    // from the logic in showListState.
    counter_ = numberBox(column, 5);
    counter_->setObjectName(QStringLiteral("CharCounter"));
    counter_->setReadOnly(true);
    wordCharLabel_ = new QLabel(QStringLiteral("Words  (max 22)"), column);
    wordCharLabel_->setObjectName(QStringLiteral("WordCharLabel"));
    cwCharLabel_ = new QLabel(QStringLiteral("CW Characters (max 15)"), column);
    cwCharLabel_->setObjectName(QStringLiteral("CWCharLabel"));
    layout->addWidget(counterLabel, 3, 0);
    layout->addWidget(counter_, 3, 1);
    layout->addWidget(wordCharLabel_, 4, 0, 1, 2);
    layout->addWidget(cwCharLabel_, 4, 0, 1, 2);

    layout->addWidget(makeCancelButton(QStringLiteral("&Cancel Changes")), 5, 0, 1, 2);
    layout->addWidget(makeApplyButton(), 6, 0, 1, 2);
    return column;
}

// Loads the shared lists and the nine ID extras combos, three on each port page. The lists get
// their rows before showWholeRows is called on them.
void IDWindow::fillLists() {
    LoadVocabularyList(vocabList_);
    LoadCWCharList(cwList_);
    showWholeRows(vocabList_);
    showWholeRows(cwList_);
    for (int p = 1; p <= 3; ++p)
        for (int n = 1; n <= 3; ++n)
            LoadIDExtrasCombo(requireControl<QComboBox>(IDNames::IDExtrasSet[n - 1], p));
}

// One flag drives both sets of widgets in opposite directions, so exactly one list is on show with
// its own caption and limit label.
void IDWindow::showListState() {
    const bool vocabulary = ids().vocabularyShown();
    vocabList_->setVisible(vocabulary);
    vocabLabel_->setVisible(vocabulary);
    wordCharLabel_->setVisible(vocabulary);
    cwList_->setVisible(!vocabulary);
    cwLabel_->setVisible(!vocabulary);
    cwCharLabel_->setVisible(!vocabulary);
    counter_->setText(ids().CharCounter);
}

void IDWindow::pick(QListWidgetItem* item, bool vocabulary) {
    // The blank separator row of the vocabulary carries -1.
    if (!item || item->data(ItemNumberRole).toInt() < 0) return;
    // The logic chooses the field from the kind of list used; a negative answer means there is no
    // box to take the word, and the double click does nothing.
    const int f = ids().pickTarget(vocabulary);
    if (f < 0) return;
    // The field alone is not enough, as the same field is bound once per port; CurrentPort selects
    // the box.
    auto* box = qobject_cast<QLineEdit*>(boundControl(f, ids().CurrentPort));
    // A target without a line edit means the bindings and the field table disagree, which is a
    // programming error and not something the user can cause by picking.
    if (!box) throw unknownControl(logic().field(f).name, ids().CurrentPort);
    words_->insert(box, item->text());
}

void IDWindow::VocabList_DblClick(QListWidgetItem* item) {
    pick(item, true);
}

void IDWindow::CwList_DblClick(QListWidgetItem* item) {
    pick(item, false);
}

} // namespace kvx
