#pragma once
// The widths of the editors' boxes and lists, each worked out one way: a box at least as wide
// as shows the longest value it takes whole in whatever font the desktop gives it (widenFor),
// so that an editor asks for the room its values need when it opens, or exactly that wide
// (fitTo); a box or list of a few characters at most as wide as they need (narrowTo,
// numberBox). No window sets a width of its own.
//
//     widenFor(box, {longestKeys(box->fontMetrics(), 10, true)}); // "# # # ... #"
//     fitTo(box, {longestKeys(box->fontMetrics(), 8)});          // eight keys, no wider
//     numberBox(page, 5);                                      // five digits at the most
//     narrowTo(keyList, "00000");                              // a list of short rows
//     showAllRows(keyList);                                    // the 16 keys, no scrolling

#include <QString>
#include <QStringList>

class QFontMetrics;
class QLineEdit;
class QListWidget;
class QWidget;

namespace kvx {

// Makes `box` at least as wide as shows the widest of `longest` whole (the text, the box's
// margins and frame); returns the box.
QLineEdit* widenFor(QLineEdit* box, const QStringList& longest);
// Makes `box` exactly as wide as shows the widest of `longest` whole; returns the box.
QLineEdit* fitTo(QLineEdit* box, const QStringList& longest);
// Makes `box` at most as wide as `widest` with a little room about it; returns the box.
QLineEdit* narrowTo(QLineEdit* box, const QString& widest);
// Makes `list` at most as wide as rows of `widest` need, with its frame, the rows' margins and
// a scroll bar beside them; returns the list.
QListWidget* narrowTo(QListWidget* list, const QString& widest);
// A new text box at most as wide as `digits` digits need.
QLineEdit* numberBox(QWidget* parent, int digits = 7);

// The widest text of `count` tokens from `tokens` joined by `separator`.
QString widestRun(const QFontMetrics& fm, const QStringList& tokens, int count,
                  const QString& separator = QStringLiteral(" "));
// `count` DTMF keys as wide as any `count` keys can be, spaced with blanks or not.
QString longestKeys(const QFontMetrics& fm, int count, bool spaced = false);
// `count` words of `words` as wide as any `count` of them can be, joined by blanks.
QString widestWords(const QFontMetrics& fm, QStringList words, int count);

// Makes `list` tall enough to show every row it holds now without scrolling.
void showAllRows(QListWidget* list);
// Makes `list` wide enough to show its widest row whole beside its scroll bar.
void showWholeRows(QListWidget* list);

} // namespace kvx
