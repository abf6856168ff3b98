#pragma once

// A run over fake commands, for the tests of the run itself: an observer that records
// what the run reports, a command whose decoder draws the file's first byte, and options.
#include "bitmap.h"
#include "errors.h"
#include "find_files.h"
#include "label_side_file.h"
#include "names.h"
#include "picture_readers.h"
#include "rawdata.h"
#include "run.h"
#include "temp_dir.h"
#include "temporary_names.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace halvorin::test {
namespace fs = std::filesystem;

// Records what a run reports: the events in order, as short texts.
class Recorder : public RunObserver {
  public:
    void searchStarted() override { log("search"); }
    void searchEnded(std::size_t files) override { log("found " + std::to_string(files)); }
    void fileStarted(const FileStarted& f) override {
        log("file " + f.path.string() + " " + std::to_string(f.number) + "/" +
            std::to_string(f.total));
    }
    void pictureWritten(const fs::path& picture, const Bitmap&) override {
        std::lock_guard lock(mutex);
        pictures.push_back(picture.filename().string());
    }
    void fileProblem(const FileProblem& problem) override {
        std::lock_guard lock(mutex);
        problems.push_back(problem);
        if (problem.problem != Problem::Incomplete && problem.problem != Problem::Kept)
            failed.push_back(problem.path.filename().string());
    }
    void runEnded(const RunSummary& summary) override {
        log(summary.cancelled ? "ended cancelled" : "ended");
    }
    void log(const std::string& text) {
        std::lock_guard lock(mutex);
        events.push_back(text);
    }
    std::mutex mutex;
    std::vector<std::string> events, pictures, failed;
    std::vector<FileProblem> problems;
};

// A command whose decoder draws a 4 x 2 picture of the file's first byte and counts its calls.
struct FakeCommand {
    std::atomic<int> calls{0};
    Command command;
    FakeCommand() {
        command.id = "fake";
        command.masks = {"*.raw"};
        command.decode = [this](const fs::path& input, DecodeContext& c) {
            ++calls;
            ReadRawFile(c.raw, input);
            c.bitmap.reset(4, 2);
            for (int x = 0; x < 4; ++x) c.bitmap.setPixel(x, 0, GreyColor(c.raw.at(0)));
            // The whole file is its image: proven for the deletion gate.
            DecodeResult result{2, true};
            const ByteAccount whole{0, 0, c.raw.count(), 0};
            result.files.push_back({input, c.raw.identity(), c.raw.count(), whole, {}});
            return result;
        };
        command.recognise = [](const FileHead&) { return kLabelForm; };
    }
};

inline RunOptions Formats(bool jpg, bool gif, bool png, bool deleteRaw = false) {
    RunOptions o;
    o.jpg = jpg;
    o.gif = gif;
    o.png = png;
    o.deleteRaw = deleteRaw;
    return o;
}

inline RunSummary RunFake(const Command& command, const fs::path& start, const RunOptions& options,
                          Recorder& recorder, unsigned jobs = 1) {
    RunControl control;
    control.setOptions(options);
    RunSettings settings;
    settings.jobs = jobs;
    return ConvertTree(command, start, settings, control, recorder);
}

} // namespace halvorin::test
