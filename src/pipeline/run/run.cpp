#include "run.h"

#include "bitmap.h"
#include "brightness.h"
#include "decode_file.h"
#include "decompression_pass.h"
#include "deletion_gate.h"
#include "errors.h"
#include "file_access.h"
#include "find_files.h"
#include "folder_names.h"
#include "label_side_file.h"
#include "names.h"
#include "picture_encoder.h"
#include "rawdata.h"
#include "recognise.h"
#include "safe_write.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace halvorin {
namespace fs = std::filesystem;

namespace {

struct Format {
    std::uint8_t code;
    bool RunOptions::*enabled;
};
// Always tried in this order; at most one new picture per file and run.
constexpr std::array<Format, 3> kFormats{{
    {kFormatJpg, &RunOptions::jpg},
    {kFormatGif, &RunOptions::gif},
    {kFormatPng, &RunOptions::png},
}};

// One worker's own buffers; nothing of them is shared.
struct Worker {
    explicit Worker(std::size_t sizeCap) { raw.setSizeCap(sizeCap); }
    RawData raw;
    Bitmap bitmap{800, 800, PixelFormat::Rgb24};
    BrightnessRange range;
    CompanionBuffers companions;
    PictureEncoder encoder;
    RawData head; // the start of each file a recognising run looks at
};

// An observer's exception must not end a worker (and with it the program).
template <typename Call> void Notify(Call&& call) noexcept {
    try {
        call();
    } catch (...) {
    }
}

// product: the command a recognising run took the file for, named in the report; null
// for a run of one product, or a file that failed before it was recognised.
FileProblem ProblemOf(const fs::path& input, const std::exception_ptr& error,
                      const Command& command, const Command* product = nullptr) {
    FileProblem p;
    p.path = input;
    if (product) p.product = product->id;
    try {
        std::rethrow_exception(error);
    } catch (const TooLargeError& e) {
        p.problem = Problem::TooLarge;
        p.detail = e.reason();
    } catch (const IoError& e) {
        p.error = e.error();
        const bool other = e.path() != input;
        if (e.direction() == IoDirection::Write)
            p.problem = Problem::CannotWrite;
        else if (other && e.error() == ENOENT)
            p.problem = Problem::MissingCompanion;
        else
            p.problem = Problem::CannotRead;
        p.detail = other ? e.path().filename().string() + ": " + e.reason() : e.reason();
    } catch (const DecodeError& e) {
        p.problem = command.decompress ? Problem::DecompressionFailed : Problem::NoImage;
        p.detail = e.reason();
    } catch (const LabelValueError& e) {
        p.problem = command.decompress ? Problem::DecompressionFailed : Problem::NoImage;
        p.detail = e.what();
    } catch (const std::bad_alloc&) {
        p.detail = "not enough memory";
    } catch (const std::exception& e) {
        p.detail = e.what();
    } catch (...) {
        p.detail = "unknown error";
    }
    return p;
}

class TreeRun {
  public:
    TreeRun(const Command& command, std::vector<fs::path> files, bool deferDecompression,
            RunControl& control, RunObserver& observer)
        : command_(command), files_(std::move(files)), defer_(deferDecompression),
          queued_(files_.size()), control_(control), observer_(observer) {}

    void run(unsigned jobs) {
        jobs = std::clamp<unsigned>(jobs, 1,
                                    static_cast<unsigned>(std::max<std::size_t>(files_.size(), 1)));
        threadsAlive_ = jobs;
        std::vector<std::thread> threads;
        for (unsigned i = 1; i < jobs; ++i) threads.emplace_back([this] { work(); });
        work();
        for (std::thread& t : threads) t.join();
    }

    void addTo(RunSummary& s) const {
        s.files = files_.size();
        s.pictures = pictures_;
        s.decompressed = decompressed_;
        s.incomplete = incomplete_;
        s.failed += failed_;
        s.notProduct = notProduct_;
        s.deleted = deleted_;
        s.kept = kept_;
    }

    // The files left to a script, in list order.
    std::vector<fs::path> queued() const {
        std::vector<fs::path> files;
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (queued_[i]) files.push_back(files_[i]);
        return files;
    }

  private:
    void work() noexcept {
        std::unique_ptr<Worker> worker;
        try {
            worker = std::make_unique<Worker>(command_.maxInputSize);
        } catch (...) {
            // Without its buffers this thread cannot convert; the other workers go on.
            return failRemaining(std::current_exception());
        }
        for (;;) {
            if (!control_.waitWhilePaused()) return;
            const std::size_t index = next_++;
            if (index >= files_.size()) return;
            convertOne(*worker, index);
            Notify([&] { observer_.fileEnded(++done_, files_.size()); });
        }
    }

