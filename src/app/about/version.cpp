#include "version.h"

#include "build_settings.h"

namespace halvorin {

ProgramVersion BuildVersion() {
    return {build::kVersionMajor, build::kVersionMinor, build::kVersionPatch, build::kVersionTweak};
}

bool GetVersionString(QString& text, const std::optional<ProgramVersion>& version) {
    if (!version) return false;
    text = QStringLiteral("%1.%2.%3 Build: %4")
               .arg(version->major)
               .arg(version->minor)
               .arg(version->release)
               .arg(version->build);
    return true;
}

bool GetVersionNumber(double& number, const std::optional<ProgramVersion>& version) {
    if (!version) return false;
    // One correctly rounded division, so that 1.14 here is the same double as "1,14" read
    // from the server (1 + 14 / 100.0 is not).
    number = (version->major * 100.0 + version->minor) / 100.0;
    return true;
}

} // namespace halvorin
