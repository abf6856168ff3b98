/*
 * Writes a run's events as JSON, one object a line. The observer methods join an opening from
 * Event, their Field parts and a closing brace, and hand the whole text to line, which writes it
 * under the lock. String values pass through JsonString, which steps through them with Utf8Length,
 * so that bytes that are not UTF-8 become escapes.
 */
#include "cli_json.h"

#include "bitmap.h"

#include <cstdio>

namespace halvorin::cli {
namespace {

// The length of the valid UTF-8 sequence at text[i], or 0 (overlong forms, surrogates
// and code points past U+10FFFF are not valid).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = at(i);
    // C0 and C1 are left out as lead bytes: they could only encode values below 0x80, which take
    // one byte. A continuation byte met first gives 0.
    std::size_t n = c < 0x80                 ? 1
                    : c >= 0xC2 && c <= 0xDF ? 2
                    : (c & 0xF0) == 0xE0     ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 0;
    if (n == 0 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    // The lead byte alone does not settle these four: E0 9F BF would be U+07FF, which fits two
    // bytes, ED A0 80 is U+D800, F0 8F BF BF is U+FFFF, and F4 90 80 80 is U+110000.
    const unsigned char second = n > 1 ? at(i + 1) : 0;
    if (c == 0xE0 && second < 0xA0) return 0;  // overlong
    if (c == 0xED && second >= 0xA0) return 0; // a surrogate
    if (c == 0xF0 && second < 0x90) return 0;  // overlong
    if (c == 0xF4 && second >= 0x90) return 0; // past U+10FFFF
    return n;
}

std::string Escape(unsigned code) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
    return buffer;
}

// The comma comes first, so a Field can only follow Event or another Field. The name goes in
// unescaped and must need no escaping.
std::string Field(const char* name, const std::string& value) {
    return std::string(",\"") + name + "\":" + JsonString(value);
}

std::string Field(const char* name, std::size_t value) {
    return std::string(",\"") + name + "\":" + std::to_string(value);
}

std::string Event(const char* name) {
    return std::string("{\"event\":\"") + name + '"';
}

} // namespace

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t n = Utf8Length(text, i);
        if (n == 0) {
            json += Escape(0xDC00 + c);
            ++i;
            continue;
        }
        // Lead bytes of longer sequences are 0xC2 or more, so the tests down to 0x7F only catch
        // single-byte characters.
        if (c == '"' || c == '\\')
            json += {'\\', static_cast<char>(c)};
        else if (c == '\n')
            json += "\\n";
        else if (c < 0x20 || c == 0x7F)
            json += Escape(c);
        else
            json.append(text.substr(i, n));
        i += n;
    }
    return json + '"';
}

const char* ProblemCode(Problem problem) {
    switch (problem) {
    case Problem::CannotRead:
        return "cannot-read";
    case Problem::TooLarge:
        return "too-large";
    case Problem::NoImage:
        return "no-image";
    case Problem::Incomplete:
        return "incomplete";
    case Problem::CannotWrite:
        return "cannot-write";
    case Problem::MissingCompanion:
        return "missing-companion";
    case Problem::FolderUnreadable:
        return "folder-unreadable";
    case Problem::DecompressionFailed:
        return "decompression-failed";
    case Problem::NotThisProduct:
        return "not-this-product";
    case Problem::Kept:
        return "kept";
    case Problem::Other:
        break;
    }
    return "other";
}

const char* OutcomeCode(Outcome outcome) {
    switch (outcome) {
    case Outcome::Written:
        return "written";
    case Outcome::WouldWrite:
        return "would-write";
    case Outcome::AlreadyDone:
        return "already-done";
    case Outcome::Incomplete:
        return "incomplete";
    case Outcome::Failed:
        return "failed";
    case Outcome::NotProduct:
        return "not-product";
    case Outcome::PassedOver:
        return "passed-over";
    case Outcome::Queued:
        return "queued";
    }
    // A value without a case above counts as failed rather than as success.
    return "failed";
}

void JsonObserver::searchStarted() {
    line(Event("run") + Field("version", std::size_t{1}) + Field("command", command_) + '}');
}

void JsonObserver::searchEnded(std::size_t files) {
    line(Event("listed") + Field("files", files) + '}');
}

void JsonObserver::fileStarted(const FileStarted& file) {
    line(Event("started") + Field("path", file.path.string()) + Field("number", file.number) +
         Field("total", file.total) + '}');
}

void JsonObserver::pictureWritten(const std::filesystem::path& picture, const Bitmap& bitmap) {
    line(Event("picture") + Field("picture", picture.string()) +
         Field("width", static_cast<std::size_t>(bitmap.width())) +
         Field("height", static_cast<std::size_t>(bitmap.height())) + '}');
}

void JsonObserver::fileProblem(const FileProblem& p) {
    // A negative error is written as 0, since the cast to an unsigned type would turn it into a
    // huge number.
    std::string object = Event("problem") + Field("path", p.path.string()) +
                         Field("code", std::string(ProblemCode(p.problem))) +
                         Field("errno", static_cast<std::size_t>(p.error < 0 ? 0 : p.error)) +
                         Field("detail", p.detail);
    if (!p.product.empty()) object += Field("product", p.product);
    line(object + '}');
}

void JsonObserver::fileDone(const FileOutcome& o) {
    std::string object = Event("file") + Field("path", o.path.string()) +
                         Field("outcome", std::string(OutcomeCode(o.outcome)));
    // Empty values are left out, so a reader must not expect these keys in every object.
    if (!o.output.empty()) object += Field("output", o.output.string());
    if (!o.product.empty()) object += Field("product", o.product);
    if (!o.detail.empty()) object += Field("detail", o.detail);
    line(object + '}');
}

void JsonObserver::ended(const RunSummary& s, bool dryRun, int exitStatus) {
    // The failed count here leaves out unreadable folders, which have their own key: s.failed of 5
    // with 2 such folders gives 3 and 2. The booleans are spelled out because Field would quote
    // them or write numbers.
    line(Event("ended") + Field("files", s.files) + Field("written", s.written) +
         Field("pictures", s.pictures) + Field("decompressed", s.decompressed) +
         Field("already_done", s.alreadyDone) + Field("incomplete", s.incomplete) +
         Field("failed", s.failed - s.unreadableFolders) +
         Field("unreadable_folders", s.unreadableFolders) + Field("not_product", s.notProduct) +
         Field("passed_over", s.passedOver) + Field("not_reached", s.notReached) +
         Field("deleted", s.deleted) + Field("kept", s.kept) + ",\"cancelled\":" +
         (s.cancelled ? "true" : "false") + ",\"dry_run\":" + (dryRun ? "true" : "false") +
         Field("exit", static_cast<std::size_t>(exitStatus)) + '}');
}

void JsonObserver::line(const std::string& object) {
    // The object is complete before the lock is taken; text and newline go out under one lock, so
    // calls from several threads cannot mix their lines.
    std::lock_guard lock(mutex_);
    out_ << object << '\n' << std::flush;
}

} // namespace halvorin::cli