    // When no worker could be set up, the files still get an answer.
    void failRemaining(const std::exception_ptr& error) noexcept {
        if (threadsAlive_.fetch_sub(1) != 1) return;
        for (std::size_t index = next_++; index < files_.size(); index = next_++)
            fail(ProblemOf(files_[index], error, command_));
    }

    void convertOne(Worker& worker, std::size_t index) noexcept {
        const fs::path& input = files_[index];
        const Command* product = &command_;
        try {
            // A recognising run hands each file to the command whose product it is, and
            // from here on the file is handled exactly as that command handles it.
            // Recognition asks the product's name filter itself.
            std::optional<Specificity> score;
            if (command_.choose) {
                const Recognised recognised = command_.choose(input, worker.head, disk_);
                product = recognised.product;
                if (!product) return; // no product of ours: passed over silently
                score = recognised.score;
            } else if (command_.nameFilter && !command_.nameFilter(input)) {
                return;
            }
            Notify([&] { observer_.fileStarted({input, index + 1, files_.size()}); });
            worker.raw.setSizeCap(product->maxInputSize);
            if (!product->decompress)
                writePictures(worker, *product, input, control_.options(), score);
            else if (decompressOne(worker, *product, index) && command_.choose)
                convertDecompressed(worker, *product, input);
        } catch (const Cancelled&) {
            // Dropped unfinished; the run ends as cancelled.
        } catch (...) {
            fail(ProblemOf(input, std::current_exception(), *product, recognised(product)));
        }
    }

    // The command a recognising run took a file for; null in a run of one command.
    const Command* recognised(const Command* product) const {
        return command_.choose && product != &command_ ? product : nullptr;
    }

    // A recognising run does not stop at the decompressed image, as the first pass does:
    // it converts it at once, as the second pass would, so that one run gives the pictures.
    void convertDecompressed(Worker& worker, const Command& pass, const fs::path& input) {
        const fs::path image = ReplaceExtension(input, pass.decompressesTo);
        recordName(image);
        const Command* product = nullptr;
        try {
            const Recognised recognised = command_.choose(image, worker.head, disk_);
            product = recognised.product;
            if (!product || product->decompress) return;
            worker.raw.setSizeCap(product->maxInputSize);
            writePictures(worker, *product, image, control_.options(), recognised.score);
        } catch (const Cancelled&) {
            // Dropped unfinished, as in convertOne.
        } catch (...) {
            fail(ProblemOf(image, std::current_exception(), product ? *product : pass,
                           product ? product : &pass));
        }
    }

    // Not drawn: what the command makes of another product's file is no picture of it.
    void refuse(const Command& command, const fs::path& input) {
        ++notProduct_;
        Notify([&] {
            observer_.fileProblem({input, Problem::NotThisProduct, 0,
                                   "not a file of this product; kept", productId(command)});
        });
    }

    void reportKept(const Command& command, const fs::path& input, std::string why) {
        ++kept_;
        Notify([&] {
            observer_.fileProblem(
                {input, Problem::Kept, 0, "kept: " + std::move(why), productId(command)});
        });
    }

    void fail(const FileProblem& problem) noexcept {
        ++failed_;
        Notify([&] { observer_.fileProblem(problem); });
    }

    DecodeContext contextFor(Worker& worker, const fs::path& base, const RunOptions& options,
                             std::uint8_t format) {
        DecodeContext context{worker.raw, worker.bitmap, worker.range, options.stretch, base};
        context.companions = &worker.companions;
        context.files = &disk_;
        context.cancel = &control_.cancelFlag();
        // The mode belongs to the stretch: with the stretch off every range is min..max.
        context.stretchMode = options.stretch ? options.stretchMode : StretchMode::MinMax;
        // Each format decodes afresh, so only a PNG's decode keeps the samples.
        context.keepWords = options.png16 && format == kFormatPng;
        return context;
    }

