#pragma once
// Failures inside a procedure travel as exceptions carrying a number and a description,
// the way the controller program has always reported run-time errors. A procedure that
// can fail catches them at its boundary, shows the system error box and returns 8.

#include <QString>
#include <exception>
#include <string>

namespace kvx {

inline constexpr int Success = 0;
inline constexpr int Failure = 8;

class KvxError : public std::exception {
public:
    KvxError(int number, QString description)
        : number_(number), description_(std::move(description)), what_(description_.toStdString()) {
    }
    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString description_;
    std::string what_;
};

// Error numbers the program has always used for these conditions.
namespace err {
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int FileNotFound = 53;
inline constexpr int BadFileNameOrNumber = 52;
inline constexpr int PathFileAccess = 75;
inline constexpr int DeviceIO = 57;
inline constexpr int PortNotOpen = 8012;
} // namespace err

} // namespace kvx
