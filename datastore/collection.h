#pragma once
// The keyed collection behind AllData and ValueList: items in insertion order, each with an
// optional unique key; Item takes a 1-based index or a key.

#include "datastore/moxvale_export.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace moxvale {

class MOXVALE_EXPORT DataCollection : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)

public:
    struct Entry {
        QString key; // empty when added without a key
        QVariant item;
    };

    explicit DataCollection(QObject* parent = nullptr);

    // Adds an item; returns false (and adds nothing) when the key is already used.
    Q_INVOKABLE bool Add(QVariant item, const QString& key = QString());
    // A 1-based index or a key; an invalid QVariant when there is no such item.
    Q_INVOKABLE QVariant Item(const QVariant& indexOrKey) const;
    Q_INVOKABLE int Count() const { return static_cast<int>(entries_.size()); }
    Q_INVOKABLE bool Contains(const QString& key) const { return index_.contains(key); }
    Q_INVOKABLE void Clear();
    // For a store that fills the collection again in order: puts text (with key, unless empty)
    // at position `at`, at most Count(), keeping the item there when it is the same. Returns
    // false, changing nothing, when the key is already used at an earlier position.
    bool putAt(qsizetype at, QStringView text, QStringView key = {});
    // Room for this many items, so that filling a large collection does not move it again and
    // again.
    void reserve(qsizetype count);
    // Drops every item from position `count` on.
    void truncate(qsizetype count);

    // Items in insertion order, for hosts that enumerate.
    Q_INVOKABLE QVariantList Items() const;
    Q_INVOKABLE QStringList Keys() const;

    QList<Entry>::const_iterator begin() const { return entries_.cbegin(); }
    QList<Entry>::const_iterator end() const { return entries_.cend(); }

private:
    void unindex(qsizetype at); // forgets the key at `at`, if it maps there

    QList<Entry> entries_;
    QHash<QString, qsizetype> index_; // key -> position in entries_, so look-ups stay constant
    bool keysMoved_ = false;          // putAt has given a position another key since position 0
};

} // namespace moxvale

Q_DECLARE_TYPEINFO(moxvale::DataCollection::Entry, Q_RELOCATABLE_TYPE);
