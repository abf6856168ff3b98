// A data file whose detached label (same name, .lbl or .xml) names it goes with the label:
// a PDS3 pointer to it, in any case and any form of pointer, or a PDS4 file_name. A label
// that only mentions the name, names another file, or points into itself (the label
// copies a run writes beside each file) does not take it.
#include "command.h"
#include "memory_files.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

struct Owning {
    const char* what;
    std::string data;  // the file asked about
    std::string label; // the label's name beside it
    std::string text;  // the label's text
    bool owned;
};

const Owning kOwnings[] = {
    {"a pointer with the name", "data.img", "data.lbl", "^IMAGE = \"DATA.IMG\"\r\nEND\r\n", true},
    {"a pointer with the name and a record", "DATA.IMG", "data.lbl",
     "^IMAGE = (\"data.img\", 5)\r\nEND\r\n", true},
    {"a bare name", "m3g.img", "M3G.LBL", "^RDN_IMAGE = M3G.IMG\nEND\n", true},
    {"a name running over a line", "my data.img", "my data.lbl",
     "^IMAGE = (\"my\ndata.img\", 5)\nEND\n", true},
    {"a label copy pointing into itself", "data.img", "data.lbl",
     "RECORD_BYTES = 512\r\n^IMAGE = 12\r\nEND\r\n", false},
    {"a label copy that names the file", "data.img", "data.lbl",
     "FILE_NAME = \"DATA.IMG\"\r\nPRODUCT_ID = DATA\r\n^IMAGE = 12\r\nEND\r\n", false},
    {"a pointer to another file", "data.img", "data.lbl", "^IMAGE = \"OTHER.IMG\"\r\nEND\r\n",
     false},
    {"a name only after the label's end", "data.img", "data.lbl",
     "^IMAGE = 3\r\nEND\r\n^IMAGE = \"DATA.IMG\"\r\n", false},
    {"a PDS4 file_name", "data.fit", "data.xml", "<File><file_name>DATA.FIT</file_name></File>",
     true},
    {"a PDS4 label of another file", "data.fit", "data.xml",
     "<File><file_name>other.fit</file_name><title>data.fit</title></File>", false},
    {"the label itself", "data.lbl", "data.xml", "<file_name>data.lbl</file_name>", false},
};

TEST(GenericOwnsCompanion, DataFilesGoWithTheLabelsThatNameThem) {
    const Command* generic = FindCommand("generic");
    ASSERT_NE(generic, nullptr);
    ASSERT_TRUE(generic->ownsCompanion);
    for (const Owning& c : kOwnings) {
        const std::vector<std::uint8_t> text(c.text.begin(), c.text.end());
        const std::vector<std::uint8_t> none;
        MemoryFiles files;
        files.files.push_back({"/in/" + c.data, none});
        files.files.push_back({"/in/" + c.label, text});
        EXPECT_EQ(generic->ownsCompanion("/in/" + c.data, files), c.owned) << c.what;
    }
}

} // namespace
} // namespace halvorin
