#pragma once

#include "bitmap.h"
#include "command.h"
#include "failure_list.h"
#include "form_placement.h"
#include "picture.h"
#include "run_worker.h"
#include "settings_paths.h"
#include "shell.h"
#include "stored_options.h"

#include <QFutureWatcher>
#include <QImage>
#include <QMainWindow>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QToolButton;

namespace halvorin {

class FailureDialog;
class ResultsPanel;
class TInfoDialog;
struct MenuItemEntry;
struct ScriptStatus;

// The program's title: the task bar's name and the settings subfolder's.
inline const QString kApplicationTitle = QStringLiteral("Halvorin");

// The main window: the menu, the pictures of the run, and the caption and status bar that
// say what happened. Runs happen on RunWorker's threads; the window only starts them and
// shows what they report.
class TVoyagermain : public QMainWindow {
    Q_OBJECT

  public:
    // paths are the process-wide settings folders; creation moves them into the
    // application's subfolder. screen is the area the window is kept on; by default the
    // available area of the screen its stored position lies on.
    TVoyagermain(SettingsPaths& paths, const QString& programFile, std::unique_ptr<Shell> shell,
                 std::optional<QRect> screen = std::nullopt, QWidget* parent = nullptr);
    ~TVoyagermain() override;

    // The about box, created hidden right after the window.
    void setInfoDialog(TInfoDialog* dialog);

    const QString& lastdir() const { return Lastdir; }
    bool closingRequested() const { return Closing; }
    bool runActive() const { return worker_->active(); }
    // The picture shown: the run's latest, or the one picked in the results view.
    const QImage& shownPicture() const;
    ResultsPanel& results() { return *results_; }
    // The options as the check marks of the settings menu hold them now.
    RunOptions currentOptions() const;
    RunWorker& worker() { return *worker_; }
    // The files of the last run that gave no picture or an incomplete one, or were kept.
    const FailureList& failures() const { return failures_; }
    // What the status bar says of the run, the pause and the decompression script.
    QString statusText() const;
    // What the status bar says, at all times, while "delete raw data" is on; empty when off.
    QString deletionText() const;
    // The button that starts the second pass over the folder a pass decompressed; empty
    // when none is offered.
    QString secondPassOffer() const;

  public slots:
    void Konvertierenabbrchen1Click();
    void Pause1Click();
    void Beenden1Click();
    void BildindieZiwschenablagekopieren1Click();
    void Fehlerliste1Click();
    void giffileClick();
    void Info1Click();
    void WebDoku1Click();
    void AufneueVersionprfen1Click();
    void EinpassenClick();
    void VergroessernClick();
    void VerkleinernClick();
    void OriginalgroesseClick();
    void BilderdesLaufsClick();
    void BildereinesOrdnersClick();
    void Ausgabeordner1Click();
    void startSecondPass();

  signals:
    // A run or pass has ended and the window is idle again.
    void runFinished();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // Menu (main_window_menu.cpp).
    void buildMenu();
    void addItem(QMenu* menu, const MenuItemEntry& entry);
    void addProductItem(QMenu* menu, const Command& command);
    void updateItems();
    QAction* item(const char* name) const;

    // Status bar (main_window_status.cpp).
    void buildStatusBar();
    void updateStatus();

    void loadSettings();
    void updateStretchItems();
    void setOutputFolder(const QString& folder);
    void placeOutput(RunSettings& settings) const;
    void saveSettings();
    void removeStaleScript();
    void openAddress(const QUrl& url);

    // Runs (main_window_run.cpp).
    bool askStartFolder();
    void runConversion(const Command& command);
    void runDecompression(const Command& command);
    void startRun(const Command& command, const RunSettings& settings);
    void prepareRun(const Command& command);
    void setRunning(bool running);
    void showCaption(const QString& caption);
    void showProgress(qint64 done, qint64 total);
    void showPicture(const QString& path, const QImage& preview);
    void addProblem(const ReportedProblem& problem);
    void showRunFailure(const QString& reason);
    void showRunEnd(const RunSummary& summary);
    void offerSecondPass(const Command& pass, const QString& folder);
    void runEnded();
    void startScript(const QString& script, qint64 files);
    void scriptEnded(const ScriptStatus& status, qint64 files);

    // The design's state. Each worker of a run draws into a bitmap and range of its own and
    // the writers take their settings per call, so Bmp, Minbyte and Maxbyte keep the values
    // of creation and the encoders are the writers' format codes.
    bool Closing = false;
    const FormatCode Jpg = kFormatJpg; // greyscale, quality 90
    const FormatCode Gif = kFormatGif; // colour reduction per command
    const FormatCode Png = kFormatPng;
    Bitmap Bmp;
    QString Lastdir;
    QString outputFolder_; // "Ausgabeordner": pictures and side files go there; empty: beside
    std::uint8_t Minbyte = 0;
    std::uint8_t Maxbyte = 0;

    ResultsPanel* results_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* deletionNote_ = nullptr; // shown while "delete raw data" is on
    QToolButton* failureButton_ = nullptr;
    QToolButton* secondPassButton_ = nullptr;
    FailureDialog* failureDialog_ = nullptr;
    FailureList failures_;
    QString endText_;            // what the last run did, once it has ended
    QString scriptText_;         // what the last decompression script did, or that it runs
    QString unusedScriptFolder_; // the private folder of a pass until its script is started
    const Command* runCommand_ = nullptr; // the command of the run in progress or last run
    QString runFolder_;                   // its start folder
    QString runOutput_;                   // its output folder, if any
    qint64 progressDone_ = 0;             // files finished in the run in progress
    const Command* secondPass_ = nullptr; // the second pass offered, over secondPassFolder_
    QString secondPassFolder_;
    int scriptsRunning_ = 0;
    QTimer previewPace_; // a new preview at most this often: the run copies no picture it drops
    QFutureWatcher<QStringList> folderScan_;
    QString scannedFolder_;
    std::atomic<bool> stopScan_{false}; // the window closes: a long folder walk ends early

    SettingsPaths& paths_;
    QString programFile_;
    std::unique_ptr<Shell> shell_;
    TInfoDialog* infoDialog_ = nullptr;
    RunWorker* worker_ = nullptr;

    std::vector<QAction*> runItems_; // the product items, disabled during a run
    bool settingsSaved_ = false;
    bool running_ = false; // a run or pass started by this window has not ended yet
    bool closing_ = false;
    bool fittedOnScreen_ = false;
};

} // namespace halvorin
