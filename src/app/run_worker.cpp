#include "run_worker.h"

#include "decompression_pass.h"
#include "path_text.h"
#include "picture_image.h"

#include <QtConcurrent/QtConcurrentRun>
#include <exception>

namespace halvorin {

// Called from the run's threads: every call copies what it needs and emits, which Qt queues
// for the window's thread.
class RunWorker::Observer : public RunObserver {
  public:
    explicit Observer(RunWorker& worker) : worker_(worker) {}

    void caption(const std::string& text) override {
        emit worker_.captionChanged(QString::fromStdString(text));
    }
    void progress(std::size_t done, std::size_t total) override {
        emit worker_.progressChanged(static_cast<qint64>(done), static_cast<qint64>(total));
    }
    void pictureWritten(const std::filesystem::path& /*picture*/, const Bitmap& bitmap) override {
        emit worker_.pictureWritten(ToQImage(bitmap));
    }
    void fileFailed(const std::filesystem::path& file, const std::string& reason) override {
        emit worker_.fileFailed(ToQString(file), QString::fromStdString(reason));
    }

  private:
    RunWorker& worker_;
};

RunWorker::RunWorker(QObject* parent)
    : QObject(parent), observer_(std::make_unique<Observer>(*this)) {
    connect(&watcher_, &QFutureWatcher<void>::finished, this, [this] {
        active_ = false;
        emit finished();
    });
}

RunWorker::~RunWorker() {
    wait();
}

void RunWorker::wait() {
    watcher_.waitForFinished();
}

template <typename Job> void RunWorker::start(Job job) {
    active_ = true;
    watcher_.setFuture(QtConcurrent::run([this, job = std::move(job)] {
        try {
            job();
        } catch (const std::exception& error) {
            emit runFailed(QString::fromStdString(error.what()));
        }
    }));
}

void RunWorker::startConversion(const Command& command, const QString& start,
                                const RunSettings& settings) {
    this->start([this, &command, folder = ToPath(start), settings] {
        ConvertTree(command, folder, settings, control_, *observer_);
    });
}

void RunWorker::startDecompressionPass(const QString& start, const QString& tempFolder,
                                       const QString& programFolder) {
    this->start(
        [this, folder = ToPath(start), temp = ToPath(tempFolder), program = ToPath(programFolder)] {
            const DecompressionResult result =
                RunDecompressionPass(folder, temp, program, control_, *observer_);
            // A script without a file to decompress would only flash a terminal window.
            if (!result.cancelled && result.queued > 0 && !result.script.empty())
                emit scriptWritten(ToQString(result.script));
        });
}

} // namespace halvorin
