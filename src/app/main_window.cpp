#include "main_window.h"

#include "build_settings.h"
#include "failure_dialog.h"
#include "folder_pictures.h"
#include "ini_file.h"
#include "picture_view.h"
#include "results_panel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#ifdef HALVORIN_HAVE_ABOUT
#include "infodialog.h"
#endif

namespace halvorin {
namespace {

constexpr QSize kDesignSize(862, 926);
constexpr QPoint kDesignPosition(332, 155);
constexpr int kPreviewMilliseconds = 100;
constexpr double kZoomStep = 1.25;

} // namespace

TVoyagermain::TVoyagermain(SettingsPaths& paths, const QString& programFile,
                           std::unique_ptr<Shell> shell, std::optional<QRect> screen,
                           QWidget* parent)
    : QMainWindow(parent), Bmp(800, 800, PixelFormat::Rgb24), paths_(paths),
      programFile_(programFile), shell_(std::move(shell)), worker_(new RunWorker(this)) {
    setObjectName(QStringLiteral("Voyagermain"));
    setWindowTitle(kApplicationTitle);
    resize(kDesignSize);
    move(kDesignPosition);

    results_ = new ResultsPanel;
    setCentralWidget(results_);
    buildStatusBar();
    buildMenu();
    connect(&results_->view(), &PictureView::fitChanged, item("Einpassen1"), &QAction::setChecked);
    connect(&results_->view(), &PictureView::pictureChanged, this, &TVoyagermain::updateItems);

    previewPace_.setSingleShot(true);
    previewPace_.setInterval(kPreviewMilliseconds);
    connect(&previewPace_, &QTimer::timeout, worker_, &RunWorker::wantPreview);
    connect(&folderScan_, &QFutureWatcher<QStringList>::finished, this,
            [this] { results_->showFolder(scannedFolder_, folderScan_.result()); });

    connect(worker_, &RunWorker::captionChanged, this, &TVoyagermain::showCaption);
    connect(worker_, &RunWorker::progressChanged, this, &TVoyagermain::showProgress);
    connect(worker_, &RunWorker::pictureWritten, this, &TVoyagermain::showPicture);
    connect(worker_, &RunWorker::problemReported, this, &TVoyagermain::addProblem);
    connect(worker_, &RunWorker::runFailed, this, &TVoyagermain::showRunFailure);
    connect(worker_, &RunWorker::scriptWritten, this, &TVoyagermain::startScript);
    connect(worker_, &RunWorker::ended, this, &TVoyagermain::showRunEnd);
    connect(worker_, &RunWorker::finished, this, &TVoyagermain::runEnded);

    MoveSettingsToAppFolder(paths_, {SettingsFileName(programFile_)}, kApplicationTitle,
                            programFile_);
    LoadFormPlacement(*this, paths_.settingsFile, screen);
    loadSettings();
    removeStaleScript();
    updateStatus();
    updateItems();
}

TVoyagermain::~TVoyagermain() {
    // The run's threads report to this window; they must be gone before it is.
    worker_->control().cancel();
    worker_->wait();
    stopScan_ = true;
    folderScan_.waitForFinished();
}

void TVoyagermain::setInfoDialog(TInfoDialog* dialog) {
    infoDialog_ = dialog;
#ifdef HALVORIN_HAVE_ABOUT
    // One update check at a time.
    if (dialog)
        connect(dialog, &TInfoDialog::updateCheckRunningChanged, item("AufneueVersionprfen1"),
                &QAction::setDisabled);
#endif
}

const QImage& TVoyagermain::shownPicture() const {
    return results_->picture();
}

RunOptions TVoyagermain::currentOptions() const {
    RunOptions options;
    options.png = item("pngfile")->isChecked();
    options.jpg = item("jpgfile")->isChecked();
    options.gif = item("giffile")->isChecked();
    options.deleteRaw = item("rohdatenloeschen")->isChecked();
    options.stretch = item("Helligkeitstrecken")->isChecked();
    options.stretchMode =
        item("Perzentilstrecken")->isChecked() ? StretchMode::Percentile : StretchMode::MinMax;
    options.png16 = item("png16bit")->isChecked();
    return options;
}

void TVoyagermain::loadSettings() {
    const StoredOptions stored =
        ReadStoredOptions(IniFile::load(paths_.settingsFile), {currentOptions(), Lastdir, {}});
    item("pngfile")->setChecked(stored.run.png);
    item("jpgfile")->setChecked(stored.run.jpg);
    item("giffile")->setChecked(stored.run.gif);
    item("rohdatenloeschen")->setChecked(stored.run.deleteRaw);
    item("Helligkeitstrecken")->setChecked(stored.run.stretch);
    item("Perzentilstrecken")->setChecked(stored.run.stretchMode == StretchMode::Percentile);
    item("png16bit")->setChecked(stored.run.png16);
    Lastdir = stored.lastdir;
    setOutputFolder(stored.outputFolder);
    updateStretchItems();
}

// Placement first, then the options, each reading the file afresh, so neither overwrites
// what the other wrote. A file that cannot be written is reported once.
void TVoyagermain::saveSettings() {
    bool saved = SaveFormPlacement(*this, paths_.settingsFile);
    IniFile ini = IniFile::load(paths_.settingsFile);
    WriteStoredOptions(ini, {currentOptions(), Lastdir, outputFolder_});
    saved = ini.save(paths_.settingsFile) && saved;
    if (!saved)
        shell_->showError(this, QStringLiteral("Die Einstellungen konnten nicht in %1 gespeichert "
                                               "werden.")
                                    .arg(QDir::toNativeSeparators(paths_.settingsFile)));
}

// A script left by an earlier version of the program; whether it goes is of no consequence.
void TVoyagermain::removeStaleScript() {
    QFile::remove(paths_.settingsFolder + QStringLiteral("run.sh"));
}

// The window goes at once, also during a run: that is what ends the program's event loop.
// The run stops after the files in hand, which the destructor waits for.
void TVoyagermain::closeEvent(QCloseEvent* event) {
    closing_ = true;
    Closing = true;
    worker_->control().cancel();
    if (!settingsSaved_) {
        saveSettings();
        settingsSaved_ = true;
    }
    if (failureDialog_) failureDialog_->close();
#ifdef HALVORIN_HAVE_ABOUT
    if (infoDialog_) infoDialog_->close();
#endif
    event->accept();
}

// Before the window is shown its frame can only be estimated; once the window manager has
// framed it, the whole frame is brought onto the screen where the estimate fell short.
void TVoyagermain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (fittedOnScreen_) return;
    fittedOnScreen_ = true;
    QTimer::singleShot(500, this, [this] {
        if (isVisible()) FitFrameOnto(*this, AvailableScreenArea(frameGeometry().topLeft()));
    });
}

