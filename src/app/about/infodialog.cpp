/*
 * Builds the about box in code, fills it from the build settings and the texts of the chosen
 * language, and hands the home page and mail addresses to the desktop. The constructor runs
 * createControls first and FormCreate second, because applyLanguage writes to the widgets and
 * measures the buttons. Version, file date and home page are written in FormShow, which showEvent
 * calls, so they are read afresh when the box appears. The update check works on the same members:
 * it takes its names from Zipname and downloadUrl_, asks through ui_ and sends its requests
 * through http.
 */
#include "infodialog.h"

#include "archive_names.h"
#include "build_settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>
#include <algorithm>

namespace halvorin {
namespace {

constexpr int kClientWidth = 489;
constexpr int kClientHeight = 194;
constexpr int kStatusBarHeight = 19;

// Sizes are in pixels, not points, so the text keeps to the pixel coordinates of the controls
// whatever the screen's resolution setting.
QFont PixelFont(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

// The parent owns the label. No layout manages it, so adjustSize has to give it the room its
// caption needs.
QLabel* MakeLabel(QWidget* parent, const char* name, int x, int y, const QString& caption,
                  const QString& hint) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(PixelFont(QStringLiteral("Tahoma"), 15));
    label->move(x, y);
    label->setToolTip(hint);
    label->adjustSize();
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, QRect place, const QString& caption,
                        QStyle::StandardPixmap glyph, const QString& hint) {
    auto* button = new QPushButton(parent->style()->standardIcon(glyph), caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    // Small glyphs leave room for the English captions in the buttons' fixed widths.
    button->setIconSize({12, 12});
    button->setToolTip(hint);
    return button;
}

// Text set later needs a new size too: without adjustSize a longer text would be cut off at the
// old width.
void SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

} // namespace

TInfoDialog::TInfoDialog(int userLanguage, QWidget* parent)
    : QDialog(parent), ui_(MakeQtAboutUi()), downloadUrl_(QString::fromUtf8(build::kDownloadUrl)),
      programVersion_(BuildVersion()) {
    createControls();
    FormCreate(userLanguage);
}

TInfoDialog::~TInfoDialog() = default;

void TInfoDialog::createControls() {
    setObjectName(QStringLiteral("InfoDialog"));
    setWindowTitle(QStringLiteral("InfoDialog"));
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13));
    setFixedSize(kClientWidth, kClientHeight);

    versionlabel =
        MakeLabel(this, "versionlabel", 38, 14, QStringLiteral("version"),
                  QStringLiteral("Geben Sie diese Informationen bei Kontaktaufnahme an"));
    datumlabel = MakeLabel(this, "datumlabel", 38, 37, QStringLiteral("Datum"),
                           QStringLiteral("Speicherdatum dieser Version"));
    copyrightlabel = MakeLabel(this, "copyrightlabel", 38, 62,
                               QStringLiteral("© Kestrine. Freie Software, Lizenz "
                                              "GPL-3.0-or-later"),
                               {});
    homepagelabel = MakeLabel(this, "homepagelabel", 38, 90, QStringLiteral("Homepage"),
                              QStringLiteral("Die Homepage mit interessanten Themen"));

    okbut = MakeButton(this, "okbut", {6, 124, 75, 32}, QStringLiteral("&OK"),
                       QStyle::SP_DialogOkButton, {});
    okbut->setFont(PixelFont(QStringLiteral("Tahoma"), 15));
    getnewversion =
        MakeButton(this, "getnewversion", {96, 124, 121, 31}, QStringLiteral("&Neue Version"),
                   QStyle::SP_ArrowDown,
                   QStringLiteral("Holt eine neue Version dieses Programmes über das Internet"));
    homepagebut =
        MakeButton(this, "homepagebut", {228, 124, 110, 31}, QStringLiteral("&Homepage"),
                   QStyle::SP_DirHomeIcon, QStringLiteral("Springt zur Homepage des Autors"));
    emailbut = MakeButton(this, "emailbut", {354, 124, 120, 31}, QStringLiteral("&Mail schreiben"),
                          QStyle::SP_FileDialogContentsView,
                          QStringLiteral("Schreibt E-Mail an den Autor"));

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    // The bar is placed by hand at y = 194 - 19 = 175, as the dialog has no layout; applyLanguage
    // repeats this when the width changes.
    StatusBar->setGeometry(0, kClientHeight - kStatusBarHeight, kClientWidth, kStatusBarHeight);

    http = new QNetworkAccessManager(this);
    http->setObjectName(QStringLiteral("http"));
    // Requests go straight to the server, even where the application has a proxy set.
    http->setProxy(QNetworkProxy::NoProxy);

    connect(okbut, &QPushButton::clicked, this, &TInfoDialog::okbutClick);
    connect(getnewversion, &QPushButton::clicked, this, &TInfoDialog::getnewversionClick);
    connect(homepagebut, &QPushButton::clicked, this, &TInfoDialog::homepagebutClick);
    connect(emailbut, &QPushButton::clicked, this, &TInfoDialog::emailbutClick);
}

