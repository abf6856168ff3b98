// The window's run worker between its threads, built under ThreadSanitizer too: the
// run's workers report through queued signals while the window's thread pauses, changes
// the options, asks for previews, cancels and quits in the middle of the run.
#include "galileo_frame.h"
#include "run_worker.h"
#include "temp_dir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

constexpr int kFiles = 24;

bool WaitFor(const std::function<bool()>& condition, int milliseconds = 120000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

class RunWorkerThreads : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::vector<std::uint8_t> frame = test::GalileoFrame();
        for (int i = 0; i < kFiles; ++i)
            test::WriteBytes(dir / (std::to_string(10001 + i) + ".img"), frame);
        settings.jobs = 2;
    }

    // Every report of worker counted on the window's thread.
    void watch(RunWorker& worker) {
        QObject::connect(&worker, &RunWorker::pictureWritten, &worker,
                         [this](const QString&, const QImage&) { ++pictures; });
        QObject::connect(&worker, &RunWorker::progressChanged, &worker,
                         [this](qint64 done, qint64) { progress = done; });
        QObject::connect(&worker, &RunWorker::ended, &worker,
                         [this](const RunSummary& s) { summary = s; });
    }

    void start(RunWorker& worker) {
        worker.control().reset();
        worker.startRun(*FindCommand("galileo"), QString::fromStdString(dir.path().string()),
                        settings);
    }

    // The window's thread meanwhile: previews asked for, the run paused and resumed,
    // the options changed, until the run has written `pictures` pictures.
    void meddleUntil(RunWorker& worker, int until) {
        bool paused = false;
        ASSERT_TRUE(WaitFor([&] {
            worker.wantPreview();
            paused = !paused;
            worker.control().setPaused(paused);
            RunOptions options;
            options.stretch = paused;
            worker.control().setOptions(options);
            return pictures >= until || !worker.active();
        }));
        worker.control().setPaused(false);
    }

    test::TempDir dir;
    RunSettings settings;
    int pictures = 0;
    qint64 progress = 0;
    std::optional<RunSummary> summary;
};

TEST_F(RunWorkerThreads, ARunToItsEnd) {
    RunWorker worker;
    watch(worker);
    start(worker);
    meddleUntil(worker, kFiles);
    ASSERT_TRUE(WaitFor([&] { return !worker.active(); }));
    ASSERT_TRUE(summary);
    EXPECT_FALSE(summary->cancelled);
    EXPECT_EQ(pictures, kFiles);
    EXPECT_EQ(progress, kFiles);
}

TEST_F(RunWorkerThreads, CancelledInTheMiddleAndStartedAgain) {
    RunWorker worker;
    watch(worker);
    start(worker);
    meddleUntil(worker, 2);
    worker.control().cancel();
    ASSERT_TRUE(WaitFor([&] { return !worker.active(); }));
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->cancelled);
    EXPECT_LT(pictures, kFiles);

    // The next run takes the pictures still missing.
    const int before = pictures;
    summary.reset();
    start(worker);
    ASSERT_TRUE(WaitFor([&] { return !worker.active(); }));
    ASSERT_TRUE(summary);
    EXPECT_FALSE(summary->cancelled);
    EXPECT_EQ(pictures, kFiles) << before << " in the first run";
}

// As the window quits: cancelled, then gone while its threads may still report; the
// reports queued for it are dropped with it.
TEST_F(RunWorkerThreads, QuitInTheMiddle) {
    for (const bool cancelFirst : {true, false}) {
        SCOPED_TRACE(cancelFirst ? "cancelled, then quit" : "quit without a cancel");
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().extension() != ".img") fs::remove(entry.path());
        pictures = 0;
        auto worker = std::make_unique<RunWorker>();
        watch(*worker);
        start(*worker);
        meddleUntil(*worker, 1);
        if (cancelFirst) worker->control().cancel();
        worker.reset(); // waits for the run
        QCoreApplication::processEvents();
    }
}

} // namespace
} // namespace halvorin
