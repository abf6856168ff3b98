/*
 * Lists picture paths for a view and fetches their thumbnails on demand. paths_ holds the order
 * and rows_ leads back from a path to its row; both change together, inside the model's reset or
 * insert brackets. data() hands out the placeholder until the cache has a thumbnail, and when the
 * cache reports a path ready, thumbnailReady() has just that row painted again.
 */
#include "results_model.h"

#include "thumbnail_cache.h"

#include <QDir>
#include <QFileInfo>

namespace halvorin {

ResultsModel::ResultsModel(ThumbnailCache& cache, QObject* parent)
    : QAbstractListModel(parent), cache_(cache), placeholder_(cache.side(), cache.side()) {
    placeholder_.fill(Qt::transparent);
    connect(&cache_, &ThumbnailCache::ready, this, &ResultsModel::thumbnailReady);
}

void ResultsModel::setPictures(const QStringList& paths) {
    beginResetModel();
    paths_ = paths;
    rows_.clear();
    for (int row = 0; row < paths_.size(); ++row) rows_.insert(paths_[row], row);
    endResetModel();
}

// A picture written again (a format after another) keeps its row and gets a new thumbnail.
void ResultsModel::addPicture(const QString& path) {
    if (const auto found = rows_.constFind(path); found != rows_.constEnd()) {
        cache_.forget(path);
        const QModelIndex changed = index(*found);
        emit dataChanged(changed, changed, {Qt::DecorationRole});
        return;
    }
    // The old size is the new row's number, and views must be told of the insertion before paths_
    // grows.
    const int row = static_cast<int>(paths_.size());
    beginInsertRows({}, row, row);
    paths_.append(path);
    rows_.insert(path, row);
    endInsertRows();
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(paths_.size());
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= paths_.size()) return {};
    const QString& path = paths_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return QFileInfo(path).fileName();
    case Qt::ToolTipRole:
        return QDir::toNativeSeparators(path);
    case PathRole:
        return path;
    case Qt::DecorationRole:
        if (const QPixmap* thumbnail = cache_.find(path)) return *thumbnail;
        return placeholder_;
    default:
        return {};
    }
}

void ResultsModel::thumbnailReady(const QString& path) {
    const auto found = rows_.constFind(path);
    // The list may have been replaced since the thumbnail was asked for, so a path without a row
    // is ignored.
    if (found == rows_.constEnd()) return;
    const QModelIndex changed = index(*found);
    emit dataChanged(changed, changed, {Qt::DecorationRole});
}

} // namespace halvorin
