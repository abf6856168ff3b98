#include "pds3_statements.h"

#include "pds3_values.h"

#include <algorithm>
#include <array>

namespace halvorin {
namespace {

// Builds the tree one statement at a time.
class TreeBuilder {
  public:
    explicit TreeBuilder(PdsStatements& tree) : tree_(tree) {}

    void add(std::string_view text) {
        const std::string_view s = TrimPds(text);
        const std::size_t equals = s.find('=');
        const std::string_view keyword = TrimPds(s.substr(0, equals));
        if (keyword.empty()) return;
        if (std::any_of(keyword.begin(), keyword.end(),
                        [](char c) { return IsPdsBlank(c) || c == '"'; }))
            return;
        const bool closes = SameNoCase(keyword, "END_OBJECT") || SameNoCase(keyword, "END_GROUP");
        if (equals == std::string_view::npos) {
            if (closes) close({});
            return;
        }
        const std::string_view value = TrimPds(s.substr(equals + 1));
        tree_.statements.push_back({std::string(keyword), std::string(value), open_.back()});
        if (closes) {
            close(UnquotePds(value));
        } else if (SameNoCase(keyword, "OBJECT") || SameNoCase(keyword, "GROUP")) {
            tree_.scopes.push_back({std::string(UnquotePds(value)), SameNoCase(keyword, "GROUP"),
                                    open_.back(), tree_.statements.size() - 1});
            open_.push_back(tree_.scopes.size() - 1);
        }
    }

  private:
    // The innermost open scope of that name, or the innermost one where no open scope
    // has it (labels that misspell their closing names still close their objects).
    void close(std::string_view name) {
        if (open_.size() == 1) return; // nothing open: the root never closes
        auto at = open_.end() - 1;
        if (!name.empty()) {
            const auto named = std::find_if(open_.rbegin(), open_.rend() - 1, [&](std::size_t s) {
                return SameNoCase(tree_.scopes[s].name, name);
            });
            if (named != open_.rend() - 1) at = named.base() - 1;
        }
        open_.erase(at, open_.end());
    }

    PdsStatements& tree_;
    std::vector<std::size_t> open_{kPdsRoot};
};

// The characters that mean something to the reader: within a comment, the line's end
// and the '*' that may close it; elsewhere, the line's end, quotes, brackets and the '/'
// that may open a comment. NUL ends the label in either.
struct Stops {
    std::array<bool, 256> text{};
    std::array<bool, 256> comment{};

    constexpr Stops() {
        for (const unsigned char c : {'\0', '\n', '\r'}) text[c] = comment[c] = true;
        for (const unsigned char c : {'/', '"', '(', ')', '{', '}'}) text[c] = true;
        comment['*'] = true;
    }
};
constexpr Stops kStops;

// The end of the run of characters from i on that mean nothing in the reader's state: a
// label is mostly such runs, and they are taken (or, in a comment, passed over) whole.
std::size_t PlainEnd(const std::uint8_t* bytes, std::size_t i, std::size_t limit, bool comment) {
    const std::array<bool, 256>& stops = comment ? kStops.comment : kStops.text;
    while (i < limit && !stops[bytes[i]]) ++i;
    return i;
}

} // namespace

PdsStatements ReadPdsStatements(const std::uint8_t* bytes, std::size_t count,
                                std::size_t maxBytes) {
    PdsStatements tree;
    TreeBuilder builder(tree);
    const std::size_t limit = std::min(count, maxBytes);
    std::string statement;
    bool quoted = false;
    bool comment = false;
    int depth = 0; // open ( or { of a list that runs over several lines

    std::size_t i = 0;
    for (; i < limit; ++i) {
        const std::size_t plain = PlainEnd(bytes, i, limit, comment);
        if (!comment) statement.append(reinterpret_cast<const char*>(bytes + i), plain - i);
        i = plain;
        if (i == limit) break;
        const char c = static_cast<char>(bytes[i]);
        if (c == '\0') break;
        if (c == '\n' || c == '\r') {
            comment = false; // comments never run over a line
            if (quoted || depth > 0) {
                statement += ' ';
                continue;
            }
            if (SameNoCase(TrimPds(statement), "END")) {
                tree.hasEnd = true;
                // The line ends with CR LF, LF or CR.
                std::size_t end = i + 1;
                if (c == '\r' && end < count && bytes[end] == '\n') ++end;
                tree.length = end;
                return tree;
            }
            builder.add(statement);
            statement.clear();
            continue;
        }
        if (comment) {
            if (c == '*' && i + 1 < limit && bytes[i + 1] == '/') {
                comment = false;
                ++i;
            }
            continue;
        }
        if (!quoted && c == '/' && i + 1 < limit && bytes[i + 1] == '*') {
            comment = true;
            statement += ' ';
            ++i;
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (!quoted) {
            if (c == '(' || c == '{') ++depth;
            if ((c == ')' || c == '}') && depth > 0) --depth;
        }
        statement += c;
    }
    // No END line: a last statement without its line end still counts (a detached label
    // cut short, or END written without a line end).
    if (!quoted && SameNoCase(TrimPds(statement), "END"))
        tree.hasEnd = true;
    else if (!quoted)
        builder.add(statement);
    tree.length = i;
    return tree;
}

} // namespace halvorin
