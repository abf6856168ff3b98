#pragma once

#include "command.h"

#include <vector>

namespace halvorin {

// "Alles erkennen" over the given products (recognise_all.cpp). The products' own rows are
// declared where the table lists them (registry.cpp).
Command RecogniseAllCommand(const std::vector<Command>& products);

} // namespace halvorin
