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

void DataCollection::reserve(qsizetype count) {
    entries_.reserve(count);
    index_.reserve(count);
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
