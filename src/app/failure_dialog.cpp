#include "failure_dialog.h"

#include "failure_list.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace halvorin {
namespace {

enum Column { kPath, kResult, kReason };
constexpr int kTextRole = Qt::UserRole; // the row's line as it is copied

QTreeWidget* MakeTable() {
    auto* table = new QTreeWidget;
    table->setObjectName(QStringLiteral("FehlerlisteTabelle"));
    table->setHeaderLabels(
        {QStringLiteral("Datei"), QStringLiteral("Ergebnis"), QStringLiteral("Grund")});
    table->setRootIsDecorated(false);
    table->setUniformRowHeights(true);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A long path keeps its start and its file name; each cell's tooltip holds it whole.
    table->setTextElideMode(Qt::ElideMiddle);
    table->header()->setStretchLastSection(true);
    table->header()->resizeSection(kPath, 380);
    table->header()->resizeSection(kResult, 130);
    return table;
}

} // namespace

FailureDialog::FailureDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Fehlerliste"));
    setWindowTitle(QStringLiteral("Fehlerliste"));
    summary_ = new QLabel;
    summary_->setWordWrap(true);
    table_ = MakeTable();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* copy =
        buttons->addButton(QStringLiteral("Alles &kopieren"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("AllesKopieren"));
    connect(copy, &QPushButton::clicked, this, &FailureDialog::copyAll);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* copyRows = new QShortcut(QKeySequence::Copy, table_);
    connect(copyRows, &QShortcut::activated, this, &FailureDialog::copySelected);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    resize(900, 420);
}

void FailureDialog::showList(const FailureList& list) {
    summary_->setText(list.empty() ? QStringLiteral("Der letzte Lauf hatte keine Fehler.")
                                   : list.summary() + u'.');
    table_->clear();
    const std::vector<const FailureList::Entry*> entries = list.sorted();
    for (const FailureList::Entry* e : entries) {
        const QString path = QDir::toNativeSeparators(e->path);
        auto* row = new QTreeWidgetItem({path, FailureList::kindText(*e), e->reason});
        row->setToolTip(kPath, path);
        row->setToolTip(kReason, e->reason);
        row->setData(kPath, kTextRole, FailureList::text({e}));
        table_->addTopLevelItem(row);
    }
    text_ = FailureList::text(entries);
    show();
    raise();
    activateWindow();
}

QString FailureDialog::shownText() const {
    return text_;
}

void FailureDialog::copyAll() {
    QApplication::clipboard()->setText(text_);
}

void FailureDialog::copySelected() {
    QString text;
    for (int i = 0; i < table_->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* row = table_->topLevelItem(i); row->isSelected())
            text += row->data(kPath, kTextRole).toString();
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

} // namespace halvorin
