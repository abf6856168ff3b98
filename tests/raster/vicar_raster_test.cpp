// Hand-made VICAR labels for the layouts the samples do not hold (BIL, BIP, FULL, DOUB,
// IEEE reals, HOST without INTFMT) and for damaged or hostile ones.
#include "isis_vicar_read.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::ReadRasterFile;
using test::RefusalOf;

// A label of LBLSIZE=200 with the given items, blank-padded, then 4 KiB of values.
fs::path WriteVicar(const test::TempDir& dir, const std::string& items, std::size_t cut = 0) {
    std::string bytes = "LBLSIZE=200             " + items;
    // The blanks bring the label to its declared 200 bytes, so the values start at byte 200 as
    // long as the items fit; longer items are kept whole and would push the values past LBLSIZE.
    bytes.resize(std::max<std::size_t>(bytes.size(), 200), ' ');
    bytes.append(4096, '\x03');
    // The cut counts from the start of the file: 40 ends it inside the label, before the NS item,
    // and 0 keeps everything.
    if (cut != 0) bytes.resize(cut);
    const fs::path path = dir / "image.vic";
    test::WriteText(path, bytes);
    return path;
}

struct LayoutCase {
    const char* items;
    Element element;
    Order order;
    Storage storage;
    // Bytes around the samples of a line: RECSIZE=20 with four 4-byte samples leaves a suffix of
    // 20 - 16 = 4.
    std::int64_t prefix, suffix;
    // Counted from the start of the file, past the label and NLB records.
    std::uint64_t offset;
};

TEST(VicarRaster, LayoutsFromTheLabelsItems) {
    // The first record is 4 prefix bytes plus 5 samples of 2 bytes, 14 in all; the second is 2
    // samples of 3 bands at 8 bytes, 48. Further down, INTFMT and REALFMT win over HOST, so SUN-4
    // with LOW is little-endian, and a VAX host changes the real format but leaves integers
    // little-endian.
    const std::vector<LayoutCase> cases{
        // BIL: a record per line of each band, NBB in front of each.
        {"FORMAT='HALF' TYPE='IMAGE' RECSIZE=14 ORG='BIL' NL=2 NS=5 NB=3 NBB=4 NLB=1 "
         "INTFMT='LOW'",
         Element::S16, Order::Little, Storage::LineInterleaved, 4, 0, 200 + 14},
        // BIP: a record holds every band of a line.
        {"FORMAT='DOUB' TYPE='IMAGE' RECSIZE=48 ORG='BIP' NL=2 NS=2 NB=3 REALFMT='RIEEE'",
         Element::F64, Order::Little, Storage::SampleInterleaved, 0, 0, 200},
        {"FORMAT='FULL' RECSIZE=20 ORG='BSQ' NL=2 NS=4 NB=1 HOST='SUN-SOLR'", Element::S32,
         Order::Big, Storage::BandSequential, 0, 4, 200},
        {"FORMAT='FULL' ORG='BSQ' NL=2 NS=4 HOST='VAX-VMS'", Element::S32, Order::Little,
         Storage::BandSequential, 0, 0, 200},
        {"FORMAT='FULL' ORG='BSQ' NL=2 NS=4", Element::S32, Order::Little, Storage::BandSequential,
         0, 0, 200},
        {"FORMAT='FULL' NL=2 NS=4 HOST='SUN-4' INTFMT='LOW'", Element::S32, Order::Little,
         Storage::BandSequential, 0, 0, 200},
        {"FORMAT='REAL' NL=2 NS=4 HOST='X86-LINUX'", Element::F32, Order::Little,
         Storage::BandSequential, 0, 0, 200},
        {"FORMAT='REAL' NL=2 NS=4 HOST='X86-LINUX' REALFMT='IEEE'", Element::F32, Order::Big,
         Storage::BandSequential, 0, 0, 200},
        {"FORMAT='REAL' NL=2 NS=4 HOST='VAX-VMS'", Element::VaxF32, Order::Little,
         Storage::BandSequential, 0, 0, 200},
        {"FORMAT='DOUB' NL=2 NS=4 REALFMT='VAX'", Element::VaxD64, Order::Little,
         Storage::BandSequential, 0, 0, 200},
        {"FORMAT='REAL' NL=2 NS=4 HOST='SUN-SOLR'", Element::F32, Order::Big,
         Storage::BandSequential, 0, 0, 200},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        const auto label = ReadRasterFile(ReadVicarRaster, WriteVicar(dir, c.items));
        // ASSERT ends the test because the next line dereferences the label; the EXPECT checks go
        // on and show each field that differs.
        ASSERT_TRUE(label) << c.items;
        const RasterArray& a = label->arrays.at(0);
        EXPECT_EQ(a.element, c.element) << c.items;
        EXPECT_EQ(a.order, c.order) << c.items;
        EXPECT_EQ(a.storage, c.storage) << c.items;
        EXPECT_EQ(a.linePrefix, c.prefix) << c.items;
        EXPECT_EQ(a.lineSuffix, c.suffix) << c.items;
        EXPECT_EQ(a.offset, c.offset) << c.items;
        // Stays 200 even where NLB moves the values to 214, since the binary header records are
        // not counted as label.
        EXPECT_EQ(label->labelBytes, 200u) << c.items;
    }
}

