/*
 * Downloads one URL into memory under a size limit, driven by the signals of two requests in turn.
 * The HEAD answer is announced and checked first, then the GET collects its body piece by piece
 * until it succeeds or fails. The body and the tooLarge_ flag are not reset, so an object serves
 * one fetch.
 */
#include "http_fetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace halvorin {
namespace {

// A server that stops sending ends the check instead of keeping it running forever.
constexpr int kTransferTimeoutMs = 30'000;

qint64 ContentLength(const QNetworkReply& reply) {
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

} // namespace

HttpFetch::HttpFetch(QNetworkAccessManager& http, QUrl url, qint64 sizeLimit, QObject* parent)
    : QObject(parent), http_(http), url_(std::move(url)), sizeLimit_(sizeLimit) {}

void HttpFetch::start() {
    reply_ = send("HEAD");
    connect(reply_, &QNetworkReply::finished, this, &HttpFetch::headFinished);
}

QNetworkReply* HttpFetch::send(const QByteArray& verb) {
    QNetworkRequest request(url_);
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    request.setRawHeader("Accept", "text/html, */*");
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = verb == "HEAD" ? http_.head(request) : http_.get(request);
    // Ties the reply's life to this object, so destroying the fetch also destroys a running
    // request.
    reply->setParent(this);
    return reply;
}

void HttpFetch::headFinished() {
    reply_->deleteLater();
    if (reply_->error() != QNetworkReply::NoError) return fail(reply_->errorString());
    const qint64 length = ContentLength(*reply_);
    emit announced(length);
    // An unknown length of -1 passes here, which is why bodyArrived counts the real bytes as well.
    if (length > sizeLimit_) return fail(QStringLiteral("announced size over the limit"));

    reply_ = send("GET");
    connect(reply_, &QNetworkReply::readyRead, this, &HttpFetch::bodyArrived);
    connect(reply_, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64) { emit progress(received); });
    connect(reply_, &QNetworkReply::finished, this, &HttpFetch::getFinished);
}

void HttpFetch::bodyArrived() {
    if (tooLarge_) return;
    if (ContentLength(*reply_) > sizeLimit_ ||
        body_.size() + reply_->bytesAvailable() > sizeLimit_) {
        // Set before abort, which makes the reply finish with an error; getFinished then reports
        // the size limit rather than the abort.
        tooLarge_ = true;
        reply_->abort();
        return;
    }
    body_ += reply_->readAll();
}

void HttpFetch::getFinished() {
    reply_->deleteLater();
    if (tooLarge_) return fail(QStringLiteral("body over the size limit"));
    if (reply_->error() != QNetworkReply::NoError) return fail(reply_->errorString());
    // Collects bytes still waiting in the reply; this can also cross the limit, hence the second
    // check.
    bodyArrived();
    if (tooLarge_) return fail(QStringLiteral("body over the size limit"));
    emit succeeded(body_);
}

void HttpFetch::fail(const QString& reason) {
    emit failed(reason);
}

} // namespace halvorin
