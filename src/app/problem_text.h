#pragma once

#include "run_worker.h"

#include <QString>

namespace halvorin {

// The reason a file gave no picture (or an incomplete one), in German for the window. The
// system's part of it (errno) comes in the user's language as the C library words it.
QString ProblemText(const ReportedProblem& problem);

// "1 Datei" / "3 Dateien" and the like.
QString CountText(qsizetype count, const QString& one, const QString& many);

} // namespace halvorin
