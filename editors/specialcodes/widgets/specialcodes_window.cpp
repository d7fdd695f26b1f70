/*
 * Builds the special codes window and joins each control to SpecialCodesLogic in one of two ways.
 * Controls in the logic's field table go through the bind helpers and need no further code here.
 * The toll list with its buttons, the two macro subset boxes and the red marking of the toll frame
 * lie outside that table: user actions on them call the logic directly, and showExtras() reads the
 * result back whenever the logic signals a change. The constructor builds the widgets and connects
 * the signals, while fillLists() puts the choices into the combo boxes as a separate step, so it
 * relies on the names and pointers set during construction.
 */
#include "editors/specialcodes/widgets/specialcodes_window.h"

#include "editors/common/widgets/box_sizes.h"
#include "editors/unlock/widgets/frm_unlock.h"
#include "model/tables/widgets/table_widgets.h"
#include "model/widgets/key_filter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <tuple>

namespace kvx {

namespace {

// The boxes are created empty, so their width has to follow the contents; it grows once
// fillLists() has added the items.
QComboBox* listCombo(QWidget* parent) {
    auto* box = new QComboBox(parent); // pick only: drop-down list
    box->setEditable(false);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// A box for up to `keys` DTMF keys, as wide as the widest such code (or "NONE") needs.
QLineEdit* keysBox(QWidget* parent, int keys) {
    auto* box = new QLineEdit(parent);
    return fitTo(box, {longestKeys(box->fontMetrics(), keys), QStringLiteral("NONE")});
}

// The most digits a telephone number of an autodial memory is shown with whole.
constexpr int PhoneNumberDigits = 16;

} // namespace

// The logic object is created here and handed to the base class. codes() casts logic() to
// SpecialCodesLogic without a check, so this must stay the type that is passed.
SpecialCodesWindow::SpecialCodesWindow(QWidget* parent)
    : EditorWindow(std::make_unique<SpecialCodesLogic>(), parent) {
    auto* left = new QVBoxLayout;
    left->addWidget(makeRegenerateFrame());
    left->addWidget(makeAutopatchFrame());
    left->addStretch();

    auto* unlock = new QGroupBox(QStringLiteral("Unlock, Lock, Terminator"), this);
    auto* ul = new QVBoxLayout(unlock);
    auto* cmdUnlock =
        new QPushButton(QStringLiteral("Change Unlock, Lock, Terminator Codes"), unlock);
    cmdUnlock->setObjectName(QStringLiteral("cmdUnlock"));
    connect(cmdUnlock, &QPushButton::clicked, this, &SpecialCodesWindow::cmdUnlock_Click);
    ul->addWidget(cmdUnlock);
    auto* separately = new QLabel(QStringLiteral("Unlock, Lock, and Terminator Codes are processed "
                                                 "separately from all other changes"),
                                  unlock);
    separately->setWordWrap(true);
    ul->addWidget(separately);

    // The stretch comes before the buttons and pushes them to the right edge. In the right-hand
    // column another stretch above this row keeps it at the bottom.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Alt+C: with "C&ancel" it would share Alt+A with Apply, and neither mnemonic could act.
    buttons->addWidget(makeCancelButton(QStringLiteral("&Cancel Changes")));
    buttons->addWidget(makeApplyButton());

    auto* right = new QVBoxLayout;
    right->addWidget(makeSmallFrames());
    right->addWidget(unlock);
    right->addStretch();
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);

