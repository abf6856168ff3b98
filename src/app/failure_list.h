#pragma once

#include "run_worker.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace halvorin {

// The files of the last run that gave no picture or an incomplete one, each once with its
// reason in the window's words. A file reported twice (a report with a kind after one with
// only a text) keeps the report with the kind.
class FailureList {
  public:
    struct Entry {
        QString path;
        QString reason;
        bool incomplete = false; // a picture was written all the same
        bool structured = true;
    };

    void clear() { entries_.clear(); }
    void add(const ReportedProblem& problem);

    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    qsizetype failedCount() const;     // files without a picture
    qsizetype incompleteCount() const; // pictures from an image that ended early

    // The list as the user copies it: one file a line, native path, a tab, the reason.
    QString text() const;
    // What the status bar says of the list; empty when it is empty.
    QString summary() const;

  private:
    std::vector<Entry> entries_;
};

} // namespace halvorin
