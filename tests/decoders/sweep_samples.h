#pragma once

// The files the deletion sweep mutates: for each product a small whole fixture built from
// its layout, and its real samples where the samples folder has them. Each is read or
// built when its product's test first asks, and its reference (what the product's own
// commands make of it untouched, deletion off) is made once.

#include "pipeline/picture_readers.h"
#include "sweep_run.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace halvorin::test::sweep {

struct Sample {
    std::string product;               // the command id
    std::string title;                 // "fixture", or the sample's path below the folder
    std::vector<std::string> commands; // run in this order (a first pass, then the second)
    std::vector<SweepFile> files;      // files[0] is the raw file the product lists
    // The files whose bytes the picture is made of; a deletable companion outside them
    // (a compressed original behind its decompressed image) was not read for the picture.
    std::set<std::string> drawnFrom;
    // Untouched, its raw file is a whole product: deleting raw data must delete it.
    bool whole = true;
    // A real file: its many label numbers are each edited to one of the values, in turn.
    bool real = false;
};

struct Picture {
    std::string name;
    StoredPng png;
};

struct Reference {
    std::set<std::string> written; // names the runs added to the folder
    std::vector<Picture> pictures; // the PNGs among them
    std::vector<FileProblem> problems;
};

// The product commands the sweep covers: every command but "auto", in menu order.
std::vector<std::string> SweptProducts();

// The product's fixture first, then its real samples. Throws std::logic_error for a
// product the sweep has no fixture for: a new command needs one here.
const std::vector<Sample>& SamplesOf(const std::string& product);
const Sample& FixtureOf(const std::string& product);
// The fixture's raw file alone under its name, through "Alles erkennen": what the file
// shows by itself.
const Sample& AloneOf(const std::string& product);

const Reference& ReferenceOf(const Sample& sample);

// The sample's files that go when its raw file goes: the raw file and the companions its
// commands delete with it.
std::set<std::string> Deletable(const Sample& sample);

// The record (line) size of the sample's file at index, from its label or another file
// of the sample; 0 when nothing gives one.
std::size_t RecordSize(const Sample& sample, std::size_t index);

bool SamePixels(const StoredPng& a, const StoredPng& b);

} // namespace halvorin::test::sweep
