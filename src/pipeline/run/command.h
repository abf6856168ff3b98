#pragma once

#include "brightness.h"
#include "errors.h"
#include "file_access.h"
#include "file_identity.h"
#include "picture.h"
#include "rawdata.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvorin {

class Bitmap;
struct StoredImage;

// Buffers for the files a decoder reads besides the listed one (the colour channels of a
// composite, a detached image beside its label). Each worker owns one set, kept from file
// to file like its RawData.
struct CompanionBuffers {
    std::array<RawData, 2> files;
};

// What a decoder works with: one worker's buffer and bitmap, and the stretch setting.
struct DecodeContext {
    RawData& raw;
    Bitmap& bitmap;
    BrightnessRange& range;
    bool stretch = false;                   // the brightness stretch of 8-bit products
    std::filesystem::path outputBase;       // where the command names its pictures itself
    CompanionBuffers* companions = nullptr; // the worker's; null where no decoder needs them
    // Set when the run is cancelled: long work inside one file throws Cancelled.
    const std::atomic<bool>* cancel = nullptr;
    // How every range is measured: the brightness stretch's and the 16-bit products'.
    StretchMode stretchMode = StretchMode::MinMax;
    // Set by a decoder whose label declares fill values, before it draws.
    FillValues fill{};
    // The picture will be a PNG that may hold 16 bits: 16-bit and float samples are kept
    // in the bitmap beside their grey levels.
    bool keepWords = false;
    // The bands of a cube to draw (RunOptions::bands); empty: the product's own choice.
    std::vector<int> bands{};
    // Where files are read and side files written: the run's disk with its folder
    // listings, or bytes in memory (memory_files.h). Null: the disk, without listings.
    FileAccess* files = nullptr;
    // A side file that could not be written, or that exists with other bytes than ours
    // (never replaced): the picture is still made, the run reports it and keeps the raw file.
    std::optional<IoError> sideFileError{};
    // Set by a library caller that wants the image's stored values besides the picture
    // (stored_image.h): filled by every decoder that draws through the shared row copy.
    StoredImage* stored = nullptr;
    // With stored: the caller wants the stored values only, not the picture. The shared
    // row copy and the generic readers then fill stored and leave the bitmap undrawn (sized,
    // its pixels unset) without measuring any range; a decoder that draws in a way of its
    // own draws as ever. No run of the CLI sets it.
    bool valuesOnly = false;

    FileAccess& io() const { return files ? *files : PlainDisk(); }
};

// How a decoder accounts for the bytes of one file it read: a leading label, the image,
// and behind the image only what the label itself declares (a trailing label) or the
// product documents (padding). Positions are byte offsets in the file.
struct ByteAccount {
    std::uint64_t labelEnd = 0;
    std::uint64_t imageStart = 0;
    std::uint64_t imageBytes = 0;
    std::uint64_t trailingBytes = 0;

    // Whether every byte of a file of this size is label, image or declared trailer.
    bool balances(std::uint64_t size) const noexcept {
        return labelEnd <= imageStart && imageStart <= size && imageBytes <= size - imageStart &&
               trailingBytes == size - imageStart - imageBytes;
    }
};

// What a decoder shows the deletion gate about one file it read for the picture. Nothing
// is deleted on the strength of a file without a balanced account.
struct FileProof {
    std::filesystem::path path;
    std::optional<FileIdentity> identity; // as read; nothing for bytes given in memory
    std::uint64_t bytesRead = 0;
    std::optional<ByteAccount> account; // nothing: the decoder cannot account for the file
    std::string unaccounted;            // why not, in English, for the report
};

// A further image of the same file (a cube's second array, a FITS file's next extension):
// its picture is named like the first with "_" + suffix before the extension.
struct FurtherPicture {
    std::string suffix;
    std::shared_ptr<Bitmap> bitmap;
    bool complete = true;
};

// What a decoder drew. An incomplete image is still written (users want to see what is
// there) but reported apart, and it is never a reason to delete the raw file.
struct DecodeResult {
    int rows = 0;         // rows drawn (or 0/1 for a yes/no decoder)
    bool complete = true; // false: the file ended, or was cut off, before the image did
    // A side file the decoder could not write: the picture is still made, and the run
    // reports the failure once.
    std::optional<IoError> sideFileError{};
    // Every file the picture was made from, the listed one first.
    std::vector<FileProof> files{};
    // The pictures of the file's other images, written beside the first in its format.
    // A decoder that draws them proves nothing for deletion: only the first picture is
    // judged against the file.
    std::vector<FurtherPicture> further{};
};

// Turns one file into the bitmap, sized by the decoder. Throws IoError or DecodeError for a file it
// cannot use (among them a file with no image behind its label: no picture at all).
using Decoder =
    std::function<DecodeResult(const std::filesystem::path& input, DecodeContext& context)>;

// The start of a file as "Alles erkennen" shows it to each product's recogniser: enough
// for every product's identifying label keywords, read once per file.
struct FileHead {
    static constexpr std::size_t kBytes = 64 * 1024;
    const std::filesystem::path& path;
    std::uint64_t size = 0;      // the whole file's size
    const RawData& bytes;        // its first kBytes (fewer for a shorter file; 0 beyond)
    FileAccess* files = nullptr; // where its companions are looked up; null: the disk

