// "&Voyager Pass 2": the 800 x 800 Voyager images that pcdcomp decompressed from
// "c*.imq"; deleting the raw data also removes the compressed original.
#include "decoders.h"
#include "second_pass.h"

namespace halvorin {

DecodeResult DecodeVoyagerPass2(const std::filesystem::path& input, DecodeContext& context) {
    return DecodeSecondPass(input, context, 800, 800);
}

Command VoyagerPass2Command() {
    Command c;
    c.id = "voyager-pass2";
    c.caption = "&Voyager Pass 2";
    c.target = Target::OuterPlanets;
    c.masks = {"c*.xxx"};
    c.decode = DecodeVoyagerPass2;
    c.companions = {".lbl"};
    c.alsoDelete = {".imq"};
    c.maxInputSize = kSecondPassMaxInput;
    c.deletesRunScript = true;
    c.recognise = [](const FileHead& head) {
        return RecogniseSecondPass(head, "VOYAGER", 800, 800);
    };
    return c;
}

} // namespace halvorin
