#pragma once
// The checks of key strings against the DTMF terminator, as the DTMF and Alarms editors make
// them before storing keys the controller would cut short.

#include <QString>
#include <QStringList>

namespace kvx {

// True when the key string holds the terminator key (a terminator of "" holds nothing).
bool ContainsTerminator(const QString& keys, const QString& terminator);

// The terminators in a key string about to be stored. The current one only warns, in a box
// titled `title` (the string can go up once the terminator has changed), and only when `key`
// differs from `warnedKey`, which then takes it: a string is told once, however often its box
// is left. The pending new one refuses the string: the returned refusal text, "" when none.
// `subject` begins both texts ("The DTMF string"); `advice` ends the warning.
QString CheckTerminators(const QString& keys, const QString& subject, const QStringList& advice,
                         const QString& title, const QString& key, QString& warnedKey);

} // namespace kvx
