// The base object class and the exception classes of the form-class layer.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

// Root of every object that lives in the programs' object lists; only needs a virtual destructor so
// that owners can free objects of any derived kind and callers can test the kind.
class TObject {
public:
    virtual ~TObject() = default;
};

// Base of every error the programs raise; the message is what the default error box shows.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    std::string Message;
};

// A text that is no valid number ("StrToInt").
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Text to 32-bit number: an optional sign and decimal digits; anything else, and values outside
// the 32-bit range, raise EConvertError naming the text.
int32_t StrToInt(const std::string& text);
// As StrToInt, or the default for a text that is no valid number.
int32_t StrToIntDef(const std::string& text, int32_t defaultValue);
std::string IntToStr(int64_t value);
