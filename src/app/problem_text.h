#pragma once

#include "run_worker.h"

#include <QString>

namespace halvorin {

// The reason a file gave no picture (or an incomplete one), in German for the window. The
// system's part of it (errno) comes in the user's language as the C library words it.
QString ProblemText(const ReportedProblem& problem);

// "1 Datei" / "3 Dateien" and the like.
QString CountText(qsizetype count, const QString& one, const QString& many);

// What the status bar says when a conversion run has ended: its pictures and failures,
// with deletion on how many raw files went and stayed, and the files that were not of the
// command's product. deletionOn: "delete raw data" is checked as the run ends.
QString EndCountsText(const RunSummary& summary, bool deletionOn);

} // namespace halvorin
