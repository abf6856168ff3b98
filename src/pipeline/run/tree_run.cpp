#include "tree_run.h"

#include "errors.h"
#include "find_files.h"
#include "incomplete_marker.h"
#include "kept_files.h"
#include "label_side_file.h"
#include "names.h"
#include "recognise.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace halvorin {
namespace fs = std::filesystem;

namespace {

// What a file that went through two steps (decompressed, then converted) ended in: the
// worse of the two, so that a cut-off image is not hidden by the picture drawn from it.
// A second step that found nothing to do leaves the first step's outcome.
Outcome Worse(Outcome first, Outcome then) {
    if (then == Outcome::Failed || first == Outcome::Failed) return Outcome::Failed;
    if (then == Outcome::Incomplete || first == Outcome::Incomplete) return Outcome::Incomplete;
    return then == Outcome::PassedOver ? first : then;
}

// A file the user listed must be there: a missing one is a failure, not "no product".
void RequireFile(const fs::path& input) {
    struct stat st {};
    if (::stat(input.c_str(), &st) != 0) throw IoError(input, errno);
    if (S_ISDIR(st.st_mode)) throw IoError(input, EISDIR);
}

// A worker reads and writes one file through other files than the run's, until the
// file is done with.
class WorkerFiles {
  public:
    WorkerFiles(Worker& worker, FileAccess& files) : worker_(worker) { worker_.files = &files; }
    ~WorkerFiles() { worker_.files = nullptr; }
    WorkerFiles(const WorkerFiles&) = delete;
    WorkerFiles& operator=(const WorkerFiles&) = delete;

  private:
    Worker& worker_;
};

bool MatchesAnyMask(const Command& command, const fs::path& input) {
    const std::string name = input.filename().string();
    return std::any_of(command.masks.begin(), command.masks.end(),
                       [&](const std::string& mask) { return MatchesMask(name, mask); });
}

} // namespace

TreeRun::TreeRun(const Command& command, std::vector<fs::path> files, const RunSettings& settings,
                 RunControl& control, RunObserver& observer)
    : command_(command), files_(std::move(files)),
      defer_(command.decompress && !settings.scriptFolder.empty()), dryRun_(settings.dryRun),
      listed_(settings.inputsAreFiles),
      output_(settings.outputDir.empty() ? OutputTree()
                                         : OutputTree(settings.startFolder, settings.outputDir)),
      queued_(files_.size()), control_(control), observer_(observer) {}

void TreeRun::run(unsigned jobs) {
    jobs = std::clamp<unsigned>(jobs, 1,
                                static_cast<unsigned>(std::max<std::size_t>(files_.size(), 1)));
    threadsAlive_ = jobs;
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < jobs; ++i) threads.emplace_back([this] { work(); });
    work();
    for (std::thread& t : threads) t.join();
}

void TreeRun::addTo(RunSummary& s) const {
    const auto count = [&](Outcome o) { return outcomes_[static_cast<std::size_t>(o)].load(); };
    s.files = files_.size();
    s.pictures = pictures_;
    s.decompressed = decompressed_;
    s.written = count(Outcome::Written) + count(Outcome::WouldWrite);
    s.incomplete = count(Outcome::Incomplete);
    s.alreadyDone = count(Outcome::AlreadyDone);
    s.passedOver = count(Outcome::PassedOver);
    s.failed += count(Outcome::Failed);
    s.notProduct = count(Outcome::NotProduct);
    s.deleted = deleted_;
    s.kept = kept_;
    std::size_t settled = 0;
    for (const auto& n : outcomes_) settled += n.load();
    s.notReached = files_.size() - std::min(settled, files_.size());
}

std::vector<fs::path> TreeRun::queued() const {
    std::vector<fs::path> files;
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (queued_[i]) files.push_back(files_[i]);
    return files;
}

