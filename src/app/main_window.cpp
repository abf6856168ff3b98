#include "main_window.h"

#include "build_settings.h"
#include "failure_dialog.h"
#include "ini_file.h"
#include "main_menu.h"
#include "path_text.h"
#include "problem_text.h"
#include "script_watch.h"
#include "status_line.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <exception>

#ifdef HALVORIN_HAVE_ABOUT
#include "infodialog.h"
#endif

namespace halvorin {
namespace {

constexpr QSize kDesignSize(862, 926);
constexpr QPoint kDesignPosition(332, 155);

const Command* FindCommandByHandler(const char* handler) {
    for (const Command& command : Commands())
        if (!command.decompress && command.handler == handler) return &command;
    return nullptr;
}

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

    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* scroll = new QScrollArea;
    scroll->setWidget(Image1);
    scroll->setWidgetResizable(false);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCentralWidget(scroll);

    // The run's outcome lives in a label of its own, not in a passing message, which any
    // menu item's status tip would wipe.
    status_ = new StatusLine;
    status_->setObjectName(QStringLiteral("Status"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addWidget(status_, 1);
    failureButton_ = new QToolButton;
    failureButton_->setObjectName(QStringLiteral("FehlerlisteButton"));
    failureButton_->setText(QStringLiteral("Fehlerliste..."));
    failureButton_->setAutoRaise(true);
    failureButton_->hide();
    connect(failureButton_, &QToolButton::clicked, this, &TVoyagermain::Fehlerliste1Click);
    statusBar()->addPermanentWidget(failureButton_);
    progress_ = new QProgressBar;
    progress_->setMaximumWidth(240);
    progress_->hide();
    statusBar()->addPermanentWidget(progress_);
    // Deleting the user's raw data is never a setting to forget: it is named for as long
    // as it is on, at the bar's far end, where nothing else moves it.
    deletionNote_ = new QLabel(QStringLiteral("Rohdaten werden gelöscht"));
    deletionNote_->setObjectName(QStringLiteral("RohdatenLoeschenHinweis"));
    deletionNote_->setToolTip(
        QStringLiteral("Einstellungen > Rohdaten nach Konvertieren löschen ist eingeschaltet: "
                       "eine Rohdatei wird gelöscht, sobald ihr vollständiges Bild auf der "
                       "Platte ist. Was sich nicht belegen lässt, bleibt und steht mit dem "
                       "Grund in der Fehlerliste."));
    QFont bold = deletionNote_->font();
    bold.setBold(true);
    deletionNote_->setFont(bold);
    deletionNote_->hide();
    statusBar()->addPermanentWidget(deletionNote_);

    buildMenu();
    // toggled, not triggered: the stored setting checks the item without a click.
    connect(item("rohdatenloeschen"), &QAction::toggled, deletionNote_, &QLabel::setVisible);

    connect(worker_, &RunWorker::captionChanged, this, &TVoyagermain::showCaption);
    connect(worker_, &RunWorker::progressChanged, this, &TVoyagermain::showProgress);
    connect(worker_, &RunWorker::pictureWritten, this, &TVoyagermain::showPicture);
    connect(worker_, &RunWorker::problemReported, this, &TVoyagermain::addProblem);
    connect(worker_, &RunWorker::runFailed, this, &TVoyagermain::showRunFailure);
    connect(worker_, &RunWorker::scriptWritten, this, &TVoyagermain::startScript);
    connect(worker_, &RunWorker::conversionEnded, this, &TVoyagermain::showEndCounts);
    connect(worker_, &RunWorker::finished, this, &TVoyagermain::runEnded);

    MoveSettingsToAppFolder(paths_, {SettingsFileName(programFile_)}, kApplicationTitle,
                            programFile_);
    LoadFormPlacement(*this, paths_.settingsFile, screen);
    loadSettings();
    removeStaleScript();
    updateStatus();
}

TVoyagermain::~TVoyagermain() {
    // The run's threads report to this window; they must be gone before it is.
    worker_->control().cancel();
    worker_->wait();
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

QAction* TVoyagermain::item(const char* name) const {
    return findChild<QAction*>(QLatin1String(name));
}

void TVoyagermain::buildMenu() {
    for (const MenuEntry& menuEntry : MainMenuTable()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(menuEntry.caption));
        menu->setObjectName(QLatin1String(menuEntry.name));
        for (const MenuItemEntry& itemEntry : menuEntry.items) {
            QAction* action = menu->addAction(QString::fromUtf8(itemEntry.caption));
            action->setObjectName(QLatin1String(itemEntry.name));
            action->setProperty("handler", QLatin1String(itemEntry.handler));
            if (*itemEntry.shortcut)
                action->setShortcut(QKeySequence(QLatin1String(itemEntry.shortcut)));
            action->setCheckable(itemEntry.checkable);
            action->setChecked(itemEntry.checked);
            wireItem(action, itemEntry.handler);
        }
    }
}

// An item runs the window's slot of its handler's name, or else the command of the command
// table with that handler; an item whose command does not exist in this build stays disabled.
void TVoyagermain::wireItem(QAction* action, const char* handler) {
    const QByteArray slot = QByteArray(handler) + "()";
    if (metaObject()->indexOfSlot(slot.constData()) >= 0) {
        const QByteArray name(handler);
        connect(action, &QAction::triggered, this,
                [this, name] { QMetaObject::invokeMethod(this, name.constData()); });
        if (name == "BatchProcessClick") runItems_.push_back({action, true});
        return;
    }
    const Command* command = FindCommandByHandler(handler);
    if (command)
        connect(action, &QAction::triggered, this, [this, command] { runConversion(*command); });
    action->setEnabled(command != nullptr);
    runItems_.push_back({action, command != nullptr});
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
        ReadStoredOptions(IniFile::load(paths_.settingsFile), {currentOptions(), Lastdir});
    item("pngfile")->setChecked(stored.run.png);
    item("jpgfile")->setChecked(stored.run.jpg);
    item("giffile")->setChecked(stored.run.gif);
    item("rohdatenloeschen")->setChecked(stored.run.deleteRaw);
    item("Helligkeitstrecken")->setChecked(stored.run.stretch);
    item("Perzentilstrecken")->setChecked(stored.run.stretchMode == StretchMode::Percentile);
    item("png16bit")->setChecked(stored.run.png16);
    Lastdir = stored.lastdir;
    updateStretchItems();
}

// Placement first, then the options, each reading the file afresh, so neither overwrites
// what the other wrote. A file that cannot be written is reported once.
void TVoyagermain::saveSettings() {
    bool saved = SaveFormPlacement(*this, paths_.settingsFile);
    IniFile ini = IniFile::load(paths_.settingsFile);
    WriteStoredOptions(ini, {currentOptions(), Lastdir});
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
    if (!picture_.isNull()) QApplication::clipboard()->setImage(picture_);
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
    if (!failureDialog_) failureDialog_ = new FailureDialog(this);
    failureDialog_->showList(failures_);
}

void TVoyagermain::Info1Click() {
#ifdef HALVORIN_HAVE_ABOUT
    if (infoDialog_) infoDialog_->showInfo();
#endif
}

void TVoyagermain::WebDoku1Click() {
    shell_->openUrl(QUrl(QString::fromUtf8(build::kDocUrl)));
}

void TVoyagermain::AufneueVersionprfen1Click() {
#ifdef HALVORIN_HAVE_ABOUT
    if (infoDialog_) infoDialog_->checkForUpdateFromMenu();
#endif
}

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

void TVoyagermain::prepareRun() {
    RunControl& control = worker_->control();
    control.reset();
    control.setOptions(currentOptions());
    control.setPaused(item("Pause1")->isChecked());
    failures_.clear();
    endText_.clear();
    if (failureDialog_) failureDialog_->hide();
    setRunning(true);
}

void TVoyagermain::runConversion(const Command& command) {
    if (worker_->active()) return;
    Closing = false;
    if (!askStartFolder()) return;
    RunSettings settings;
    settings.settingsRunScript = ToPath(paths_.settingsFolder + QStringLiteral("run.sh"));
    prepareRun();
    worker_->startRun(command, Lastdir, settings);
}

void TVoyagermain::BatchProcessClick() {
    if (worker_->active()) return;
    Closing = false;
    if (!askStartFolder()) return;
    RunSettings settings;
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
    prepareRun();
    // Either batch item handles Voyager and Viking Orbiter files alike.
    worker_->startRun(*FindCommand("voyager-pass1"), Lastdir, settings);
}

void TVoyagermain::setRunning(bool running) {
    running_ = running;
    for (const RunItem& runItem : runItems_)
        runItem.action->setEnabled(runItem.available && !running);
    progress_->setRange(0, 0); // busy until the run knows how many files it has
    progress_->setVisible(running);
    updateStatus();
}

void TVoyagermain::showCaption(const QString& caption) {
    setWindowTitle(caption);
}

void TVoyagermain::showProgress(qint64 done, qint64 total) {
    // QProgressBar counts in int; scale a list too long for it.
    const qint64 scale = total > 1'000'000 ? total / 1'000'000 + 1 : 1;
    progress_->setRange(0, static_cast<int>(total / scale));
    progress_->setValue(static_cast<int>(done / scale));
}

void TVoyagermain::showPicture(const QImage& picture) {
    picture_ = picture;
    Image1->setPixmap(QPixmap::fromImage(picture_));
    Image1->adjustSize();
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

// The counts replace the list's summary: they are the run's own, and also name the raw
// files deleted and the pictures written, which the list does not hold.
void TVoyagermain::showEndCounts(const RunSummary& summary) {
    endText_ = EndCountsText(summary, item("rohdatenloeschen")->isChecked());
    updateStatus();
}

void TVoyagermain::runEnded() {
    // A pass that was cancelled or found nothing to decompress leaves no script to run.
    if (!unusedScriptFolder_.isEmpty()) RemoveScriptFolder(unusedScriptFolder_);
    unusedScriptFolder_.clear();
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
    auto* watch = new ScriptWatch(script, files, this);
    connect(watch, &ScriptWatch::finished, this, [this, watch](const ScriptStatus& status) {
        scriptEnded(status, watch->files());
        watch->deleteLater();
    });
    scriptText_ = QStringLiteral("Dekomprimierung läuft: ") +
                  CountText(files, QStringLiteral("Datei"), QStringLiteral("Dateien"));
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
        text = QStringLiteral("pcdcomp hat ") +
               CountText(files, QStringLiteral("Datei"), QStringLiteral("Dateien")) +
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

QString TVoyagermain::statusText() const {
    return status_->text();
}

QString TVoyagermain::deletionText() const {
    return deletionNote_->isVisibleTo(this) ? deletionNote_->text() : QString();
}

void TVoyagermain::updateStatus() {
    QStringList parts;
    if (item("Pause1")->isChecked())
        parts << (running_ ? QStringLiteral("Angehalten: Datei > Pause setzt den Lauf fort")
                           : QStringLiteral("Pause ist eingeschaltet: ein Lauf wartet, bis sie "
                                            "aufgehoben wird"));
    if (!endText_.isEmpty())
        parts << endText_;
    else if (!failures_.empty())
        parts << failures_.summary();
    if (!scriptText_.isEmpty()) parts << scriptText_;
    status_->setText(parts.join(QStringLiteral("  ·  ")));
    failureButton_->setVisible(!failures_.empty());
}

} // namespace halvorin
