#pragma once

// The decoder toolkit: what every decoder in src/decoders shares, so that a decoder file
// holds only its product's layout and quirks. Include this header alone.
//
// Writing a decoder: read the file into context.raw with ReadInputFile(context, input) (the
// cap is the command's maxInputSize, stated once in its row); take the geometry from the
// label (pds3_label.h with object-scoped lookups such as "IMAGE.LINES", vicar_items.h,
// record_label.h); describe where the samples lie as a
// RowLayout (first byte, stride, prefix, samples, lines, SampleType; AtEnd() for an image
// at the end of the file); then DrawImage(). It refuses absurd or unbacked geometry with
// a DecodeError before anything is allocated (GeometryCaps; pass tighter ones where the
// product is smaller), sizes the bitmap (the decoder owns it: nothing is prepared before),
// scales 16-bit and float samples from their
// own min..max onto 0..255 (flat black when all are equal), stretches 8-bit ones when
// asked, draws only what the data holds (the rest black) and answers DecodeResult{rows
// begun, complete}. Return that answer (through EndAtLastRow where the product's picture
// of a short file ends with its data): an incomplete image is written but never deleted
// for. A file with no image behind its label throws DecodeError; it never becomes an
// empty picture. Do the checks before writing side files (side_files.h: written unless
// they exist, or always replaced, named from an output base), and read companions into
// the worker's buffers (companions.h), never into buffers of your own. Every file goes
// through the context (context.io(): disk or memory), never around it. Once registered in
// registry.cpp, tests/decoders/damaged_files_test.cpp feeds the command hostile files
// by itself; add only your product's own damaged cases.
//
// The stretch mode (min..max or percentiles, percentile.h) and the samples kept for a
// 16-bit PNG come with the context and are decided in MeasureGreyMap alone; a decoder
// whose label declares fill values sets context.fill (DeclaredFillValues, given the
// sample type) before it draws.

#include "companions.h"
#include "draw_image.h"
#include "file_proof.h"
#include "geometry.h"
#include "input_file.h"
#include "percentile.h"
#include "recognition.h"
#include "row_layout.h"
#include "samples.h"
#include "side_files.h"
