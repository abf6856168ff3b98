#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <QStringList>

namespace halvorin {

class ThumbnailCache;

// The pictures the results view lists: those a run wrote, in the order it wrote them, or
// those of a folder. Thumbnails are asked of the cache only for the rows a view paints,
// so a list of thousands costs nothing until it is scrolled through.
class ResultsModel : public QAbstractListModel {
    Q_OBJECT

  public:
    static constexpr int PathRole = Qt::UserRole;

    ResultsModel(ThumbnailCache& cache, QObject* parent = nullptr);

    void setPictures(const QStringList& paths);
    void addPicture(const QString& path);
    const QStringList& pictures() const { return paths_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    void thumbnailReady(const QString& path);

    ThumbnailCache& cache_;
    QStringList paths_;
    QHash<QString, int> rows_;
    // Shown until a thumbnail is made: every cell has its full size from the start.
    QPixmap placeholder_;
};

} // namespace halvorin
