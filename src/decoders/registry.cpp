#include "decoders.h"
#include "galileo.h"

namespace halvorin {

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        GiottoCommand(),
        MagellanCommand(),
        MessengerCommand(),
        PathfinderCommand(),
        MgsCommand(),
        Mariner10Command(),   // Venus /Merkur
        Mariner9RawCommand(), // Mars
        Mariner9PdsCommand(), // Mars
        GalileoCommand(),
        VoyagerPass1Command(),
        VoyagerPass2Command(),
        VikingOrbiterPass1Command(),
        VikingDtmCommand(),
        VikingOrbiterPass2Command(),
        CassiniCommand(),
        VoyagerCleanedCommand(),
        VikingLanderCommand(),
        VikingLanderColourCommand(),
    };
    return commands;
}

const Command* FindCommand(std::string_view id) {
    for (const Command& command : Commands())
        if (command.id == id) return &command;
    return nullptr;
}

} // namespace halvorin
