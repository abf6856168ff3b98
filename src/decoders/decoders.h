#pragma once

#include "command.h"

namespace halvorin {

// One per decoder file; the registry lists them in menu order.
Command Mariner10Command();
Command Mariner9RawCommand();
Command Mariner9PdsCommand();
Command GalileoCommand();
Command VoyagerPass1Command();
Command VikingOrbiterPass1Command();
Command VoyagerPass2Command();
Command VikingOrbiterPass2Command();
Command PathfinderCommand();
Command MgsCommand();
Command GiottoCommand();
Command MagellanCommand();
Command MessengerCommand();
Command CassiniCommand();
Command VoyagerCleanedCommand();
Command VikingDtmCommand();
Command VikingLanderCommand();
Command VikingLanderColourCommand();
// "Alles erkennen" over the given products (recognise_all.cpp).
Command RecogniseAllCommand(const std::vector<Command>& products);

} // namespace halvorin
