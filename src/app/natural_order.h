#pragma once

#include <QString>

namespace halvorin {

// Names as a user counts them: digit runs by their value (f2 before f10), letters without
// regard to case. The same in every locale, the C locale included.
bool NaturalLess(const QString& a, const QString& b);

} // namespace halvorin
