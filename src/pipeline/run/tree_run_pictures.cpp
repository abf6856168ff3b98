// The pictures of one file: which the settings ask for, the one this run makes, and
// whether the raw file may go after it.
#include "decode_file.h"
#include "errors.h"
#include "incomplete_marker.h"
#include "names.h"
#include "recognise.h"
#include "safe_write.h"
#include "tree_run.h"

#include <algorithm>
#include <cerrno>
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

constexpr const char* kEndsEarly = "the image ends early; the picture shows what there is";

std::vector<WantedPicture> Wanted(const std::vector<PlannedPicture>& planned) {
    std::vector<WantedPicture> wanted;
    for (const PlannedPicture& p : planned) wanted.push_back(p.wanted);
    return wanted;
}

const PlannedPicture* FirstIncomplete(const std::vector<PlannedPicture>& planned) {
    const auto it = std::find_if(planned.begin(), planned.end(), [](const PlannedPicture& p) {
        return p.wanted.state == PictureState::Incomplete;
    });
    return it == planned.end() ? nullptr : &*it;
}

} // namespace

// The pictures the switched-on formats ask for, as they stand beside the file now.
std::vector<PlannedPicture> TreeRun::plan(const Command& command, const fs::path& input,
                                          const RunOptions& options) {
    const fs::path base = output_.place(command.outputBase ? command.outputBase(input) : input);
    std::vector<PlannedPicture> planned;
    for (const Format& format : kFormats) {
        if (!(options.*format.enabled)) continue;
        const auto ext = FormatExtension(format.code);
        if (command.skipPathsContainingExtension && input.string().find(ext) != std::string::npos)
            continue;
        // A command's own output base is used whole: a dot in it is not an extension.
        const fs::path picture = command.outputBase ? fs::path(base.string() + std::string(ext))
                                                    : ReplaceExtension(base, ext);
        PictureState state = PictureState::Missing;
        if (nameExists(picture))
            state =
                nameExists(MarkerPath(picture)) ? PictureState::Incomplete : PictureState::Complete;
        planned.push_back({{picture, state}, format.code});
    }
    return planned;
}

// At most one new picture per file and run: the first format that is on and whose
// picture does not exist yet (a yes/no decoder may pass a format on to the next).
// score: how specifically a recognising run took the file for the product; a run of
// one command asks the product's recogniser before the first decode.
void TreeRun::writePictures(Worker& worker, const Command& command, const fs::path& input,
                            const RunOptions& options, std::optional<Specificity> score,
                            FileOutcome& outcome) {
    std::vector<PlannedPicture> planned = plan(command, input, options);
    if (planned.empty()) {
        outcome.outcome = Outcome::PassedOver;
        outcome.detail = "its path holds the extension of every format asked for";
        return;
    }
    bool missing = false;
    for (std::size_t i = 0; i < planned.size(); ++i) {
        if (planned[i].wanted.state != PictureState::Missing) continue;
        missing = true;
        if (!score) {
            score = RecogniseAs(command, input, worker.head, worker.files ? *worker.files : disk_);
            // A file larger than the product can be is refused as such, whatever its head.
            const auto& read = worker.head.identity();
            if (read && read->size > command.maxInputSize)
                throw TooLargeError(input, read->size, command.maxInputSize);
            // A command that passes strangers over lets its decoder say why the file
            // holds no image (NotAnImage): a table, no label, a label copy.
            if (*score == kNotThis && command.recognise && !command.passesOverStrangers)
                return refuse(command, input, outcome);
        }
        if (dryRun_) {
            outcome.outcome = Outcome::WouldWrite;
            outcome.output = planned[i].wanted.path;
            return;
        }
        if (convertInto(worker, command, input, options, *score, planned, i, outcome)) return;
    }
    if (missing) {
        outcome.outcome = Outcome::PassedOver;
        outcome.detail = "there is nothing to draw from it";
        return;
    }
    settleDone(command, input, planned, outcome);
}

// Every picture asked for is there: not read again, but one known to be incomplete is
// named again, as the run that made it named it.
void TreeRun::settleDone(const Command& command, const fs::path& input,
                         const std::vector<PlannedPicture>& planned, FileOutcome& outcome) {
    outcome.output = planned.front().wanted.path;
    outcome.outcome = Outcome::AlreadyDone;
    if (const PlannedPicture* marked = FirstIncomplete(planned)) {
        outcome.output = marked->wanted.path;
        outcome.outcome = Outcome::Incomplete;
        outcome.detail = marked->wanted.path.filename().string() +
                         " is incomplete (an earlier run's); not converted again";
        reportIncomplete(command, input, outcome.detail);
    }
}