void TVoyagermain::Konvertierenabbrchen1Click() {
    Closing = true;
    worker_->control().cancel();
}

// Qt has already inverted the check mark when a checkable item's handler runs.
void TVoyagermain::Pause1Click() {
    worker_->control().setPaused(item("Pause1")->isChecked());
    updateStatus();
}

void TVoyagermain::Beenden1Click() {
    close();
}

void TVoyagermain::BildindieZiwschenablagekopieren1Click() {
    if (!shownPicture().isNull()) QApplication::clipboard()->setImage(shownPicture());
}

// The settings items: the run reads them again for each file it starts.
void TVoyagermain::giffileClick() {
    updateStretchItems();
    worker_->control().setOptions(currentOptions());
}

// The percentile mode is a way of stretching: without the stretch it would do nothing,
// so it keeps its check mark but cannot be chosen.
void TVoyagermain::updateStretchItems() {
    item("Perzentilstrecken")->setEnabled(item("Helligkeitstrecken")->isChecked());
}

void TVoyagermain::Fehlerliste1Click() {
    if (failures_.empty()) return;
    if (!failureDialog_) failureDialog_ = new FailureDialog(this);
    failureDialog_->showList(failures_);
}

void TVoyagermain::Info1Click() {
#ifdef HALVORIN_HAVE_ABOUT
    if (infoDialog_) infoDialog_->showInfo();
#endif
}

void TVoyagermain::WebDoku1Click() {
    openAddress(QUrl(QString::fromUtf8(build::kDocUrl)));
}

// Without a browser nothing would happen visibly: the address is given to copy instead.
void TVoyagermain::openAddress(const QUrl& url) {
    if (shell_->openUrl(url)) return;
    shell_->showError(this, QStringLiteral("Die Adresse kann nicht geöffnet werden (kein "
                                           "Webbrowser eingerichtet?). Bitte öffnen Sie sie "
                                           "selbst:\n%1")
                                .arg(url.toString()));
}

void TVoyagermain::AufneueVersionprfen1Click() {
#ifdef HALVORIN_HAVE_ABOUT
    if (infoDialog_) infoDialog_->checkForUpdateFromMenu();
#endif
}

void TVoyagermain::EinpassenClick() {
    results_->view().setFitted(item("Einpassen1")->isChecked());
}

void TVoyagermain::VergroessernClick() {
    results_->view().zoomBy(kZoomStep);
}

void TVoyagermain::VerkleinernClick() {
    results_->view().zoomBy(1 / kZoomStep);
}

void TVoyagermain::OriginalgroesseClick() {
    results_->view().showActualSize();
}

void TVoyagermain::BilderdesLaufsClick() {
    results_->showRunPictures();
}

// Listed on a thread of its own: a tree of thousands of pictures takes a while to walk.
void TVoyagermain::BildereinesOrdnersClick() {
    if (folderScan_.isRunning()) return;
    if (!Lastdir.isEmpty() && !QFileInfo(Lastdir).isDir()) Lastdir.clear();
    const std::optional<QString> folder =
        shell_->chooseFolder(this, QStringLiteral("Ordner mit Bildern wählen"),
                             Lastdir.isEmpty() ? QDir::homePath() : Lastdir);
    if (!folder) return;
    scannedFolder_ = QDir::cleanPath(*folder);
    folderScan_.setFuture(QtConcurrent::run(
        [this, chosen = scannedFolder_] { return PicturesBelow(chosen, &stopScan_); }));
}

} // namespace halvorin
