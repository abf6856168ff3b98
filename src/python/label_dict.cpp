/*
 * Turns label bytes or FITS headers into nested Python dicts. LabelDict picks the label's kind
 * from its first bytes and hands it to the XML, VICAR or PDS3 builder; FitsDict takes cards that
 * are already split. The PDS3, VICAR and FITS builders collect items in Nodes, which settle
 * repeated keywords, and get numbers from LabelNumber. Nested dicts are linked into their parents
 * by reference, often before they are filled, so the order of linking and filling does not matter.
 */
#include "label_dict.h"

#include "label_number.h"
#include "pds3_label.h"
#include "pds3_values.h"
#include "vicar_items.h"
#include "xml_dict.h"

#include <charconv>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

namespace halvorin::python {
namespace py = pybind11;

namespace {

// Labels are ASCII by their rules, but archives hold stray bytes: every byte is a character.
py::str Text(std::string_view text) {
    // Latin-1 gives each of the 256 byte values a character, so decoding cannot fail on content; a
    // UTF-8 decode would refuse a lone 0xE9. The call returns a new reference, hence the steal.
    return py::reinterpret_steal<py::str>(
        PyUnicode_DecodeLatin1(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr));
}

py::object Value(std::string_view written) {
    written = TrimPds(written);
    // Must come before the front() calls below, which need at least one character.
    if (written.empty()) return Text("");
    if (written.front() == '"' || written.front() == '\'') {
        // VICAR doubles a quote inside a quoted value.
        std::string text(UnquotePds(written));
        // 'IT''S' becomes IT'S. The search resumes one past the quote that was kept, so four
        // quotes in a row become two rather than one.
        if (written.front() == '\'')
            for (std::size_t at = text.find("''"); at != std::string::npos;
                 at = text.find("''", at + 1))
                text.erase(at, 1);
        return Text(text);
    }
    if (written.front() == '(' || written.front() == '{') {
        py::list items;
        // Each item goes through the same rules again, so one list can mix numbers, text and
        // further lists.
        for (const std::string_view item : PdsListItems(written)) items.append(Value(item));
        return items;
    }
    // Tried after the quotes, so a quoted "12" stays text while a bare 12 becomes an int. A number
    // with anything after it, such as a unit, stays text as a whole.
    if (py::object number = LabelNumber(written); !number.is_none()) return number;
    return Text(written);
}

// A dict of label items; a keyword met again makes its value a list of every value.
struct Node {
    py::dict dict;
    // Keywords whose value is already a list made by put. The value's type alone cannot tell, as a
    // single value may be a list itself: (1, 2) followed by 3 must give [[1, 2], 3], not [1, 2,
    // 3].
    std::set<std::string> repeated;

    void put(const std::string& key, const py::object& value) {
        const py::str name = Text(key);
        if (!dict.contains(name)) {
            dict[name] = value;
        } else if (repeated.contains(key)) {
            // py::list over an existing list refers to that same list, so the append changes the
            // one in the dict.
            py::list(dict[name]).append(value);
        } else {
            py::list both;
            both.append(dict[name]);
            both.append(value);
            dict[name] = both;
            repeated.insert(key);
        }
    }
};

py::dict PdsDict(const PdsLabel& label) {
    const auto& scopes = label.scopes();
    std::vector<Node> nodes(scopes.size());
    std::vector<std::size_t> opens(label.statements().size(), 0); // 1 + the scope it opens
    // Starts at 1 because scope 0 is the label itself, which no statement opens. The stored number
    // is one higher than the scope, which leaves 0 to mean that a statement opens none.
    for (std::size_t s = 1; s < scopes.size(); ++s) opens[scopes[s].statement] = s + 1;
    for (std::size_t i = 0; i < label.statements().size(); ++i) {
        const PdsStatement& statement = label.statements()[i];
        if (opens[i] != 0) {
            const std::size_t scope = opens[i] - 1;
            // Links the child's dict while it may still be empty; later statements of that scope
            // fill the same Python object. An object named twice goes through put like any keyword
            // and becomes a list of dicts.
            nodes[scopes[scope].parent].put(scopes[scope].name, nodes[scope].dict);
        } else if (statement.keyword != "END_OBJECT" && statement.keyword != "END_GROUP") {
            nodes[statement.scope].put(statement.keyword, Value(statement.value));
        }
    }
    return nodes.front().dict;
}

py::dict VicarDict(const std::vector<std::uint8_t>& head) {
    const VicarLabel label = VicarLabel::Read(head.data(), head.size(), head.size());
    Node top;
    py::dict properties;
    py::list tasks;
    std::vector<Node> groups; // each property's and task's items
    // current points into this vector, so it must never reallocate. There cannot be more groups
    // than items, which makes this reserve enough.
    groups.reserve(label.items().size());
    Node* current = &top;
    for (const VicarItem& item : label.items()) {
        const std::string keyword(item.keyword);
        const py::object value = Value(item.value);
        if (keyword == "PROPERTY" || keyword == "TASK") {
            // Items that follow belong to this group until the next PROPERTY or TASK; those before
            // the first one stay in top.
            current = &groups.emplace_back();
            if (keyword == "PROPERTY") {
                properties[value] = current->dict;
            } else {
                current->dict["TASK"] = value;
                tasks.append(current->dict);
            }
            continue;
        }
        current->put(keyword, value);
    }
    // Added only when there are any, so a label without properties or tasks has no empty entries.
    if (py::len(properties) != 0) top.dict["PROPERTY"] = properties;
    if (py::len(tasks) != 0) top.dict["TASK"] = tasks;
    return top.dict;
}

py::object FitsValue(const FitsCard& card) {
    switch (card.type) {
    case FitsCard::Type::Logical:
        return py::bool_(card.value == "T");
    case FitsCard::Type::Integer:
    case FitsCard::Type::Real: {
        // FITS writes a double's exponent with D as well as E.
        std::string number = card.value;
        // 1.5D3 becomes 1.5E3 and reads as 1500.0. The change is made on a copy, so a value that
        // is still no number is returned as it was written.
        for (char& c : number)
            if (c == 'D' || c == 'd') c = 'E';
        if (const py::object value = LabelNumber(number); !value.is_none()) return value;
        return Text(card.value);
    }
    case FitsCard::Type::Text:
    case FitsCard::Type::Complex:
    case FitsCard::Type::None:
        break;
    }
    return Text(card.value);
}

} // namespace

py::dict FitsDict(const std::vector<FitsHeader>& headers) {
    py::dict dict;
    for (const FitsHeader& header : headers) {
        // A fresh Node for each header: a keyword becomes a list only when it comes again within
        // one header, not across HDUs.
        Node node;
        for (const FitsCard& card : header.cards) node.put(card.keyword, FitsValue(card));
        dict[Text(header.name)] = node.dict;
    }
    return dict;
}

py::dict LabelDict(const std::vector<std::uint8_t>& head) {
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    if (IsXml(text)) return XmlDict(text);
    constexpr std::string_view kVicar = "LBLSIZE=";
    // The size test keeps memcmp within a head shorter than the eight characters. Whatever is
    // neither XML nor VICAR goes to the PDS3 parser, an empty head included.
    if (head.size() >= kVicar.size() && std::memcmp(head.data(), kVicar.data(), kVicar.size()) == 0)
        return VicarDict(head);
    return PdsDict(PdsLabel::Parse(head.data(), head.size(), BadValues::Nothing));
}

} // namespace halvorin::python