// Makes the picture planned[target]; false when the decoder had nothing to write.
bool TreeRun::convertInto(Worker& worker, const Command& command, const fs::path& input,
                          const RunOptions& options, Specificity score,
                          std::vector<PlannedPicture>& planned, std::size_t target,
                          FileOutcome& outcome) {
    const fs::path base = output_.place(command.outputBase ? command.outputBase(input) : input);
    WantedPicture& picture = planned[target].wanted;
    std::optional<DecodeResult> decoded =
        decode(worker, command, input, base, options, planned[target].format);
    if (!decoded) return false;
    // An image an earlier step knew to be cut off (a decompressed image) stays so.
    if (nameExists(MarkerPath(input))) decoded->complete = false;
    picture.state = decoded->complete ? PictureState::Complete : PictureState::Incomplete;
    // Judged before the picture is saved, so that only a picture that may lead to a
    // deletion costs a flush; the file itself is judged again right before.
    std::optional<std::string> keep;
    if (options.deleteRaw) {
        keep = WhyKeepDecode(*decoded, score);
        if (!keep) keep = WhyKeepPictures(Wanted(planned));
    }
    const bool deleting = options.deleteRaw && !keep;
    outcome.output = picture.path;
    if (!save(worker, worker.bitmap, command, picture.path, planned[target].format, deleting,
              decoded->complete)) {
        // Someone else made it meanwhile: done, and nothing is deleted on theirs.
        outcome.outcome = Outcome::AlreadyDone;
        return true;
    }
    if (deleting) SyncFolder(picture.path.parent_path());
    if (decoded->complete) ++pictures_;
    Notify([&] { observer_.pictureWritten(picture.path, worker.bitmap); });
    saveFurther(worker, command, picture.path, planned[target].format, decoded->further);
    outcome.outcome = Outcome::Written;
    if (const PlannedPicture* marked = FirstIncomplete(planned)) {
        outcome.outcome = Outcome::Incomplete;
        outcome.detail = &marked->wanted == &picture ? std::string(kEndsEarly)
                                                     : marked->wanted.path.filename().string() +
                                                           " is incomplete (an earlier run's)";
        reportIncomplete(command, input, outcome.detail);
    }
    // Only now, with every picture complete and on disk.
    if (deleting)
        deleteRaw(command, input, *decoded, planned, target);
    else if (options.deleteRaw)
        reportKept(command, input, *keep);
    return true;
}

// False when the picture appeared since the run looked. An incomplete picture's marker
// is on disk before the picture takes its name.
bool TreeRun::save(Worker& worker, const Bitmap& bitmap, const Command& command,
                   const fs::path& picture, std::uint8_t code, bool flush, bool complete) {
    output_.makeFolders(picture);
    if (!complete) {
        WriteMarker(picture, kEndsEarly);
        recordName(MarkerPath(picture));
    }
    try {
        SavePicture(worker.encoder, bitmap, picture, code, command.gifReduction,
                    flush ? Flush::Yes : Flush::No);
    } catch (const IoError& e) {
        if (e.error() != EEXIST || e.path() != picture) throw;
        recordName(picture);
        return false;
    }
    recordName(picture);
    // A marker left by a run killed before its picture took the name is stale now.
    if (complete && nameExists(MarkerPath(picture))) {
        RemoveOwnMarker(picture);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(MarkerPath(picture), ec)))
            forgetName(MarkerPath(picture));
    }
    return true;
}

// The file's other images beside its first picture, in the same format; one already
// there is left as it is.
void TreeRun::saveFurther(Worker& worker, const Command& command, const fs::path& first,
                          std::uint8_t code, const std::vector<FurtherPicture>& further) {
    for (const FurtherPicture& more : further) {
        const fs::path path = first.parent_path() / (first.stem().string() + "_" + more.suffix +
                                                     first.extension().string());
        if (nameExists(path)) continue;
        if (!save(worker, *more.bitmap, command, path, code, false, more.complete)) continue;
        if (more.complete) ++pictures_;
        Notify([&] { observer_.pictureWritten(path, *more.bitmap); });
    }
}

DecodeContext TreeRun::contextFor(Worker& worker, const fs::path& base, const RunOptions& options,
                                  std::uint8_t format) {
    DecodeContext context{worker.raw, worker.bitmap, worker.range, options.stretch, base};
    context.companions = &worker.companions;
    context.files = worker.files ? worker.files : &placed_;
    context.cancel = &control_.cancelFlag();
    // The mode belongs to the stretch: with the stretch off every range is min..max.
    context.stretchMode = options.stretch ? options.stretchMode : StretchMode::MinMax;
    // Each format decodes afresh, so only a PNG's decode keeps the samples.
    context.keepWords = options.png16 && format == kFormatPng;
    context.bands = options.bands;
    return context;
}

std::optional<DecodeResult> TreeRun::decode(Worker& worker, const Command& command,
                                            const fs::path& input, const fs::path& base,
                                            const RunOptions& options, std::uint8_t format) {
    DecodeContext context = contextFor(worker, base, options, format);
    DecodeResult result = DecodeFile(command, input, context);
    if (result.sideFileError) reportSideFile(command, *result.sideFileError);
    return result;
}

// Every file that goes with the input passes the gate, or none of them goes. The pictures
// of earlier runs were written unsynced: they reach the disk before anything goes.
void TreeRun::deleteRaw(const Command& command, const fs::path& input, const DecodeResult& decoded,
                        const std::vector<PlannedPicture>& planned, std::size_t target) {
    for (std::size_t i = 0; i < planned.size(); ++i) {
        if (i == target) continue;
        try {
            // The name as it stands in the folder, which may differ in case.
            const fs::path& wanted = planned[i].wanted.path;
            SyncFile(disk_.find(wanted).value_or(wanted));
        } catch (const IoError& e) {
            return reportKept(command, input,
                              e.path().filename().string() + " is not on disk: " + e.reason());
        }
    }
    std::vector<fs::path> doomed{input};
    for (const std::string& ext : command.alsoDelete)
        if (const auto companion = disk_.find(ReplaceExtension(input, ext)))
            doomed.push_back(*companion);
    if (command.deletesFilesRead)
        for (const FileProof& proof : decoded.files)
            if (std::find(doomed.begin(), doomed.end(), proof.path) == doomed.end())
                doomed.push_back(proof.path);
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

} // namespace halvorin
