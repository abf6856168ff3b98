#include "run_worker.h"

#include "decompression_pass.h"
#include "path_text.h"
#include "picture_image.h"
#include "script_launch.h"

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
    void fileProblem(const FileProblem& problem) override {
        emit worker_.problemReported({ToQString(problem.path), problem.problem, problem.error,
                                      QString::fromStdString(problem.detail), true});
    }
    // Reports that come without a kind carry only an English text, which often starts with
    // the path again.
    void fileFailed(const std::filesystem::path& file, const std::string& reason) override {
        const QString path = ToQString(file);
        QString detail = QString::fromStdString(reason);
        if (detail.startsWith(path + QStringLiteral(": "))) detail.remove(0, path.size() + 2);
        emit worker_.problemReported({path, Problem::Other, 0, detail, false});
    }

  private:
    RunWorker& worker_;
};

RunWorker::RunWorker(QObject* parent)
    : QObject(parent), observer_(std::make_unique<Observer>(*this)) {
    qRegisterMetaType<ReportedProblem>();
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
            // Never a fixed name in the shared temporary folder, where another user could
            // plant or swap the script.
            const std::filesystem::path scriptFolder = MakePrivateFolder(temp);
            DecompressionResult result;
            try {
                result = RunDecompressionPass(folder, scriptFolder, program, control_, *observer_);
            } catch (...) {
                std::error_code ignored;
                std::filesystem::remove_all(scriptFolder, ignored);
                throw;
            }
            // A script without a file to decompress would only flash a terminal window.
            if (!result.cancelled && result.queued > 0 && !result.script.empty()) {
                emit scriptWritten(ToQString(result.script), static_cast<qint64>(result.queued));
            } else {
                std::error_code ignored;
                std::filesystem::remove_all(scriptFolder, ignored);
            }
        });
}

} // namespace halvorin
