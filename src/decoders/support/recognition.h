#pragma once

// What the products' recognisers share ("Alles erkennen", Command::recognise): the label
// forms of the archives, read from a file's head (FileHead) without judging the file.
// None of these throws; a head that is not of the form asked gives nothing. Recognisers
// run before every decode and must never throw either: the labels read here answer a
// value their keyword cannot take as if the keyword were missing, so that a malformed
// label is not recognised by it, and the decoder names the keyword when it reads it.

#include "command.h"
#include "pds3_label.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace halvorin {

class RawData;

// A VICAR label: the file opens with "LBLSIZE=".
bool IsVicarLabel(const RawData& head);
// A VICAR keyword's word ("MISSION=" gives 'GALILEO'), within the label (LBLSIZE bytes, or
// the head where that is shorter); empty when the label lacks it.
std::string VicarWord(const RawData& head, std::string_view keyword);
// A VICAR keyword's number within the label; 0 when missing, -1 when it is no whole
// number from 0 to kMaxLabelSize (PeekVicarNumber).
int VicarNumber(const RawData& head, std::string_view keyword);

// A PDS3 label in text form at the file's start (PDS_VERSION_ID, ODL_VERSION_ID or an SFDU
// label); nothing for any other file.
std::optional<PdsLabel> TextPdsLabel(const RawData& head);

// A label of length-prefixed records (little-endian 16-bit length, the text, a pad byte
// after odd lengths) up to its END record, as the compressed images and the Viking DTM
// files carry it; nothing when the first record is not printable label text.
std::optional<PdsLabel> RecordPdsLabel(const RawData& head);

// Whether text names word, compared without regard to case with '_' read as a blank:
// "MARS_GLOBAL_SURVEYOR" names "mars global surveyor".
bool Names(std::string_view text, std::string_view word);
// Whether any of the label's mission, spacecraft and host keywords names word.
bool NamesMission(const PdsLabel& label, std::string_view word);
// Whether the label has any of those keywords: it names a mission, which may be another's.
bool NamesAnyMission(const PdsLabel& label);
// Whether INSTRUMENT_ID or INSTRUMENT_NAME names word.
bool NamesInstrument(const PdsLabel& label, std::string_view word);

// The head as text, up to the first NUL byte.
std::string_view HeadText(const RawData& head);

// Whether bytes [from, to) of the head are printable ASCII, CR, LF or TAB.
bool IsText(const RawData& head, std::size_t from, std::size_t to);

} // namespace halvorin
