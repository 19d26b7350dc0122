#pragma once

#include <QString>
#include <exception>
#include <string>

namespace rtl {

// Base of every error the system raises; Message is what the user or the log sees.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : Message(std::move(message)), utf8_(Message.toStdString()) {}
    const char* what() const noexcept override { return utf8_.c_str(); }
    QString Message;

private:
    std::string utf8_;
};

// A silent abort: cancels the operation in progress without any message.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// A text that does not read as a number or a date.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A floating-point value that does not fit where it goes (a rounding beyond 64 bits, say).
class EInvalidOp : public Exception {
public:
    using Exception::Exception;
};

// A position outside a list.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// Raises a silent abort.
[[noreturn]] void Abort();

} // namespace rtl
