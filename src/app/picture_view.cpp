/*
 * Shows one image in a scroll area by scaling it into a pixmap that a label holds. The unscaled
 * image_ is kept, and each change of picture, scale or fitted view size goes through render(),
 * which scales from it again, so repeated zooming loses no quality. fit_ decides where the scale
 * comes from: fitScale() while fitted, zoom_ otherwise. With no image, the label shows a message
 * at the size of the viewport.
 */
#include "picture_view.h"

#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace halvorin {
namespace {

constexpr double kMinZoom = 1.0 / 64;
constexpr double kMaxZoom = 64.0;

} // namespace

PictureView::PictureView(QWidget* parent) : QScrollArea(parent) {
    label_ = new QLabel;
    label_->setObjectName(QStringLiteral("Image1"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    setWidget(label_);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::NoFrame);
    setBackgroundRole(QPalette::Dark);
}

void PictureView::setPicture(const QImage& image) {
    image_ = image;
    render();
    emit pictureChanged();
}

void PictureView::clear(const QString& message) {
    image_ = QImage();
    label_->setPixmap(QPixmap());
    label_->setText(message);
    label_->resize(viewport()->size());
    emit pictureChanged();
}

void PictureView::setFitted(bool fit) {
    if (fit_ == fit) return;
    fit_ = fit;
    render();
    // When fitting is turned on, render() has just stored the fitted scale in zoom_, so a listener
    // that reads zoom() gets the scale now drawn.
    emit fitChanged(fit_);
}

void PictureView::zoomBy(double factor) {
    const double from = fit_ ? fitScale() : zoom_;
    zoom_ = std::clamp(from * factor, kMinZoom, kMaxZoom);
    if (fit_) {
        fit_ = false;
        emit fitChanged(false);
    }
    render();
}

void PictureView::showActualSize() {
    zoom_ = 1.0;
    if (fit_) {
        fit_ = false;
        emit fitChanged(false);
    }
    render();
}

double PictureView::fitScale() const {
    if (image_.isNull()) return 1.0;
    const QSize room = viewport()->size();
    // The smaller ratio keeps the whole picture visible: 128 x 1 in a viewport of 640 x 480 gives
    // min(5, 480) = 5.
    return std::max(kMinZoom, std::min(double(room.width()) / image_.width(),
                                       double(room.height()) / image_.height()));
}

// Drawn once per change, not per repaint: the label holds the scaled pixmap.
void PictureView::render() {
    if (image_.isNull()) return;
    const double scale = fit_ ? fitScale() : zoom_;
    if (fit_) zoom_ = scale;
    // A thin picture keeps at least one row: 128 x 1 at scale 0.25 would round to 32 x 0.
    const QSize size(std::max(1, int(std::lround(image_.width() * scale))),
                     std::max(1, int(std::lround(image_.height() * scale))));
    const Qt::TransformationMode mode =
        scale >= 1.0 ? Qt::FastTransformation : Qt::SmoothTransformation;
    label_->setText(QString());
    label_->setPixmap(QPixmap::fromImage(image_.scaled(size, Qt::IgnoreAspectRatio, mode)));
    label_->resize(size.expandedTo(fit_ ? viewport()->size() : QSize(1, 1)));
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (image_.isNull())
        label_->resize(viewport()->size());
    else if (fit_)
        render();
}

} // namespace halvorin
