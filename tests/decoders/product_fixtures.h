/*
 * Builds small in-memory files: a label stating the image's dimensions, followed by pixel bytes
 * from a repeating arithmetic pattern. Each builder returns a fresh byte vector (or label text)
 * and shares no mutable state, so calls can come in any order; writing to disk is left to the
 * tests. The label numbers and the pattern lengths are written separately, so a change to one
 * needs the matching change to the other.
 */
#pragma once

// One small whole file of each product, built from the layout its decoder reads: the runs
// over many products' files take them from here.
#include "ebcdic.h"
#include "imq/test_encoder.h"
#include "pds_fixtures.h"
#include "vicar_files.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace halvorin::test::product {

using Bytes = std::vector<std::uint8_t>;

// Bytes stay within 0 to 250 and repeat every 251 positions: with seed 3 they run 3, 32, 61, and
// index 9 wraps from 264 to 13. Seeds that differ modulo 251 differ at every index.
inline Bytes Pattern(std::size_t n, unsigned seed = 3) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>((i * 29 + seed) % 251);
    return bytes;
}

inline Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A size above the current one pads with zeros instead of cutting.
inline Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

inline Bytes Text(const std::string& text) {
    return {text.begin(), text.end()};
}

// Three records of 6 bytes, 2 of prefix and 4 of samples, make the 18 pattern bytes. These stay 18
// whatever nl says, so a test can claim far more lines than the file holds.
inline Bytes CassiniFrame(const std::string& nl = "3") {
    return Cat(
        test::VicarLabel(400, "FORMAT='BYTE'  RECSIZE=6  NL=" + nl +
                                  "  NS=4  NLB=0  NBB=2  INSTRUMENT_HOST_NAME='CASSINI ORBITER'  "
                                  "INSTRUMENT_ID='ISSNA'"),
        Pattern(18));
}

// A VICAR label, binary header records, then 800 line records whose prefixes carry the
// Galileo line marker.
inline Bytes GalileoFrame() {
    Bytes file =
        test::VicarLabel(2000, "FORMAT='BYTE'  RECSIZE=1000  NL=800  NS=800  NBB=200  NLB=1  "
                               "MISSION='GALILEO'  SENSOR='SSI'");
    // Room for the one NLB record of 1000 bytes behind the 2000-byte label; line records start at
    // 3000.
    file.resize(3000, 0);
    for (int line = 0; line < 800; ++line) {
        Bytes record = Pattern(1000, static_cast<unsigned>(line));
        // Clears the NBB prefix of 200 bytes, leaving 800 samples. The marker bytes must be set
        // after this, or they would be zeroed too.
        std::fill_n(record.begin(), 200, 0);
        record[0] = 2;
        record[126] = 30;
        file = Cat(std::move(file), record);
    }
    return file;
}

inline Bytes VoyagerCleanedFrame() {
    return Cat(test::VicarLabel(300, "FORMAT='BYTE'  RECSIZE=4  NL=3  NS=4  NLB=0  "
                                     "LAB02='VGR-1   FDS 09469.40'"),
               Pattern(12));
}

inline Bytes MagellanTile() {
    return Cat(test::VicarLabel(2048, "FORMAT='BYTE'  RECSIZE=1024  NL=1024  NS=1024  "
                                      "PRODTYPE='F-MIDR'"),
               Pattern(1024 * 1024));
}

// An attached PDS label of 400 bytes with the image right behind it.
inline Bytes PdsFile(const std::vector<std::string>& keywords, const std::string& geometry,
                     const Bytes& image) {
    // The pointer counts bytes from 1, so 401 means offset 400 and must move with the label size
    // passed to LabelText.
    std::vector<std::string> lines = {"PDS_VERSION_ID = PDS3", "RECORD_TYPE = UNDEFINED",
                                      "^IMAGE = 401 <BYTES>"};
    lines.insert(lines.end(), keywords.begin(), keywords.end());
    lines.push_back("OBJECT = IMAGE");
    lines.push_back(geometry);
    lines.push_back("END_OBJECT = IMAGE");
    lines.push_back("END");
    return test::Join(test::LabelText(lines, 400), image);
}

// Passed as one entry with its own line breaks inside; 3 lines of 4 one-byte samples need 12
// bytes.
inline const std::string k8Bit = "LINES = 3\r\nLINE_SAMPLES = 4\r\nSAMPLE_BITS = 8\r\n"
                                 "SAMPLE_TYPE = UNSIGNED_INTEGER";
