// A finished network reply over bytes in memory (a file the loader read) or an error.
#pragma once

#include <QNetworkReply>

namespace html::webkit {

class FileReply final : public QNetworkReply {
    Q_OBJECT
public:
    // A reply with `content` (ok) or with `error`; its signals are delivered from the event loop.
    FileReply(QObject* parent, const QNetworkRequest& request, QNetworkAccessManager::Operation op, QByteArray content,
              const QByteArray& mimeType);
    FileReply(QObject* parent, const QNetworkRequest& request, QNetworkAccessManager::Operation op, NetworkError error,
              const QString& text);

    void abort() override {}
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    QByteArray content_;
    qint64 offset_ = 0;
};

} // namespace html::webkit
