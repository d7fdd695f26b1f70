#pragma once
// Images that pass the line check but hold bytes a field cannot take, one per way a decode can
// fail, with the words that name the field and the reason.

#include "model/settings_model.h"
#include "tests/download/image_encoder.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kvx::test {

struct DecodeFault {
    const char* name;
    int line;                 // the first line changed, from 1
    QList<QByteArray> values; // the bytes put there
    QString words;            // what the decode says of it
};

inline const QList<DecodeFault>& DecodeFaults() {
    static const QList<DecodeFault> faults = {
        {"set point out of range",
         281,
         {"0", "0", "64", "68"},
         QStringLiteral("Lines 281 to 284 (MeterSetPoint(1), in \"Meter Alarm Setpoint "
                        "(292-331)\") hold the bytes 0, 0, 64, 68: they make no set point a meter "
                        "alarm can hold (a number from -350.00 to 350.00).")},
        {"macro escape past its block", 2062, QList<QByteArray>(15, "1") + QList<QByteArray>{"255"},
         QStringLiteral(
             "Lines 2062 to 2077 (Macro(1), in \"Macros 1 - 40 (2469 - 3108)\") hold "
             "the bytes 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 255: the macro ends "
             "in the escape byte 255, which must be followed by another byte of the "
             "same macro.")},
    };
    return faults;
}

// The values of the known configuration's image with the fault's bytes in place. Needs the
// lookup tables (InitProgram).
inline QList<QByteArray> KnownValuesWith(const DecodeFault& fault) {
    SettingsModel config;
    FillKnownConfiguration(config);
    QList<QByteArray> values = EncodeEramValues(config);
    for (qsizetype i = 0; i < fault.values.size(); ++i)
        values[fault.line - 1 + i] = fault.values[i];
    return values;
}

} // namespace kvx::test
