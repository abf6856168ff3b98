/*
 * Starts a command's ConvertTree on Qt's thread pool and turns the run's callbacks into Qt
 * signals. startRun gives the observer its command first and then starts the job; from there the
 * observer emits captions, progress, pictures and problems while the job runs. A std::exception
 * that leaves the job becomes runFailed, and the future watcher still follows it with finished.
 * The worker must outlive the job, which uses its control, observer and signals.
 */
#include "run_worker.h"

#include "path_text.h"
#include "picture_image.h"

#include <QtConcurrent/QtConcurrentRun>
#include <exception>

namespace halvorin {

// Called from the run's threads: every call copies what it needs and emits, which Qt queues
// for the window's thread. The run reports events; the German captions are made here.
namespace {

// The menu caption without its accelerator, as the user knows the product.
QString ProductCaption(const std::string& id) {
    // An empty id skips the lookup and gives an empty caption; an id without a command comes back
    // as it stands.
    const Command* command = id.empty() ? nullptr : FindCommand(id);
    if (!command) return QString::fromStdString(id);
    return QString::fromStdString(command->caption).remove(u'&');
}

} // namespace

// Holds the worker by reference and the command by pointer. setCommand must come before the first
// callback, because the captions are built from command_, which is null until then.
class RunWorker::Observer : public RunObserver {
  public:
    explicit Observer(RunWorker& worker) : worker_(worker) {}
    void setCommand(const Command& command) { command_ = &command; }

    void searchStarted() override {
        emit worker_.captionChanged(QString::fromStdString(command_->searchCaption));
    }
    void searchEnded(std::size_t files) override {
        if (command_->decompress)
            emit worker_.captionChanged(QStringLiteral("%1 IMQ Dateien gefunden").arg(files));
        emit worker_.progressChanged(0, static_cast<qint64>(files));
    }
    void fileStarted(const FileStarted& file) override {
        emit worker_.captionChanged(
            command_->decompress ? QStringLiteral("Dekomprimierung vorbereiten: %1 von %2 (%3)")
                                       .arg(file.number)
                                       .arg(file.total)
                                       .arg(ToQString(file.path.filename()))
                                 : QStringLiteral("%1 (%2 von %3)")
                                       .arg(ToQString(file.path))
                                       .arg(file.number)
                                       .arg(file.total));
    }
    void fileEnded(std::size_t done, std::size_t total) override {
        emit worker_.progressChanged(static_cast<qint64>(done), static_cast<qint64>(total));
    }
    void pictureWritten(const std::filesystem::path& picture, const Bitmap& bitmap) override {
        // exchange reads and clears the wish in one step, so one wantPreview gives at most one
        // bitmap even when several threads write pictures.
        const bool copy = worker_.previewWanted_.exchange(false);
        emit worker_.pictureWritten(ToQString(picture), copy ? ToQImage(bitmap) : QImage());
    }
    void fileProblem(const FileProblem& problem) override {
        emit worker_.problemReported({ToQString(problem.path), problem.problem, problem.error,
                                      QString::fromStdString(problem.detail), true,
                                      ProductCaption(problem.product)});
    }
    void runEnded(const RunSummary& summary) override {
        emit worker_.ended(summary);
        // A script without a file to decompress would only flash a terminal window.
        if (summary.queued > 0 && !summary.script.empty())
            emit worker_.scriptWritten(ToQString(summary.script),
                                       static_cast<qint64>(summary.queued));
    }

  private:
    RunWorker& worker_;
    const Command* command_ = nullptr;
};

RunWorker::RunWorker(QObject* parent)
    : QObject(parent), observer_(std::make_unique<Observer>(*this)) {
    qRegisterMetaType<ReportedProblem>();
    qRegisterMetaType<RunSummary>();
    // The watcher's finished arrives through the event loop, so active_ is cleared on the worker's
    // own thread.
    connect(&watcher_, &QFutureWatcher<void>::finished, this, [this] {
        active_ = false;
        emit finished();
    });
}

RunWorker::~RunWorker() {
    wait();
}

void RunWorker::wait() {
    // Returns once the job is done, but active() stays true until the event loop delivers the
    // watcher's finished.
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

void RunWorker::startRun(const Command& command, const QString& start,
                         const RunSettings& settings) {
    observer_->setCommand(command);
    // The job refers to command, and the observer keeps its address, so the command must outlive
    // the run; folder and settings are copies.
    this->start([this, &command, folder = ToPath(start), settings] {
        ConvertTree(command, folder, settings, control_, *observer_);
    });
}

} // namespace halvorin