    // These three signals end in the same full redraw, because showExtras() reads the whole state
    // and needs no hint of what changed. They are connected after the frames are built, since
    // showExtras() uses widget pointers that are null until then.
    connect(&codes(), &SpecialCodesLogic::extrasChanged, this, &SpecialCodesWindow::showExtras);
    connect(&codes(), &EditorLogic::redisplayed, this, &SpecialCodesWindow::showExtras);
    connect(&codes(), &EditorLogic::controlChanged, this, &SpecialCodesWindow::showExtras);
    connect(&codes(), &SpecialCodesLogic::focusOn, this, &SpecialCodesWindow::focusOn);
}

QWidget* SpecialCodesWindow::makeRegenerateFrame() {
    auto* frame = new QGroupBox(QStringLiteral("User DTMF Regenerate"), this);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(QStringLiteral("User DTMF Prefix"), frame), 0, 0);
    grid->addWidget(bindText(keysBox(frame, 6), SpecialCodesNames::DTMFRegenPrefixSet), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Send To Port"), frame), 0, 1);
    grid->addWidget(bindCombo(listCombo(frame), SpecialCodesNames::DTMFPortSet), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Macro To Use"), frame), 0, 2);
    grid->addWidget(bindCombo(listCombo(frame), SpecialCodesNames::DTMFSpeechSet), 1, 2);
    // Column 3 holds nothing. Giving it the stretch lets it take the spare width, so the three
    // boxes stay together on the left.
    grid->setColumnStretch(3, 1);
    return frame;
}

QWidget* SpecialCodesWindow::makeAutopatchFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Autopatch"), this);
    frame->setObjectName(QStringLiteral("AutopatchFrame"));
    auto* grid = new QGridLayout;
    int row = 0;
    // Puts a caption and its control on one row. The row number advances only in the second call,
    // after the caption has used it, so the next call starts a new row.
    const auto add = [&](const char* caption, QWidget* w) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), frame), row, 0);
        grid->addWidget(w, row++, 1);
    };
    add("Prefix", bindText(keysBox(frame, 8), SpecialCodesNames::APPrefixSet));
    add("Answer Code", bindText(keysBox(frame, 15), SpecialCodesNames::AnswerCodeSet));
    add("Number of Rings to Answer",
        bindText(numberBox(frame, 3), SpecialCodesNames::RingNumberSet));
    add("Timeout", bindText(numberBox(frame), SpecialCodesNames::APTimeOutSet));
    add("Ports To Allow", bindCombo(listCombo(frame), SpecialCodesNames::EnablePatchSet));
    // The check box carries its own caption, so it skips the helper and goes straight into the
    // control column, but it must still advance the row itself.
    grid->addWidget(bindCheck(new QCheckBox(QStringLiteral("Patch Muting"), frame),
                              SpecialCodesNames::PatchMuteSet),
                    row++, 1);
    grid->setColumnStretch(2, 1);

    auto* autodial = new QGroupBox(QStringLiteral("Autodial Memories"), frame);
    auto* al = new QGridLayout(autodial);
    al->addWidget(new QLabel(QStringLiteral("AutoDial Slot"), autodial), 0, 0);
    autoDialSlotSet_ = listCombo(autodial);
    autoDialSlotSet_->setObjectName(QStringLiteral("AutoDialSlotSet"));
    // The slot is a choice of what to look at, not a setting, so it is tied to CurrentAutoDialSlot
    // by a getter and a setter instead of a field name. Choosing a slot decides which memory the
    // phone number box shows.
    bindSelector(
        autoDialSlotSet_, [this] { return codes().CurrentAutoDialSlot; },
        [this](int slot) { codes().AutoDialSlotSet_Click(slot); });
    al->addWidget(autoDialSlotSet_, 1, 0);
    al->addWidget(new QLabel(QStringLiteral("Phone Number"), autodial), 0, 1);
    al->addWidget(widenFor(bindText(new QLineEdit(autodial), SpecialCodesNames::AutoDialNumberSet),
                           {QString(PhoneNumberDigits, QLatin1Char('0'))}),
                  1, 1);

    // Kept as a member because showExtras() highlights the frame as a whole, apart from any
    // marking of the number box inside it.
    frame2_ = new QGroupBox(QStringLiteral("Toll Restrict"), frame);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    auto* tl = new QGridLayout(frame2_);
    // The box is bound as a field and also remembered, because TollAdd_Click() reads and empties
    // it and focusOn() may send the focus there.
    tollRestrictSet_ = bindText(new QLineEdit(frame2_), SpecialCodesNames::TollRestrictSet);
    // "|" separates the entries of the list, so a number may not hold one.
    SetKeyFilter(tollRestrictSet_, [](QChar c) { return c == u'|' ? QChar() : c; });
    tl->addWidget(tollRestrictSet_, 0, 0, 1, 2);
    auto* add1 = new QPushButton(QStringLiteral("&Add"), frame2_);
    add1->setObjectName(QStringLiteral("TollAdd"));
    connect(add1, &QPushButton::clicked, this, &SpecialCodesWindow::TollAdd_Click);
    auto* del = new QPushButton(QStringLiteral("&Delete"), frame2_);
    del->setObjectName(QStringLiteral("TollDelete"));
    connect(del, &QPushButton::clicked, this, &SpecialCodesWindow::TollDelete_Click);
    tl->addWidget(add1, 1, 0);
    tl->addWidget(del, 1, 1);
    tl->addWidget(new QLabel(QStringLiteral("Pos  | Item"), frame2_), 2, 0, 1, 2);
    tollRestrictList_ = new QListWidget(frame2_);
    tollRestrictList_->setObjectName(QStringLiteral("TollRestrictList"));
    tollRestrictList_->setSelectionMode(QAbstractItemView::SingleSelection);
    tl->addWidget(tollRestrictList_, 3, 0, 1, 2);

    // The toll list beside the boxes, not below them: the window stays low enough for the
    // work area.
    auto* layout = new QGridLayout(frame);
    layout->addLayout(grid, 0, 0);
    layout->addWidget(autodial, 1, 0, Qt::AlignTop);
    // The toll frame spans both rows of column 1, next to the settings grid in row 0 and the
    // autodial group in row 1. Row 1 takes the spare height, and the top alignment keeps the
    // autodial group from being stretched with it.
    layout->addWidget(frame2_, 0, 1, 2, 1);
    layout->setRowStretch(1, 1);
    return frame;
}

