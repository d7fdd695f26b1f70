#pragma once
// The main memory image decoder without windows or files: it reads the image's lines from a
// device and stores each field in the settings model as soon as it is complete.

#include <QString>

class QIODevice;

namespace kvx {

struct SettingsModel;

// Decodes the 105 sections in file order. `location` takes each section's location text
// before its first line is read. A failure throws KvxError; `location` then names the
// section that failed and every setting stored before the failure stays in the model.
void DecodeEramImage(QIODevice& image, SettingsModel& model, QString& location);

// The DTMF keys packed in the bytes of a macro's key code: each character (at most 4) is one
// byte, its low half then its high half a key code, a zero half adding nothing.
QString DecodeMacroCode(const QString& text);

} // namespace kvx
