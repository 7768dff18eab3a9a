// The page's network access: local URLs are read through the path mapper, web addresses go to the
// network, everything else is refused.
#pragma once

#include <QNetworkAccessManager>

#include <optional>
#include <string>

namespace html::webkit {

class NetworkAccess final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;
};

// What the loader serves for a local host URL: the bytes of a regular file of at most `cap`
// bytes, or nothing (no such file, a folder, a device or pipe, too large, a URL with bad escapes
// or too long).
std::optional<std::string> ReadLocalUrl(const std::string& hostUrl, size_t cap);

} // namespace html::webkit
