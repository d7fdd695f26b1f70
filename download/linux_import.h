#pragma once
// Option-board dumps made on Linux end their lines with LF alone; the decoders end lines at
// CR. convert_Linux writes a copy with CR LF line ends beside the source.

#include <QString>

namespace kvx {

// Writes FileName + ".win" (replacing an existing one): every LF not preceded by CR becomes
// CR LF, everything else is copied as it is, and a last line without an end gets CR LF. The
// copy is readable by its owner only and appears whole or not at all. Returns its path, or ""
// after the system error box when the source cannot be read or the copy cannot be written.
QString convert_Linux(const QString& FileName);

} // namespace kvx