void TInfoDialog::FormCreate(int userLanguage) {
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The update check swaps this extension for ".ver" to name the version file, so archive and
    // version file share one lower-case stem.
    Zipname = ChangeExtension(program.toLower(), QStringLiteral(".zip"));
    Homepage = QString::fromUtf8(build::kHomepageUrl);
    Mailadresse = QString::fromUtf8(build::kMail);
    texts_ = AboutTextsFor(userLanguage);
    // Must follow the assignment of texts_, from which it takes the captions and hints.
    applyLanguage();
}

// Captions, hints and the copyright line all follow the box's language; the buttons then
// grow to their captions where the design's widths are too narrow, pushing the ones to
// their right along and the box wider where needed.
void TInfoDialog::applyLanguage() {
    getnewversion->setText(texts_.getNewVersionCaption);
    homepagebut->setText(texts_.homepageCaption);
    emailbut->setText(texts_.emailCaption);
    SetLabelText(copyrightlabel, texts_.copyright);
    versionlabel->setToolTip(texts_.versionHint);
    datumlabel->setToolTip(texts_.dateHint);
    copyrightlabel->setToolTip(texts_.copyrightHint);
    homepagelabel->setToolTip(texts_.homepageLabelHint);
    getnewversion->setToolTip(texts_.getNewVersionHint);
    homepagebut->setToolTip(texts_.homepageButtonHint);
    emailbut->setToolTip(texts_.emailHint);

    constexpr int kGap = 8;
    // Starts one gap left of the edge, so the first button's lower bound is 0 and it stays at its
    // own 6.
    int right = -kGap;
    // The order must be left to right, since each button's place depends on the final right edge
    // of the one before. If the second needs 150 pixels, it spans 96 to 245 and the third moves
    // from 228 to 253.
    for (QPushButton* button : {okbut, getnewversion, homepagebut, emailbut}) {
        QRect place = button->geometry();
        place.moveLeft(std::max(place.left(), right + kGap));
        place.setWidth(std::max(place.width(), button->sizeHint().width()));
        button->setGeometry(place);
        right = place.right();
    }
    // With the design's widths the last button ends at 354 + 120 - 1 = 473, and 473 + 15 = 488
    // leaves the box at its 489.
    const int width = std::max(kClientWidth, right + 15);
    setFixedSize(width, kClientHeight);
    StatusBar->setGeometry(0, kClientHeight - kStatusBarHeight, width, kStatusBarHeight);
}

void TInfoDialog::FormShow() {
    setWindowTitle(texts_.captionPrefix + QGuiApplication::applicationDisplayName());
    // Without version information Version keeps what it held, empty at first, so the label then
    // shows only its prefix.
    GetVersionString(Version, programVersion_);
    SetLabelText(versionlabel, QStringLiteral("Version : ") + Version);
    SetLabelText(homepagelabel, QStringLiteral("Homepage: ") + Homepage);
    // The date shown is the modification time of the program file itself.
    const QFileInfo program(QCoreApplication::applicationFilePath());
    SetLabelText(datumlabel, texts_.datePrefix + FormatFileDate(program.lastModified()));
}

// The labels are filled before the base class handles the event, so the box does not appear with
// its placeholder captions.
void TInfoDialog::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// For a box that is already open show() changes nothing; the other two calls bring it to the front
// and ask for the focus.
void TInfoDialog::showInfo() {
    show();
    raise();
    activateWindow();
}

void TInfoDialog::checkForUpdateFromMenu() {
    // getnewversionClick has the same guard, but this one must come first: a running check reads
    // Zipname again when it fetches the archive, and the name must not change in between.
    if (running_) return;
    Zipname = QStringLiteral("halvorin.zip");
    getnewversionClick();
}

// fetch puts the file name directly behind this text and reads it anew for each request, so a
// change during a check already applies to the archive.
void TInfoDialog::setDownloadUrl(const QString& folderUrl) {
    downloadUrl_ = folderUrl;
}

// The previous object is destroyed here, so this must not be called while one of its dialogs is
// open. A null pointer is not allowed, as ui_ is used without a test.
void TInfoDialog::setUi(std::unique_ptr<AboutUi> ui) {
    ui_ = std::move(ui);
}

// The next comparison uses the new value at once; the label follows when the box is next shown.
void TInfoDialog::setProgramVersion(std::optional<ProgramVersion> version) {
    programVersion_ = version;
}

// A check in progress goes on after closing, because its request belongs to the dialog and not to
// its being visible.
void TInfoDialog::okbutClick() {
    close();
}

// Without a browser or mail program nothing visible would happen: the address is given in
// a message instead, to copy.
void TInfoDialog::openAddress(const QUrl& url, const QString& shown) {
    if (!ui_->openUrl(url)) ui_->information(this, texts_.linkFailure.arg(shown));
}

void TInfoDialog::homepagebutClick() {
    openAddress(QUrl(Homepage), Homepage);
}

void TInfoDialog::emailbutClick() {
    // Built from its parts, so that setPath encodes the address where needed. The failure message
    // gets the bare address, without the scheme.
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(Mailadresse);
    openAddress(mail, Mailadresse);
}

} // namespace halvorin
