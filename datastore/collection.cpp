/*
 * Keeps entries in a list beside a hash from each non-empty key to its position, so finding a key
 * needs no walk through the list. Add appends, while putAt refills from position 0 upward over
 * what an earlier filling left, and truncate then cuts off the rest. Until that cut a key can
 * stand at two positions, and the hash then points to the one filled in the current pass.
 */
#include "datastore/collection.h"

namespace moxvale {

DataCollection::DataCollection(QObject* parent) : QObject(parent) {}

bool DataCollection::Add(QVariant item, const QString& key) {
    if (!key.isEmpty()) {
        // One look-up: a slot made now is new, one that was there means the key is taken.
        const qsizetype before = index_.size();
        qsizetype& slot = index_[key];
        if (index_.size() == before) return false;
        slot = entries_.size();
    }
    entries_.append({key, std::move(item)});
    return true;
}

QVariant DataCollection::Item(const QVariant& indexOrKey) const {
    // A string is taken as a key even when it looks like a number: "2" never means the second
    // item.
    if (indexOrKey.typeId() == QMetaType::QString) {
        const auto it = index_.constFind(indexOrKey.toString());
        return it == index_.cend() ? QVariant() : entries_[*it].item;
    }
    bool ok = false;
    const int index = indexOrKey.toInt(&ok);
    if (!ok || index < 1 || index > entries_.size()) return {};
    return entries_[index - 1].item;
}

void DataCollection::Clear() {
    entries_.clear();
    index_.clear();
}

bool DataCollection::putAt(qsizetype at, QStringView text, QStringView key) {
    Q_ASSERT(at >= 0 && at <= entries_.size());
    if (at == 0) keysMoved_ = false;
    if (at < entries_.size() && entries_[at].key == key) {
        Entry& e = entries_[at];
        // Keys are unique, so while every earlier position kept its key this one cannot be
        // taken; after that, it is when an earlier position was given it in this filling.
        if (keysMoved_ && !e.key.isEmpty() && index_.value(e.key, at) != at) return false;
        // The type is checked first because the cast is valid only for a stored QString; equal
        // text is then kept without building a new string.
        if (e.item.metaType() != QMetaType::fromType<QString>() ||
            *static_cast<const QString*>(e.item.constData()) != text)
            e.item = text.toString();
        return true;
    }
    keysMoved_ = true;
    const QString newKey = key.toString();
    if (!newKey.isEmpty()) {
        const auto it = index_.constFind(newKey);
        // A match at a later position is left over from the earlier filling and does not block the
        // key; the insert below moves its mapping here.
        if (it != index_.cend() && *it < at) return false;
    }
    Entry e{newKey, QVariant(text.toString())};
    if (at < entries_.size()) {
        unindex(at);
        entries_[at] = std::move(e);
    } else {
        entries_.append(std::move(e));
    }
    if (!newKey.isEmpty()) index_.insert(newKey, at);
    return true;
}

void DataCollection::reserve(qsizetype count) {
    entries_.reserve(count);
    index_.reserve(count);
}

void DataCollection::truncate(qsizetype count) {
    if (count >= entries_.size()) return;
    // The keys are read from the entries, so they must leave the hash before resize destroys them.
    for (qsizetype i = count; i < entries_.size(); ++i) unindex(i);
    entries_.resize(count);
}

void DataCollection::unindex(qsizetype at) {
    const QString& key = entries_[at].key;
    if (key.isEmpty()) return;
    const auto it = index_.find(key);
    // Refilling keys a, b as b, a maps b to 0 first; replacing the old b at 1 must then leave that
    // mapping alone.
    if (it != index_.end() && *it == at) index_.erase(it);
}

QVariantList DataCollection::Items() const {
    QVariantList list;
    for (const auto& e : entries_) list.append(e.item);
    return list;
}

QStringList DataCollection::Keys() const {
    QStringList list;
    for (const auto& e : entries_) list.append(e.key);
    return list;
}

} // namespace moxvale
