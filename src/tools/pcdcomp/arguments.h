/*
 * Declares the parsed command line and the functions that make it and give the usage text.
 */
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace halvorin::pcdcomp {

struct Arguments {
    enum class Action { Decompress, Help, Version, Invalid };
    // Invalid until a parse succeeds, so a half-filled value is never run.
    Action action = Action::Invalid;
    // Both paths are filled in for Decompress alone.
    std::filesystem::path input;
    std::filesystem::path output;
    std::string problem; // why the arguments are invalid
};

Arguments ParseArguments(std::span<const std::string_view> args);

std::string_view UsageText();

} // namespace halvorin::pcdcomp
