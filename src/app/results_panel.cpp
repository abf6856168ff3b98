/*
 * Joins a large picture view with a list of thumbnails and decides which picture the view shows.
 * runPictures_ collects a run's files whatever is listed, while the model holds either those or a
 * folder's pictures; folder_ tells which. A run goes through startRun(), addRunPicture() for each
 * picture and endRun(); followRun_ is true in between until a row is opened, which leaves the
 * choice to the user. Pictures reach the view through display(), either from a preview in memory
 * or from the file that openRow() loads. The title follows the model's insert and reset signals.
 */
#include "results_panel.h"

#include "display_image.h"
#include "picture_view.h"
#include "results_model.h"
#include "thumbnail_cache.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace halvorin {
namespace {

constexpr int kThumbnailSide = 96;

// The layout makes column the parent of both widgets, and the splitter then takes column, so all
// of them are deleted with the panel. Only body has a stretch factor, so it takes the spare
// height.
QWidget* Column(QWidget* top, QWidget* body) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(top);
    layout->addWidget(body, 1);
    return column;
}

QListView* ThumbnailList(QAbstractItemModel* model) {
    auto* list = new QListView;
    list->setObjectName(QStringLiteral("Ergebnisse"));
    list->setViewMode(QListView::IconMode);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setWrapping(true);
    // Every cell the same size, laid out in batches: thousands of rows stay quick.
    list->setUniformItemSizes(true);
    list->setLayoutMode(QListView::Batched);
    list->setBatchSize(200);
    list->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    // A cell is 96 + 24 = 120 pixels each way, which leaves room for the file name beside the
    // icon.
    list->setGridSize(QSize(kThumbnailSide + 24, kThumbnailSide + 24));
    list->setTextElideMode(Qt::ElideMiddle);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setModel(model);
    return list;
}

} // namespace

ResultsPanel::ResultsPanel(QWidget* parent) : QSplitter(Qt::Vertical, parent) {
    setObjectName(QStringLiteral("Ergebnisbereich"));
    // The model keeps a reference to the cache, so the cache has to exist first.
    cache_ = new ThumbnailCache(kThumbnailSide, this);
    model_ = new ResultsModel(*cache_, this);

    name_ = new QLabel;
    name_->setObjectName(QStringLiteral("BildName"));
    name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    name_->setWordWrap(true);
    name_->hide(); // until a picture is shown
    view_ = new PictureView;
    view_->clear(QStringLiteral("Wählen Sie einen Befehl aus dem Menü und einen Ordner: die "
                                "Bilder erscheinen hier."));
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("ErgebnisTitel"));
    list_ = ThumbnailList(model_);

    addWidget(Column(name_, view_));
    addWidget(Column(title_, list_));
    // The picture takes the height gained when the window grows; the thumbnails keep theirs.
    setStretchFactor(0, 1);
    setStretchFactor(1, 0);
    setSizes({600, 170});
    setChildrenCollapsible(false);

    connect(list_, &QListView::activated, this, [this](const QModelIndex& i) { openRow(i.row()); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { openRow(i.row()); });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &ResultsPanel::updateTitle);
    connect(model_, &QAbstractItemModel::modelReset, this, &ResultsPanel::updateTitle);
    // The signals connected above have not fired yet, so the first title is set directly.
    updateTitle();
}

ResultsPanel::~ResultsPanel() = default;

void ResultsPanel::startRun() {
    runPictures_.clear();
    // Cleared before the model is reset: the reset runs updateTitle(), which reads folder_ to
    // choose its wording.
    folder_.clear();
    model_->setPictures({});
    followRun_ = true;
    shownPath_.clear();
    name_->clear();
    name_->hide();
    view_->clear(QStringLiteral("Noch kein Bild in diesem Lauf."));
}

void ResultsPanel::addRunPicture(const QString& path, const QImage& preview) {
    runPictures_.append(path);
    // While a folder is listed, the new picture is only noted in runPictures_; showRunPictures()
    // lists it later.
    if (folder_.isEmpty()) model_->addPicture(path);
    if (followRun_ && !preview.isNull()) display(preview, path, PngIsSixteenBit(path));
}

void ResultsPanel::endRun(const QString& nothing) {
    // openRow() clears the flag when the user picks a picture during the run, and that picture
    // then stays shown.
    if (!followRun_) return;
    followRun_ = false;
    if (runPictures_.isEmpty()) {
        name_->clear();
        name_->hide();
        view_->clear(nothing);
        return;
    }
    // The preview shown may be an earlier picture than the run's last.
    if (shownPath_ != runPictures_.last()) openRow(static_cast<int>(runPictures_.size()) - 1);
}

void ResultsPanel::showFolder(const QString& folder, const QStringList& pictures) {
    // Set ahead of the model's reset, as in startRun(), so that the title names the new folder.
    folder_ = folder;
    model_->setPictures(pictures);
}

void ResultsPanel::showRunPictures() {
    folder_.clear();
    model_->setPictures(runPictures_);
}

void ResultsPanel::openRow(int row) {
    // A row out of range returns before followRun_ is touched, so it does not stop the view from
    // following the run.
    if (row < 0 || row >= model_->pictures().size()) return;
    // A picture picked during a run stays until the user picks another.
    followRun_ = false;
    const QString path = model_->pictures()[row];
    const LoadedPicture loaded = LoadPicture(path);
    if (loaded.image.isNull()) {
        shownPath_ = path;
        name_->setText(QDir::toNativeSeparators(path));
        name_->show();
        view_->clear(QStringLiteral("Das Bild kann nicht gelesen werden."));
        return;
    }
    display(loaded.image, path, loaded.sixteenBit);
    list_->setCurrentIndex(model_->index(row));
}

void ResultsPanel::display(const QImage& image, const QString& path, bool sixteenBit) {
    shownPath_ = path;
    QString name = QFileInfo(path).fileName() +
                   QStringLiteral(" (%1 × %2)").arg(image.width()).arg(image.height());
    if (sixteenBit) name += QStringLiteral(". ") + SixteenBitNote();
    name_->setText(name);
    name_->show();
    name_->setToolTip(QDir::toNativeSeparators(path));
    view_->setPicture(image);
}

const QImage& ResultsPanel::picture() const {
    return view_->picture();
}

QString ResultsPanel::shownName() const {
    return name_->text();
}

QString ResultsPanel::listTitle() const {
    return title_->text();
}

void ResultsPanel::updateTitle() {
    const qsizetype count = model_->pictures().size();
    title_->setText(
        folder_.isEmpty()
            ? QStringLiteral("Bilder dieses Laufs: %1").arg(count)
            : QStringLiteral("Bilder in %1: %2").arg(QDir::toNativeSeparators(folder_)).arg(count));
}

} // namespace halvorin
