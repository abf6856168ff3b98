#pragma once

#include <QImage>
#include <QSplitter>

class QLabel;
class QListView;

namespace halvorin {

class PictureView;
class ResultsModel;
class ThumbnailCache;

// The window's centre: the picture being converted, or the one the user picked, whole
// with its file name; below it the thumbnails of the run's pictures (or of a folder's).
class ResultsPanel : public QSplitter {
    Q_OBJECT

  public:
    explicit ResultsPanel(QWidget* parent = nullptr);
    ~ResultsPanel() override;

    // A run begins: its own list, and the picture it converts shown as it comes.
    void startRun();
    // The run's newest picture; preview is the bitmap it was made from, when the run
    // copied one (it copies only when the window is ready for the next).
    void addRunPicture(const QString& path, const QImage& preview);
    // The run has ended: the last picture it wrote stays shown, or, when it wrote none,
    // the view says so (nothing) instead of keeping an earlier run's picture.
    void endRun(const QString& nothing);
    void showFolder(const QString& folder, const QStringList& pictures);
    void showRunPictures();
    // Shows the listed picture read from its file.
    void openRow(int row);

    const QImage& picture() const;
    QString shownName() const;
    PictureView& view() { return *view_; }
    ResultsModel& model() { return *model_; }
    ThumbnailCache& thumbnails() { return *cache_; }
    QListView& list() { return *list_; }
    QString listTitle() const;

  private:
    void display(const QImage& image, const QString& path, bool sixteenBit);
    void updateTitle();

    ThumbnailCache* cache_ = nullptr;
    ResultsModel* model_ = nullptr;
    PictureView* view_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* title_ = nullptr;
    QListView* list_ = nullptr;
    QStringList runPictures_;
    QString folder_;         // the folder listed; empty while the run's pictures are
    QString shownPath_;      // the file of the picture shown
    bool followRun_ = false; // the run's pictures replace the shown one as they come
};

} // namespace halvorin
