// Script calls into window.external, and value conversion between the script and automation.
#include "external_object.h"

#include "platform/ansi.h"

#include <cmath>

namespace html::webkit {

com::Variant ToVariant(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return com::Variant::Bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: {
        double d = value.toDouble();
        // Scripts pass whole numbers as integers, like the script hosts the programs were made for.
        if (std::isfinite(d) && d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0)
            return com::Variant::I4(LONG(d));
        return com::Variant::R8(d);
    }
    case QMetaType::QString: {
        QString s = value.toString();
        return com::Variant::Text(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())));
    }
    case QMetaType::UnknownType:
        return com::Variant(); // undefined
    default:
        return com::Variant::Null(); // objects and arrays have no automation form here
    }
}

QVariant FromVariant(const VARIANT& value)
{
    switch (value.vt) {
    case VT_EMPTY:
        return QVariant();
    case VT_NULL:
        return QVariant::fromValue(nullptr);
    case VT_BOOL:
        return QVariant(value.boolVal != 0);
    case VT_BSTR: {
        auto view = com::BstrView(value.bstrVal);
        return QString::fromUtf16(view.data(), int(view.size()));
    }
    default: {
        com::Variant d;
        if (SUCCEEDED(VariantChangeType(&d, &value, 0, VT_R8)))
            return QVariant(d.dblVal);
        com::Variant s;
        if (SUCCEEDED(VariantChangeType(&s, &value, 0, VT_BSTR))) {
            auto view = com::BstrView(s.bstrVal);
            return QString::fromUtf16(view.data(), int(view.size()));
        }
        return QVariant();
    }
    }
}

QVariantMap ExternalObject::call(const QString& name, const QVariantList& args)
{
    QVariantMap out;
    if (!call_) {
        out["error"] = QStringLiteral("window.external is not available");
        return out;
    }
    std::vector<com::Variant> converted;
    for (const QVariant& a : args)
        converted.push_back(ToVariant(a));
    com::Variant result;
    std::string error;
    CallFunction call = call_; // the host may go during the call
    HRESULT hr = call(ansi::FromUtf8(name.toStdString()), std::move(converted), &result, &error);
    if (FAILED(hr))
        out["error"] = QString::fromStdString(ansi::ToUtf8(error));
    else if (result.vt != VT_EMPTY) // no value: the script sees undefined
        out["value"] = FromVariant(result);
    return out;
}

} // namespace html::webkit
