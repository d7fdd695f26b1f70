#pragma once
// The run-time errors a decode can stop with, numbered as the program has always numbered
// them, so the system error box reads the same as it always did.

#include "model/seams/errors.h"

namespace kvx {

enum class DecodeError {
    InvalidArgument = 5, // a character code outside 0..255
    Overflow = 6,        // a number too large for its field, a set point out of range
    SubscriptOutOfRange = 9,
    TypeMismatch = 13, // a value that must be a number is not one
    FileNotFound = 53,
    LineTooLong = 59,  // a line longer than any dump holds
    InputPastEnd = 62, // a line is missing
    PathFileAccess = 75,
};

KvxError decodeError(DecodeError e);

} // namespace kvx
