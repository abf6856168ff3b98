#pragma once

#include <cstddef>
#include <filesystem>

namespace halvorin {

class RawData;

// The label scans look only at the first 20,000 bytes of the file.
inline constexpr std::size_t kLabelWindow = 20000;

// Looks for " LINES " and " LINE_SAMPLES " in the label window; each value the label
// gives replaces the caller's default. Returns the label length up to and including the
// END record of a record-form label (5 when there is none).
std::size_t ScanLinesAndSamples(const RawData& raw, int& samples, int& lines);

// Bits per sample from "SAMPLE_BITS "; 8 when the label gives no usable value.
int ScanSampleBits(const RawData& raw);

// Turns a label of length-prefixed records into CR/LF text, in place.
void RecordLabelToText(RawData& raw, std::ptrdiff_t n);
// The same, working from the NUL bytes alone (labels whose records are all < 256 long).
void NulLabelToText(RawData& raw, std::ptrdiff_t n);

// Writes the first n raw bytes to the input's ".lbl" side file unless one exists (in
// any spelling), by WriteSideFile's rule (side_file_write.h): another file there is kept
// and named in the IoError thrown.
void WriteLabelFile(const RawData& raw, const std::filesystem::path& input, std::size_t n);

// The label side file of an input: its extension replaced by ".lbl".
std::filesystem::path LabelPath(const std::filesystem::path& input);

} // namespace halvorin
