#pragma once

#include "run_worker.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace halvorin {

// The files of the last run that gave no picture or an incomplete one, and the files it
// left in place (kept with deletion on, or not of the command's product), each once with
// its reason in the window's words. A file reported twice keeps the graver report; a
// report with a kind outranks one with only a text.
class FailureList {
  public:
    // Gravest first: the list shows the groups in this order.
    enum class Kind { Failed, Incomplete, Kept, NotThisProduct };

    struct Entry {
        QString path; // as the user knows the file: the .imq a second pass's .xxx came from
        QString reason;
        Kind kind = Kind::Failed;
        bool structured = true;
        // "Delete raw data" was on and the raw file stayed, whatever else befell it.
        bool rawKept = false;
        bool folder = false; // an unreadable folder, not a file
    };

    void clear() { entries_.clear(); }
    void add(const ReportedProblem& problem);

    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    qsizetype failedCount() const;     // files without a picture, and unreadable folders
    qsizetype folderCount() const;     // unreadable folders
    qsizetype incompleteCount() const; // pictures from an image that ended early
    qsizetype keptCount() const;       // raw files kept with deletion on, incomplete ones too
    qsizetype notProductCount() const; // files the command's recogniser refused

    // The entries as the list shows them: failures first, then incomplete pictures, kept
    // files and files of another product, each group sorted by path.
    std::vector<const Entry*> sorted() const;
    // The list as the user copies it: one file a line, native path, a tab, the reason.
    QString text() const;
    static QString text(const std::vector<const Entry*>& entries);
    // The group's word in the list's result column.
    static QString kindText(const Entry& entry);
    // What the status bar says of the list; empty when it is empty.
    QString summary() const;

  private:
    qsizetype count(Kind kind) const;

    std::vector<Entry> entries_;
};

} // namespace halvorin
