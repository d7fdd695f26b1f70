/*
 * Gathers the address of each registry text setting and each list length in a hash, then walks the
 * memory image's layout and reports the field elements whose storage is not among them, so names
 * play no part in the match.
 */
#include "tests/model/image_layout_names.h"

#include "download/eram_layout.h"
#include "model/key_registry.h"

#include <QHash>

namespace kvx::test {

QStringList ImageFieldsOutsideTheRegistry(int& fed) {
    QHash<const QString*, QString> keyOf;
    for (const KeyElement& e : KeysInWriteOrder(true))
        if (e.key->text) keyOf.insert(&e.value(), e.keyName());
    // The lengths that cut the CW and voice lists are read from the image, not kept.
    for (const ImageSection& section : EramLayout())
        for (const ImageField& f : section.fields)
            if (f.length) keyOf.insert(&f.length(M, f.first), QStringLiteral("length"));
    QStringList outside;
    fed = 0;
    for (const ImageSection& section : EramLayout()) {
        for (const ImageField& f : section.fields) {
            if (!f.setting) continue;
            for (int i = f.first; i < f.first + f.count; ++i) {
                const QString where =
                    QStringLiteral("%1 [%2]").arg(QLatin1String(section.location)).arg(i);
                // An accessor that throws for an index is listed with its error text and the walk
                // goes on, so the element still counts in fed.
                try {
                    if (!keyOf.contains(&f.setting(M, i))) outside.append(where);
                } catch (const KvxError& e) {
                    outside.append(where + QStringLiteral(": ") + e.description());
                }
                ++fed;
            }
        }
    }
    return outside;
}

} // namespace kvx::test