// Builds one frame of radio buttons that together edit a single field: each button is bound to the
// same field with its own code, so picking "Degrees" stands for 0 and "Compass Heading" for 1. Qt
// makes radio buttons with the same parent exclude each other, so two fields must not share a
// frame.
QGroupBox* SpecialCodesWindow::makeOptionFrame(
    OptionName field, const QString& title,
    const QList<std::tuple<const char*, const char*, int>>& buttons) {
    auto* frame = new QGroupBox(title, this);
    frame->setObjectName(field.str());
    auto* layout = new QVBoxLayout(frame);
    for (const auto& [name, caption, code] : buttons) {
        auto* b = bindOption(new QRadioButton(QString::fromLatin1(caption), frame), field, 0, code);
        b->setObjectName(QString::fromLatin1(name));
        layout->addWidget(b);
    }
    colourOnFrame(frame, field);
    return frame;
}

QWidget* SpecialCodesWindow::makeSmallFrames() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    int cell = 0;
    // Fills a grid of two columns from left to right by counting the frames placed. The fourth
    // frame has cell 3 and lands in row 1, column 1; the seventh has cell 6 and starts row 3. The
    // order of the calls below is therefore the order on screen.
    const auto place = [&](QWidget* w) {
        grid->addWidget(w, cell / 2, cell % 2);
        ++cell;
    };
    // The last value of each entry is the number of DTMF keys the box is sized for. The std::tuple
    // deduction turns the titles into plain const char pointers, so titles of different lengths
    // still give entries of one type, which the braced list requires.
    for (const auto& [title, field, keys] :
         {std::tuple{"DTMF Pad Test", SpecialCodesNames::DTMFTestPrefixSet, 5},
          std::tuple{"Pre Access Code", SpecialCodesNames::PreAccessSet, 3},
          std::tuple{"Pre Command Prefix", SpecialCodesNames::PreProgramSet, 4}}) {
        auto* frame = new QGroupBox(QString::fromLatin1(title), page);
        auto* fl = new QHBoxLayout(frame);
        if (field.text == SpecialCodesNames::DTMFTestPrefixSet.text)
            fl->addWidget(new QLabel(QStringLiteral("Prefix"), frame));
        fl->addWidget(bindText(keysBox(frame, keys), field));
        fl->addStretch();
        place(frame);
    }

    auto* subset = new QGroupBox(QStringLiteral("Macro SubSet"), page);
    auto* sl = new QGridLayout(subset);
    sl->addWidget(new QLabel(QStringLiteral("Start"), subset), 0, 0);
    sl->addWidget(new QLabel(QStringLiteral("End"), subset), 0, 1);
    macroSubsetStart_ = listCombo(subset);
    macroSubsetStart_->setObjectName(QStringLiteral("cboMacroSubsetStart"));
    macroSubsetEnd_ = listCombo(subset);
    macroSubsetEnd_->setObjectName(QStringLiteral("cboMacroSubsetEnd"));
    // The activated signal comes only from a choice by the user, not from setCurrentIndex(). A
    // signal that also fired on changes made in code would send every redraw by showExtras() back
    // into the logic as if it were an edit. The handler passes the number stored with the item,
    // not its row.
    connect(macroSubsetStart_, &QComboBox::activated, this, [this](int index) {
        codes().cboMacroSubsetStart_Click(
            macroSubsetStart_->itemData(index, ItemNumberRole).toInt());
    });
    connect(macroSubsetEnd_, &QComboBox::activated, this, [this](int index) {
        codes().cboMacroSubsetEnd_Click(macroSubsetEnd_->itemData(index, ItemNumberRole).toInt());
    });
    sl->addWidget(macroSubsetStart_, 1, 0);
    sl->addWidget(macroSubsetEnd_, 1, 1);
    sl->addWidget(bindCheck(new QCheckBox(QStringLiteral("Enable"), subset),
                            SpecialCodesNames::MacroSubsetEnable),
                  2, 0, 1, 2);
    place(subset);

    // Each entry gives the button's object name, its caption and the code that the field takes
    // when it is chosen.
    place(makeOptionFrame(SpecialCodesNames::DTMF_Mute_Select_Frame,
                          QStringLiteral("DTMF Mute Select"),
                          {{"FirstDigitSet", "1st Digit", 1}, {"SecondDigitSet", "2nd Digit", 2}}));
    place(makeOptionFrame(SpecialCodesNames::WindDirection_Select_Frame,
                          QStringLiteral("Wx Station Wind Direction Select"),
                          {{"CompassSet", "Compass Heading", 1}, {"DegreesSet", "Degrees", 0}}));

    auto* dr1 = new QGroupBox(QStringLiteral("DR1 Mode Select"), page);
    auto* dl = new QVBoxLayout(dr1);
    dl->addWidget(bindCheck(new QCheckBox(QStringLiteral("DR1 Mode Enabled"), dr1),
                            SpecialCodesNames::DR1ModeSelect));
    place(dr1);
    return page;
}

