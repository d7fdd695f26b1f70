/*
 * Stores the rows of a name/code table and converts between row numbers, code texts and item
 * numbers. Callers count rows from 1 while rows_ counts from 0, so a result of findCode can go
 * straight to row once -1 is ruled out.
 */
#include "model/tables/name_code_table.h"

#include "model/seams/errors.h"
#include "model/text.h"

#include <limits>

namespace kvx {

const TableRow& NameCodeTable::row(int r) const {
    if (r < 1 || r > count())
        throw KvxError(err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return rows_[r - 1];
}

int NameCodeTable::findCode(const QString& code) const {
    for (int r = 0; r < count(); ++r)
        if (rows_[r].code == code) return r + 1;
    return -1;
}

ListItems NameCodeTable::items() const {
    ListItems out;
    out.reserve(count());
    for (const TableRow& r : rows_) out.append({r.name, ItemNumberOf(r.code)});
    return out;
}

// Replaces the rows, so a second call rebuilds the table instead of doubling it. The texts are
// copied, read as Latin-1.
void NameCodeTable::assign(const RowData* first, const RowData* last) {
    rows_.clear();
    rows_.reserve(last - first);
    for (const RowData* d = first; d != last; ++d)
        rows_.append({QString::fromLatin1(d->name), QString::fromLatin1(d->code)});
}

int ItemNumberOf(const QString& code) {
    // Item numbers are 32-bit; codes never come near the limits, but text from outside might.
    return static_cast<int>(
        ValClamped(code, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The range includes last and is empty when first exceeds it.
ListItems NumberedItems(int first, int last, int width) {
    ListItems out;
    for (int n = first; n <= last; ++n)
        out.append({QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')), n});
    return out;
}

int FindItemByNumber(const QList<int>& itemNumbers, const QString& valueText) {
    // The value is compared as read: "9.5" matches no item, "09" matches 9.
    const double value = Val(valueText);
    for (int i = 0; i < itemNumbers.size(); ++i)
        if (itemNumbers[i] == value) return i;
    return -1;
}

} // namespace kvx
