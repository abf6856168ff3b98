#include "about_ui.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

namespace halvorin {
namespace {

class QtAboutUi final : public AboutUi {
  public:
    // Message boxes have no parent so that they come up centred on the screen, also while
    // the about box itself is hidden.
    void information(QWidget*, const QString& text) override {
        QMessageBox box(QMessageBox::Information, QGuiApplication::applicationDisplayName(), text,
                        QMessageBox::Ok);
        // An address given to copy must be selectable.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        box.exec();
    }

    bool confirm(QWidget*, const QString& text) override {
        QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), text,
                        QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    QString saveFileName(QWidget* owner, const QString& filter, const QString& defaultSuffix,
                         const QString& proposedPath) override {
        QFileDialog dialog(owner);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(filter);
        dialog.setDefaultSuffix(defaultSuffix);
        dialog.setDirectory(QFileInfo(proposedPath).absolutePath());
        dialog.selectFile(QFileInfo(proposedPath).fileName());
        if (dialog.exec() != QDialog::Accepted) return {};
        return dialog.selectedFiles().value(0);
    }

    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

std::unique_ptr<AboutUi> MakeQtAboutUi() {
    return std::make_unique<QtAboutUi>();
}

} // namespace halvorin
