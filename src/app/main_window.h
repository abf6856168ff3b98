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

#include <QImage>
#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QProgressBar;
class QToolButton;

namespace halvorin {

class FailureDialog;
class TInfoDialog;
struct ScriptStatus;

// The program's title: the task bar's name and the settings subfolder's.
inline const QString kApplicationTitle = QStringLiteral("Halvorin");

// The main window: the menu, the last picture, and the caption as the status line. Runs
// happen on RunWorker's threads; the window only starts them and shows what they report.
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
    // The picture Image1 shows (the last one written).
    const QImage& shownPicture() const { return picture_; }
    // The options as the check marks of the settings menu hold them now.
    RunOptions currentOptions() const;
    RunWorker& worker() { return *worker_; }
    // The files of the last run that gave no picture or an incomplete one, or were kept.
    const FailureList& failures() const { return failures_; }
    // What the status bar says of the run, the pause and the decompression script.
    QString statusText() const;
    // What the status bar says, at all times, while "delete raw data" is on; empty when off.
    QString deletionText() const;

  public slots:
    void Konvertierenabbrchen1Click();
    void Pause1Click();
    void Beenden1Click();
    void BildindieZiwschenablagekopieren1Click();
    void Fehlerliste1Click();
    void giffileClick();
    void BatchProcessClick();
    void Info1Click();
    void WebDoku1Click();
    void AufneueVersionprfen1Click();

  signals:
    // A run or pass has ended and the window is idle again.
    void runFinished();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildMenu();
    void wireItem(QAction* item, const char* handler);
    void loadSettings();
    void updateStretchItems();
    void saveSettings();
    void removeStaleScript();
    bool askStartFolder();
    void runConversion(const Command& command);
    void prepareRun();
    void setRunning(bool running);
    void showCaption(const QString& caption);
    void showProgress(qint64 done, qint64 total);
    void showPicture(const QImage& picture);
    void addProblem(const ReportedProblem& problem);
    void showRunFailure(const QString& reason);
    void showEndCounts(const RunSummary& summary);
    void runEnded();
    void startScript(const QString& script, qint64 files);
    void scriptEnded(const ScriptStatus& status, qint64 files);
    void updateStatus();
    QAction* item(const char* name) const;

    // The design's state. Each worker of a run draws into a bitmap and range of its own and
    // the writers take their settings per call, so Bmp, Minbyte and Maxbyte keep the values
    // of creation and the encoders are the writers' format codes.
    bool Closing = false;
    const FormatCode Jpg = kFormatJpg; // greyscale, quality 90
    const FormatCode Gif = kFormatGif; // colour reduction per command
    const FormatCode Png = kFormatPng;
    Bitmap Bmp;
    QString Lastdir;
    std::uint8_t Minbyte = 0;
    std::uint8_t Maxbyte = 0;

    QLabel* Image1 = nullptr;
    QImage picture_;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* deletionNote_ = nullptr; // shown while "delete raw data" is on
    QToolButton* failureButton_ = nullptr;
    FailureDialog* failureDialog_ = nullptr;
    FailureList failures_;
    QString endText_;            // the counts of the last conversion run, once it has ended
    QString scriptText_;         // what the last decompression script did, or that it runs
    QString unusedScriptFolder_; // the private folder of a pass until its script is started

    SettingsPaths& paths_;
    QString programFile_;
    std::unique_ptr<Shell> shell_;
    TInfoDialog* infoDialog_ = nullptr;
    RunWorker* worker_ = nullptr;

    // Conversion and batch items, with whether their command exists in this build.
    struct RunItem {
        QAction* action;
        bool available;
    };
    std::vector<RunItem> runItems_;
    bool settingsSaved_ = false;
    bool running_ = false; // a run or pass started by this window has not ended yet
    bool closing_ = false;
    bool fittedOnScreen_ = false;
};

} // namespace halvorin
