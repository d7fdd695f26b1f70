/*
 * Turns dump files into settings and returns Success or Failure. A main memory image is checked to
 * its last line, rewritten in plain form and only then decoded into the model the caller supplies,
 * while an option board's dump is decoded straight into the shared model M. A file that is no
 * image, or holds a field that cannot be decoded, comes back as words for the caller to show;
 * other errors are shown here in the system error box. Both routes share one progress window,
 * hidden again before they return.
 */
#include "download/load_eram.h"

#include "download/eram_decoder.h"
#include "download/eram_layout.h"
#include "download/flows_steps.h"
#include "download/image_lines.h"
#include "download/option_decoders.h"
#include "download/progress_window.h"
#include "model/key_registry.h"
#include "model/regular_file.h"
#include "model/seams/interaction.h"
#include "model/seams/programfolder.h"
#include "model/settings_model.h"
#include "model/system_error.h"

#include <QBuffer>
#include <QFile>
#include <QStringList>

namespace kvx {

namespace {

const QString ModuleName = QStringLiteral("LoadEram");

// The window is modeless, so this returns at once and the decode runs while it is up; the caller
// has to hide it afterwards.
void showProgress(const QString& caption, ProgressLabel label) {
    ProgressWindow& w = progressWindow();
    w.showModeless();
    w.setCaption(caption);
    w.setBarVisible(false);
    ShowOnlyProgressLabel(w, label);
}

using RecordDecoder = void (*)(QIODevice&, SettingsModel&);

// The decoder writes into M itself, and nothing here takes back what it stored before an error.
int loadOptionDump(const QString& path, const QString& caption, ProgressLabel label,
                   const QString& procedure, const QString& failureText, RecordDecoder decode) {
    int result = Failure;
    QFile dump;
    try {
        showProgress(caption, label);
        RequireOpened(OpenRegularForReading(dump, path), path);
        decode(dump, M);
        result = Success;
    } catch (...) {
        ShowSystemError(ModuleName, procedure, QString(), failureText);
    }
    // Reached after success and failure alike; closing a QFile that never opened does nothing.
    dump.close();
    progressWindow().hide();
    return result;
}

// The setting element a field instance feeds, as its database key names it ("MeterSetPoint(1)");
// "" for lines read and not used.
QString fedKey(const ImageField& field, int index, SettingsModel& model) {
    if (!field.setting) return {};
    // The element is recognised by its address, not its text, so two settings with equal values
    // are not confused. Both lookups must therefore use the same model.
    const QString* element = &field.setting(model, index);
    for (const DatabaseKey& key : DatabaseKeys()) {
        if (key.kind != KeyKind::Setting) continue;
        for (int i = 1; i <= key.dimension; ++i)
            if (&key.value(i, model) == element) return key.keyName(i);
    }
    return {};
}

// Why the bytes of a field instance cannot be decoded, in plain words.
QString faultReason(const ImageField& field, bool oneLine, const KvxError& error) {
    // The two kinds named here get a reason in terms of their bytes; any other falls back on the
    // error's own description. The caller adds the full stop.
    switch (field.kind) {
    case ImageFieldKind::SetPoint:
        return QStringLiteral("they make no set point a meter alarm can hold (a number from "
                              "-350.00 to 350.00)");
    case ImageFieldKind::MacroList:
        return QStringLiteral("the macro ends in the escape byte 255, which must be followed by "
                              "another byte of the same macro");
    default:
        break;
    }
    return (oneLine ? QStringLiteral("it") : QStringLiteral("they")) +
           QStringLiteral(" cannot be decoded (") + error.description() + QLatin1Char(')');
}

// The field a decode stopped in and why, as a box says it: "Lines 281 to 284 (MeterSetPoint(1),
// in "Meter Alarm Setpoint (292-331)") hold the bytes 0, 0, 64, 68: they make no set point...".
QString decodeFaultWords(const EramDecodePlace& place, const QByteArray& bytes,
                         SettingsModel& model, const KvxError& error) {
    // With no field recorded there are no lines or bytes to quote, only the location.
    if (!place.field)
        return QStringLiteral("The field \"") + place.location +
               QStringLiteral("\" cannot be decoded (") + error.description() +
               QStringLiteral(").");
    QStringList held;
    for (int line = place.firstLine; line <= place.lastLine && line <= bytes.size(); ++line)
        held << QString::number(static_cast<unsigned char>(bytes.at(line - 1)));
    const bool oneLine = place.firstLine == place.lastLine;
    const QString lines =
        oneLine ? QStringLiteral("Line %1").arg(place.firstLine)
                : QStringLiteral("Lines %1 to %2").arg(place.firstLine).arg(place.lastLine);
    const QString key = fedKey(*place.field, place.index, model);
    const QString where = (key.isEmpty() ? QString() : key + QStringLiteral(", in ")) +
                          QLatin1Char('"') + place.location + QLatin1Char('"');
    return lines + QStringLiteral(" (") + where +
           (oneLine ? QStringLiteral(") holds the byte ") : QStringLiteral(") hold the bytes ")) +
           held.join(QStringLiteral(", ")) + QStringLiteral(": ") +
           faultReason(*place.field, oneLine, error) + QLatin1Char('.');
}

} // namespace

// Failure with a text in `fault` is for the caller to report; Failure with `fault` empty has
// already been shown. `kind` may be null. A failed decode is not undone in `model`, so pass one
// that can be thrown away.
int LoadEram(const QString& path, SettingsModel& model, QString& fault, EramFault* kind) {
    fault.clear();
    EramFault found = EramFault::None;
    int result = Failure;
    QString location = QStringLiteral("Setup");
    QFile image;
    QFile era;
    try {
        showProgress(QStringLiteral("Decoding ERAM"), ProgressLabel::DecodeController);
        DoEvents(); // let the window paint before the decode holds the thread
        location = QStringLiteral("Open File");
        const FileOpen opened = OpenRegularForReading(image, path, flows::LargestDumpFile);
        // Tested before RequireOpened so that an oversized file is refused in words, not as a
        // system error.
        if (opened == FileOpen::TooLarge) {
            fault = flows::TooLargeDumpWords();
            found = EramFault::NoImage;
        } else {
            RequireOpened(opened, path);
            // Every line is looked at before anything is decoded, each taken as its byte.
            const MainImage read = ReadMainImage(image);
            fault = read.fault;
            if (!fault.isEmpty()) {
                found = EramFault::NoImage;
            } else {
                // Created empty, readable by its owner only like the dumps beside it.
                const QString eraPath = programFile(QStringLiteral("download.era"));
                RequireOpened(OpenRegularForWriting(era, eraPath), eraPath);
                // Line n of this text is byte n of the image ("0, 007" becomes "7"), so the
                // decoder's line numbers also index read.bytes. QBuffer keeps a pointer to the
                // text, which must outlive it.
                QByteArray text = PlainImageText(read.bytes);
                QBuffer plain(&text);
                plain.open(QIODevice::ReadOnly);
                // Declared outside the inner try so the handler can still read where the decode
                // stopped.
                EramDecodePlace place;
                try {
                    DecodeEramImage(plain, model, place);
                    result = Success;
                } catch (const KvxError& e) {
                    fault = decodeFaultWords(place, read.bytes, model, e);
                    found = EramFault::BadField;
                }
            }
        }
    } catch (...) {
        // An empty fault tells the caller that the box has been shown, so the user is not told
        // twice.
        fault.clear();
        found = EramFault::None;
        ShowSystemError(ModuleName, ModuleName, location,
                        QStringLiteral("Error in decoding download file"));
    }
    progressWindow().hide();
    image.close();
    era.close();
    if (kind) *kind = found;
    return result;
}

// Lines must end in CR or CR LF, which is why the Linux import passes the converted copy.
int LoadAPEram(const QString& path) {
    return loadOptionDump(path, QStringLiteral("Decode AP"), ProgressLabel::DecodeAP,
                          QStringLiteral("LoadAPEram"),
                          QStringLiteral("Error in Autopatch download"), DecodeAutopatchRecords);
}

int LoadRTCEram(const QString& path) {
    return loadOptionDump(path, QStringLiteral("Decode RTC"), ProgressLabel::DecodingRTC,
                          QStringLiteral("LoadRTCEram"), QStringLiteral("Error in RTC download"),
                          DecodeRTCRecords);
}

} // namespace kvx
