// The window's side of a run: the folder prompt, starting it, what it reports while it
// goes, what the window says when it has ended, and the decompression script after a pass.
#include "failure_dialog.h"
#include "main_window.h"
#include "output_tree.h"
#include "path_text.h"
#include "results_panel.h"
#include "run_summary_text.h"
#include "script_watch.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QToolButton>
#include <exception>

namespace halvorin {
namespace {

// The menu caption without its accelerator, as the user knows the product.
QString Caption(const Command& command) {
    return QString::fromStdString(command.caption).remove(u'&');
}

} // namespace

// The folder prompt of every run: Lastdir preselected while it still names a folder, else
// the home folder (never the working folder the program happened to be started in); a
// confirmed choice becomes Lastdir.
bool TVoyagermain::askStartFolder() {
    if (!Lastdir.isEmpty() && !QFileInfo(Lastdir).isDir()) Lastdir.clear();
    const std::optional<QString> folder =
        shell_->chooseFolder(this, QStringLiteral("Startverzeichnis wählen"),
                             Lastdir.isEmpty() ? QDir::homePath() : Lastdir);
    if (!folder) return false;
    Lastdir = QDir::cleanPath(*folder);
    return true;
}

// "Ausgabeordner": checked, the pictures and side files of the next runs go into a mirror
// of the start folder's tree below the folder chosen, and the raw files are only read.
void TVoyagermain::Ausgabeordner1Click() {
    if (!item("Ausgabeordner1")->isChecked()) return setOutputFolder({});
    const std::optional<QString> folder =
        shell_->chooseFolder(this, QStringLiteral("Ausgabeordner wählen"),
                             outputFolder_.isEmpty() ? QDir::homePath() : outputFolder_);
    setOutputFolder(folder ? QDir::cleanPath(*folder) : QString());
}

void TVoyagermain::setOutputFolder(const QString& folder) {
    outputFolder_ = folder;
    item("Ausgabeordner1")->setChecked(!folder.isEmpty());
    item("Ausgabeordner1")
        ->setToolTip(folder.isEmpty()
                         ? QStringLiteral("Die Bilder entstehen neben den Rohdaten.")
                         : QStringLiteral("Die Bilder entstehen unter %1, in den Ordnern, "
                                          "die ihre Rohdaten im Startverzeichnis haben.")
                               .arg(QDir::toNativeSeparators(folder)));
}

// A folder inside the output folder (the offered second pass over decompressed images)
// writes beside its files.
void TVoyagermain::placeOutput(RunSettings& settings) const {
    if (outputFolder_.isEmpty()) return;
    if (!RelativeToStart(ToPath(Lastdir), ToPath(outputFolder_)).empty()) return;
    settings.outputDir = ToPath(outputFolder_);
    settings.startFolder = ToPath(Lastdir);
}

void TVoyagermain::runConversion(const Command& command) {
    if (worker_->active()) return;
    Closing = false;
    if (!askStartFolder()) return;
    RunSettings settings;
    settings.settingsRunScript = ToPath(paths_.settingsFolder + QStringLiteral("run.sh"));
    placeOutput(settings);
    startRun(command, settings);
}

// The first pass: writes the labels and leaves the decompression to a script.
void TVoyagermain::runDecompression(const Command& command) {
    if (worker_->active()) return;
    Closing = false;
    if (!askStartFolder()) return;
    RunSettings settings;
    // With an output folder the pass decompresses in-process: the script's pcdcomp
    // writes beside the raw files.
    placeOutput(settings);
    if (!settings.outputDir.empty()) return startRun(command, settings);
    // Never a fixed name in the shared temporary folder, where another user could plant or
    // swap the script: a fresh folder only this user can enter.
    try {
        unusedScriptFolder_ = ToQString(MakePrivateFolder(ToPath(paths_.tempFolder)));
    } catch (const std::exception& error) {
        shell_->showError(this, QStringLiteral("Die Dekomprimierung kann nicht beginnen: ") +
                                    QString::fromLocal8Bit(error.what()));
        return;
    }
    settings.scriptFolder = ToPath(unusedScriptFolder_);
    settings.programFolder = ToPath(QFileInfo(programFile_).absolutePath());
    startRun(command, settings);
}

// The second pass over the folder the first decompressed: no prompt, one click.
void TVoyagermain::startSecondPass() {
    if (worker_->active() || !secondPass_) return;
    Closing = false;
    Lastdir = secondPassFolder_;
    RunSettings settings;
    settings.settingsRunScript = ToPath(paths_.settingsFolder + QStringLiteral("run.sh"));
    placeOutput(settings);
    startRun(*secondPass_, settings);
}

void TVoyagermain::startRun(const Command& command, const RunSettings& settings) {
    prepareRun(command);
    runOutput_ = settings.outputDir.empty() ? QString() : ToQString(settings.outputDir);
    worker_->startRun(command, Lastdir, settings);
}

// Nothing of an earlier run outlives it: its counts, its list, its pictures, its offer.
void TVoyagermain::prepareRun(const Command& command) {
    RunControl& control = worker_->control();
    control.reset();
    control.setOptions(currentOptions());
    control.setPaused(item("Pause1")->isChecked());
    failures_.clear();
    endText_.clear();
    if (scriptsRunning_ == 0) scriptText_.clear();
    secondPass_ = nullptr;
    runCommand_ = &command;
    runFolder_ = Lastdir;
    progressDone_ = 0;
    results_->startRun();
    worker_->wantPreview();
    if (failureDialog_) failureDialog_->hide();
    setRunning(true);
}

void TVoyagermain::setRunning(bool running) {
    running_ = running;
    progress_->setRange(0, 0); // busy until the run knows how many files it has
    progress_->setVisible(running);
    updateStatus();
}

void TVoyagermain::showCaption(const QString& caption) {
    setWindowTitle(caption);
}

void TVoyagermain::showProgress(qint64 done, qint64 total) {
    progressDone_ = done;
    // QProgressBar counts in int; scale a list too long for it.
    const qint64 scale = total > 1'000'000 ? total / 1'000'000 + 1 : 1;
    progress_->setRange(0, static_cast<int>(total / scale));
    progress_->setValue(static_cast<int>(done / scale));
}

// Every picture is listed; only some come with a preview, and the next is asked for after
// a pause, so a fast run copies no bitmap the window would drop unseen.
void TVoyagermain::showPicture(const QString& path, const QImage& preview) {
    results_->addRunPicture(path, preview);
    if (!preview.isNull()) previewPace_.start();
}

// The caption keeps the run's own texts; the files that gave no picture are counted below
// and listed, each once, in the failure list.
void TVoyagermain::addProblem(const ReportedProblem& problem) {
    failures_.add(problem);
    updateStatus();
}

void TVoyagermain::showRunFailure(const QString& reason) {
    if (!closing_) shell_->showError(this, reason);
}

// The caption and the status bar say what the run did, with its own counts.
void TVoyagermain::showRunEnd(const RunSummary& summary) {
    if (!runCommand_) return;
    const RunEndFacts facts{item("rohdatenloeschen")->isChecked(), failures_.folderCount(),
                            progressDone_, Caption(*runCommand_),
                            QDir::toNativeSeparators(runFolder_)};
    if (runCommand_->decompress) {
        setWindowTitle(PassEndCaption(summary, facts));
        endText_ = PassEndText(summary, facts);
        // Everything was decompressed before: the second pass can go at once.
        if (!summary.cancelled && !NothingFound(summary) && summary.queued == 0)
            offerSecondPass(*runCommand_, runOutput_.isEmpty() ? runFolder_ : runOutput_);
    } else {
        setWindowTitle(EndCaption(summary, facts));
        endText_ = EndCountsText(summary, facts);
    }
    updateStatus();
}

void TVoyagermain::offerSecondPass(const Command& pass, const QString& folder) {
    secondPass_ = FindCommand(pass.secondPass);
    if (!secondPass_) return;
    secondPassFolder_ = folder;
    secondPassButton_->setText(
        QStringLiteral("Weiter mit %1 für diesen Ordner").arg(Caption(*secondPass_)));
    secondPassButton_->setToolTip(QDir::toNativeSeparators(folder));
    updateStatus();
}

void TVoyagermain::runEnded() {
    // A pass that was cancelled or found nothing to decompress leaves no script to run.
    if (!unusedScriptFolder_.isEmpty()) RemoveScriptFolder(unusedScriptFolder_);
    unusedScriptFolder_.clear();
    previewPace_.stop();
    // A first pass makes no pictures: its second pass does.
    results_->endRun(runCommand_ && runCommand_->decompress
                         ? QStringLiteral("Der erste Durchgang schreibt keine Bilder; sie "
                                          "entstehen im zweiten Durchgang.")
                         : QStringLiteral("Dieser Lauf hat kein Bild geschrieben."));
    setRunning(false);
    emit runFinished();
}

void TVoyagermain::startScript(const QString& script, qint64 files) {
    unusedScriptFolder_.clear();
    try {
        shell_->startScript(script);
    } catch (const std::exception& error) {
        shell_->showError(this, QStringLiteral("Die Dekomprimierung kann nicht gestartet "
                                               "werden: ") +
                                    QString::fromLocal8Bit(error.what()));
        return;
    }
    ++scriptsRunning_;
    auto* watch = new ScriptWatch(script, files, this);
    const Command* pass = runCommand_;
    const QString folder = runFolder_;
    connect(watch, &ScriptWatch::finished, this,
            [this, watch, pass, folder](const ScriptStatus& status) {
                --scriptsRunning_;
                scriptEnded(status, watch->files());
                if (!status.interrupted() && status.failed < std::size_t(watch->files()) &&
                    !worker_->active())
                    offerSecondPass(*pass, folder);
                watch->deleteLater();
            });
    scriptText_ = QStringLiteral("Dekomprimierung läuft: ") + QString::number(files) +
                  (files == 1 ? QStringLiteral(" Datei") : QStringLiteral(" Dateien")) +
                  QStringLiteral(" (pcdcomp)");
    updateStatus();
}

void TVoyagermain::scriptEnded(const ScriptStatus& status, qint64 files) {
    const auto failed = static_cast<qsizetype>(status.failed);
    const QString of = QStringLiteral(" von ") + QString::number(files);
    QString text;
    if (failed > 0)
        text = QStringLiteral("pcdcomp ist an ") + QString::number(failed) + of +
               (files == 1 ? QStringLiteral(" Datei") : QStringLiteral(" Dateien")) +
               QStringLiteral(" gescheitert");
    else if (!status.interrupted())
        text = QStringLiteral("pcdcomp hat ") + QString::number(files) +
               (files == 1 ? QStringLiteral(" Datei") : QStringLiteral(" Dateien")) +
               QStringLiteral(" dekomprimiert");
    if (status.interrupted())
        text = QStringLiteral("Dekomprimierung abgebrochen") +
               (text.isEmpty() ? QString() : QStringLiteral(", ") + text);
    else
        text = QStringLiteral("Dekomprimierung beendet: ") + text;
    scriptText_ = text;
    // The caption is a run's while one is going.
    if (!worker_->active())
        setWindowTitle(status.interrupted() ? QStringLiteral("Dekomprimierung abgebrochen")
                                            : QStringLiteral("Dekomprimierung beendet."));
    updateStatus();
}

} // namespace halvorin
