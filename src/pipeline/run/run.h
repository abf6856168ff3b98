#pragma once

#include "command.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>

namespace halvorin {

class Bitmap;

// The settings menu's options as a run reads them; a change applies to the next file.
struct RunOptions {
    bool jpg = false;
    bool gif = false;
    bool png = true;
    bool deleteRaw = false; // "Rohdaten löschen"
    bool stretch = false;   // "Helligkeit strecken"
};

// Shared between the front end and the workers: pause, cancel and the live options.
class RunControl {
  public:
    void setPaused(bool paused);
    bool paused() const { return paused_.load(); }
    void cancel();
    bool cancelled() const { return closing_.load(); }
    void reset(); // a new run forgets an earlier cancel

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
    Other,
};

struct FileProblem {
    std::filesystem::path path;
    Problem problem = Problem::Other;
    int error = 0;      // errno where the system gave one, else 0
    std::string detail; // the reason in English, without the path
};

// What a run reports. Calls come from worker threads, so implementations must be
// thread-safe (the window forwards them to its own thread as queued signals).
class RunObserver {
  public:
    virtual ~RunObserver() = default;
    virtual void caption(const std::string& /*text*/) {}
    virtual void progress(std::size_t /*done*/, std::size_t /*total*/) {}
    virtual void pictureWritten(const std::filesystem::path& /*picture*/,
                                const Bitmap& /*bitmap*/) {}
    virtual void fileFailed(const std::filesystem::path& /*file*/, const std::string& /*reason*/) {}
    virtual void fileProblem(const FileProblem& /*problem*/) {}
};

struct RunSettings {
    unsigned jobs = 0;                       // worker threads; 0 = one per core
    std::filesystem::path settingsRunScript; // removed by the second passes before searching
};

struct RunSummary {
    std::size_t files = 0;      // listed files
    std::size_t pictures = 0;   // pictures written
    std::size_t incomplete = 0; // pictures written from an image that ended early
    std::size_t failed = 0;     // files that ended in an error
    bool cancelled = false;
};

// The conversion run of one command over the tree below start.
RunSummary ConvertTree(const Command& command, const std::filesystem::path& start,
                       const RunSettings& settings, RunControl& control, RunObserver& observer);

// Captions of the run.
inline constexpr const char* kCaptionDone = "Konvertierung beendet.";
inline constexpr const char* kCaptionCancelled = "Konvertierung abgebrochen";

} // namespace halvorin
