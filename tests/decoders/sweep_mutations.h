#pragma once

// What the deletion sweep does to a sample before a run: the table of mutations, family
// by family, each made only when its family's test asks for it.

#include "sweep_samples.h"

#include <ostream>
#include <string>
#include <vector>

namespace halvorin::test::sweep {

enum class Family {
    Whole,    // untouched: must be deleted where the sample is whole
    Cuts,     // cut at half, minus a byte, minus 200 bytes, minus a record, to whole records
    Numbers,  // each number of each label edited to 0, -5, 1e9, half and double
    Appended, // a byte, a record
    Foreign,  // another product's file under the name, a foreign label beside, a case twin
    Guards,   // write-protected, replaced between reading and deleting
};

const char* FamilyName(Family family);
inline void PrintTo(Family family, std::ostream* out) {
    *out << FamilyName(family);
}

// How the file the run last started on changes once its picture is written.
enum class MidRun {
    None,
    RewrittenInPlace, // the same file, one byte and its time changed
    ReplacedByRename, // another file renamed over it, with the same size and time
};

struct Mutation {
    std::string name;
    std::vector<SweepFile> files;   // the folder before the run
    std::set<std::string> touched;  // files whose bytes are not the sample's
    std::set<std::string> readOnly; // write-protected
    std::set<std::string> folders;  // empty folders in the way of these names
    MidRun midRun = MidRun::None;
    std::string mustKeep;                 // why nothing may be deleted; empty: the picture decides
    std::vector<const Sample*> alsoShown; // other samples whose picture a deletion may show
};

// Throws nothing for a product without the family's cases: the list is empty.
std::vector<Mutation> MutationsOf(const Sample& sample, Family family);

} // namespace halvorin::test::sweep
