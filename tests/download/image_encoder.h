#pragma once
// A main memory image made from a configuration, written for the tests straight from the
// image's field list and independently of the decoder, so that a round trip checks one
// reading of the layout against another.

#include <QByteArray>
#include <QList>

namespace kvx {
struct SettingsModel;
}

namespace kvx::test {

// The EramLineCount value texts of the image of `config`, line 1 first. `config` holds every
// setting in the form the decoder produces; the CW and voice lengths are taken from the word
// counts.
QList<QByteArray> EncodeEramValues(const SettingsModel& config);

// Lines "address,value" (address = line number - 1), each ended by CR LF.
QByteArray EramFile(const QList<QByteArray>& values);

// A configuration that uses every field of the image with values that differ from field to
// field and from index to index, in the decoder's output form.
void FillKnownConfiguration(SettingsModel& config);

} // namespace kvx::test
