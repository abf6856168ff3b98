// The HEAD-then-GET fetch: what it asks, what it hands back and what it refuses.
#include "about_http_server.h"
#include "http_fetch.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <gtest/gtest.h>

namespace halvorin {
namespace {

using test::TestHttpServer;

// Runs HttpFetch against a local test server and checks how a HEAD followed by a GET ends. The
// fixture's fetch() carries one request to its end and folds its signals into an Outcome, which
// the tests compare with the route they set and with the server's request log. A route must be set
// before fetch(), since an unknown path is answered with 404.
struct Outcome {
    bool done = false;
    bool ok = false;
    QByteArray body;
    qint64 announced = -2;
};

class AboutFetch : public ::testing::Test {
  protected:
    AboutFetch() { http.setProxy(QNetworkProxy::NoProxy); }

    Outcome fetch(const QString& name, qint64 limit) {
        Outcome outcome;
        HttpFetch request(http, QUrl(server.folderUrl() + name), limit);
        QObject::connect(&request, &HttpFetch::announced,
                         [&](qint64 length) { outcome.announced = length; });
        QObject::connect(&request, &HttpFetch::succeeded, [&](const QByteArray& body) {
            // The announced length is carried over, since this assignment replaces the whole
            // struct.
            outcome = {true, true, body, outcome.announced};
        });
        QObject::connect(&request, &HttpFetch::failed,
                         [&](const QString&) { outcome.done = true; });
        request.start();
        // EXPECT, because ASSERT cannot be used in a function that returns a value. A timeout
        // still fails the test, even one that expects ok to be false.
        EXPECT_TRUE(test::WaitUntil([&] { return outcome.done; }));
        return outcome;
    }

    TestHttpServer server;
    QNetworkAccessManager http;
};

TEST_F(AboutFetch, HeadThenGetHandsBackTheBodyUnchanged) {
    QByteArray bytes;
    // 7 and 256 share no factor, so 256 bytes in a row hold every byte value, NUL, CR and LF
    // included.
    for (int i = 0; i < 70'000; ++i) bytes += static_cast<char>(i * 7 % 256);
    // 12345 differs from the real 70,000 bytes, which tells the HEAD length from the GET length.
    server.route("/download/a.zip", {.body = bytes, .headLength = 12345});

    const Outcome outcome = fetch("a.zip", 100'000);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.body, bytes);
    EXPECT_EQ(outcome.announced, 12345) << "the announced length comes from the HEAD answer";
    EXPECT_EQ(server.requests(),
              (QList<QByteArray>{"HEAD /download/a.zip", "GET /download/a.zip"}));
}

TEST_F(AboutFetch, ErrorStatusOnHeadFailsWithoutGet) {
    server.route("/download/a.zip", {.status = 404, .body = "gone"});
    EXPECT_FALSE(fetch("a.zip", 1000).ok);
    EXPECT_EQ(server.requests(), QList<QByteArray>{"HEAD /download/a.zip"});
}

TEST_F(AboutFetch, ErrorStatusOnGetFails) {
    // The HEAD answer of a broken server may still look fine.
    server.route("/download/a.zip", {.body = "oops", .getStatus = 500});
    EXPECT_FALSE(fetch("a.zip", 1000).ok);
    EXPECT_EQ(server.requests(),
              (QList<QByteArray>{"HEAD /download/a.zip", "GET /download/a.zip"}));
}

// With a limit of 1000, the first case must fail on the 1001 from HEAD, although its body has 5
// bytes. The other two pass HEAD with 10 and then send 5000 bytes, the last without a
// Content-Length, so there the received bytes have to be counted.
TEST_F(AboutFetch, RefusesBodiesOverTheLimit) {
    const QByteArray big(5000, 'x');
    const struct {
        const char* name;
        TestHttpServer::Route route;
    } cases[] = {
        {"announced-by-head", {.body = "small", .headLength = 1001}},
        {"announced-by-get", {.body = big, .headLength = 10}},
        {"unannounced", {.body = big, .headLength = 10, .omitGetLength = true}},
    };
    for (const auto& c : cases) {
        server.route(QByteArray("/download/") + c.name, c.route);
        EXPECT_FALSE(fetch(c.name, 1000).ok) << c.name;
    }
    // The limit itself is allowed: exactly 1000 bytes pass.
    server.route("/download/at-limit", {.body = QByteArray(1000, 'y'), .omitGetLength = true});
    EXPECT_TRUE(fetch("at-limit", 1000).ok);
}

TEST_F(AboutFetch, UnreachableServerFails) {
    Outcome outcome;
    HttpFetch request(http, QUrl(TestHttpServer::unreachableFolderUrl() + "a.ver"), 1000);
    QObject::connect(&request, &HttpFetch::failed, [&](const QString&) { outcome.done = true; });
    QObject::connect(&request, &HttpFetch::succeeded, [&](const QByteArray&) {
        outcome = {true, true, {}, 0};
    });
    request.start();
    ASSERT_TRUE(test::WaitUntil([&] { return outcome.done; }));
    EXPECT_FALSE(outcome.ok);
}

} // namespace
} // namespace halvorin
