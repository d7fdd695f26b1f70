#pragma once
// The memory image's fields checked against the key registry, apart from the editors' tables
// (both name a FieldKind of their own).

#include <QStringList>

namespace kvx::test {

// The section of each image field element that is neither an element of a registry setting
// nor the length of an identifier list (or cannot be reached at all), with the element;
// `fed` counts the elements checked.
QStringList ImageFieldsOutsideTheRegistry(int& fed);

} // namespace kvx::test
