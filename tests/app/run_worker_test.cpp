// The run's side of the preview: a picture is copied for the window only when the window
// has asked for the next one, so a run of many pictures copies none it would drop.
#include "run_worker.h"
#include "window_fixture.h"

namespace halvorin::test {
namespace {

class RunWorkerPreview : public WindowTest {};

TEST_F(RunWorkerPreview, OnlyAPictureTheWindowAskedForIsCopied) {
    const std::vector<std::uint8_t> frame = GalileoFrame();
    for (const char* name : {"10001.img", "10002.img", "10003.img", "10004.img"})
        WriteBytes(dir / name, frame);
    RunWorker worker;
    QStringList named;
    int copied = 0;
    QObject::connect(&worker, &RunWorker::pictureWritten,
                     [&](const QString& path, const QImage& preview) {
                         named << path;
                         copied += preview.isNull() ? 0 : 1;
                     });
    worker.control().reset();
    worker.startRun(*FindCommand("galileo"), Q(dir.path()), RunSettings{});
    ASSERT_TRUE(WaitFor([&worker] { return !worker.active(); }));
    EXPECT_EQ(named.size(), 4);
    EXPECT_EQ(copied, 1) << "the first picture only: nobody asked for another";

    // Asked again, the next run's first picture comes with its copy.
    for (const char* name : {"10001.png", "10002.png"}) std::filesystem::remove(dir / name);
    named.clear();
    copied = 0;
    worker.wantPreview();
    worker.startRun(*FindCommand("galileo"), Q(dir.path()), RunSettings{});
    ASSERT_TRUE(WaitFor([&worker] { return !worker.active(); }));
    EXPECT_EQ(named.size(), 2);
    EXPECT_EQ(copied, 1);
}

} // namespace
} // namespace halvorin::test
