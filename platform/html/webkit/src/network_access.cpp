// The page's network access over the path mapper.
#include "network_access.h"

#include "file_reply.h"
#include "platform/html_reach.h"
#include "platform/html_url.h"
#include "platform/html_webkit.h"
#include "platform/path_mapper.h"

#include <QNetworkRequest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace html::webkit {
namespace {

// The text after the last dot counts as the extension only when no slash follows that dot, and it
// is lowered first. For example, "/x/Page.HTM" gives "htm", which maps to text/html, while
// "/a.b/c" has no extension and gives application/octet-stream.
QByteArray MimeType(const std::string& path)
{
    std::string ext;
    if (size_t dot = path.rfind('.'); dot != std::string::npos && path.find('/', dot) == std::string::npos)
        ext = path.substr(dot + 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "htm" || ext == "html")
        return "text/html";
    if (ext == "css")
        return "text/css";
    if (ext == "js")
        return "application/javascript";
    if (ext == "txt")
        return "text/plain";
    if (ext == "gif")
        return "image/gif";
    if (ext == "png")
        return "image/png";
    if (ext == "jpg" || ext == "jpeg")
        return "image/jpeg";
    if (ext == "bmp")
        return "image/bmp";
    return "application/octet-stream";
}

// Closes a descriptor on every return.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// Each step can refuse: the host URL must map to a program URL, that must map to a native path,
// and that path must lie below the folders local documents may read. Every refusal gives nullopt.
std::optional<std::string> ReadLocalUrl(const std::string& hostUrl, size_t cap)
{
    auto program = ToProgramUrl(hostUrl);
    if (!program)
        return std::nullopt;
    auto native = paths::ToNative(*program);
    if (!native || !LocalDocumentMayRead(*native))
        return std::nullopt;
    // Non-blocking, so that opening a pipe cannot hang the UI thread; what is not a regular file
    // is refused before a byte is read.
    Descriptor file{::open(native->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        return std::nullopt;
    struct stat st {};
    // The type and size are checked on the descriptor that was opened, so they describe the file
    // that is actually read. Anything larger than cap is refused whole rather than cut.
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > cap)
        return std::nullopt;
    std::string bytes;
    bytes.resize(size_t(st.st_size));
    size_t got = 0;
    // A file that grows while it is read is cut at the size it had (and at the cap).
    while (got < bytes.size()) {
        ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
        // A read cut short by a signal is tried again. End of file or an error stops the loop, and
        // the bytes read so far are kept.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    bytes.resize(got);
    return bytes;
}

QNetworkReply* NetworkAccess::createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData)
{
    QString scheme = request.url().scheme().toLower();
    // The gate comes first, so web addresses are refused too. Once CloseGate has run, or with no
    // gate at all as in the new-window catcher, every request gets ContentAccessDenied.
    if (!gate_ || !gate_(request.originatingObject(), request.url()))
        return new FileReply(this, request, op, QNetworkReply::ContentAccessDenied, "refused");
    if (scheme == "http" || scheme == "https")
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    if (scheme != "file" && scheme != QString::fromLatin1(kRelativeScheme.data(), int(kRelativeScheme.size())))
        return new FileReply(this, request, op, QNetworkReply::ProtocolUnknownError, "unsupported address");
    // Local content can only be read: a POST or PUT to a file or relative URL is refused here.
    if (op != GetOperation && op != HeadOperation)
        return new FileReply(this, request, op, QNetworkReply::ContentOperationNotPermittedError, "read only");
    std::string hostUrl = request.url().toEncoded().toStdString();
    auto bytes = ReadLocalUrl(hostUrl, kMaxFileBytes);
    if (!bytes)
        return new FileReply(this, request, op, QNetworkReply::ContentNotFoundError, "not found");
    // The MIME type comes from the URL's path, not from the native path the file was read from.
    std::string path = request.url().path().toStdString();
    return new FileReply(this, request, op, QByteArray(bytes->data(), int(bytes->size())), MimeType(path));
}

} // namespace html::webkit
