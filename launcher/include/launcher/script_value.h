// A value of the script language: a 32-bit number, an 8-bit string, a reference to a named script
// object, or the error kind of a term that names nothing.
#pragma once

#include "platform/vcl/sysutils.h"

#include <cstdint>
#include <string>

namespace launcher {

struct TScriptValue {
    enum class Kind { Number, String, Object, Error };

    Kind kind = Kind::Error;
    int32_t number = 0;
    std::string text;
    TObject* object = nullptr;

    static TScriptValue Number(int32_t n) { return {Kind::Number, n, {}, nullptr}; }
    static TScriptValue String(std::string s) { return {Kind::String, 0, std::move(s), nullptr}; }
    static TScriptValue Object(TObject* o) { return {Kind::Object, 0, {}, o}; }
    static TScriptValue Error() { return {}; }

    bool IsNumber() const { return kind == Kind::Number; }
    bool IsString() const { return kind == Kind::String; }
    bool IsObject() const { return kind == Kind::Object; }
    bool IsError() const { return kind == Kind::Error; }
    // The object when it is of kind T, else null.
    template <class T> T* As() const { return kind == Kind::Object ? dynamic_cast<T*>(object) : nullptr; }
};

} // namespace launcher
