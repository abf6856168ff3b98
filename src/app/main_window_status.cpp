// The status bar: what the run, the pause and the decompression script are doing or did,
// the failure list's button, the second pass offered after a first, and deletion while on.
#include "main_window.h"
#include "status_line.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>

namespace halvorin {

void TVoyagermain::buildStatusBar() {
    // The run's outcome lives in a label of its own, not in a passing message, which any
    // menu item's status tip would wipe.
    status_ = new StatusLine;
    status_->setObjectName(QStringLiteral("Status"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addWidget(status_, 1);

    secondPassButton_ = new QToolButton;
    secondPassButton_->setObjectName(QStringLiteral("ZweiterDurchgang"));
    secondPassButton_->hide();
    connect(secondPassButton_, &QToolButton::clicked, this, &TVoyagermain::startSecondPass);
    statusBar()->addPermanentWidget(secondPassButton_);

    failureButton_ = new QToolButton;
    failureButton_->setObjectName(QStringLiteral("FehlerlisteButton"));
    failureButton_->setText(QStringLiteral("Fehlerliste..."));
    failureButton_->setAutoRaise(true);
    failureButton_->hide();
    connect(failureButton_, &QToolButton::clicked, this, &TVoyagermain::Fehlerliste1Click);
    statusBar()->addPermanentWidget(failureButton_);

    progress_ = new QProgressBar;
    progress_->setMaximumWidth(200);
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
}

QString TVoyagermain::statusText() const {
    return status_->text();
}

QString TVoyagermain::deletionText() const {
    return deletionNote_->isVisibleTo(this) ? deletionNote_->text() : QString();
}

QString TVoyagermain::secondPassOffer() const {
    return secondPassButton_->isVisibleTo(this) ? secondPassButton_->text() : QString();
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
    deletionNote_->setVisible(item("rohdatenloeschen")->isChecked());
    secondPassButton_->setVisible(secondPass_ != nullptr && !running_);
    updateItems();
}

} // namespace halvorin
