#pragma once

#include "run.h"

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace halvorin::cli {

// text as a JSON string with its quotes. File names are bytes, not always UTF-8: a byte
// that is no part of valid UTF-8 is written as the lone surrogate \udcXX (Python's
// "surrogateescape"), so that os.fsencode gives the very name back.
std::string JsonString(std::string_view text);

// The stable names of the run's words in the stream.
const char* ProblemCode(Problem problem);
const char* OutcomeCode(Outcome outcome);

// --json: one object a line on out for each event, flushed at once, for schedulers and
// dashboards. The fields are listed in the man page; new fields may be added, none
// renamed or dropped without raising "version".
class JsonObserver : public RunObserver {
  public:
    JsonObserver(std::ostream& out, std::string command)
        : out_(out), command_(std::move(command)) {}

    void searchStarted() override;
    void searchEnded(std::size_t files) override;
    void fileStarted(const FileStarted& file) override;
    void pictureWritten(const std::filesystem::path& picture, const Bitmap& bitmap) override;
    void fileProblem(const FileProblem& problem) override;
    void fileDone(const FileOutcome& outcome) override;
    // Called by the front end once the exit status is known, not by the run.
    void ended(const RunSummary& summary, bool dryRun, int exitStatus);

  private:
    void line(const std::string& object);

    std::ostream& out_;
    const std::string command_;
    std::mutex mutex_;
};

} // namespace halvorin::cli
