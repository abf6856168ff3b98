#pragma once

// Runs commands over one flat folder, as the deletion sweep needs them: one worker, PNG
// pictures, deletion on or off, and what the run reported and did to the folder.

#include "run.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace halvorin::test::sweep {

using Bytes = std::vector<std::uint8_t>;

struct SweepFile {
    std::string name; // in the folder
    Bytes bytes;
    // Its modification time where a record made by an earlier run holds it (the first
    // pass notes the compressed original's); a fresh file's time otherwise.
    std::optional<std::filesystem::file_time_type> time = std::nullopt;
};

// Every regular file of a folder by name.
using Folder = std::map<std::string, Bytes>;

Bytes ReadWhole(const std::filesystem::path& path);
void WriteFiles(const std::filesystem::path& folder, const std::vector<SweepFile>& files);
Folder ReadFolder(const std::filesystem::path& folder);

// Collects the reports; can change the file the run last started on at its first picture,
// which the run writes before it decides on deleting that file.
class SweepObserver : public RunObserver {
  public:
    std::function<void(const std::filesystem::path&)> atFirstPicture;
    std::vector<FileProblem> problems;

    void fileStarted(const FileStarted& file) override { started_ = file.path; }
    void pictureWritten(const std::filesystem::path& picture, const Bitmap& bitmap) override;
    void fileProblem(const FileProblem& problem) override { problems.push_back(problem); }

  private:
    std::filesystem::path started_;
};

// The commands one after the other over folder, with one worker.
void RunCommands(const std::vector<std::string>& commands, const std::filesystem::path& folder,
                 bool deleteRaw, SweepObserver& observer);

// The reasons the run gave, one a line, for a failure message.
std::string Reported(const std::vector<FileProblem>& problems);

bool EndsWithNoCase(const std::string& name, const std::string& ending);

} // namespace halvorin::test::sweep
