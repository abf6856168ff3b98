#pragma once

#include <QString>
#include <QUrl>
#include <memory>

class QWidget;

namespace halvorin {

// The dialogs and desktop services the about box talks to. The default one uses Qt's message
// boxes, file dialog and QDesktopServices; tests put answers of their own in its place.
class AboutUi {
  public:
    virtual ~AboutUi() = default;

    // An information message with an OK button, centred on the screen.
    virtual void information(QWidget* owner, const QString& text) = 0;
    // A confirmation with Yes and No; true only for Yes.
    virtual bool confirm(QWidget* owner, const QString& text) = 0;
    // The save dialog; an empty result means the user cancelled. `filter` is in Qt's form.
    virtual QString saveFileName(QWidget* owner, const QString& filter,
                                 const QString& defaultSuffix, const QString& proposedPath) = 0;
    // The desktop's default handler for a web page, a mail link or a file; false when it failed.
    virtual bool openUrl(const QUrl& url) = 0;
};

std::unique_ptr<AboutUi> MakeQtAboutUi();

} // namespace halvorin
