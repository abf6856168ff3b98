#pragma once

#include <QImage>
#include <QScrollArea>

class QLabel;

namespace halvorin {

// One picture, whole: fitted into the view (the default) or at a zoom factor, with scroll
// bars where it is larger. Pixels are magnified without smoothing, so that a picture of a
// few rows (128 x 1) still shows as a visible band.
class PictureView : public QScrollArea {
    Q_OBJECT

  public:
    explicit PictureView(QWidget* parent = nullptr);

    // image is shown as given; an empty one clears the view and shows message instead.
    void setPicture(const QImage& image);
    void clear(const QString& message);
    const QImage& picture() const { return image_; }

    bool fitted() const { return fit_; }
    double zoom() const { return zoom_; } // the scale the picture is drawn at now
    void setFitted(bool fit);
    void zoomBy(double factor); // leaves the fit
    void showActualSize();      // 100 %, leaves the fit

  signals:
    void fitChanged(bool fitted);
    void pictureChanged(); // a picture is shown, or none any more

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void render();
    double fitScale() const;

    QLabel* label_ = nullptr;
    QImage image_;
    bool fit_ = true;
    double zoom_ = 1.0;
};

} // namespace halvorin
