// The results view: a few hundred pictures listed at once, thumbnails made only for what is
// seen, one picture opened whole with its name, fitted, zoomed, and a 16-bit one stretched.
#include "display_image.h"
#include "folder_pictures.h"
#include "picture_view.h"
#include "results_model.h"
#include "results_panel.h"
#include "temp_dir.h"
#include "thumbnail_cache.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QThread>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace halvorin::test {
namespace {

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

bool WaitFor(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// A grey picture whose level says its number.
void WriteGrey(const QString& path, QSize size, int level) {
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(level);
    ASSERT_TRUE(image.save(path));
}

class ResultsViewTest : public ::testing::Test {
  protected:
    // 300 pictures in two folders, named so that a plain sort would put 10 before 9.
    QString manyPictures() {
        for (int i = 0; i < kPictures; ++i) {
            const QString folder = Q(dir / (i % 2 ? "b" : "a"));
            QDir().mkpath(folder);
            WriteGrey(folder + QStringLiteral("/f%1.png").arg(i), QSize(40, 30), i % 256);
        }
        return Q(dir.path());
    }
    static constexpr int kPictures = 300;
    TempDir dir;
};

TEST_F(ResultsViewTest, AFolderOfHundredsIsListedAndOnlyTheThumbnailsInSightAreMade) {
    const QString folder = manyPictures();
    WriteText(dir / "a/notes.txt", "not a picture");
    const QStringList pictures = PicturesBelow(folder);
    ASSERT_EQ(pictures.size(), kPictures);
    EXPECT_TRUE(pictures.front().endsWith("a/f0.png"));
    EXPECT_TRUE(pictures.back().endsWith("b/f299.png"));

    ResultsPanel panel;
    panel.resize(600, 500);
    panel.show();
    panel.showFolder(folder, pictures);
    EXPECT_EQ(panel.model().rowCount(), kPictures);
    EXPECT_EQ(panel.listTitle(),
              QStringLiteral("Bilder in %1: 300").arg(QDir::toNativeSeparators(folder)));

    const QModelIndex first = panel.model().index(0);
    ASSERT_TRUE(WaitFor([&] { return panel.thumbnails().find(pictures[0]) != nullptr; }));
    EXPECT_EQ(panel.model().data(first, Qt::DecorationRole).value<QPixmap>().size(), QSize(40, 30));
    int made = 0;
    for (int row = 0; row < kPictures; ++row)
        made += panel.thumbnails().find(pictures[row]) != nullptr ? 1 : 0;
    EXPECT_GT(made, 0);
    EXPECT_LT(made, kPictures / 2) << "thumbnails are made for the rows in sight, not all";
}

TEST_F(ResultsViewTest, AClickedThumbnailOpensItsPictureWholeWithItsName) {
    const QString folder = manyPictures();
    ResultsPanel panel;
    panel.resize(600, 500);
    panel.show();
    panel.showFolder(folder, PicturesBelow(folder));
    const int row = 7;
    emit panel.list().clicked(panel.model().index(row));
    const QString path = panel.model().pictures()[row];
    EXPECT_EQ(panel.picture().size(), QSize(40, 30));
    EXPECT_TRUE(
        panel.shownName().startsWith(QFileInfo(path).fileName() + QString::fromUtf8(" (40 × 30)")))
        << panel.shownName().toStdString();
    // Fitted at first: the picture fills the view; zoom leaves the fit.
    PictureView& view = panel.view();
    EXPECT_TRUE(view.fitted());
    EXPECT_GT(view.zoom(), 1.0);
    const double fitted = view.zoom();
    view.zoomBy(1.25);
    EXPECT_FALSE(view.fitted());
    EXPECT_DOUBLE_EQ(view.zoom(), fitted * 1.25);
    view.showActualSize();
    EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
    view.setFitted(true);
    EXPECT_DOUBLE_EQ(view.zoom(), fitted);
}

// A picture of one row is a band across the view, not an empty view.
TEST_F(ResultsViewTest, AOneRowPictureIsFittedIntoAVisibleBand) {
    WriteGrey(Q(dir / "row.png"), QSize(128, 1), 200);
    ResultsPanel panel;
    panel.resize(600, 500);
    panel.show();
    panel.showFolder(Q(dir.path()), {Q(dir / "row.png")});
    panel.openRow(0);
    EXPECT_EQ(panel.picture().size(), QSize(128, 1));
    EXPECT_GT(panel.view().zoom(), 2.0);
    const QLabel* shown = panel.view().findChild<QLabel*>("Image1");
    ASSERT_NE(shown, nullptr);
    EXPECT_GE(shown->pixmap().height(), 2);
    EXPECT_GE(shown->pixmap().width(), 256);
}

// A 16-bit PNG holding 12-bit samples would look flat grey as it is: shown stretched, and
// said so under it.
TEST_F(ResultsViewTest, ASixteenBitPictureIsStretchedForDisplayAndNamedSo) {
    QImage deep(4, 1, QImage::Format_Grayscale16);
    const quint16 samples[4] = {100, 1000, 2000, 4000};
    std::memcpy(deep.scanLine(0), samples, sizeof samples);
    ASSERT_TRUE(deep.save(Q(dir / "deep.png")));
    EXPECT_TRUE(PngIsSixteenBit(Q(dir / "deep.png")));

    ResultsPanel panel;
    panel.showFolder(Q(dir.path()), {Q(dir / "deep.png")});
    panel.openRow(0);
    const QImage shown = panel.picture();
    ASSERT_EQ(shown.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(shown.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(shown.pixel(3, 0)), 255);
    EXPECT_GT(qGray(shown.pixel(1, 0)), 0);
    EXPECT_TRUE(panel.shownName().contains("16-Bit-PNG")) << panel.shownName().toStdString();
    EXPECT_TRUE(panel.shownName().contains("flau grau"));

    WriteGrey(Q(dir / "flat.png"), QSize(2, 2), 7);
    EXPECT_FALSE(PngIsSixteenBit(Q(dir / "flat.png")));
    EXPECT_FALSE(PngIsSixteenBit(Q(dir / "missing.png")));
}

} // namespace
} // namespace halvorin::test
