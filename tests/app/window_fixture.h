#pragma once

#include "decompression_pass.h"
#include "galileo_frame.h"
#include "main_window.h"
#include "path_text.h"
#include "settings_paths.h"
#include "shell.h"
#include "temp_dir.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace halvorin::test {

inline QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}
inline std::filesystem::path ToStd(const QString& path) {
    return path.toStdString();
}

// Stands in for the desktop: answers the folder prompt from a list and records the rest.
struct ShellRecord {
    std::deque<std::optional<QString>> folderAnswers; // nothing left: the user cancels
    QStringList promptInitials;
    QStringList promptCaptions;
    std::vector<QUrl> openedUrls;
    QStringList errors;
    QStringList startedScripts;
    bool runScripts = false; // start them for real, as the desktop does
    bool urlsOpen = true;    // false: no browser or mail program is set up
};

class FakeShell : public Shell {
  public:
    explicit FakeShell(std::shared_ptr<ShellRecord> record) : record_(std::move(record)) {}

    std::optional<QString> chooseFolder(QWidget*, const QString& caption,
                                        const QString& initial) override {
        record_->promptCaptions << caption;
        record_->promptInitials << initial;
        if (record_->folderAnswers.empty()) return std::nullopt;
        // Taken apart, not copied whole: GCC misreads a copied optional<QString> as unset.
        const bool given = record_->folderAnswers.front().has_value();
        const QString folder = record_->folderAnswers.front().value_or(QString());
        record_->folderAnswers.pop_front();
        if (!given) return std::nullopt;
        return folder;
    }
    bool openUrl(const QUrl& url) override {
        record_->openedUrls.push_back(url);
        return record_->urlsOpen;
    }
    void showError(QWidget*, const QString& text) override { record_->errors << text; }
    void startScript(const QString& script) override {
        record_->startedScripts << script;
        if (record_->runScripts) StartScriptDetached(ToPath(script));
    }

  private:
    std::shared_ptr<ShellRecord> record_;
};

// A user with a fresh configuration folder, and the window as the program creates it.
class WindowTest : public ::testing::Test {
  protected:
    WindowTest() {
        system.configFolder = Q(dir / "config");
        system.documentsFolder = Q(dir / "docs");
        system.tempFolder = Q(dir / "tmp");
        system.programFile = Q(dir / "bin/halvorin");
        QDir().mkpath(system.tempFolder);
        QDir().mkpath(system.documentsFolder);
        // The decompression script's private folders go here, not into the user's own.
        QDir().mkpath(Q(dir / "runtime"));
        QFile::setPermissions(Q(dir / "runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        hadRuntime_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Q(dir / "runtime")));
    }
    ~WindowTest() override {
        window.reset();
        if (hadRuntime_)
            qputenv("XDG_RUNTIME_DIR", oldRuntime_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    TVoyagermain& open(QRect screen = QRect(0, 0, 1920, 1200)) {
        paths = DetermineSettingsPaths(system);
        window = std::make_unique<TVoyagermain>(paths, system.programFile,
                                                std::make_unique<FakeShell>(shell), screen);
        return *window;
    }

    QString makerFolder() const { return system.configFolder + "/Kestrine/"; }
    QString appFolder() const { return makerFolder() + "Halvorin/"; }

    QAction* item(const char* name) const { return window->findChild<QAction*>(name); }

    // Lets queued signals arrive until the condition holds or the time is up.
    static bool WaitFor(const std::function<bool()>& condition, int milliseconds = 20000) {
        QDeadlineTimer deadline(milliseconds);
        while (!condition()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return true;
    }
    bool waitForIdle() {
        return WaitFor([this] { return !window->runActive(); });
    }
    // Gives the run time to go wrong where it must not move.
    static void Settle(int milliseconds = 300) {
        WaitFor([] { return false; }, milliseconds);
    }

    TempDir dir;
    SystemFolders system;
    SettingsPaths paths;
    std::shared_ptr<ShellRecord> shell = std::make_shared<ShellRecord>();
    std::unique_ptr<TVoyagermain> window;

  private:
    QByteArray oldRuntime_;
    bool hadRuntime_ = false;
};

} // namespace halvorin::test