    // At most one new picture per file and run: the first format that is on and whose
    // picture does not exist yet.
    // score: how specifically a recognising run took the file for the product; a run of
    // one command asks the product's recogniser before the first decode.
    void writePictures(Worker& worker, const Command& command, const fs::path& input,
                       const RunOptions& options, std::optional<Specificity> score) {
        const fs::path base = command.outputBase ? command.outputBase(input) : input;
        for (const Format& format : kFormats) {
            if (!(options.*format.enabled)) continue;
            const auto ext = FormatExtension(format.code);
            if (command.skipPathsContainingExtension &&
                input.string().find(ext) != std::string::npos)
                continue;
            // A command's own output base is used whole: a dot in it is not an extension.
            const fs::path picture = command.outputBase ? fs::path(base.string() + std::string(ext))
                                                        : ReplaceExtension(input, ext);
            if (nameExists(picture)) continue;
            if (!score) {
                score = RecogniseAs(command, input, worker.head, disk_);
                // A file larger than the product can be is refused as such, whatever its head.
                const auto& read = worker.head.identity();
                if (read && read->size > command.maxInputSize)
                    throw TooLargeError(input, read->size, command.maxInputSize);
                if (*score == kNotThis && command.recognise) return refuse(command, input);
            }
            const DecodeResult decoded = decode(worker, command, input, base, options, format.code);
            // Judged before the picture is saved, so that only a picture that may lead to
            // a deletion costs a flush; the file itself is judged again right before.
            std::optional<std::string> keep;
            if (options.deleteRaw) keep = WhyKeepDecode(decoded, *score);
            const bool deleting = options.deleteRaw && !keep;
            if (!save(worker, command, picture, format.code, deleting)) return;
            if (deleting) SyncFolder(picture.parent_path());
            report(command, input, picture, worker.bitmap, decoded.complete);
            // Only now, with a complete picture and its folder on disk.
            if (deleting)
                deleteRaw(command, input, decoded);
            else if (options.deleteRaw)
                reportKept(command, input, *keep);
            return;
        }
    }

    // False when the picture appeared since the run looked: someone else has made it,
    // so this file counts as done (and nothing is deleted on the strength of theirs).
    bool save(Worker& worker, const Command& command, const fs::path& picture, std::uint8_t code,
              bool flush) {
        try {
            SavePicture(worker.encoder, worker.bitmap, picture, code, command.gifReduction,
                        flush ? Flush::Yes : Flush::No);
        } catch (const IoError& e) {
            if (e.error() != EEXIST || e.path() != picture) throw;
            recordName(picture);
            return false;
        }
        recordName(picture);
        return true;
    }

    void report(const Command& command, const fs::path& input, const fs::path& picture,
                const Bitmap& bitmap, bool complete) {
        if (complete)
            ++pictures_;
        else
            reportIncomplete(command, input,
                             "the image ends early; the picture shows what there is");
        Notify([&] { observer_.pictureWritten(picture, bitmap); });
    }

    // Not a failed file: the picture is still written. Named once, like a failure.
    void reportSideFile(const Command& command, const IoError& error) {
        Notify([&] {
            observer_.fileProblem({error.path(), Problem::CannotWrite, error.error(),
                                   error.reason(), productId(command)});
        });
    }

    void reportIncomplete(const Command& command, const fs::path& input, std::string detail) {
        ++incomplete_;
        Notify([&] {
            observer_.fileProblem(
                {input, Problem::Incomplete, 0, std::move(detail), productId(command)});
        });
    }

    // What a recognising run names in its reports: the command it took the file for.
    std::string productId(const Command& command) const {
        return recognised(&command) ? command.id : std::string();
    }

    DecodeResult decode(Worker& worker, const Command& command, const fs::path& input,
                        const fs::path& base, const RunOptions& options, std::uint8_t format) {
        DecodeContext context = contextFor(worker, base, options, format);
        DecodeResult result = DecodeFile(command, input, context);
        if (result.sideFileError) reportSideFile(command, *result.sideFileError);
        return result;
    }

    // Side files first (even for a file decompressed already), then the decompression
    // itself, or a place in the script. True when this call wrote the decompressed image.
    bool decompressOne(Worker& worker, const Command& command, std::size_t index) {
        const fs::path& input = files_[index];
        DecodeContext context = contextFor(worker, input, RunOptions{}, kFormatBmp);
        if (command.writeSideFiles && !nameExists(LabelPath(input))) {
            command.writeSideFiles(input, context);
            recordName(LabelPath(input));
        }
        for (const std::string& ext : command.doneWhenExists)
            if (nameExists(ReplaceExtension(input, ext))) return false;
        if (defer_) {
            queued_[index] = true;
            return false;
        }
        const DecodeResult result = command.decompress(input, context);
        if (result.rows == 0 && result.complete) return false; // its output appeared meanwhile
        if (result.complete)
            ++decompressed_;
        else
            reportIncomplete(command, input,
                             "the compressed file is cut off after line " +
                                 std::to_string(result.rows) +
                                 "; only the lines before the cut were written");
        return true;
    }

