#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace halvorin {

// A HEAD and then a GET of the same URL, each failing on no connection or an error status.
// The body is held in memory, so a body larger than the limit (announced or actual) is refused
// before it can exhaust memory.
class HttpFetch : public QObject {
    Q_OBJECT

  public:
    HttpFetch(QNetworkAccessManager& http, QUrl url, qint64 sizeLimit, QObject* parent = nullptr);

    void start();

  signals:
    // The content length of the HEAD answer, -1 when it announced none.
    void announced(qint64 contentLength);
    void progress(qint64 received);
    // Exactly one of these two ends every fetch.
    void succeeded(const QByteArray& body);
    void failed(const QString& reason);

  private:
    void headFinished();
    void bodyArrived();
    void getFinished();
    void fail(const QString& reason);
    QNetworkReply* send(const QByteArray& verb);

    QNetworkAccessManager& http_;
    QUrl url_;
    qint64 sizeLimit_;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    bool tooLarge_ = false;
};

} // namespace halvorin
