/*
 * Shows the failures of a run as a table and puts them on the clipboard as text. showList rebuilds
 * the rows from the sorted list and stores the text twice: each row's line in its path item under
 * kTextRole, and the whole in text_. The two copy slots read only these stored strings, so the
 * FailureList is not needed once showList has returned.
 */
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
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace halvorin {
namespace {

// The order must match the header labels and the column count of 3 in MakeTable.
enum Column { kPath, kResult, kReason };
constexpr int kTextRole = Qt::UserRole; // the row's line as it is copied

// Draws its column on one line, shortened in the middle where it is too long.
class MiddleElided : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    // The table wraps words for the sake of the reasons. That flag is cleared for this column,
    // since a wrapped path would spread over several lines instead of being shortened.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideMiddle;
        option->features &= ~QStyleOptionViewItem::WrapText;
    }
};

QTableWidget* MakeTable() {
    auto* table = new QTableWidget(0, 3);
    table->setObjectName(QStringLiteral("FehlerlisteTabelle"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Datei"), QStringLiteral("Ergebnis"), QStringLiteral("Grund")});
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A reason wraps onto as many lines as it needs; a long path keeps its start and its
    // file name, shortened in the middle (whole in its tooltip and in what is copied).
    table->setWordWrap(true);
    // A view does not take ownership of its delegate; with the table as parent it is deleted along
    // with it.
    table->setItemDelegateForColumn(kPath, new MiddleElided(table));
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->resizeSection(kPath, 360);
    table->horizontalHeader()->resizeSection(kResult, 120);
    // The reasons' lines follow the columns' widths.
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionResized, table,
                     &QTableView::resizeRowsToContents);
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
    // The Close button has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    // The shortcut takes Ctrl+C before the table's own key handling, which would copy just the
    // current cell.
    auto* copyRows = new QShortcut(QKeySequence::Copy, table_);
    connect(copyRows, &QShortcut::activated, this, &FailureDialog::copySelected);

    // The layout makes the dialog the parent of the label, the table and the button box, which
    // were created without one.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    resize(900, 420);
}

void FailureDialog::showList(const FailureList& list) {
    summary_->setText(list.empty() ? QStringLiteral("Der letzte Lauf hatte keine Fehler.")
                                   : list.summary() + u'.');
    // These pointers lead into the list and are used only during this call; the cells and texts
    // hold copies.
    const std::vector<const FailureList::Entry*> entries = list.sorted();
    // Rows left from an earlier list are reused: setItem deletes the item it replaces, and surplus
    // rows are dropped here.
    table_->setRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const FailureList::Entry& e = *entries[static_cast<std::size_t>(row)];
        auto* path = new QTableWidgetItem(QDir::toNativeSeparators(e.path));
        path->setToolTip(path->text());
        // The stored line ends in a newline, so copySelected can join lines without a separator.
        path->setData(kTextRole, FailureList::text({&e}));
        table_->setItem(row, kPath, path);
        table_->setItem(row, kResult, new QTableWidgetItem(FailureList::kindText(e)));
        table_->setItem(row, kReason, new QTableWidgetItem(e.reason));
    }
    table_->resizeRowsToContents();
    // Made from the same sorted entries as the rows, so the copied text has the table's order.
    text_ = FailureList::text(entries);
    show();
    raise();
    activateWindow();
    // The last column has its width only once the dialog is laid out: the reasons' lines
    // are counted again then.
    QTimer::singleShot(0, table_, &QTableView::resizeRowsToContents);
}

QString FailureDialog::shownText() const {
    return text_;
}

void FailureDialog::copyAll() {
    QApplication::clipboard()->setText(text_);
}

void FailureDialog::copySelected() {
    QString text;
    // Selection works on whole rows, so testing the path cell is enough. That item exists in each
    // row, because showList fills them all. The lines come out in table order, not in the order of
    // selection.
    for (int row = 0; row < table_->rowCount(); ++row)
        if (table_->item(row, kPath)->isSelected())
            text += table_->item(row, kPath)->data(kTextRole).toString();
    // With nothing selected the clipboard keeps its content.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

} // namespace halvorin
