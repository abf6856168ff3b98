/*
 * Runs the command from parsed arguments to exit status. Decompress reads the input, decodes it in
 * memory, writes the pixels, compares their sum with the label's and then has the decompression
 * noted in the label side file. Warnings go to err as they arise, and file or decoding errors end
 * the run with kExitFailed. The order matters: nothing is written before decoding succeeds, and
 * nothing is noted before the output is in place.
 */
#include "pcdcomp.h"

#include "arguments.h"
#include "decompression_record.h"
#include "file_io.h"
#include "imq.h"
#include "side_file.h"

#include <filesystem>
#include <system_error>

#ifndef HALVORIN_VERSION
// Used where the build does not define a version.
#define HALVORIN_VERSION "unknown"
#endif

namespace halvorin::pcdcomp {

namespace {

// Replacing the input by its own decompression would lose the compressed file.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Compares the files themselves, so another spelling or a link to the input is caught too. An
    // output that does not exist yet sets ec and gives false instead of throwing.
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

// True when the image does not sum to the label's CHECKSUM: decoded, but not as it was made.
bool ReportChecksum(const imq::DecodeSummary& summary, const std::filesystem::path& input,
                    std::ostream& err) {
    // Only a complete image can match; a short one has been reported already.
    if (!summary.labelChecksum || summary.lines != summary.layout.maxLines) return false;
    const auto expected = *summary.labelChecksum;
    // The sign is tested first, since a negative CHECKSUM cast to unsigned would become a huge
    // positive number.
    if (expected >= 0 && static_cast<std::uint64_t>(expected) == summary.pixelSum) return false;
    err << "pcdcomp: " << input.string() << ": warning: the label's CHECKSUM " << expected
        << " differs from the sum of the decoded pixels " << summary.pixelSum << '\n';
    return true;
}

int Decompress(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    const std::filesystem::path& input = arguments.input;
    if (SameFile(input, arguments.output)) {
        err << "pcdcomp: " << arguments.output.string() << ": the output would replace the input\n";
        return kExitUsage;
    }
    try {
        const Input source = ReadInput(input);
        // An ImqError thrown here leaves an output from an earlier run untouched.
        imq::DecompressedImage image = imq::Decompress(source.bytes);
        for (const std::string& warning : image.summary.warnings)
            err << "pcdcomp: " << input.string() << ": warning: " << warning << '\n';
        WriteOutput(arguments.output, image.pixels);
        // The output stays on disk even on a mismatch; only the warning and the exit status tell
        // of it.
        const bool mismatch = ReportChecksum(image.summary, input, err);
        // Only once the output is complete on disk: the record vouches for it.
        const imq::SourceFacts facts{source.identity.size, source.identity.mtimeNs,
                                     source.bytes.size(), source.identity.device,
                                     source.identity.inode};
        // The facts carry both the size at opening and the count of bytes actually read, which
        // differ when the file shrank during the read.
        NoteDecompression(input, arguments.output,
                          imq::RecordOf(image.summary, facts, imq::PixelChecksumOf(image.pixels)),
                          err);
        out << input.string() << ": " << image.summary.lines << " lines of "
            << image.summary.layout.width << " pixels written to " << arguments.output.string()
            << '\n';
        // A cut-off or mismatching image has been written and noted by now, yet the status is 1,
        // so a caller must not take 1 to mean that there is no output.
        return image.summary.cutOff || mismatch ? kExitFailed : kExitDone;
    } catch (const FileError& e) {
        // FileError's text already begins with the path, while the ImqError below gets the input's
        // name added.
        err << "pcdcomp: " << e.what() << '\n';
    } catch (const imq::ImqError& e) {
        err << "pcdcomp: " << input.string() << ": " << e.what() << '\n';
    }
    return kExitFailed;
}

} // namespace

int Run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    const Arguments arguments = ParseArguments(args);
    switch (arguments.action) {
    case Arguments::Action::Help:
        out << UsageText();
        return kExitDone;
    case Arguments::Action::Version:
        out << "pcdcomp (Halvorin) " << HALVORIN_VERSION << '\n';
        return kExitDone;
    case Arguments::Action::Invalid:
        err << "pcdcomp: " << arguments.problem << "\n\n" << UsageText();
        return kExitUsage;
    case Arguments::Action::Decompress:
        // Leaves the switch for the call below; the other actions have returned.
        break;
    }
    return Decompress(arguments, out, err);
}

} // namespace halvorin::pcdcomp
