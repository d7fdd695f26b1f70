#pragma once
// The shape shared by every name/code table: ordered rows of a display name and a controller
// code (both text), numbered from 1, built once at start-up and only read afterwards. Lists
// and combos are filled from the same rows as pairs of text and item number, so the filling
// logic stays free of widgets (see widgets/table_widgets.h for the one-line adapters).

#include <QList>
#include <QString>

#include <cstddef>

namespace kvx {

struct TableRow {
    QString name;
    QString code;
    bool operator==(const TableRow&) const = default;
};

// Compile-time row data; builders turn it into a table.
struct RowData {
    const char* name;
    const char* code;
};

// One entry of a list or combo box: its text and the number stored with it.
struct ListItem {
    QString text;
    int itemNumber = 0;
    bool operator==(const ListItem&) const = default;
};
using ListItems = QList<ListItem>;

class NameCodeTable {
public:
    int count() const { return static_cast<int>(rows_.size()); }
    // Row r, 1-based; outside 1..count() raises the subscript error (9).
    const TableRow& row(int r) const;
    const QList<TableRow>& rows() const { return rows_; }

    // First row whose code equals `code` exactly ("5" is not "05"), or -1.
    int findCode(const QString& code) const;
    // Every row as a list entry: the name, and the numeric value of the code.
    ListItems items() const;

    void assign(const RowData* first, const RowData* last);
    template <std::size_t N> void assign(const RowData (&data)[N]) { assign(data, data + N); }

private:
    QList<TableRow> rows_;
};

// The item number a code becomes: its numeric value read the way the program always read
// numbers from text ("09" gives 9, "-1" gives -1, "" gives 0).
int ItemNumberOf(const QString& code);

// Entries "first" .. "last" with item numbers first .. last; `width` pads with zeros ("07").
ListItems NumberedItems(int first, int last, int width = 1);

// Index (0-based) of the first item whose number equals the numeric value of `valueText`, or
// -1 when none does (the caller then leaves the selection as it was).
int FindItemByNumber(const QList<int>& itemNumbers, const QString& valueText);

} // namespace kvx
