// The update check of the about box: the version file on the server, the comparison with the
// installed version, and the download, saving and opening of the newer archive. Each step
// continues when its answer arrives, so the windows stay responsive while the server talks.
#include "archive_names.h"
#include "http_fetch.h"
#include "infodialog.h"
#include "server_version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStatusBar>
#include <QUrl>
#include <cmath>

namespace halvorin {
namespace {

// The version file holds a number; anything longer is not one.
constexpr qint64 kVersionFileLimit = 64 * 1024;
// The archive is held in memory; a hostile server must not be able to exhaust it.
constexpr qint64 kArchiveLimit = qint64{256} * 1024 * 1024;
// Versions are numbers with two decimals; compared in hundredths, no rounding error can
// make equal versions differ.
long long Hundredths(double version) {
    return std::llround(version * 100.0);
}

} // namespace

void TInfoDialog::getnewversionClick() {
    if (running_) return;
    setRunning(true);
    fetch(ChangeExtension(Zipname, QStringLiteral(".ver")), kVersionFileLimit,
          &TInfoDialog::versionFileArrived, &TInfoDialog::versionFileFailed);
}

// A version file that holds no version number says as little as one that never came.
void TInfoDialog::versionFileArrived(QByteArray body) {
    const std::optional<double> version = ParseServerVersion(body);
    if (!version) return versionFileFailed();
    compareVersions(*version);
}

// Without the server's version there is nothing to offer: an upgrade to a made-up version
// would only download whatever the server holds, perhaps an older one.
void TInfoDialog::versionFileFailed() {
    double installed = 0.0;
    if (GetVersionNumber(installed, programVersion_))
        ui_->information(this, texts_.connectionError);
    setRunning(false);
}

void TInfoDialog::compareVersions(double serverVersion) {
    serverVersion_ = serverVersion;
    if (!GetVersionNumber(installedVersion_, programVersion_)) return setRunning(false);
    // Only a newer version is worth an upgrade; an older one on the server is no news.
    if (Hundredths(serverVersion_) <= Hundredths(installedVersion_)) {
        ui_->information(this, texts_.noNewerVersion);
        return setRunning(false);
    }
    if (!ui_->confirm(this, versionMessage(texts_.upgradeQuestion))) return setRunning(false);
    fetch(Zipname, kArchiveLimit, &TInfoDialog::archiveArrived, &TInfoDialog::archiveFailed);
}

void TInfoDialog::archiveArrived(QByteArray archive) {
    saveAndOpen(archive);
    setRunning(false);
}

void TInfoDialog::archiveFailed() {
    ui_->information(this, texts_.connectionError);
    setRunning(false);
}

void TInfoDialog::saveAndOpen(const QByteArray& archive) {
    const QString program = QCoreApplication::applicationFilePath();
    const QString proposed =
        ProposedArchivePath(program, QFileInfo(QFileInfo(program).absolutePath()).isWritable(),
                            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    const QString chosen =
        ui_->saveFileName(this, QtFileFilter(texts_.saveFilter), QStringLiteral("zip"), proposed);
    if (chosen.isEmpty()) return;

    // Written under a temporary name and renamed, so a failed write leaves no broken archive.
    const QString path = ChangeExtension(chosen, QStringLiteral(".zip"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size() ||
        !file.commit()) {
        ui_->information(this, texts_.connectionError);
        return;
    }
    if (!ui_->openUrl(QUrl::fromLocalFile(path))) ui_->information(this, texts_.launchFailure);
    ui_->information(this, versionMessage(texts_.afterDownload));
}

QString TInfoDialog::versionMessage(const QString& pattern) const {
    return FillMessage(
        pattern, {FormatVersionNumber(installedVersion_), FormatVersionNumber(serverVersion_)});
}

void TInfoDialog::fetch(const QString& name, qint64 sizeLimit,
                        void (TInfoDialog::*onSuccess)(QByteArray),
                        void (TInfoDialog::*onFailure)()) {
    auto* request = new HttpFetch(*http, QUrl(downloadUrl_ + name), sizeLimit, this);
    connect(request, &HttpFetch::announced, this, [this](qint64 length) { Filelen = length; });
    connect(request, &HttpFetch::progress, this, &TInfoDialog::httpWork);
    // Queued: the next step may show a dialog, which should not run inside the network code.
    connect(request, &HttpFetch::succeeded, this, onSuccess, Qt::QueuedConnection);
    connect(request, &HttpFetch::failed, this, onFailure, Qt::QueuedConnection);
    connect(request, &HttpFetch::succeeded, request, &QObject::deleteLater);
    connect(request, &HttpFetch::failed, request, &QObject::deleteLater);
    request->start();
}

void TInfoDialog::httpWork(qint64 received) {
    StatusBar->showMessage(
        FillMessage(texts_.progress, {QString::number(received), QString::number(Filelen)}));
}

void TInfoDialog::setRunning(bool running) {
    running_ = running;
    getnewversion->setEnabled(!running);
    emit updateCheckRunningChanged(running);
}

} // namespace halvorin