void TreeRun::work() noexcept {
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
void TreeRun::failRemaining(const std::exception_ptr& error) noexcept {
    if (threadsAlive_.fetch_sub(1) != 1) return;
    for (std::size_t index = next_++; index < files_.size(); index = next_++) {
        fail(ProblemOf(files_[index], error, command_));
        settle({files_[index], Outcome::Failed, {}, {}, {}});
    }
}

void TreeRun::convertOne(Worker& worker, std::size_t index) noexcept {
    const fs::path& input = files_[index];
    FileOutcome outcome{input, Outcome::PassedOver, {}, {}, {}};
    const Command* product = &command_;
    try {
        std::optional<Specificity> score;
        if (listed_) RequireFile(input);
        if (!chooseProduct(worker, input, outcome, product, score)) return settle(outcome);
        Notify([&] { observer_.fileStarted({input, index + 1, files_.size()}); });
        worker.raw.setSizeCap(product->maxInputSize);
        if (!product->decompress)
            writePictures(worker, *product, input, control_.options(), score, outcome);
        else if (command_.choose && !dryRun_)
            decompressAndConvert(worker, *product, index, outcome);
        else
            decompressOne(worker, *product, index, outcome);
    } catch (const Cancelled&) {
        return; // dropped unfinished; the run ends as cancelled and counts it not reached
    } catch (const NotAnImage& e) {
        outcome.outcome = Outcome::PassedOver;
        outcome.detail = e.reason();
    } catch (...) {
        fail(ProblemOf(input, std::current_exception(), *product, recognised(product)));
        outcome.outcome = Outcome::Failed;
    }
    settle(outcome);
}

// A recognising run hands each file to the command whose product it is, and from here on
// the file is handled exactly as that command handles it. False: passed over, and why.
bool TreeRun::chooseProduct(Worker& worker, const fs::path& input, FileOutcome& outcome,
                            const Command*& product, std::optional<Specificity>& score) {
    // Only a file named on the command line can fail this: a search lists by the masks.
    if (!MatchesAnyMask(command_, input) ||
        (command_.choose && command_.extensionFilter && !command_.extensionFilter(input))) {
        outcome.detail = "its name matches none of the command's file names";
        return false;
    }
    if (command_.choose) {
        // The content decides: the products' name filters are their menu commands'.
        const Recognised recognised = command_.choose(input, worker.head, disk_);
        product = recognised.product;
        if (!product) {
            outcome.detail = "no product recognises it (or it belongs to another file)";
            return false;
        }
        score = recognised.score;
    } else if (command_.nameFilter && !command_.nameFilter(input, disk_)) {
        outcome.detail = "its name is not one of the product's (name filter)";
        return false;
    } else if (command_.passesOverStrangers && command_.ownsCompanion &&
               command_.ownsCompanion(input, disk_)) {
        outcome.detail = "it is the data file of a label beside it";
        return false;
    }
    outcome.product = product->id;
    return true;
}

// A recognising run does not stop at the decompressed image, as the first pass does: it
// converts it at once, as the second pass would, so that one run gives the pictures. The
// image is kept as it is written and converted from memory: the second pass's proof
// holds for it as for the file read back (kept_files.h), without reading it.
void TreeRun::decompressAndConvert(Worker& worker, const Command& pass, std::size_t index,
                                   FileOutcome& outcome) {
    const fs::path& input = files_[index];
    KeptFiles kept(disk_, output_.place(ReplaceExtension(input, pass.decompressesTo)));
    MirroredFiles placed(kept, output_);
    const WorkerFiles scope(worker, placed);
    if (decompressOne(worker, pass, index, outcome))
        convertDecompressed(worker, pass, input, outcome);
}

void TreeRun::convertDecompressed(Worker& worker, const Command& pass, const fs::path& input,
                                  FileOutcome& outcome) {
    const fs::path image = output_.place(ReplaceExtension(input, pass.decompressesTo));
    recordName(image);
    const Command* product = nullptr;
    FileOutcome converted{image, Outcome::PassedOver, {}, {}, {}};
    try {
        FileAccess& files = worker.files ? *worker.files : disk_;
        const Recognised recognised = command_.choose(image, worker.head, files);
        product = recognised.product;
        if (!product || product->decompress) return;
        worker.raw.setSizeCap(product->maxInputSize);
        writePictures(worker, *product, image, control_.options(), recognised.score, converted);
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        fail(ProblemOf(image, std::current_exception(), product ? *product : pass,
                       product ? product : &pass));
        converted.outcome = Outcome::Failed;
    }
    outcome.outcome = Worse(outcome.outcome, converted.outcome);
    if (!converted.output.empty()) outcome.output = converted.output;
    if (outcome.detail.empty()) outcome.detail = converted.detail;
}

// Side files first (even for a file decompressed already), then the decompression
// itself, or a place in the script. True when this call wrote the decompressed image.
bool TreeRun::decompressOne(Worker& worker, const Command& command, std::size_t index,
                            FileOutcome& outcome) {
    const fs::path& input = files_[index];
    DecodeContext context = contextFor(worker, input, RunOptions{}, kFormatBmp);
    if (command.writeSideFiles && !dryRun_ && !nameExists(output_.place(LabelPath(input)))) {
        command.writeSideFiles(input, context);
        recordName(output_.place(LabelPath(input)));
    }
    for (const std::string& ext : command.doneWhenExists) {
        const fs::path done = output_.place(ReplaceExtension(input, ext));
        if (!nameExists(done)) continue;
        outcome.output = done;
        outcome.outcome = Outcome::AlreadyDone;
        if (nameExists(MarkerPath(done))) {
            outcome.outcome = Outcome::Incomplete;
            outcome.detail = done.filename().string() + " is incomplete (an earlier run's)";
            reportIncomplete(command, input, outcome.detail + "; not decompressed again");
        }
        return false;
    }
    // What the decompression leaves; the first of doneWhenExists where a command names no other.
    const std::string& to = !command.decompressesTo.empty() || command.doneWhenExists.empty()
                                ? command.decompressesTo
                                : command.doneWhenExists.front();
    const fs::path image = to.empty() ? fs::path() : output_.place(ReplaceExtension(input, to));
    outcome.output = image;
    if (dryRun_) {
        outcome.outcome = Outcome::WouldWrite;
        return true;
    }
    if (defer_) {
        queued_[index] = true;
        outcome.outcome = Outcome::Queued;
        return false;
    }
    const DecodeResult result = command.decompress(input, context);
    if (result.rows == 0 && result.complete) { // its output appeared meanwhile
        outcome.outcome = Outcome::AlreadyDone;
        return false;
    }
    if (result.complete) {
        ++decompressed_;
        outcome.outcome = Outcome::Written;
        return true;
    }
    outcome.outcome = Outcome::Incomplete;
    outcome.detail = "the compressed file is cut off after line " + std::to_string(result.rows) +
                     "; only the lines before the cut were written";
    if (!image.empty()) {
        WriteMarker(image, outcome.detail);
        recordName(MarkerPath(image));
    }
    reportIncomplete(command, input, outcome.detail);
    return true;
}

void TreeRun::settle(const FileOutcome& outcome) noexcept {
    ++outcomes_[static_cast<std::size_t>(outcome.outcome)];
    Notify([&] { observer_.fileDone(outcome); });
}

// The command a recognising run took a file for; null in a run of one command.
const Command* TreeRun::recognised(const Command* product) const {
    return command_.choose && product != &command_ ? product : nullptr;
}

// What a recognising run names in its reports: the command it took the file for.
std::string TreeRun::productId(const Command& command) const {
    return recognised(&command) ? command.id : std::string();
}

// Not drawn: what the command makes of another product's file is no picture of it.
void TreeRun::refuse(const Command& command, const fs::path& input, FileOutcome& outcome) {
    outcome.outcome = Outcome::NotProduct;
    Notify([&] {
        observer_.fileProblem({input, Problem::NotThisProduct, 0,
                               "not a file of this product; kept", productId(command)});
    });
}

void TreeRun::reportKept(const Command& command, const fs::path& input, std::string why) {
    ++kept_;
    Notify([&] {
        observer_.fileProblem(
            {input, Problem::Kept, 0, "kept: " + std::move(why), productId(command)});
    });
}

void TreeRun::reportIncomplete(const Command& command, const fs::path& input, std::string detail) {
    Notify([&] {
        observer_.fileProblem(
            {input, Problem::Incomplete, 0, std::move(detail), productId(command)});
    });
}

// Not a failed file: the picture is still written. Named once, like a failure.
void TreeRun::reportSideFile(const Command& command, const IoError& error) {
    Notify([&] {
        observer_.fileProblem({error.path(), Problem::CannotWrite, error.error(), error.reason(),
                               productId(command)});
    });
}

void TreeRun::fail(const FileProblem& problem) noexcept {
    Notify([&] { observer_.fileProblem(problem); });
}

bool TreeRun::nameExists(const fs::path& path) {
    std::lock_guard lock(namesMutex_);
    return names_.contains(path);
}
void TreeRun::recordName(const fs::path& path) {
    std::lock_guard lock(namesMutex_);
    names_.add(path);
}
void TreeRun::forgetName(const fs::path& path) {
    std::lock_guard lock(namesMutex_);
    names_.remove(path);
}
std::size_t TreeRun::spellings(const fs::path& path) {
    std::lock_guard lock(namesMutex_);
    return names_.spellings(path);
}

} // namespace halvorin
