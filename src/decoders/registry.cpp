#include "decoders.h"
#include "galileo.h"

namespace halvorin {

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        Mariner10Command(),   // Venus /Merkur
        Mariner9RawCommand(), // Mars
        Mariner9PdsCommand(), // Mars
        GalileoCommand(),
        VoyagerPass1Command(),
        VoyagerPass2Command(),
        VikingOrbiterPass1Command(),
        VikingOrbiterPass2Command(),
    };
    return commands;
}

const Command* FindCommand(std::string_view id) {
    for (const Command& command : Commands())
        if (command.id == id) return &command;
    return nullptr;
}

} // namespace halvorin
