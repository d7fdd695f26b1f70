#pragma once
// Widths that let a box or list show the longest value it takes in whatever font the desktop
// gives it, so that an editor asks for the room its values need when it opens.
//
//     widenFor(box, {longestKeys(box->fontMetrics(), 10, true)}); // "# # # ... #"
//     showAllRows(keyList);                                    // the 16 keys, no scrolling

#include <QString>
#include <QStringList>

class QFontMetrics;
class QLineEdit;
class QListWidget;

namespace kvx {

// The least width at which `box` shows `text` whole: the text, the box's margins and frame.
int widthShowing(const QLineEdit* box, const QString& text);
// Makes `box` at least that wide for the widest of `longest`; returns the box.
QLineEdit* widenFor(QLineEdit* box, const QStringList& longest);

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
