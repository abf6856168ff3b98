/*
 * Builds the German caption and status texts for the end of a conversion run and of a
 * decompression pass. Everything comes from the counts in RunSummary and the window's RunEndFacts;
 * no state is kept, so the functions can be called in any order. Each of the four text functions
 * tells apart a run that was cancelled, one that found nothing and one that finished, and puts its
 * text together from parts worded by the small helpers.
 */
#include "run_summary_text.h"

#include "problem_text.h"

#include <QDir>
#include <QStringList>

namespace halvorin {
namespace {

// The summary counts in unsigned std::size_t, while CountText() takes the signed qsizetype.
qsizetype Count(std::size_t count) {
    return static_cast<qsizetype>(count);
}

QString Files(std::size_t count) {
    return CountText(Count(count), QStringLiteral("Datei"), QStringLiteral("Dateien"));
}

// "nach 3 von 40 Dateien": how far a cancelled run got.
QString HowFar(const RunSummary& s, const RunEndFacts& facts) {
    // With no files counted yet there is no total to measure against, so the text names the search
    // instead of saying "nach 0 von 0 Dateien".
    if (s.files == 0) return QStringLiteral("bei der Suche");
    return QStringLiteral("nach %1 von %2 Dateien").arg(facts.done).arg(s.files);
}

// Unreadable folders are no files: they are counted on their own.
std::size_t FailedFiles(const RunSummary& s, const RunEndFacts& facts) {
    const auto folders = static_cast<std::size_t>(facts.folders);
    // The counts are unsigned, so they are compared before subtracting: 5 failures with 2 folders
    // leave 3 files, while 1 failure with 2 folders gives 0 instead of wrapping round to a huge
    // number.
    return s.failed > folders ? s.failed - folders : 0;
}

QString FailureCounts(const RunSummary& s, const RunEndFacts& facts) {
    QStringList counts;
    // Files and folders are worded apart: 5 failures of which 2 are folders give "3 Dateien
    // konnten nicht konvertiert werden, 2 Ordner konnten nicht gelesen werden".
    if (const std::size_t files = FailedFiles(s, facts); files > 0)
        counts << CountText(Count(files), QStringLiteral("Datei konnte nicht konvertiert werden"),
                            QStringLiteral("Dateien konnten nicht konvertiert werden"));
    if (facts.folders > 0)
        counts << CountText(facts.folders, QStringLiteral("Ordner konnte nicht gelesen werden"),
                            QStringLiteral("Ordner konnten nicht gelesen werden"));
    if (counts.isEmpty()) counts << QStringLiteral("keine Fehler");
    return counts.join(QStringLiteral(", "));
}

// The pictures always, failures even when there were none, the rest where it happened.
QString PictureCounts(const RunSummary& s, const RunEndFacts& facts) {
    // For 12 pictures, 1 of them incomplete, and no failures the result is "12 Bilder geschrieben,
    // 1 Bild ist unvollständig, keine Fehler".
    QStringList counts;
    counts << CountText(Count(s.pictures), QStringLiteral("Bild geschrieben"),
                        QStringLiteral("Bilder geschrieben"));
    if (s.alreadyDone > 0)
        counts << CountText(Count(s.alreadyDone), QStringLiteral("Datei war schon konvertiert"),
                            QStringLiteral("Dateien waren schon konvertiert"));
    if (s.decompressed > 0)
        counts << CountText(Count(s.decompressed), QStringLiteral("Bild dekomprimiert"),
                            QStringLiteral("Bilder dekomprimiert"));
    if (s.incomplete > 0)
        counts << CountText(Count(s.incomplete), QStringLiteral("Bild ist unvollständig"),
                            QStringLiteral("Bilder sind unvollständig"));
    counts << FailureCounts(s, facts);
    return counts.join(QStringLiteral(", "));
}

// Deleted and kept are told apart even at 0: with deletion on, "none deleted" is news.
QString DeletionText(const RunSummary& s) {
    return QStringLiteral("Rohdateien: ") + QString::number(Count(s.deleted)) +
           QStringLiteral(" gelöscht, ") +
           (s.kept == 0 ? QStringLiteral("keine behalten")
                        : QString::number(Count(s.kept)) +
                              QStringLiteral(" behalten (Gründe in der Fehlerliste)"));
}

QString PassedOverText(const RunSummary& s) {
    return CountText(Count(s.passedOver), QStringLiteral("Datei übergangen"),
                     QStringLiteral("Dateien übergangen")) +
           QStringLiteral(" (passender Name, aber keine Eingabe dieses Befehls)");
}

QString NothingFoundText(const RunSummary& s, const RunEndFacts& facts) {
    QString text = QStringLiteral("Nichts gefunden: keine Datei für ") + facts.product +
                   QStringLiteral(" in ") + facts.folder;
    // Files passed over and unreadable folders can explain why nothing was found, so they are
    // named here too.
    if (s.passedOver > 0) text += QStringLiteral(". ") + PassedOverText(s);
    if (facts.folders > 0) text += QStringLiteral(". ") + FailureCounts(s, facts);
    return text;
}

} // namespace

bool NothingFound(const RunSummary& s) {
    // Files passed over are among those listed but are no input of the command: 4 listed and 4
    // passed over count as nothing found, just like 0 listed, while 5 listed and 4 passed over do
    // not.
    return s.files <= s.passedOver;
}

QString EndCaption(const RunSummary& s, const RunEndFacts& facts) {
    // Tested before NothingFound(): a run cancelled during the search has 0 files and would
    // otherwise be reported as having found nothing.
    if (s.cancelled) return QStringLiteral("Konvertierung abgebrochen ") + HowFar(s, facts);
    if (NothingFound(s)) return QStringLiteral("Konvertierung beendet: nichts gefunden");
    return QStringLiteral("Konvertierung beendet: ") + PictureCounts(s, facts);
}

QString EndCountsText(const RunSummary& s, const RunEndFacts& facts) {
    if (!s.cancelled && NothingFound(s)) return NothingFoundText(s, facts);
    // The first part is always there; a cancelled run puts its progress in front, as in
    // "Abgebrochen nach 3 von 40 Dateien: 3 Bilder geschrieben, keine Fehler". The parts added
    // below become sentences of their own when joined.
    QStringList parts{
        (s.cancelled ? QStringLiteral("Abgebrochen ") + HowFar(s, facts) + QStringLiteral(": ")
                     : QString()) +
        PictureCounts(s, facts)};
    // Deletion may have been switched off during the run after it deleted or kept files.
    if (facts.deletionOn || s.deleted > 0 || s.kept > 0) parts << DeletionText(s);
    // Not failures: files of another product that only matched the command's names.
    if (s.notProduct > 0)
        parts << CountText(Count(s.notProduct),
                           QStringLiteral("Datei gehört nicht zu diesem Produkt"),
                           QStringLiteral("Dateien gehören nicht zu diesem Produkt")) +
                     QStringLiteral(" (behalten)");
    if (s.passedOver > 0) parts << PassedOverText(s);
    return parts.join(QStringLiteral(". "));
}

QString PassEndCaption(const RunSummary& s, const RunEndFacts& facts) {
    if (s.cancelled) return QStringLiteral("Dekomprimierung abgebrochen ") + HowFar(s, facts);
    if (NothingFound(s)) return QStringLiteral("Dekomprimierung: nichts gefunden");
    if (s.queued == 0) return QStringLiteral("Nichts zu dekomprimieren: alles schon entpackt");
    return QStringLiteral("%1 von %2 Dateien werden dekomprimiert").arg(s.queued).arg(s.files);
}

QString PassEndText(const RunSummary& s, const RunEndFacts& facts) {
    if (!s.cancelled && NothingFound(s))
        return QStringLiteral("Nichts gefunden: keine komprimierte Datei (.imq) in ") +
               facts.folder;
    QStringList parts;
    if (s.cancelled) parts << QStringLiteral("Dekomprimierung abgebrochen ") + HowFar(s, facts);
    if (s.queued > 0) parts << Files(s.queued) + QStringLiteral(" an pcdcomp übergeben");
    // Listed, neither queued nor failed: decompressed or converted before.
    const std::size_t handled = s.queued + s.failed + s.passedOver;
    // After a cancel the remainder may include files the pass never reached, so it is not reported
    // as already decompressed. The comparison also keeps the unsigned subtraction from wrapping.
    if (!s.cancelled && s.files > handled)
        parts << CountText(Count(s.files - handled),
                           QStringLiteral("Datei war schon dekomprimiert"),
                           QStringLiteral("Dateien waren schon dekomprimiert"));
    if (s.failed > 0) parts << FailureCounts(s, facts);
    // There is at least one part here. A cancelled pass has its progress; otherwise NothingFound()
    // was false, so files exceeds passedOver, and with queued and failed both 0 that makes files
    // greater than handled.
    return parts.join(QStringLiteral(", "));
}

} // namespace halvorin
