// "Alles erkennen": one run over a whole archive tree that hands each file to the command
// whose product it is, chosen by the file's content (each command's recogniser beside its
// decoder) rather than by the menu. A compressed image is decompressed and converted in
// the same run, as its two passes would; files of no product are passed over.
#include "decoders.h"
#include "recognise.h"

namespace halvorin {

Command RecogniseAllCommand(const std::vector<Command>& products) {
    Command c;
    c.id = "auto";
    c.caption = "Alles &erkennen";
    c.target = Target::Any;
    // Listed by extension only (AutoMasks): the content decides, never the name's form.
    c.masks = RecognisedMasks(products);
    c.extensionFilter = [](const std::filesystem::path& input) {
        return AnyAutoCandidate(Commands(), input);
    };
    // Asked when the table is complete: the products are Commands() without this one.
    c.choose = [](const std::filesystem::path& input, RawData& head, FileAccess& files) {
        return RecogniseFile(Commands(), input, head, files);
    };
    return c;
}

} // namespace halvorin
