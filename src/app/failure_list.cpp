/*
 * Gathers the problems reported in a run, one entry for each path, and turns them into counts, a
 * sorted view and German text. add converts a report with EntryFor and then appends it or merges
 * it into the entry of the same path. Counts and texts are worked out from entries_ on request, so
 * nothing else needs updating after an add. The order of the Kind values carries meaning: the
 * smaller one wins in a merge and is listed first.
 */
#include "failure_list.h"

#include "natural_order.h"
#include "problem_text.h"
#include "users_file.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace halvorin {
namespace {

// A Problem without a case of its own counts as Failed. That includes FolderUnreadable, which is
// told apart by the entry's folder flag.
FailureList::Kind KindOf(Problem problem) {
    switch (problem) {
    case Problem::Incomplete:
        return FailureList::Kind::Incomplete;
    case Problem::Kept:
        return FailureList::Kind::Kept;
    case Problem::NotThisProduct:
        return FailureList::Kind::NotThisProduct;
    default:
        return FailureList::Kind::Failed;
    }
}

// The user's own file is named; the reason says which file was read.
FailureList::Entry EntryFor(const ReportedProblem& problem) {
    const bool folder = problem.problem == Problem::FolderUnreadable;
    FailureList::Entry entry{problem.path,
                             ProblemText(problem),
                             KindOf(problem.problem),
                             problem.structured,
                             problem.problem == Problem::Kept,
                             folder};
    // A folder keeps its path as reported; the mapping to the user's own file is for files.
    if (folder) return entry;
    // add compares this mapped path, so reports on an unpacked file and on the user's own file end
    // up in one entry.
    entry.path = UsersOwnFile(problem.path);
    if (entry.path != problem.path)
        entry.reason += QStringLiteral(" (gelesen aus der entpackten Datei %1)")
                            .arg(QFileInfo(problem.path).fileName());
    return entry;
}

} // namespace

void FailureList::add(const ReportedProblem& problem) {
    Entry entry = EntryFor(problem);
    const auto same = std::find_if(entries_.begin(), entries_.end(),
                                   [&](const Entry& e) { return e.path == entry.path; });
    if (same == entries_.end()) {
        entries_.push_back(std::move(entry));
        return;
    }
    // Taken before the merge, because replacing the entry would overwrite its flag. When the kinds
    // are equal and the first report was structured, the first reason stays.
    const bool rawKept = same->rawKept || entry.rawKept;
    // A report with its kind tells more than a bare text, and a failure that came after
    // an incomplete picture is the graver news.
    if (!same->structured || entry.kind < same->kind) *same = std::move(entry);
    // An incomplete picture followed by a Kept report gets the flag and the added words once; a
    // further Kept report finds the flag set and adds nothing.
    if (rawKept && !same->rawKept) {
        same->rawKept = true;
        // An incomplete picture's raw file is kept for that very reason: the entry stays
        // an incomplete one and only says that the raw file stayed.
        if (same->kind == Kind::Incomplete) same->reason += QStringLiteral("; Rohdatei behalten");
    }
}

qsizetype FailureList::count(Kind kind) const {
    return std::count_if(entries_.begin(), entries_.end(),
                         [kind](const Entry& e) { return e.kind == kind; });
}

qsizetype FailureList::failedCount() const {
    return count(Kind::Failed);
}

// Folders have the kind Failed as well, so this is a part of failedCount and not a number beside
// it.
qsizetype FailureList::folderCount() const {
    return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.folder; });
}

qsizetype FailureList::incompleteCount() const {
    return count(Kind::Incomplete);
}

// Counts the flag and not the kind: an incomplete picture whose raw file stayed is counted here
// and in incompleteCount. The counts can therefore add up to more than the number of entries.
qsizetype FailureList::keptCount() const {
    return std::count_if(entries_.begin(), entries_.end(),
                         [](const Entry& e) { return e.rawKept; });
}

qsizetype FailureList::notProductCount() const {
    return count(Kind::NotThisProduct);
}

// The pointers lead into entries_ and are good only until the list changes.
std::vector<const FailureList::Entry*> FailureList::sorted() const {
    std::vector<const Entry*> shown;
    for (const Entry& e : entries_) shown.push_back(&e);
    std::sort(shown.begin(), shown.end(), [](const Entry* a, const Entry* b) {
        if (a->kind != b->kind) return a->kind < b->kind;
        return NaturalLess(a->path, b->path);
    });
    return shown;
}

QString FailureList::text() const {
    return text(sorted());
}

// Each line ends in a newline, the last one too, so texts made from single entries can simply be
// strung together.
QString FailureList::text(const std::vector<const Entry*>& entries) {
    QString text;
    for (const Entry* e : entries)
        text += QDir::toNativeSeparators(e->path) + u'\t' + e->reason + u'\n';
    return text;
}

QString FailureList::kindText(const Entry& entry) {
    // Tested before the kind, since a folder's kind is Failed and would otherwise read as a
    // missing picture.
    if (entry.folder) return QStringLiteral("Ordner nicht lesbar");
    switch (entry.kind) {
    case Kind::Failed:
        return QStringLiteral("Kein Bild");
    case Kind::Incomplete:
        return QStringLiteral("Unvollständig");
    case Kind::Kept:
        return QStringLiteral("Behalten");
    case Kind::NotThisProduct:
        return QStringLiteral("Anderes Produkt");
    }
    // Reached only by a value outside the four cases.
    return {};
}

// Names only the counts above zero, so an empty list gives an empty text. The closing full stop is
// left to the caller.
QString FailureList::summary() const {
    QStringList parts;
    // Folders are taken out here because they get a part of their own: 5 failures with 2 folders
    // among them read as 3 files and 2 folders.
    if (const qsizetype failed = failedCount() - folderCount(); failed > 0)
        parts << CountText(failed, QStringLiteral("Datei konnte nicht konvertiert werden"),
                           QStringLiteral("Dateien konnten nicht konvertiert werden"));
    if (const qsizetype folders = folderCount(); folders > 0)
        parts << CountText(folders, QStringLiteral("Ordner konnte nicht gelesen werden"),
                           QStringLiteral("Ordner konnten nicht gelesen werden"));
    if (const qsizetype incomplete = incompleteCount(); incomplete > 0)
        parts << CountText(incomplete, QStringLiteral("Bild ist unvollständig"),
                           QStringLiteral("Bilder sind unvollständig"));
    if (const qsizetype kept = keptCount(); kept > 0)
        parts << CountText(kept, QStringLiteral("Rohdatei behalten"),
                           QStringLiteral("Rohdateien behalten"));
    if (const qsizetype refused = notProductCount(); refused > 0)
        parts << CountText(refused, QStringLiteral("Datei gehört nicht zu diesem Produkt"),
                           QStringLiteral("Dateien gehören nicht zu diesem Produkt"));
    return parts.join(QStringLiteral(", "));
}

} // namespace halvorin
