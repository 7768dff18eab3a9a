// Conversion between program-form URLs (what the programs and before-navigate see) and host-form
// URLs (what the browser engine loads), as pure functions.
//
// Host forms: "file:///D:/DATA/HTML/a%20b.htm" for a drive path, "file:///home/me/a.htm" for a
// native path, "x-atlas-relative:///HTML/a.htm" for a path relative to the current folder (and, with
// an empty path, the base of documents loaded from text), "http://..." and "https://..." as they
// are, and "about:" addresses. Program text is Windows-1252; host URLs carry UTF-8 percent escapes.
#pragma once

#include "platform/html_host.h"

#include <optional>
#include <string>
#include <string_view>

namespace html {

// Longer URLs, in either form, are refused.
inline constexpr size_t kMaxUrlLength = 2048;
inline constexpr std::string_view kRelativeScheme = "x-atlas-relative";
// The base URL of a document loaded from text: its relative links resolve to relative paths.
inline constexpr std::string_view kTextDocumentBase = "x-atlas-relative:///";

// Host form of a program-form URL; nullopt when it has none (empty, too long, a UNC path).
std::optional<std::string> ToHostUrl(std::string_view programUrl);

// Program form of `hostUrl`, a URL reached from the document at `documentHostUrl` (empty when the
// URL stands alone). When both are paths and the URL lies inside the document's folder, the result
// is the folder in Windows form, a backslash and the rest as the page wrote it, escapes decoded.
// Nullopt for a bad escape ("%", "%zz", "%00"), an over-long URL or an unknown scheme.
std::optional<std::string> ToProgramUrl(std::string_view hostUrl, std::string_view documentHostUrl = {});

// Resolves a link as a browser does against the document's host URL (RFC 3986 reference
// resolution for hierarchical URLs). Nullopt for an over-long result or a base without a path.
std::optional<std::string> ResolveHref(std::string_view href, std::string_view documentHostUrl);

// The origin of a document at this host URL.
Origin OriginOf(std::string_view hostUrl);

// Percent decoding of bytes; nullopt for "%" without two hex digits and for "%00".
std::optional<std::string> PercentDecode(std::string_view text);

} // namespace html
