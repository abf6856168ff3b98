#pragma once

// A minimal HTTP/1.1 server on 127.0.0.1 for the update check: answers HEAD and GET from a
// table of paths, one request per connection, and records what was asked.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace halvorin::test {

// Processes events until `done` or the timeout; false on timeout.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10'000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.hasExpired(timeoutMs)) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

class TestHttpServer {
  public:
    struct Route {
        int status = 200;
        QByteArray body{};
        std::optional<int> getStatus{};     // status of the GET answer; `status` if unset
        std::optional<qint64> headLength{}; // Content-Length of the HEAD answer; body size if unset
        std::optional<qint64> getLength{};  // Content-Length of the GET answer; body size if unset
        bool omitGetLength = false;         // GET body ends with the connection instead
        bool hold = false;                  // answered only by release()
    };

    TestHttpServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
        });
    }

    QString folderUrl() const {
        return QStringLiteral("http://127.0.0.1:%1/download/").arg(server_.serverPort());
    }

    void route(const QByteArray& path, Route answer) { routes_[path] = std::move(answer); }

    // "HEAD /download/x.ver", in the order they came.
    const QList<QByteArray>& requests() const { return requests_; }

    void release() {
        released_ = true;
        auto held = std::move(held_);
        held_.clear();
        for (const auto& [socket, method, path] : held)
            if (socket) answer(socket, method, path);
    }

    // A folder address where nothing listens.
    static QString unreachableFolderUrl() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1/download/").arg(port);
    }

  private:
    struct Held {
        QPointer<QTcpSocket> socket;
        QByteArray method;
        QByteArray path;
    };

    void serve(QTcpSocket* socket) {
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            *received += socket->readAll();
            const qsizetype end = received->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> requestLine =
                received->left(received->indexOf("\r\n")).split(' ');
            received->clear();
            if (requestLine.size() < 2) return socket->disconnectFromHost();
            requests_ += requestLine[0] + ' ' + requestLine[1];
            answer(socket, requestLine[0], requestLine[1]);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void answer(QTcpSocket* socket, const QByteArray& method, const QByteArray& path) {
        const auto found = routes_.find(path);
        const Route route = found != routes_.end() ? found->second : Route{404, "not found"};
        if (route.hold && !released_) {
            held_.push_back({socket, method, path});
            return;
        }
        const bool head = method == "HEAD";
        const int status = head ? route.status : route.getStatus.value_or(route.status);
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) +
                           (status == 200 ? " OK" : " Error") + "\r\nConnection: close\r\n";
        const qint64 length =
            (head ? route.headLength : route.getLength).value_or(route.body.size());
        if (head || !route.omitGetLength)
            reply += "Content-Length: " + QByteArray::number(length) + "\r\n";
        reply += "\r\n";
        if (!head) reply += route.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<QByteArray, Route> routes_;
    QList<QByteArray> requests_;
    std::vector<Held> held_;
    bool released_ = false;
};

} // namespace halvorin::test
