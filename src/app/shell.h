#pragma once

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QWidget;

namespace halvorin {

// What the main window asks of the desktop. Tests put a fake in its place, so that no dialog
// waits for a user and no browser or terminal opens.
class Shell {
  public:
    virtual ~Shell() = default;

    // The folder prompt: folders of the file system only, initial the preselected one (may be
    // empty). Nothing when the user cancels.
    virtual std::optional<QString> chooseFolder(QWidget* parent, const QString& caption,
                                                const QString& initial) = 0;
    // The desktop's default handler for the address; false when none could open it.
    virtual bool openUrl(const QUrl& url) = 0;
    // An error the user has to know about (the settings could not be saved, a pass failed),
    // in a message whose text can be selected and copied.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    // Starts the decompression script detached, in a terminal window where there is one; the
    // program never waits for it (the window learns its end from its status file). Throws
    // when not even a plain sh could be started.
    virtual void startScript(const QString& script) = 0;
};

std::unique_ptr<Shell> MakeDesktopShell();

} // namespace halvorin
