/*
 * Builds the title functions and text transforms a field row can hold; each title lambda captures
 * its string by value, so it outlives the argument it was made from.
 */
#include "editors/common/field_table.h"

#include "model/text.h"

namespace kvx {

ElementText fixedTitle(const QString& title) {
    return [title](int) { return title; };
}

ElementText portTitle(const QString& suffix) {
    return [suffix](int port) { return QStringLiteral("Port ") + QString::number(port) + suffix; };
}

ElementText numberedTitle(const QString& prefix) {
    return [prefix](int n) { return prefix + QString::number(n); };
}

QString storeAsTyped(const QString& text) {
    return text;
}

QString storeTrimmed(const QString& text) {
    return TrimBlanks(text);
}

} // namespace kvx
