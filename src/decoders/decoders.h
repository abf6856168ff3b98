#pragma once

#include "command.h"

namespace halvorin {

// One per decoder file; the registry lists them in menu order.
Command GalileoCommand();

} // namespace halvorin