// Fields of the table are found by name, so their boxes must already have been bound. The two
// macro subset boxes and the slot box are not in the table and are reached through their members.
void SpecialCodesWindow::fillLists() {
    const auto combo = [this](ComboName name) { return requireControl<QComboBox>(name); };
    LoadPortChoiceCombo(combo(SpecialCodesNames::DTMFPortSet), 3);
    LoadPortChoiceCombo(combo(SpecialCodesNames::EnablePatchSet), 2);
    // Only the regenerate macro may be left out, so its box gets a "NONE" entry with the value 0
    // ahead of the macro numbers; the macro subset boxes get no such entry.
    combo(SpecialCodesNames::DTMFSpeechSet)->addItem(QStringLiteral("NONE"), 0);
    LoadMacroNumberCombo(combo(SpecialCodesNames::DTMFSpeechSet));
    LoadMacroNumberCombo(macroSubsetStart_);
    LoadMacroNumberCombo(macroSubsetEnd_);
    AppendItems(autoDialSlotSet_, NumberedItems(1, 200));
    // Nothing is chosen until a value is shown.
    for (QComboBox* box :
         {combo(SpecialCodesNames::DTMFPortSet), combo(SpecialCodesNames::EnablePatchSet),
          combo(SpecialCodesNames::DTMFSpeechSet), macroSubsetStart_, macroSubsetEnd_})
        box->setCurrentIndex(-1);
    // The slot box is the exception to the empty start: the logic begins with CurrentAutoDialSlot
    // at 1, which is the first row here.
    autoDialSlotSet_->setCurrentIndex(0);
}

