// The registry object of the form-class layer: one open key under a root, string values.
#pragma once

#include "platform/registry.h"
#include "platform/vcl/sysutils.h"

#include <string>

// A value that cannot be read as asked (another type, a store that cannot be read).
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// Opens at most one key at a time below RootKey (HKEY_CURRENT_USER unless set) and reads it.
class TRegistry : public TObject {
public:
    TRegistry() = default;
    ~TRegistry() override { CloseKey(); }
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey = HKEY_CURRENT_USER;

    // Opens the key for reading only; false when it does not exist or cannot be opened.
    bool OpenKeyReadOnly(const std::string& key);
    // Opens the key for reading and writing; with canCreate false a missing key is a failure.
    bool OpenKey(const std::string& key, bool canCreate);
    void CloseKey();
    HKEY CurrentKey() const { return current_; }

    bool ValueExists(const std::string& name) const;
    // The string value (the default value for an empty name); empty when it is absent. A value of
    // another type raises ERegistryException.
    std::string ReadString(const std::string& name) const;

private:
    HKEY current_ = nullptr;
};
