#include "decoders.h"
#include "galileo.h"

namespace halvorin {

const std::vector<Command>& Commands() {
    // In menu order; the comment names the menu.
    static const std::vector<Command> commands = [] {
        std::vector<Command> table = {
            GiottoCommand(),             // Kleine Körper
            Mariner10Command(),          // Venus / Merkur
            MagellanCommand(),           // Venus / Merkur
            MessengerCommand(),          // Venus / Merkur
            VikingOrbiterPass1Command(), // Mars
            Mariner9RawCommand(),        // Mars
            Mariner9PdsCommand(),        // Mars
            VikingDtmCommand(),          // Mars
            VikingOrbiterPass2Command(), // Mars
            VikingLanderCommand(),       // Mars
            VikingLanderColourCommand(), // Mars
            PathfinderCommand(),         // Mars
            MgsCommand(),                // Mars
            VoyagerPass1Command(),       // outer planets
            VoyagerPass2Command(),       // outer planets
            GalileoCommand(),            // outer planets
            CassiniCommand(),            // outer planets
            VoyagerCleanedCommand(),     // outer planets
        };
        table.insert(table.begin(), RecogniseAllCommand(table)); // Datei
        return table;
    }();
    return commands;
}

const Command* FindCommand(std::string_view id) {
    for (const Command& command : Commands())
        if (command.id == id) return &command;
    return nullptr;
}

} // namespace halvorin
