#include "thumbnail_cache.h"

#include "display_image.h"

#include <QMetaObject>
#include <QThread>

namespace halvorin {
namespace {

// Thumbnails kept, counted in KiB: a few thousand, many screenfuls.
constexpr int kCachedKiB = 64 * 1024;
// Requests beyond these wait for nobody: the user has scrolled on.
constexpr std::size_t kQueuedRequests = 400;

} // namespace

ThumbnailCache::ThumbnailCache(int side, QObject* parent)
    : QObject(parent), side_(side), cache_(kCachedKiB) {
    // Thumbnails are made beside a run, never instead of it: one thread, at low priority.
    pool_.setMaxThreadCount(1);
    pool_.setThreadPriority(QThread::LowPriority);
}

ThumbnailCache::~ThumbnailCache() {
    stopping_ = true;
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
    }
    pool_.waitForDone();
}

const QPixmap* ThumbnailCache::find(const QString& path) {
    if (const QPixmap* thumbnail = cache_.object(path)) return thumbnail;
    request(path);
    return nullptr;
}

void ThumbnailCache::forget(const QString& path) {
    cache_.remove(path);
    waiting_.remove(path);
}

void ThumbnailCache::waitForIdle() {
    pool_.waitForDone();
}

void ThumbnailCache::request(const QString& path) {
    if (waiting_.contains(path)) return;
    waiting_.insert(path);
    std::deque<QString> dropped;
    {
        std::lock_guard lock(mutex_);
        queue_.push_front(path);
        while (queue_.size() > kQueuedRequests) {
            dropped.push_back(std::move(queue_.back()));
            queue_.pop_back();
        }
    }
    for (const QString& old : dropped) waiting_.remove(old);
    pool_.start([this] { work(); });
}

// One task per request, each making the newest thumbnail still waiting.
void ThumbnailCache::work() {
    QString path;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.empty()) return;
        path = std::move(queue_.front());
        queue_.pop_front();
    }
    const QImage thumbnail = LoadThumbnail(path, side_);
    if (stopping_) return;
    QMetaObject::invokeMethod(
        this, [this, path, thumbnail] { store(path, thumbnail); }, Qt::QueuedConnection);
}

void ThumbnailCache::store(const QString& path, const QImage& thumbnail) {
    if (!waiting_.remove(path)) return; // forgotten meanwhile
    auto* pixmap = new QPixmap(QPixmap::fromImage(thumbnail));
    const qint64 bytes = qint64(pixmap->width()) * pixmap->height() * pixmap->depth() / 8;
    cache_.insert(path, pixmap, static_cast<qsizetype>(bytes / 1024 + 1));
    emit ready(path);
}

} // namespace halvorin
