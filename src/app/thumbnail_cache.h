#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <deque>
#include <mutex>

namespace halvorin {

// Thumbnails of picture files, made on threads of their own and kept for the next look.
// The latest request is made first: the thumbnails a user scrolls to come before those
// scrolled past, and a queue grown long by fast scrolling forgets its oldest requests
// (they are asked for again when seen again).
class ThumbnailCache : public QObject {
    Q_OBJECT

  public:
    explicit ThumbnailCache(int side, QObject* parent = nullptr);
    ~ThumbnailCache() override; // waits for the thumbnail in hand

    int side() const { return side_; }
    // The thumbnail when it is made; otherwise null, and it is asked for.
    const QPixmap* find(const QString& path);
    // Forgets a file's thumbnail (its picture was written anew).
    void forget(const QString& path);
    // Blocks until no thumbnail is being made or waiting (for tests).
    void waitForIdle();

  signals:
    // A thumbnail has been made (an empty one for a file that cannot be read).
    void ready(const QString& path);

  private:
    void request(const QString& path);
    void work();
    void store(const QString& path, const QImage& thumbnail);

    const int side_;
    QCache<QString, QPixmap> cache_; // made into pixmaps on the window's thread
    QSet<QString> waiting_;          // asked for, not made yet; only touched on the window's thread
    std::mutex mutex_;
    std::deque<QString> queue_; // newest first
    std::atomic<bool> stopping_{false};
    QThreadPool pool_;
};

} // namespace halvorin
