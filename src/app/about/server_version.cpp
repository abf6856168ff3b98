#include "server_version.h"

namespace halvorin {

std::optional<double> ParseServerVersion(const QByteArray& text) {
    QByteArray number;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            number += c;
        } else if (c == ',') {
            number += '.';
        } else {
            break;
        }
    }
    // The second test catches both an empty run (0 == 0) and a lone comma (1 == 1).
    if (number.count('.') > 1 || number.count('.') == number.size()) return std::nullopt;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

} // namespace halvorin
