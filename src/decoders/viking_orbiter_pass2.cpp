// "Viking &Orbiter 2 Pass": the 1204 x 1056 Viking Orbiter images that pcdcomp
// decompressed from "f*.imq". Like the Voyager pass, deleting the raw data also removes
// the compressed original: both are the raw data the user asked to be rid of.
#include "decoders.h"
#include "second_pass.h"

namespace halvorin {

DecodeResult DecodeVikingOrbiterPass2(const std::filesystem::path& input, DecodeContext& context) {
    return DecodeSecondPass(input, context, 1204, 1056);
}

Command VikingOrbiterPass2Command() {
    Command c;
    c.id = "viking-orbiter-pass2";
    c.caption = "Viking &Orbiter 2 Pass";
    c.target = Target::Mars;
    c.masks = {"f*.xxx"};
    c.decode = DecodeVikingOrbiterPass2;
    c.companions = {".lbl"};
    c.alsoDelete = {".imq"};
    c.maxInputSize = kSecondPassMaxInput;
    c.deletesRunScript = true;
    c.recognise = [](const FileHead& head) {
        return RecogniseSecondPass(head, "VIKING ORBITER", 1204, 1056);
    };
    return c;
}

} // namespace halvorin
