#include "decoders.h"

namespace halvorin {

// The products in menu order (the window groups them by Command::target), each named by
// the function in its decoder file that gives its row. A new product is its decoder file
// and one line here: the menus, the CLI, "Alles erkennen", the fuzz targets and the
// damaged-file tests all take it from the table.
#define HALVORIN_PRODUCTS(ROW)                                                                     \
    ROW(GiottoCommand)                                                                             \
    ROW(Mariner10Command)                                                                          \
    ROW(MagellanCommand)                                                                           \
    ROW(MessengerCommand)                                                                          \
    ROW(VikingOrbiterPass1Command)                                                                 \
    ROW(Mariner9RawCommand)                                                                        \
    ROW(Mariner9PdsCommand)                                                                        \
    ROW(VikingDtmCommand)                                                                          \
    ROW(VikingOrbiterPass2Command)                                                                 \
    ROW(VikingLanderCommand)                                                                       \
    ROW(VikingLanderColourCommand)                                                                 \
    ROW(PathfinderCommand)                                                                         \
    ROW(MgsCommand)                                                                                \
    ROW(VoyagerPass1Command)                                                                       \
    ROW(VoyagerPass2Command)                                                                       \
    ROW(GalileoCommand)                                                                            \
    ROW(CassiniCommand)                                                                            \
    ROW(VoyagerCleanedCommand)                                                                     \
    ROW(GenericCommand)

#define HALVORIN_DECLARE_ROW(row) Command row();
HALVORIN_PRODUCTS(HALVORIN_DECLARE_ROW)
#undef HALVORIN_DECLARE_ROW

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = [] {
#define HALVORIN_CALL_ROW(row) row(),
        std::vector<Command> table = {HALVORIN_PRODUCTS(HALVORIN_CALL_ROW)};
#undef HALVORIN_CALL_ROW
        table.insert(table.begin(), RecogniseAllCommand(table)); // "Alles erkennen" comes first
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
