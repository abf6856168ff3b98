#include "problem_text.h"

#include <cstring>

namespace halvorin {
namespace {

QString WithSystemReason(const QString& text, int error) {
    if (error == 0) return text;
    // Only ever called on the window's thread, so strerror's buffer is not shared.
    return text + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(error)) +
           QStringLiteral(")");
}

// The gate's reason is only known in English; the run already says "kept" before it.
QString KeptText(const QString& detail) {
    static const QString english = QStringLiteral("kept: ");
    const QString reason = detail.startsWith(english) ? detail.mid(english.size()) : detail;
    if (reason.isEmpty()) return QStringLiteral("Behalten");
    return QStringLiteral("Behalten: ") + reason;
}

QString KindText(const ReportedProblem& p) {
    switch (p.problem) {
    case Problem::CannotRead:
        return WithSystemReason(QStringLiteral("Die Datei kann nicht gelesen werden"), p.error);
    case Problem::TooLarge:
        return QStringLiteral("Die Datei ist größer, als ein Bild dieser Art sein kann");
    case Problem::NoImage:
        return QStringLiteral("Die Datei enthält kein verwertbares Bild");
    case Problem::Incomplete:
        return QStringLiteral("Das Bild ist unvollständig: die Bilddaten enden vorzeitig");
    case Problem::CannotWrite:
        return WithSystemReason(
            QStringLiteral("Das Bild oder eine Begleitdatei kann nicht geschrieben werden"),
            p.error);
    case Problem::MissingCompanion:
        return QStringLiteral("Eine zugehörige Datei fehlt");
    case Problem::FolderUnreadable:
        return WithSystemReason(QStringLiteral("Der Ordner kann nicht gelesen werden"), p.error);
    case Problem::DecompressionFailed:
        return QStringLiteral("Die komprimierten Bilddaten können nicht entpackt werden");
    case Problem::NotThisProduct:
        return QStringLiteral("Keine Datei dieses Produkts; nicht konvertiert, behalten");
    case Problem::Kept:
        return KeptText(p.detail);
    case Problem::Other:
        break;
    }
    // No kind to word: the system's reason where there is one, else the run's own text.
    if (p.error != 0)
        return WithSystemReason(QStringLiteral("Die Datei kann nicht konvertiert werden"), p.error);
    if (p.detail.isEmpty()) return QStringLiteral("Die Datei kann nicht konvertiert werden");
    return QStringLiteral("Die Datei kann nicht konvertiert werden: ") + p.detail;
}

} // namespace

QString ProblemText(const ReportedProblem& p) {
    // "Alles erkennen" says what it took the file for: the reason may only make sense so.
    const QString text = KindText(p);
    if (p.product.isEmpty()) return text;
    return text + QStringLiteral(" (erkannt als ") + p.product + QStringLiteral(")");
}

QString CountText(qsizetype count, const QString& one, const QString& many) {
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

} // namespace halvorin
