// "Alles erkennen": one run over a whole archive tree that hands each file to the command
// whose product it is, chosen by the file's content (each command's recogniser beside its
// decoder) rather than by the menu. A compressed image is decompressed and converted in
// the same run, as its two passes would; files of no product are passed over.
#include "decoders.h"
#include "find_files.h"
#include "recognise.h"

#include <algorithm>
#include <string>
#include <vector>

namespace halvorin {

Command RecogniseAllCommand(const std::vector<Command>& products) {
    Command c;
    c.id = "auto";
    c.caption = "Alles &erkennen";
    c.target = Target::Any;
    // Listed by extension only (AutoMasks): the content decides, never the name's form.
    c.masks = RecognisedMasks(products);
    // Asked of every file in the tree: each product's masks are derived once, here.
    struct Lister {
        std::vector<std::string> masks;
        std::function<bool(const std::filesystem::path&)> extensionFilter;
    };
    std::vector<Lister> listers;
    for (const Command& product : products)
        if (product.recognise) listers.push_back({AutoMasks(product), product.extensionFilter});
    c.extensionFilter = [listers](const std::filesystem::path& input) {
        const std::string name = input.filename().string();
        return std::any_of(listers.begin(), listers.end(), [&](const Lister& lister) {
            return std::any_of(lister.masks.begin(), lister.masks.end(),
                               [&](const std::string& mask) { return MatchesMask(name, mask); }) &&
                   (!lister.extensionFilter || lister.extensionFilter(input));
        });
    };
    // Asked when the table is complete: the products are Commands() without this one.
    c.choose = [](const std::filesystem::path& input, RawData& head, FileAccess& files) {
        return RecogniseFile(Commands(), input, head, files);
    };
    return c;
}

} // namespace halvorin
