// The two menu items of the decompression pass. Either one handles Voyager and Viking
// Orbiter files alike; the front ends run RunDecompressionPass for both.
#include "decoders.h"

namespace halvorin {
namespace {

Command DecompressionPassCommand(const char* id, const char* caption) {
    Command c;
    c.id = id;
    c.caption = caption;
    c.handler = "BatchProcessClick";
    c.kind = CommandKind::DecompressionPass;
    c.masks = {"c*.imq", "f*.imq"};
    return c;
}

} // namespace

Command VoyagerPass1Command() {
    return DecompressionPassCommand("voyager-pass1", "&Batch Voyager Pass 1");
}

Command VikingOrbiterPass1Command() {
    return DecompressionPassCommand("viking-orbiter-pass1", "&Batch Viking  Orbiter Pass 1");
}

} // namespace halvorin
