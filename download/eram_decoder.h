#pragma once
// The main memory image without windows or files: the decoder reads the image's lines from a
// device and stores each field in the settings model as soon as it is complete; the encoder
// writes the bytes a controller holding a configuration would dump. Both walk the one layout
// table, each kind of field with its decoder and encoder side by side.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace kvx {

struct ControllerSettings;
struct SettingsModel;

struct ImageField;

// Where a decode is: the section, the field and the instance of it being read.
struct EramDecodePlace {
    QString location;                  // the section's location text
    const ImageField* field = nullptr; // nullptr before the first field
    int index = 0;                     // the instance of the field
    int firstLine = 0;                 // the instance's lines, from 1
    int lastLine = 0;
};

// Decodes the sections in file order (EramLayout). `place` follows the decode: each section's
// location text before its first line is read, each field instance's place before its lines
// are. A failure throws KvxError; `place` then names the section, field and instance that
// failed, and every setting stored before the failure stays in the model.
void DecodeEramImage(QIODevice& image, SettingsModel& model, EramDecodePlace& place);
// The same, following the section only.
void DecodeEramImage(QIODevice& image, SettingsModel& model, QString& location);

// The image of `settings`: one byte per line, EramLineCount of them, in file order. The CW
// and voice lengths are counted from the identifications themselves; a value that does not
// fit its field is cut to it. Needs the lookup tables (InitProgram).
QByteArray EncodeEramImage(const ControllerSettings& settings);

// The DTMF keys packed in the bytes of a macro's key code: each character (at most 4) is one
// byte, its low half then its high half a key code, a zero half adding nothing.
QString DecodeMacroCode(const QString& text);

} // namespace kvx
