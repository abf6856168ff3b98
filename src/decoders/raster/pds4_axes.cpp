/*
 * Turns the axes of a PDS4 array into samples, lines, bands and a storage order. The axes are
 * first sorted slowest to fastest, then each gets a role by name or, failing that, by position,
 * and the place of the band axis gives the interleave. The sort must come first, because both
 * later steps read meaning from position.
 */
#include "pds4_axes.h"

#include "errors.h"
#include "geometry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace halvorin {

namespace {

// The values double as indices into the size and taken arrays, and their order is the order in
// which leftover roles are handed out. kNone lies outside both arrays.
enum Role { kBand = 0, kLine = 1, kSample = 2, kNone = 3 };

bool NameIs(const std::string& name, std::string_view word) {
    return std::equal(name.begin(), name.end(), word.begin(), word.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// Slowest axis first: by sequence_number when those are 1..n once each.
void OrderAxes(std::vector<Pds4Axis>& axes, bool firstIndexFastest) {
    // One slot more than there are axes, as sequence numbers start at 1.
    std::vector<bool> seen(axes.size() + 1, false);
    bool usable = true;
    for (const Pds4Axis& axis : axes) {
        if (axis.sequence < 1 || axis.sequence > static_cast<std::int64_t>(axes.size()) ||
            seen[static_cast<std::size_t>(axis.sequence)]) {
            // One number that is out of range or repeated discards them all, and the axes keep the
            // order they came in.
            usable = false;
            break;
        }
        seen[static_cast<std::size_t>(axis.sequence)] = true;
    }
    if (usable)
        std::stable_sort(axes.begin(), axes.end(), [](const Pds4Axis& a, const Pds4Axis& b) {
            return a.sequence < b.sequence;
        });
    // Applies to the kept order as well as the sorted one.
    if (firstIndexFastest) std::reverse(axes.begin(), axes.end());
}

// For each axis (slowest first) the part it plays.
std::vector<Role> AssignRoles(const std::vector<Pds4Axis>& axes) {
    std::vector<Role> roles(axes.size(), kNone);
    const auto claim = [&](Role role, std::string_view word, bool fastest) {
        for (std::size_t k = 0; k < axes.size(); ++k) {
            // Sample is searched from the fastest end and the others from the slowest, so a
            // repeated name goes to the axis nearest its usual place.
            const std::size_t i = fastest ? axes.size() - 1 - k : k;
            if (roles[i] == kNone && NameIs(axes[i].name, word)) {
                roles[i] = role;
                return;
            }
        }
    };
    claim(kSample, "Sample", true);
    claim(kLine, "Line", false);
    if (axes.size() == 3) claim(kBand, "Band", false);
    std::array<bool, 3> taken{};
    for (Role role : roles)
        if (role != kNone) taken[role] = true;
    for (Role& role : roles) {
        if (role != kNone) continue;
        // Unnamed axes take the free roles from slowest to fastest: three unknown names become
        // band, line, sample. There are as many roles as axes, so none is left at kNone.
        for (int r = axes.size() == 3 ? kBand : kLine; r <= kSample; ++r)
            if (!taken[static_cast<std::size_t>(r)]) {
                role = static_cast<Role>(r);
                taken[static_cast<std::size_t>(r)] = true;
                break;
            }
    }
    return roles;
}

Storage Interleave(const std::vector<Role>& roles) {
    const auto place = [&](Role role) {
        return std::find(roles.begin(), roles.end(), role) - roles.begin();
    };
    const auto band = place(kBand);
    const auto line = place(kLine);
    const auto sample = place(kSample);
    // Positions run from slowest to fastest, so Line, Sample, Band puts the band at 2, the
    // fastest, and gives SampleInterleaved.
    if (band < line && band < sample) return Storage::BandSequential;
    if (band > line && band > sample) return Storage::SampleInterleaved;
    return Storage::LineInterleaved;
}

} // namespace

Pds4Shape Pds4ArrayShape(const std::filesystem::path& input, std::vector<Pds4Axis> axes,
                         bool firstIndexFastest) {
    if (axes.size() != 2 && axes.size() != 3)
        throw DecodeError(input, "a PDS4 array with " + std::to_string(axes.size()) +
                                     " axes is no image (2 or 3 axes are drawn)");
    OrderAxes(axes, firstIndexFastest);
    const std::vector<Role> roles = AssignRoles(axes);
    // The band count starts at 1 because two axes never claim that role.
    std::array<std::int64_t, 3> size{1, 0, 0};
    for (std::size_t i = 0; i < axes.size(); ++i) size[roles[i]] = axes[i].elements;
    CheckSides(input, size[kSample], size[kLine]);
    if (size[kBand] < 1 || size[kBand] > kMaxBands)
        throw DecodeError(input, "the label gives " + std::to_string(size[kBand]) +
                                     " bands (1 to " + std::to_string(kMaxBands) + " are drawn)");
    Pds4Shape shape;
    shape.samples = static_cast<int>(size[kSample]);
    shape.lines = static_cast<int>(size[kLine]);
    shape.bands = static_cast<int>(size[kBand]);
    // Without a band axis Interleave would find the band past the end and report
    // SampleInterleaved, so two axes bypass it.
    shape.storage = axes.size() == 3 ? Interleave(roles) : Storage::BandSequential;
    return shape;
}

} // namespace halvorin
