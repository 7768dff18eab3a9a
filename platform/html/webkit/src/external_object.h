// The object a page's window.external functions call into: it forwards each call to the external
// IDispatch of its host and hands the result, or the error, back to the script.
#pragma once

#include "platform/com/dispatch.h"

#include <QObject>
#include <QVariant>

#include <functional>

namespace html::webkit {

class ExternalObject final : public QObject {
    Q_OBJECT
public:
    // `call` runs a member on the host's behalf (null once the host is gone).
    using CallFunction = std::function<HRESULT(const std::string& name, std::vector<com::Variant> args,
                                               com::Variant* result, std::string* error)>;
    explicit ExternalObject(QObject* parent) : QObject(parent) {}
    void SetCall(CallFunction call) { call_ = std::move(call); }

    // From the page: {"value": result} or {"error": message}.
    Q_INVOKABLE QVariantMap call(const QString& name, const QVariantList& args);

private:
    CallFunction call_;
};

// Script values to automation values and back.
com::Variant ToVariant(const QVariant& value);
QVariant FromVariant(const VARIANT& value);

} // namespace html::webkit
