/*
 * Turns sample texts into width limits for line edits and lists, measured in the widget's font at
 * the time of the call, so a later font change needs a new call. Boxes that must show a text whole
 * are sized through the style, which accounts for the frame; narrow boxes and lists just add a
 * fixed room. The run builders produce such samples from tokens, keys or words, and need the
 * metrics of the widget being sized.
 */
#include "editors/common/widgets/box_sizes.h"

#include "model/tables/init_dtmf.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace kvx {

namespace {

// What a line edit keeps on each side of its text inside the frame.
constexpr int TextMargin = 2;
// The room a box of a few characters has beside them.
constexpr int NarrowBoxRoom = 12;
// The room a list of short rows has beside them: its frame, the rows' margins, a scroll bar.
constexpr int NarrowListRoom = 30;

int advance(const QFontMetrics& fm, const QString& text) {
    return fm.horizontalAdvance(text);
}

// The least width at which `box` shows `text` whole.
int widthShowing(const QLineEdit* box, const QString& text) {
    const QMargins m = box->textMargins();
    // A text 40 pixels wide in a box without text margins gives 40 + 4 + 1 = 45 before the frame.
    const int content =
        advance(box->fontMetrics(), text) + 2 * TextMargin + m.left() + m.right() + 1; // caret
    QStyleOptionFrame opt;
    opt.initFrom(box);
    // initFrom fills in only the general widget state, so the frame width is set here for the
    // style to count it.
    opt.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    return box->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(content, box->fontMetrics().height()),
                           box)
        .width();
}

// The least width at which `box` shows each of `longest` whole.
int widthShowingAll(const QLineEdit* box, const QStringList& longest) {
    int width = 0;
    for (const QString& text : longest) width = std::max(width, widthShowing(box, text));
    return width;
}

} // namespace

QLineEdit* widenFor(QLineEdit* box, const QStringList& longest) {
    const int width = widthShowingAll(box, longest);
    box->setMinimumWidth(width);
    // An earlier, smaller maximum would clash with the new minimum: 50 is raised to 80 for a width
    // of 80, while 200 stays.
    if (box->maximumWidth() < width) box->setMaximumWidth(width);
    return box;
}

// Equal limits fix the width. An empty list measures 0, so pass at least one text.
QLineEdit* fitTo(QLineEdit* box, const QStringList& longest) {
    const int width = widthShowingAll(box, longest);
    box->setMinimumWidth(width);
    box->setMaximumWidth(width);
    return box;
}

QLineEdit* narrowTo(QLineEdit* box, const QString& widest) {
    box->setMaximumWidth(advance(box->fontMetrics(), widest) + NarrowBoxRoom);
    return box;
}

QListWidget* narrowTo(QListWidget* list, const QString& widest) {
    list->setMaximumWidth(advance(list->fontMetrics(), widest) + NarrowListRoom);
    return list;
}

QLineEdit* numberBox(QWidget* parent, int digits) {
    return narrowTo(new QLineEdit(parent), QString(digits, QLatin1Char('0')));
}

// Tokens may repeat, so the widest run is the widest token over and over: if "#" is widest, three
// give "# # #". No tokens give an empty string.
QString widestRun(const QFontMetrics& fm, const QStringList& tokens, int count,
                  const QString& separator) {
    const auto widest =
        std::max_element(tokens.cbegin(), tokens.cend(), [&fm](const QString& a, const QString& b) {
            return advance(fm, a) < advance(fm, b);
        });
    return widest == tokens.cend() ? QString() : QStringList(count, *widest).join(separator);
}

QString longestKeys(const QFontMetrics& fm, int count, bool spaced) {
    QStringList keys;
    for (const DTMFKeyRow& k : DTMFKeys) keys << k.key;
    return widestRun(fm, keys, count, spaced ? QStringLiteral(" ") : QString());
}

// Each word is used once, unlike in widestRun: widths 30, 50 and 40 with a count of 2 pick 50 and
// 40. The list is a copy, so sorting leaves the caller's order alone.
QString widestWords(const QFontMetrics& fm, QStringList words, int count) {
    std::sort(words.begin(), words.end(), [&fm](const QString& a, const QString& b) {
        return advance(fm, a) > advance(fm, b);
    });
    return words.mid(0, count).join(QLatin1Char(' '));
}

void showAllRows(QListWidget* list) {
    int rows = 0;
    // Heights are summed row by row because they may differ; call this after the list is filled.
    for (int i = 0; i < list->count(); ++i) rows += list->sizeHintForRow(i);
    list->setMinimumHeight(rows + 2 * list->frameWidth());
}

void showWholeRows(QListWidget* list) {
    // The bar's width is reserved even while no bar shows.
    const int bar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + bar);
}

} // namespace kvx