    // Existence tests read each folder's names once, not once per missing picture.
    bool nameExists(const fs::path& path) {
        std::lock_guard lock(namesMutex_);
        return names_.contains(path);
    }
    void recordName(const fs::path& path) {
        std::lock_guard lock(namesMutex_);
        names_.add(path);
    }
    void forgetName(const fs::path& path) {
        std::lock_guard lock(namesMutex_);
        names_.remove(path);
    }
    std::size_t spellings(const fs::path& path) {
        std::lock_guard lock(namesMutex_);
        return names_.spellings(path);
    }

    // Every file that goes with the input passes the gate, or none of them goes.
    void deleteRaw(const Command& command, const fs::path& input, const DecodeResult& decoded) {
        std::vector<fs::path> doomed{input};
        for (const std::string& ext : command.alsoDelete)
            if (const auto companion = disk_.find(ReplaceExtension(input, ext)))
                doomed.push_back(*companion);
        for (const fs::path& file : doomed) {
            if (auto why = WhyKeepFile(decoded, file, spellings(file)))
                return reportKept(command, input, std::move(*why));
        }
        for (const fs::path& file : doomed) {
            if (::unlink(file.c_str()) != 0)
                return reportKept(command, input,
                                  file.filename().string() + ": " + SystemReason(errno));
            forgetName(file);
        }
        ++deleted_;
    }

    const Command& command_;
    const std::vector<fs::path> files_;
    const bool defer_;
    std::vector<char> queued_; // one flag per file; each written by one worker only
    RunControl& control_;
    RunObserver& observer_;
    std::mutex namesMutex_;
    FolderNames names_{true};
    DiskFiles disk_{names_}; // what every decode of this run reads and writes through
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> done_{0};
    std::atomic<unsigned> threadsAlive_{0};
    std::atomic<std::size_t> pictures_{0};
    std::atomic<std::size_t> decompressed_{0};
    std::atomic<std::size_t> incomplete_{0};
    std::atomic<std::size_t> failed_{0};
    std::atomic<std::size_t> notProduct_{0};
    std::atomic<std::size_t> deleted_{0};
    std::atomic<std::size_t> kept_{0};
};

unsigned DefaultJobs() {
    return std::max(1u, std::thread::hardware_concurrency());
}

std::vector<fs::path> Search(const Command& command, const fs::path& start, RunControl& control,
                             RunObserver& observer, RunSummary& summary) {
    std::vector<fs::path> files;
    SearchHooks hooks;
    hooks.stop = [&] { return control.cancelled(); };
    hooks.unreadable = [&](const fs::path& folder, int error) {
        ++summary.failed;
        Notify([&] {
            observer.fileProblem(
                {folder, Problem::FolderUnreadable, error, SystemReason(error), {}});
        });
    };
    if (!command.choose) {
        FindFiles(start, command.masks, files, hooks);
        return files;
    }
    // Every file once, in tree order, however many products' masks its name matches.
    FindFiles(start, {std::string("*")}, files, hooks);
    std::erase_if(files, [&](const fs::path& file) {
        const std::string name = file.filename().string();
        return std::none_of(command.masks.begin(), command.masks.end(),
                            [&](const std::string& mask) { return MatchesMask(name, mask); });
    });
    return files;
}

} // namespace

RunSummary ConvertTree(const Command& command, const fs::path& start, const RunSettings& settings,
                       RunControl& control, RunObserver& observer) {
    RunSummary summary;
    if (command.deletesRunScript && !settings.settingsRunScript.empty()) {
        std::error_code ec;
        fs::remove(settings.settingsRunScript, ec);
    }
    Notify([&] { observer.searchStarted(); });
    std::vector<fs::path> files = Search(command, start, control, observer, summary);
    Notify([&] { observer.searchEnded(files.size()); });

    const bool defer = command.decompress && !settings.scriptFolder.empty();
    if (!control.cancelled()) {
        TreeRun run(command, std::move(files), defer, control, observer);
        const unsigned jobs = settings.jobs != 0 ? settings.jobs : DefaultJobs();
        run.run(jobs);
        run.addTo(summary);
        summary.cancelled = control.cancelled();
        if (defer && !summary.cancelled) {
            const std::vector<fs::path> queued = run.queued();
            summary.queued = queued.size();
            summary.script = WriteDecompressionScript(settings.scriptFolder, settings.programFolder,
                                                      summary.files, queued);
        }
    } else {
        summary.files = files.size();
        summary.cancelled = true;
    }
    Notify([&] { observer.runEnded(summary); });
    return summary;
}

} // namespace halvorin
