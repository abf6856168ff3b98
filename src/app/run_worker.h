#pragma once

#include "command.h"
#include "run.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

namespace halvorin {

// A file that gave no picture, or only an incomplete one, as the run reported it.
// structured is false for a report that only had an English text (no Problem kind).
struct ReportedProblem {
    QString path;
    Problem problem = Problem::Other;
    int error = 0;
    QString detail;
    bool structured = true;
    // The menu caption of the command "Alles erkennen" took the file for; empty otherwise.
    QString product{};
};

// Runs a command away from the window's thread and hands what
// it reports back as queued signals: the window never blocks, and the run's threads never
// touch a widget.
class RunWorker : public QObject {
    Q_OBJECT

  public:
    explicit RunWorker(QObject* parent = nullptr);
    ~RunWorker() override; // waits for a run in progress

    // Pause, cancel and the live options of the run in progress (and the next one).
    RunControl& control() { return control_; }
    bool active() const { return active_; }

    // Runs any command; expects no run in progress and leaves resetting the control to
    // the caller. start is the start folder of the tree. A decompression command given a
    // script folder in settings writes the pcdcomp script there (scriptWritten).
    void startRun(const Command& command, const QString& start, const RunSettings& settings);

    // Blocks until the run in progress has ended.
    void wait();

    // The window is ready for the next preview: the next picture written is copied for it.
    // Until then pictures are only named, so a fast run copies no picture it would drop.
    void wantPreview() { previewWanted_ = true; }

  signals:
    void captionChanged(const QString& caption);
    void progressChanged(qint64 done, qint64 total);
    // A picture file was written; preview is its bitmap when the window wanted one, else null.
    void pictureWritten(const QString& path, const QImage& preview);
    void problemReported(const halvorin::ReportedProblem& problem);
    // The run could not go on (the search or the script failed); the reason for the user.
    void runFailed(const QString& reason);
    // The decompression pass wrote its script, for `files` files; the script leaves its
    // status file beside itself when it ends.
    void scriptWritten(const QString& script, qint64 files);
    // The run has ended with these counts; comes before finished.
    void ended(const halvorin::RunSummary& summary);
    void finished();

  private:
    class Observer;
    template <typename Job> void start(Job job);

    RunControl control_;
    std::unique_ptr<Observer> observer_;
    QFutureWatcher<void> watcher_;
    bool active_ = false;
    std::atomic<bool> previewWanted_{true};
};

} // namespace halvorin

Q_DECLARE_METATYPE(halvorin::ReportedProblem)
Q_DECLARE_METATYPE(halvorin::RunSummary)
