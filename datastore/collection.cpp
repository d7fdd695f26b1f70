#include "datastore/collection.h"

namespace moxvale {

DataCollection::DataCollection(QObject* parent) : QObject(parent) {}

bool DataCollection::Add(const QVariant& item, const QString& key) {
    if (!key.isEmpty() && Contains(key)) return false;
    entries_.append({key, item});
    return true;
}

QVariant DataCollection::Item(const QVariant& indexOrKey) const {
    if (indexOrKey.typeId() == QMetaType::QString) {
        const QString key = indexOrKey.toString();
        for (const auto& e : entries_)
            if (!e.key.isEmpty() && e.key == key) return e.item;
        return {};
    }
    bool ok = false;
    const int index = indexOrKey.toInt(&ok);
    if (!ok || index < 1 || index > entries_.size()) return {};
    return entries_[index - 1].item;
}

bool DataCollection::Contains(const QString& key) const {
    for (const auto& e : entries_)
        if (!e.key.isEmpty() && e.key == key) return true;
    return false;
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
