// The page's network access: local URLs are read through the path mapper (below the folders local
// documents may read), web addresses go to the network, everything else is refused; and each
// request is first put to the host, which knows the document it comes from.
#pragma once

#include <QNetworkAccessManager>

#include <functional>

#include <optional>
#include <string>

namespace html::webkit {

class NetworkAccess final : public QNetworkAccessManager {
public:
    // Whether the frame a request comes from (the engine's originating object, may be null) may ask
    // for this URL.
    using Gate = std::function<bool(QObject* originatingFrame, const QUrl& url)>;

    NetworkAccess(QObject* parent, Gate gate) : QNetworkAccessManager(parent), gate_(std::move(gate)) {}
    // Forgets the host: every request is refused from then on.
    void CloseGate() { gate_ = nullptr; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    Gate gate_;
};

// What the loader serves for a local host URL: the bytes of a regular file of at most `cap`
// bytes below the folders local documents may read, or nothing (no such file, a folder, a device
// or pipe, too large, outside those folders, a URL with bad escapes or too long).
std::optional<std::string> ReadLocalUrl(const std::string& hostUrl, size_t cap);

} // namespace html::webkit
