// Replies of the loader: content read in one piece, or an error.
#include "file_reply.h"

#include <QTimer>

#include <cstring>

namespace html::webkit {

// Serves bytes already in memory. The reply is opened unbuffered, so each read goes straight to
// readData. Its signals are queued with a zero timer, so the engine can connect to the reply after
// it is returned and still see every signal.
FileReply::FileReply(QObject* parent, const QNetworkRequest& request, QNetworkAccessManager::Operation op,
                     QByteArray content, const QByteArray& mimeType)
    : QNetworkReply(parent), content_(std::move(content))
{
    setRequest(request);
    setUrl(request.url());
    setOperation(op);
    setHeader(QNetworkRequest::ContentTypeHeader, mimeType);
    setHeader(QNetworkRequest::ContentLengthHeader, content_.size());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // The signals follow the usual order of a download: headers, progress, data, and last
    // finished. The finished flag is set before the finished signal, so a reader that drains the
    // bytes then gets -1 from readData.
    QTimer::singleShot(0, this, [this] {
        emit metaDataChanged();
        emit downloadProgress(content_.size(), content_.size());
        emit readyRead();
        setFinished(true);
        emit finished();
    });
}

FileReply::FileReply(QObject* parent, const QNetworkRequest& request, QNetworkAccessManager::Operation op,
                     NetworkError error, const QString& text)
    : QNetworkReply(parent)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(op);
    setError(error, text);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QTimer::singleShot(0, this, [this, error] {
        emit errorOccurred(error);
        setFinished(true);
        emit finished();
    });
}

// For example, with 100 bytes of content and 40 read, this gives 60, plus whatever the base device
// still buffers.
qint64 FileReply::bytesAvailable() const { return content_.size() - offset_ + QIODevice::bytesAvailable(); }

qint64 FileReply::readData(char* data, qint64 maxSize)
{
    qint64 n = std::min<qint64>(maxSize, content_.size() - offset_);
    // Running out of bytes means end of data (-1) only after the finished flag is set. Before the
    // queued lambda runs it means "nothing yet" (0).
    if (n <= 0)
        return offset_ >= content_.size() && isFinished() ? -1 : 0;
    std::memcpy(data, content_.constData() + offset_, size_t(n));
    offset_ += n;
    return n;
}

} // namespace html::webkit
