#include "failure_list.h"

#include "problem_text.h"

#include <QDir>
#include <algorithm>

namespace halvorin {

void FailureList::add(const ReportedProblem& problem) {
    Entry entry{problem.path, ProblemText(problem), problem.problem == Problem::Incomplete,
                problem.structured};
    const auto same = std::find_if(entries_.begin(), entries_.end(),
                                   [&](const Entry& e) { return e.path == problem.path; });
    if (same == entries_.end()) {
        entries_.push_back(std::move(entry));
    } else if (!same->structured || same->incomplete) {
        // A report with its kind tells more than a bare text, and a failure that came
        // after an incomplete picture is the graver news.
        *same = std::move(entry);
    }
}

qsizetype FailureList::failedCount() const {
    return std::count_if(entries_.begin(), entries_.end(),
                         [](const Entry& e) { return !e.incomplete; });
}

qsizetype FailureList::incompleteCount() const {
    return static_cast<qsizetype>(entries_.size()) - failedCount();
}

QString FailureList::text() const {
    QString text;
    for (const Entry& e : entries_)
        text += QDir::toNativeSeparators(e.path) + u'\t' + e.reason + u'\n';
    return text;
}

QString FailureList::summary() const {
    QStringList parts;
    if (const qsizetype failed = failedCount(); failed > 0)
        parts << CountText(failed, QStringLiteral("Datei konnte nicht konvertiert werden"),
                           QStringLiteral("Dateien konnten nicht konvertiert werden"));
    if (const qsizetype incomplete = incompleteCount(); incomplete > 0)
        parts << CountText(incomplete, QStringLiteral("Bild ist unvollständig"),
                           QStringLiteral("Bilder sind unvollständig"));
    return parts.join(QStringLiteral(", "));
}

} // namespace halvorin
