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
        QString path;
        QString reason;
        Kind kind = Kind::Failed;
        bool structured = true;
        // "Delete raw data" was on and the raw file stayed, whatever else befell it.
        bool rawKept = false;
    };

    void clear() { entries_.clear(); }
    void add(const ReportedProblem& problem);

    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    qsizetype failedCount() const;     // files without a picture
    qsizetype incompleteCount() const; // pictures from an image that ended early
    qsizetype keptCount() const;       // raw files kept with deletion on, incomplete ones too
    qsizetype notProductCount() const; // files the command's recogniser refused

    // The list as the user copies it: one file a line, native path, a tab, the reason;
    // failures first, then incomplete pictures, kept files and files of another product.
    QString text() const;
    // What the status bar says of the list; empty when it is empty.
    QString summary() const;

  private:
    qsizetype count(Kind kind) const;

    std::vector<Entry> entries_;
};

} // namespace halvorin
