#pragma once

#include <QDialog>

class QLabel;
class QTableWidget;

namespace halvorin {

class FailureList;

// "Fehlerliste": the files of the last run that gave no picture or an incomplete one, then
// those it left in place (kept raw files, files of another product), with their reasons,
// in columns: the path shortened in its middle where it is long (whole in its tooltip and
// in what is copied). Rows are selected and copied with Ctrl+C, or all at once. Not
// modal: the window stays usable beside it.
class FailureDialog : public QDialog {
    Q_OBJECT

  public:
    explicit FailureDialog(QWidget* parent = nullptr);

    void showList(const FailureList& list);
    // What is copied: one line a row, the native path, a tab, the reason.
    QString shownText() const;
    QTableWidget& table() { return *table_; }

  public slots:
    void copyAll();
    void copySelected();

  private:
    QLabel* summary_ = nullptr;
    QTableWidget* table_ = nullptr;
    QString text_;
};

} // namespace halvorin
