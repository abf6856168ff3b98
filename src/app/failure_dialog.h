#pragma once

#include <QDialog>

class QPlainTextEdit;
class QLabel;

namespace halvorin {

class FailureList;

// "Fehlerliste": the files of the last run that gave no picture or an incomplete one, then
// those it left in place (kept raw files, files of another product), with their reasons,
// to read, select and copy. Not modal: the window stays usable beside it.
class FailureDialog : public QDialog {
    Q_OBJECT

  public:
    explicit FailureDialog(QWidget* parent = nullptr);

    void showList(const FailureList& list);
    QString shownText() const;

  public slots:
    void copyAll();

  private:
    QLabel* summary_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
};

} // namespace halvorin
