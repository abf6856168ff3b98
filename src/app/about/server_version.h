#pragma once

#include <QByteArray>
#include <optional>

namespace halvorin {

// The version number at the start of the server's version file: the longest run of digits and
// commas, the comma read as the decimal separator whatever the user's locale. Nothing when that
// run is no number (empty, or two commas).
std::optional<double> ParseServerVersion(const QByteArray& text);

} // namespace halvorin
