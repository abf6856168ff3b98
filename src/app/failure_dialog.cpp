#include "failure_dialog.h"

#include "failure_list.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace halvorin {

FailureDialog::FailureDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Fehlerliste"));
    setWindowTitle(QStringLiteral("Fehlerliste"));
    summary_ = new QLabel;
    summary_->setWordWrap(true);
    text_ = new QPlainTextEdit;
    text_->setObjectName(QStringLiteral("FehlerlisteText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* copy =
        buttons->addButton(QStringLiteral("Alles &kopieren"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("AllesKopieren"));
    connect(copy, &QPushButton::clicked, this, &FailureDialog::copyAll);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(text_);
    layout->addWidget(buttons);
    resize(720, 360);
}

void FailureDialog::showList(const FailureList& list) {
    summary_->setText(list.empty() ? QStringLiteral("Der letzte Lauf hatte keine Fehler.")
                                   : list.summary() + u'.');
    text_->setPlainText(list.text());
    show();
    raise();
    activateWindow();
}

QString FailureDialog::shownText() const {
    return text_->toPlainText();
}

void FailureDialog::copyAll() {
    QApplication::clipboard()->setText(text_->toPlainText());
}

} // namespace halvorin
