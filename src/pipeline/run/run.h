#pragma once

#include "brightness.h"
#include "command.h"
#include "shard.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace halvorin {

class Bitmap;

// The settings menu's options as a run reads them; a change applies to the next file.
struct RunOptions {
    bool jpg = false;
    bool gif = false;
    bool png = true;
    bool deleteRaw = false; // "Rohdaten löschen"
    bool stretch = false;   // "Helligkeit strecken"
    // How the stretch measures its range. Only with `stretch` on; the percentile mode
    // then also sets the scaling of the 16-bit products, which scale whether or not.
    StretchMode stretchMode = StretchMode::MinMax;
    bool png16 = false; // 16-bit products as 16-bit grey PNGs holding their samples
    // The bands of a cube the pictures are made of, 0-based (--band N: one, grey;
    // --bands R,G,B: three, colour); empty: the product's own choice.
    std::vector<int> bands{};
};

// Shared between the front end and the workers: pause, cancel and the live options.
// Only the front end resets it, before it starts a run: a cancel that arrives between
// that reset and the run's start still stops the run.
class RunControl {
  public:
    void setPaused(bool paused);
    bool paused() const { return paused_.load(); }
    void cancel();
    bool cancelled() const { return closing_.load(); }
    void reset(); // a new run forgets an earlier cancel
    const std::atomic<bool>& cancelFlag() const { return closing_; }

    void setOptions(const RunOptions& options);
    RunOptions options() const;

    // Blocks while paused; returns false when cancelled.
    bool waitWhilePaused();

  private:
    std::atomic<bool> paused_{false};
    std::atomic<bool> closing_{false};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    RunOptions options_;
};

// Why a file gave no complete picture. The front ends word it in their own language:
// the window in German, the CLI in English.
enum class Problem {
    CannotRead,          // the input could not be opened or read (error holds errno)
    TooLarge,            // larger than anything its product can be
    NoImage,             // no usable image behind the label (absurd sizes, empty file)
    Incomplete,          // a picture was written, but the image ended early
    CannotWrite,         // the picture or a side file could not be written (errno)
    MissingCompanion,    // a file the product needs beside the input is missing
    FolderUnreadable,    // a folder of the tree could not be listed (errno)
    DecompressionFailed, // the compressed data could not be decoded
    NotThisProduct,      // the file is not the command's product: not drawn, kept
    Kept,                // "delete raw data" is on, but nothing proves the file may go (detail)
    Other,
};

struct FileProblem {
    std::filesystem::path path;
    Problem problem = Problem::Other;
    int error = 0;      // errno where the system gave one, else 0
    std::string detail; // the reason in English, without the path
    // The id of the command "Alles erkennen" took the file for; empty in a run of one
    // command, whose menu item already says what the file was taken for.
    std::string product{};
};

struct FileStarted {
    std::filesystem::path path;
    std::size_t number = 0; // counted from 1 in list order
    std::size_t total = 0;
};

// What became of one listed file. Every listed file the run reaches ends in exactly one,
// so that the counts of a run add up to the files it listed.
enum class Outcome {
    Written,     // a new complete picture (or decompressed image) was written
    WouldWrite,  // a dry run: the picture a run would write
    AlreadyDone, // every picture asked for was there, none known to be incomplete: not read
    Incomplete,  // its picture shows an image that ended early (made now or by an earlier run)
    Failed,      // no picture: an error, named through fileProblem
    NotProduct,  // the command's recogniser refused it: not drawn, kept
    PassedOver,  // no input of the command (its name, its path, nothing to draw, no product)
    Queued,      // left to the decompression script
};

struct FileOutcome {
    std::filesystem::path path;
    Outcome outcome = Outcome::Failed;
    std::filesystem::path output; // the picture written, to be written or found, if any
    std::string product;          // the id of the command the file was taken for
    std::string detail;           // why it was passed over or is incomplete, in English
};

struct RunSummary {
    std::size_t files = 0;        // listed files: the sum of the per-file counts below
    std::size_t pictures = 0;     // complete pictures written
    std::size_t decompressed = 0; // complete images decompressed (decompression commands)
    std::size_t written = 0;      // files that gave a complete picture or image (dry run: would)
    std::size_t incomplete = 0;   // files whose picture or image is known to be incomplete
    std::size_t alreadyDone = 0;  // files whose pictures were all there before: not decoded
    std::size_t passedOver = 0;   // listed files that are no input of the command
    std::size_t failed = 0;       // files (and unreadable folders) that ended in an error
    std::size_t unreadableFolders = 0; // the folders among failed: no listed file
    std::size_t notProduct = 0;        // files the command's recogniser refused: not drawn, kept
    std::size_t notReached = 0;        // listed files a cancelled run did not come to
    std::size_t deleted = 0;           // raw files deleted after their picture ("delete raw data")
    std::size_t kept = 0;              // raw files kept with deletion on, each reported with why
    bool cancelled = false;
    // A run with a script folder: the files left to the script and the script written
    // (empty when the run was cancelled or the command decompresses nothing).
    std::size_t queued = 0;
    std::filesystem::path script;
};

// What a run reports, as events the front ends word themselves. Calls come from worker
// threads, so implementations must be thread-safe (the window forwards them to its own
// thread as queued signals). An exception thrown by an observer is swallowed.
class RunObserver {
  public:
    virtual ~RunObserver() = default;
    virtual void searchStarted() {}
    virtual void searchEnded(std::size_t /*files*/) {}
    virtual void fileStarted(const FileStarted& /*file*/) {}
    virtual void fileEnded(std::size_t /*done*/, std::size_t /*total*/) {}
    virtual void pictureWritten(const std::filesystem::path& /*picture*/,
                                const Bitmap& /*bitmap*/) {}
    virtual void fileProblem(const FileProblem& /*problem*/) {}
    // Once per listed file the run reaches, after its problems.
    virtual void fileDone(const FileOutcome& /*outcome*/) {}
    virtual void runEnded(const RunSummary& /*summary*/) {}
};

struct RunSettings {
    unsigned jobs = 0;                       // worker threads; 0 = one per core
    std::filesystem::path settingsRunScript; // removed by the second passes before searching
    // Decompression commands: where the script that runs pcdcomp is written, and the
    // folder pcdcomp lies in. Empty: the run decompresses in-process.
    std::filesystem::path scriptFolder;
    std::filesystem::path programFolder;
    // Lists what a run would write (Outcome::WouldWrite), writing and deleting nothing.
    bool dryRun = false;
    // Archive runs (output_tree.h, shard.h): pictures and side files below outputDir at
    // each input's place relative to startFolder (empty: beside the inputs); only this
    // process's share of the listed files; the inputs taken as the files themselves.
    std::filesystem::path outputDir;
    std::filesystem::path startFolder;
    Shard shard;
    bool inputsAreFiles = false;
};

// Runs any command over the tree below start: converts, or decompresses. Does not reset
// control. Throws IoError only when a script it must write cannot be written, or when
// the output folder and the start folder lie inside one another.
RunSummary ConvertTree(const Command& command, const std::filesystem::path& start,
                       const RunSettings& settings, RunControl& control, RunObserver& observer);
// The same over several inputs, in their order: a folder's tree, or a file named itself
// (listed, and passed over when its name does not match the command's masks).
RunSummary ConvertTree(const Command& command, const std::vector<std::filesystem::path>& inputs,
                       const RunSettings& settings, RunControl& control, RunObserver& observer);

} // namespace halvorin
