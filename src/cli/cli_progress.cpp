/*
 * Builds the count first, then adds the average rate so far and, while files remain, the time left
 * at that rate.
 */
#include "cli_progress.h"

#include <cmath>
#include <cstdio>

namespace halvorin::cli {
namespace {

// "0:07", "12:34", "3:02:01".
std::string Duration(double seconds) {
    // Rounded before it is split, so 59.6 gives "1:00", not "0:60".
    const long long s = std::llround(seconds);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

} // namespace

std::string ProgressText(std::size_t done, std::size_t total, double seconds) {
    std::string text = '[' + std::to_string(done) + '/' + std::to_string(total) + ']';
    if (done == 0 || !(seconds > 0)) return text;
    const double rate = static_cast<double>(done) / seconds;
    char number[32];
    std::snprintf(number, sizeof number, rate < 10 ? " %.1f" : " %.0f", rate);
    text += std::string(number) + " files/s";
    // The test also keeps the unsigned subtraction from wrapping. 3880 files at 35.2/s take 110 s:
    // "1:50".
    if (done < total) text += ", " + Duration(static_cast<double>(total - done) / rate) + " left";
    return text;
}

} // namespace halvorin::cli
