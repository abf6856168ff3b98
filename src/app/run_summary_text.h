#pragma once

#include "run.h"

#include <QString>

namespace halvorin {

// What the window knows of a run beside its counts.
struct RunEndFacts {
    bool deletionOn = false; // "delete raw data" is checked as the run ends
    qsizetype folders = 0;   // unreadable folders among the summary's failures
    qint64 done = 0;         // files finished when the run ended (the progress bar's)
    QString product;         // the menu caption without its accelerator
    QString folder;          // the start folder, as the user reads it
};

// The caption when a conversion run has ended: that it ended or was cancelled (and after
// how many files), with its main counts; "nichts gefunden" when no file was the command's.
QString EndCaption(const RunSummary& summary, const RunEndFacts& facts);

// What the status bar says when a conversion run has ended: every count, with deletion on
// how many raw files went and stayed, the files already done, passed over or not of the
// command's product.
QString EndCountsText(const RunSummary& summary, const RunEndFacts& facts);

// The caption and status text when a decompression pass has listed its files and handed
// them to the script (or found none to hand over).
QString PassEndCaption(const RunSummary& summary, const RunEndFacts& facts);
QString PassEndText(const RunSummary& summary, const RunEndFacts& facts);

// No listed file was one the command converts: an empty folder, or only other files.
bool NothingFound(const RunSummary& summary);

} // namespace halvorin
