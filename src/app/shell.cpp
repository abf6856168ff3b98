/*
 * Implements Shell with Qt's dialogs and desktop services. MakeDesktopShell hands the caller an
 * object that keeps no state of its own, so its calls need no order; the dialogs block the caller
 * until they are closed.
 */
#include "shell.h"

#include "decompression_pass.h"
#include "path_text.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace halvorin {
namespace {

class DesktopShell : public Shell {
  public:
    std::optional<QString> chooseFolder(QWidget* parent, const QString& caption,
                                        const QString& initial) override {
        const QString folder = QFileDialog::getExistingDirectory(
            parent, caption, initial, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        // getExistingDirectory returns an empty string on cancel, which becomes nullopt here.
        if (folder.isEmpty()) return std::nullopt;
        return folder;
    }

    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    void showError(QWidget* parent, const QString& text) override {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text,
                        QMessageBox::Ok, parent);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // exec runs its own event loop, so queued signals are still delivered while the message is
        // open.
        box.exec();
    }

    void startScript(const QString& script) override { StartScriptDetached(ToPath(script)); }
};

} // namespace

std::unique_ptr<Shell> MakeDesktopShell() {
    return std::make_unique<DesktopShell>();
}

} // namespace halvorin
