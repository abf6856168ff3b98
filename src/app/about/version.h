#pragma once

#include <QString>
#include <optional>

namespace halvorin {

// The four numbers of the program's version, as the build sets them.
struct ProgramVersion {
    int major = 1;
    int minor = 0;
    int release = 0;
    int build = 0;
};

// The version this program was built with (the CMake project version).
ProgramVersion BuildVersion();

// "1.6.0 Build: 0" for version 1.6.0.0. Without version information the result is false and
// `text` is left unchanged.
bool GetVersionString(QString& text, const std::optional<ProgramVersion>& version = BuildVersion());

// major + minor / 100 (1.06 for 1.6.0.0), the number the version file on the server is compared
// with. Without version information the result is false and `number` is left unchanged.
bool GetVersionNumber(double& number,
                      const std::optional<ProgramVersion>& version = BuildVersion());

} // namespace halvorin
