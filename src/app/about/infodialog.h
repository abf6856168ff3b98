#pragma once

#include "about_texts.h"
#include "about_ui.h"
#include "version.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QStatusBar;
class QUrl;

namespace halvorin {

// The about box: title, version, file date, copyright and home page, and the update check
// that compares the program's version with the one on the maker's server and downloads the
// newer archive. Created hidden at start-up; closing only hides it, so it can be used again.
class TInfoDialog : public QDialog {
    Q_OBJECT

  public:
    // userLanguage as the settings module's UserLanguage: 0 German, 1 English, 2 other.
    explicit TInfoDialog(int userLanguage, QWidget* parent = nullptr);
    ~TInfoDialog() override;

    // "&Info": shows the box without making it modal.
    void showInfo();
    // "Auf neue Version prüfen": from now on the archive is "halvorin.zip"; runs the check
    // without showing the box.
    void checkForUpdateFromMenu();
    // True from the start of a check until its last message was answered.
    bool updateCheckRunning() const { return running_; }

    // The folder on the server holding the version file and the archive, ending in a slash.
    // The build setting by default.
    void setDownloadUrl(const QString& folderUrl);
    // Replaces the message boxes, the save dialog and the desktop's "open".
    void setUi(std::unique_ptr<AboutUi> ui);
    // The version the check compares; the build's by default, none for a program without one.
    void setProgramVersion(std::optional<ProgramVersion> version);

    const QString& zipname() const { return Zipname; }

    void okbutClick();
    void homepagebutClick();
    void emailbutClick();
    void getnewversionClick();

  signals:
    // Lets the main window disable its menu command while a check runs.
    void updateCheckRunningChanged(bool running);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormCreate(int userLanguage);
    void FormShow();
    void createControls();
    void applyLanguage();
    void httpWork(qint64 received);

    // The update check, one step after the other as the answers arrive.
    void fetch(const QString& name, qint64 sizeLimit, void (TInfoDialog::*onSuccess)(QByteArray),
               void (TInfoDialog::*onFailure)());
    void versionFileArrived(QByteArray body);
    void versionFileFailed();
    void compareVersions(double serverVersion);
    void archiveArrived(QByteArray archive);
    void archiveFailed();
    void saveAndOpen(const QByteArray& archive);
    void openAddress(const QUrl& url, const QString& shown);
    QString versionMessage(const QString& pattern) const;
    void setRunning(bool running);

    AboutTexts texts_;
    std::unique_ptr<AboutUi> ui_;
    QString downloadUrl_;
    std::optional<ProgramVersion> programVersion_;
    bool running_ = false;
    double installedVersion_ = 0.0;
    double serverVersion_ = 0.0;

    qint64 Filelen = -1;
    QString Version;
    QString Zipname;
    QString Homepage;
    QString Mailadresse;

    QLabel* versionlabel = nullptr;
    QLabel* datumlabel = nullptr;
    QLabel* copyrightlabel = nullptr;
    QLabel* homepagelabel = nullptr;
    QPushButton* okbut = nullptr;
    QPushButton* getnewversion = nullptr;
    QPushButton* homepagebut = nullptr;
    QPushButton* emailbut = nullptr;
    QStatusBar* StatusBar = nullptr;
    QNetworkAccessManager* http = nullptr;
};

} // namespace halvorin