// Also 12 bytes: 2 x 3 samples of two bytes, high byte first, so a pattern starting 3, 32 reads as
// 800.
inline const std::string k16Bit = "LINES = 2\r\nLINE_SAMPLES = 3\r\nSAMPLE_BITS = 16\r\n"
                                  "SAMPLE_TYPE = MSB_UNSIGNED_INTEGER";

inline Bytes MgsFrame() {
    return PdsFile({"SPACECRAFT_NAME = MARS_GLOBAL_SURVEYOR", "INSTRUMENT_ID = \"MOC-NA\""}, k8Bit,
                   Pattern(12));
}
inline Bytes MessengerFrame() {
    return PdsFile({"MISSION_NAME = \"MESSENGER\"", "INSTRUMENT_ID = \"MDIS-NAC\""}, k16Bit,
                   Pattern(12));
}
inline Bytes PathfinderFrame() {
    return PdsFile({"MISSION_NAME = \"MARS PATHFINDER\"", "INSTRUMENT_ID = IMP"}, k16Bit,
                   Pattern(12));
}
// Names a target but no mission, spacecraft or instrument, so the mixed-tree test expects the
// generic reader to take it.
inline Bytes UnnamedPdsFrame() {
    return PdsFile({"TARGET_NAME = MARS"}, k8Bit, Pattern(12));
}

// 968-byte records: the label record (ASCII, or EBCDIC for the raw files), then lines.
inline Bytes MarinerFile(bool ebcdic, const std::string& text = "MARINER 9 PIC 1234") {
    // 0x40 is the EBCDIC space. The text must fit in these 968 bytes, as the loop below does not
    // check.
    Bytes label(968, ebcdic ? 0x40 : 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto code = static_cast<std::uint8_t>(text[i]);
        if (ebcdic) {
            // Inverts the decoder's own table by searching for the first code that maps to this
            // character; with no match e reaches 256 and is stored as 0.
            int e = 0;
            while (e < 256 && EbcdicToAscii(static_cast<std::uint8_t>(e)) != text[i]) ++e;
            code = static_cast<std::uint8_t>(e);
        }
        label[i] = code;
    }
    // A full frame: no label says how many lines a frame has, so only 700 make one whole.
    return Cat(label, Pattern(700 * 968));
}

// Each record is a two-byte length, low byte first, then the text, then a zero if the length is
// odd. The length leaves out that pad: "END" becomes 3, 0, E, N, D, 0.
inline Bytes RecordLabel(const std::vector<std::string>& records) {
    Bytes out;
    for (const std::string& text : records) {
        out.push_back(static_cast<std::uint8_t>(text.size() % 256));
        out.push_back(static_cast<std::uint8_t>(text.size() / 256));
        out.insert(out.end(), text.begin(), text.end());
        if (text.size() % 2 == 1) out.push_back(0);
    }
    return out;
}

inline Bytes DtmFrame() {
    return Cat(RecordLabel({"PDS_VERSION_ID = PDS3", "SPACECRAFT_NAME = VIKING_ORBITER_1",
                            "OBJECT = IMAGE", "  LINES = 2", "  LINE_SAMPLES = 3",
                            "  SAMPLE_BITS = 8", "END_OBJECT = IMAGE", "END"}),
               Pattern(6));
}

inline Bytes LanderChannel(unsigned seed) {
    return Cat(Text("MISSION = VIKING LANDER 1\r\n LINES = 2\r\n LINE_SAMPLES = 3\r\nEND\r\n   "),
               Pattern(6, seed));
}

// A detached label: the pointer names a file, so the caller must store the 6 pixel bytes beside it
// as H1.IMG.
inline std::string GiottoLabel(const std::string& mission) {
    return test::LabelText({"PDS_VERSION_ID = PDS3", mission, "^IMAGE = \"H1.IMG\"",
                            "OBJECT = IMAGE", "LINES = 2", "LINE_SAMPLES = 3", "SAMPLE_BITS = 8",
                            "END_OBJECT = IMAGE", "END"});
}

// Four lines, and a label that says so: a whole image, which the second pass may delete for.
inline Bytes CompressedImage(halvorin::imq::Mission mission) {
    std::vector<Bytes> lines;
    for (unsigned y = 0; y < 4; ++y) lines.push_back(Pattern(test::imq::ValuesPerLine(mission), y));
    test::imq::ImqParts parts = test::imq::Compress(mission, lines);
    // Must run before Assemble. It keeps the text through the space after "=", so " LINES = 800"
    // would become " LINES = 4"; " LINE_SAMPLES" does not match the prefix.
    for (std::string& record : parts.label)
        if (record.starts_with(" LINES")) record = record.substr(0, record.find('=') + 2) + "4";
    return test::imq::Assemble(parts);
}

} // namespace halvorin::test::product