    FileAccess& io() const { return files ? *files : PlainDisk(); }
};

// How specifically a file shows itself to be a product. Several products share masks and
// label forms (VICAR, PDS3), so a recogniser says how much it saw, and the most specific
// answer wins: a label that names the mission beats one that merely has the right form.
enum Specificity : int {
    kNotThis = 0,         // not this product: passed over
    kFitsLayout = 1,      // nothing names the mission, but the sizes and layout fit
    kLabelForm = 2,       // the product's own label form (record labels, line markers)
    kNamesMission = 3,    // the label names the mission or spacecraft
    kNamesInstrument = 4, // and the instrument, variant or companion files as well
};

struct Command;

// What the product's pictures show: the window files each command under its body's menu.
enum class Target {
    Any, // files of every product ("Alles erkennen")
    SmallBodies,
    VenusMercury,
    Mars,
    OuterPlanets,
};

// The product a file was taken for, and how specifically it showed itself to be one.
struct Recognised {
    const Command* product = nullptr;
    Specificity score = kNotThis;
};

// One row of the command table.
struct Command {
    std::string id;      // halvorin-cli's name for it
    std::string caption; // menu caption, with its & accelerator (unique within its menu)
    Target target = Target::Any;

    std::vector<std::string> masks; // searched in this order
    std::string searchCaption = "Suche Dateien...";

    // Sizes and draws the bitmap itself: nothing about it is prepared before.
    Decoder decode;
    // Extensions of the files decode reads beside the listed one, in the order it wants
    // them (a colour frame's ".blu" and ".red"): what a decode from memory hands over.
    std::vector<std::string> companions;

    // Only files whose path passes are converted by the menu command (no caption, nothing
    // else). Files are looked at through files, never around it. "Alles erkennen" does not
    // ask it: there the content decides (recognise).
    std::function<bool(const std::filesystem::path&, FileAccess& files)> nameFilter;
    // What "Alles erkennen" asks of a name beyond the extensions of masks (AutoMasks): a
    // test of the extension alone, for a product whose masks take any extension and whose
    // files are told by it (Mariner's numbered frames). Empty: the masks' extensions.
    std::function<bool(const std::filesystem::path&)> extensionFilter;
    // Pictures are named this + their extension; empty means the input path with its
    // extension replaced.
    std::function<std::filesystem::path(const std::filesystem::path&)> outputBase;
    // Skip a format whose extension text occurs in the input's path.
    bool skipPathsContainingExtension = false;
    // Extensions of companion files deleted with the raw file (".imq").
    std::vector<std::string> alsoDelete;
    // The files a decode read besides the listed one (a detached label's data file) go
    // with it, each through the deletion gate on its own proof.
    bool deletesFilesRead = false;
    // Its names are common ones (*.dat, *.img) that archive trees also give tables and
    // detached data files: in its own run, a file its recogniser refuses is decoded all the
    // same, so that the decoder names why it holds no image (NotAnImage: passed over), and
    // the data file of a label beside it (ownsCompanion) is passed over; neither is
    // reported as another product's. Refused files are never deleted.
    bool passesOverStrangers = false;
    // Second passes remove the first pass's script from the settings folder.
    bool deletesRunScript = false;
    std::uint8_t gifReduction = rmGrayScale;

    // Inputs larger than this are refused before they are read (Problem::TooLarge).
    // A product whose files can be larger sets its own.
    std::size_t maxInputSize = RawData::kDefaultSizeCap;

    // A decompression command writes no pictures: per file it writes side files, then,
    // unless a file with one of the doneWhenExists extensions is there, it decompresses
    // the input beside it. A run given a script folder leaves the decompression to a
    // script that runs pcdcomp instead (RunSettings::scriptFolder).
    Decoder decompress;
    std::function<void(const std::filesystem::path& input, DecodeContext& context)> writeSideFiles;
    std::vector<std::string> doneWhenExists;
    // The extension of what decompress leaves beside its input (".xxx").
    std::string decompressesTo;
    // The id of the command that converts what this one decompressed (its second pass).
    std::string secondPass;

    // "Alles erkennen": how specifically the file is this command's product; empty for a
    // command no file is recognised for. Looks at the file's head, its size and, where
    // the product has them, the companion files beside it; never throws. It sees every
    // file with one of its masks' extensions, under any name: the name is no evidence.
    std::function<Specificity(const FileHead& head)> recognise;
    // Whether a file belongs to this command's product as a companion of another listed
    // file (a colour frame's red channel): a recognising run passes it over.
    std::function<bool(const std::filesystem::path& input, FileAccess& files)> ownsCompanion;
    // Set on a command that picks, file by file, the command whose product the file is
    // (null: pass the file over silently). head is the worker's buffer for the file's
    // start; files where it and its companions are looked up. Its masks are those of every product:
    // a file matching none is never opened.
    std::function<Recognised(const std::filesystem::path& input, RawData& head, FileAccess& files)>
        choose;
};

// Every command whose decoder exists, in menu order.
const std::vector<Command>& Commands();
const Command* FindCommand(std::string_view id);

} // namespace halvorin
