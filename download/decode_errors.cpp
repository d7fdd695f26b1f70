/*
 * Turns a decode failure into the error that callers throw, pairing the enumerator's number with a
 * fixed text.
 */
#include "download/decode_errors.h"

namespace kvx {

// Returns the error without throwing it. A value outside the enumerators would keep its number
// with an empty text.
KvxError decodeError(DecodeError e) {
    const char* text = "";
    switch (e) {
    case DecodeError::InvalidArgument:
        text = "Invalid procedure call or argument";
        break;
    case DecodeError::Overflow:
        text = "Overflow";
        break;
    case DecodeError::SubscriptOutOfRange:
        text = "Subscript out of range";
        break;
    case DecodeError::TypeMismatch:
        text = "Type mismatch";
        break;
    case DecodeError::FileNotFound:
        text = "File not found";
        break;
    case DecodeError::LineTooLong:
        text = "Bad record length (a line longer than 65536 characters)";
        break;
    case DecodeError::InputPastEnd:
        text = "Input past end of file";
        break;
    case DecodeError::PathFileAccess:
        text = "Path/File access error";
        break;
    }
    // The enumerator's value is the error number, so Overflow gives 6, and renumbering the enum
    // changes what is reported.
    return KvxError(static_cast<int>(e), QString::fromLatin1(text));
}

} // namespace kvx
