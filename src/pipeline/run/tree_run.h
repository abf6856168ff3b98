#pragma once

// The run's workers: they take the listed files in turn, convert (or decompress) each and
// settle what became of it. run.cpp searches and hands the list over.

#include "bitmap.h"
#include "brightness.h"
#include "command.h"
#include "deletion_gate.h"
#include "file_access.h"
#include "folder_names.h"
#include "mirrored_files.h"
#include "output_tree.h"
#include "picture_encoder.h"
#include "rawdata.h"
#include "run.h"

#include <array>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

namespace halvorin {

// One worker's own buffers; nothing of them is shared.
struct Worker {
    explicit Worker(std::size_t sizeCap) { raw.setSizeCap(sizeCap); }
    RawData raw;
    Bitmap bitmap{800, 800, PixelFormat::Rgb24};
    BrightnessRange range;
    CompanionBuffers companions;
    PictureEncoder encoder;
    RawData head; // the start of each file a recognising run looks at
    // Where this file is read and written when not through the run's own files (an
    // image kept in memory as it was written); null: the run's.
    FileAccess* files = nullptr;
};

// An observer's exception must not end a worker (and with it the program).
template <typename Call> void Notify(Call&& call) noexcept {
    try {
        call();
    } catch (...) {
    }
}

// The problem an exception thrown for input stands for. product: the command a
// recognising run took the file for, named in the report; null otherwise.
FileProblem ProblemOf(const std::filesystem::path& input, const std::exception_ptr& error,
                      const Command& command, const Command* product = nullptr);

// A picture the settings ask for, with its format.
struct PlannedPicture {
    WantedPicture wanted;
    std::uint8_t format = 0;
};

class TreeRun {
  public:
    TreeRun(const Command& command, std::vector<std::filesystem::path> files,
            const RunSettings& settings, RunControl& control, RunObserver& observer);

    void run(unsigned jobs);
    void addTo(RunSummary& summary) const;
    // The files left to a script, in list order.
    std::vector<std::filesystem::path> queued() const;

  private:
    void work() noexcept;
    void failRemaining(const std::exception_ptr& error) noexcept;
    void convertOne(Worker& worker, std::size_t index) noexcept;
    bool chooseProduct(Worker& worker, const std::filesystem::path& input, FileOutcome& outcome,
                       const Command*& product, std::optional<Specificity>& score);
    void decompressAndConvert(Worker& worker, const Command& pass, std::size_t index,
                              FileOutcome& outcome);
    void convertDecompressed(Worker& worker, const Command& pass,
                             const std::filesystem::path& input, FileOutcome& outcome);
    bool decompressOne(Worker& worker, const Command& command, std::size_t index,
                       FileOutcome& outcome);
    void settle(const FileOutcome& outcome) noexcept;
    const Command* recognised(const Command* product) const;
    std::string productId(const Command& command) const;

    // tree_run_pictures.cpp: the pictures of one file, and the deletion of its raw file.
    void writePictures(Worker& worker, const Command& command, const std::filesystem::path& input,
                       const RunOptions& options, std::optional<Specificity> score,
                       FileOutcome& outcome);
    std::vector<PlannedPicture> plan(const Command& command, const std::filesystem::path& input,
                                     const RunOptions& options);
    void settleDone(const Command& command, const std::filesystem::path& input,
                    const std::vector<PlannedPicture>& planned, FileOutcome& outcome);
    bool convertInto(Worker& worker, const Command& command, const std::filesystem::path& input,
                     const RunOptions& options, Specificity score,
                     std::vector<PlannedPicture>& planned, std::size_t target,
                     FileOutcome& outcome);
    bool save(Worker& worker, const Bitmap& bitmap, const Command& command,
              const std::filesystem::path& picture, std::uint8_t code, bool flush, bool complete);
    void saveFurther(Worker& worker, const Command& command, const std::filesystem::path& first,
                     std::uint8_t code, const std::vector<FurtherPicture>& further);
    std::optional<DecodeResult> decode(Worker& worker, const Command& command,
                                       const std::filesystem::path& input,
                                       const std::filesystem::path& base, const RunOptions& options,
                                       std::uint8_t format);
    DecodeContext contextFor(Worker& worker, const std::filesystem::path& base,
                             const RunOptions& options, std::uint8_t format);
    void deleteRaw(const Command& command, const std::filesystem::path& input,
                   const DecodeResult& decoded, const std::vector<PlannedPicture>& planned,
                   std::size_t target);
    void refuse(const Command& command, const std::filesystem::path& input, FileOutcome& outcome);
    void reportKept(const Command& command, const std::filesystem::path& input, std::string why);
    void reportIncomplete(const Command& command, const std::filesystem::path& input,
                          std::string detail);
    void reportSideFile(const Command& command, const IoError& error);
    void fail(const FileProblem& problem) noexcept;

    // Existence tests read each folder's names once, not once per missing picture.
    bool nameExists(const std::filesystem::path& path);
    void recordName(const std::filesystem::path& path);
    void forgetName(const std::filesystem::path& path);
    std::size_t spellings(const std::filesystem::path& path);

    static constexpr std::size_t kOutcomes = static_cast<std::size_t>(Outcome::Queued) + 1;

    const Command& command_;
    const std::vector<std::filesystem::path> files_;
    const bool defer_;
    const bool dryRun_;
    const bool listed_;        // the files were listed by the user, not found by a search
    const OutputTree output_;  // where pictures and side files go
    std::vector<char> queued_; // one flag per file; each written by one worker only
    RunControl& control_;
    RunObserver& observer_;
    std::mutex namesMutex_;
    FolderNames names_{true};
    DiskFiles disk_{names_};               // what every decode of this run reads and writes through
    MirroredFiles placed_{disk_, output_}; // the same, its side files placed by output_
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> done_{0};
    std::atomic<unsigned> threadsAlive_{0};
    std::atomic<std::size_t> pictures_{0};
    std::atomic<std::size_t> decompressed_{0};
    std::atomic<std::size_t> deleted_{0};
    std::atomic<std::size_t> kept_{0};
    std::array<std::atomic<std::size_t>, kOutcomes> outcomes_{};
};

} // namespace halvorin