void SpecialCodesWindow::showExtras() {
    const SpecialCodesLogic& L = codes();
    SelectComboByItemData(macroSubsetStart_, L.MacroSubsetStart);
    SelectComboByItemData(macroSubsetEnd_, L.MacroSubsetEnd);
    setHighlight(macroSubsetStart_, L.macroSubsetStartRed());
    setHighlight(macroSubsetEnd_, L.macroSubsetEndRed());
    setHighlight(frame2_, L.frame2Red());

    const auto& entries = L.tollEntries();
    // The list is rebuilt only when it differs from the logic's entries, because clearing it on
    // each redraw would lose the selection and the scroll position. The counts are compared first,
    // so item(i) exists for each index that the loop visits.
    bool same = tollRestrictList_->count() == entries.size();
    for (int i = 0; same && i < entries.size(); ++i)
        same = tollRestrictList_->item(i)->data(ItemNumberRole).toInt() == entries[i].slot &&
               tollRestrictList_->item(i)->text() == entries[i].text;
    if (!same) {
        // The entry the user chose stays chosen while its slot is listed.
        int chosen = 0;
        // The slot is remembered instead of the row, since rows shift when an entry goes. It must
        // be read before clear() deletes the items. With nothing selected it stays 0, which is no
        // toll slot, so no entry is chosen again.
        for (const QListWidgetItem* item : tollRestrictList_->selectedItems())
            chosen = item->data(ItemNumberRole).toInt();
        tollRestrictList_->clear();
        for (const auto& e : entries) {
            // Constructing the item with the list as its parent appends it and gives the list
            // ownership, so there is no separate add call.
            auto* item = new QListWidgetItem(e.text, tollRestrictList_);
            item->setData(ItemNumberRole, e.slot);
            if (e.slot == chosen) tollRestrictList_->setCurrentItem(item);
        }
    }
}

// Turns the logic's name for a control into the widget, so the logic itself never handles widgets.
// A new Focus value needs a case here; without one the pointer stays null and the focus does not
// move.
void SpecialCodesWindow::focusOn(SpecialCodesLogic::Focus control) {
    using enum SpecialCodesLogic::Focus;
    QWidget* w = nullptr;
    switch (control) {
    case TollRestrictSet:
        w = tollRestrictSet_;
        break;
    case TollRestrictList:
        w = tollRestrictList_;
        break;
    case MacroSubsetStart:
        w = macroSubsetStart_;
        break;
    }
    if (w) w->setFocus(Qt::OtherFocusReason);
}

void SpecialCodesWindow::TollAdd_Click() {
    // A number that was refused stays in the box, so the user can correct it instead of typing it
    // again.
    if (codes().TollAdd_Click(tollRestrictSet_->text())) tollRestrictSet_->clear();
}

void SpecialCodesWindow::TollDelete_Click() {
    // Asks for the selected row, not the current one, because a list can have a current row that
    // is not selected. If nothing is selected, -1 goes to the logic, which handles that case.
    int row = -1;
    for (int i = 0; i < tollRestrictList_->count() && row < 0; ++i)
        if (tollRestrictList_->item(i)->isSelected()) row = i;
    codes().TollDelete_Click(row);
}

void SpecialCodesWindow::cmdUnlock_Click() {
    // The dialog lives on the stack and exec() blocks until it closes. Its result is not used, and
    // nothing is passed from it to this window's logic.
    frmUnlock dialog(this);
    dialog.exec();
}

} // namespace kvx
