#pragma once
// The system error box: the end point of every failure a procedure traps. It shows the
// error's number and description, where it happened, and the caller's extra text.

#include "model/seams/errors.h"

#include <QString>

namespace kvx {

// Title of the system error box (also used by boxes that follow it).
inline constexpr const char* SystemErrorTitle = "***** KVX SYSTEM ERROR *****";

// The box text: "Error Number = n", "Error = description", "Location = object: procedure"
// (": step" only when step is not empty), an empty line, extraText, an empty line and
// "Please save this information for support assistance", joined by CR LF.
QString SystemErrorText(int number, const QString& description, const QString& objectName,
                        const QString& procedureName, const QString& step,
                        const QString& extraText);

// Shows the box for the given error (critical icon, OK) and returns when it is closed.
void ShowSystemError(const KvxError& error, const QString& objectName, const QString& procedureName,
                     const QString& step = {}, const QString& extraText = {});

// Called inside a catch block: reports the exception being handled. A KvxError gives its
// own number; std::bad_alloc is "Out of memory" (7); any other exception is an internal
// error (51) described by its message. Outside a catch block the number is 0.
void ShowSystemError(const QString& objectName, const QString& procedureName,
                     const QString& step = {}, const QString& extraText = {});

// The error being handled in the current catch block, as a KvxError.
KvxError CurrentError();

} // namespace kvx
