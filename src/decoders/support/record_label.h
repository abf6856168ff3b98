#pragma once

#include <cstddef>

namespace halvorin {

class RawData;

// The label scans look only at the first 20,000 bytes of the file.
inline constexpr std::size_t kLabelWindow = 20000;

// The record-label scans read "LINES", "LINE_SAMPLES" and "SAMPLE_BITS" statements from
// the label window, in text form (a line ends at CR, LF, NUL or any byte that is no text)
// or in record form (a chain of length-prefixed records up to END, each record a line). The first
// statement of a keyword counts; its value is read by the label number rule (label_number.h) and
// must be a size from 0 to kMaxLabelSize, or the scan throws LabelValueError naming it.

// Each of LINES and LINE_SAMPLES the label gives replaces the caller's default. Returns
// the label length up to and including the END record of a record-form label (5 when
// there is none).
std::size_t ScanLinesAndSamples(const RawData& raw, int& samples, int& lines);

// Bits per sample from SAMPLE_BITS; 8 when the label does not give it.
int ScanSampleBits(const RawData& raw);

// Turns a label of length-prefixed records into CR/LF text, in place.
void RecordLabelToText(RawData& raw, std::ptrdiff_t n);
// The same, working from the NUL bytes alone (labels whose records are all < 256 long).
void NulLabelToText(RawData& raw, std::ptrdiff_t n);

} // namespace halvorin