struct Refusal {
    const char* items;
    const char* reason; // part of the refusal's text
    std::size_t cut = 0;
};

TEST(VicarRaster, DamagedAndHostileLabelsAreRefusedWithTheirReason) {
    // RECSIZE=7 is one short of four 2-byte samples, and NBB=1 plus four BYTE samples needs 5
    // bytes where RECSIZE gives 4. 2147483647 squared is about 4.6e18, which fits in 64 bits but
    // not in 32, so the "beyond" row also catches a wrapped offset.
    const std::vector<Refusal> cases{
        {"FORMAT='COMP' NL=2 NS=4", "complex"},
        {"FORMAT='COMPLEX' NL=2 NS=4", "complex"},
        {"FORMAT='NIBBLE' NL=2 NS=4", "NIBBLE"},
        {"NL=2 NS=4", "FORMAT"},
        {"FORMAT='BYTE' NL=2 NS=4 ORG='XYZ'", "XYZ"},
        {"FORMAT='HALF' NL=2 NS=4 INTFMT='MIDDLE'", "MIDDLE"},
        {"FORMAT='REAL' NL=2 NS=4 REALFMT='IBM'", "IBM"},
        {"FORMAT='HALF' RECSIZE=7 NL=2 NS=4", "RECSIZE"},
        {"FORMAT='BYTE' RECSIZE=4 NBB=1 NL=2 NS=4", "NBB"},
        {"FORMAT='BYTE' TYPE='TABULAR' NL=2 NS=4", "not an image"},
        {"FORMAT='BYTE' NS=512 NL=0 NLB=4", "not an image"},
        {"FORMAT='BYTE' NS=4", "NL"},
        {"FORMAT='BYTE' NL=99999999 NS=99999999", "exceeds"},
        {"FORMAT='BYTE' NL=2 NS=4 NB=0", "bands"},
        {"FORMAT='BYTE' NL=2 NS=4 NB=99999999", "bands"},
        {"FORMAT='BYTE' NL=abc NS=4", "NL"},
        {"FORMAT='BYTE' NL=-2 NS=4", "NL"},
        {"FORMAT='BYTE' NL=2 NS=4 RECSIZE=2147483647 NLB=2147483647", "beyond"},
        {"FORMAT='BYTE' NL=2 NS=4", "NS", 40},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        const std::string refusal = RefusalOf(ReadVicarRaster, WriteVicar(dir, c.items, c.cut));
        EXPECT_TRUE(test::Mentions(refusal, c.reason)) << c.items << ": \"" << refusal << "\"";
    }
}

// A readable size of zero still marks the file as VICAR, so the reader must refuse it and name the
// item.
TEST(VicarRaster, ALabelOfNoSizeIsRefused) {
    test::TempDir dir;
    const fs::path path = dir / "zero.vic";
    test::WriteText(path, "LBLSIZE=0 FORMAT='BYTE' NL=2 NS=4");
    EXPECT_TRUE(test::Mentions(RefusalOf(ReadVicarRaster, path), "LBLSIZE"));
}

// These give an empty result rather than a refusal, which leaves the file open to other readers. A
// leading blank, lower case or a missing number is enough.
TEST(VicarRaster, OtherFilesAreNotVicar) {
    test::TempDir dir;
    for (const char* text : {"PDS_VERSION_ID = PDS3\nEND\n", " LBLSIZE=100",
                             "LBLSIZE=", "LBLSIZE=abc", "lblsize=100", ""}) {
        const fs::path path = dir / "other.vic";
        test::WriteText(path, text);
        EXPECT_FALSE(ReadRasterFile(ReadVicarRaster, path)) << text;
    }
}

} // namespace
} // namespace halvorin
