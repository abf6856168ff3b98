#include "pcdcomp.h"

#include "arguments.h"
#include "file_io.h"
#include "imq.h"

#include <filesystem>
#include <system_error>

#ifndef HALVORIN_VERSION
#define HALVORIN_VERSION "unknown"
#endif

namespace halvorin::pcdcomp {

namespace {

// Replacing the input by its own decompression would lose the compressed file.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

void ReportChecksum(const imq::DecodeSummary& summary, const std::filesystem::path& input,
                    std::ostream& err) {
    // Only a complete image can match; a short one has been reported already.
    if (!summary.labelChecksum || summary.lines != summary.layout.maxLines) return;
    const auto expected = *summary.labelChecksum;
    if (expected >= 0 && static_cast<std::uint64_t>(expected) == summary.pixelSum) return;
    err << "pcdcomp: " << input.string() << ": warning: the label's CHECKSUM " << expected
        << " differs from the sum of the decoded pixels " << summary.pixelSum << '\n';
}

int Decompress(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    const std::filesystem::path& input = arguments.input;
    if (SameFile(input, arguments.output)) {
        err << "pcdcomp: " << arguments.output.string() << ": the output would replace the input\n";
        return kExitUsage;
    }
    try {
        const std::vector<std::uint8_t> bytes = ReadInput(input);
        imq::DecompressedImage image = imq::Decompress(bytes);
        for (const std::string& warning : image.summary.warnings)
            err << "pcdcomp: " << input.string() << ": warning: " << warning << '\n';
        WriteOutput(arguments.output, image.pixels);
        ReportChecksum(image.summary, input, err);
        out << input.string() << ": " << image.summary.lines << " lines of "
            << image.summary.layout.width << " pixels written to " << arguments.output.string()
            << '\n';
        return image.summary.cutOff ? kExitFailed : kExitDone;
    } catch (const FileError& e) {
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
        break;
    }
    return Decompress(arguments, out, err);
}

} // namespace halvorin::pcdcomp
