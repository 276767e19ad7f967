// The registry's tree in the configuration text format.

#include "platform/system/system.h"
#include "platform/system/system_internal.h"
#include "platform/system/system_registry.h"

#include <cstdio>

namespace sys::internal {

// Turns the registry tree into configuration text and back, and finds keys and values by name
// through EqualNoCase. WriteNode walks the tree depth first, a node's values before its keys;
// ReadRegistryText goes line by line, with a stack of open keys whose top receives what ReadLine
// finds. Encode on the way out and DecodePercentEscapes on the way in must agree, or names and
// texts would change from one run to the next.
RegistryNode *RegistryNode::FindKey(const std::string &key) {
    for (auto &child : keys)
        if (EqualNoCase(child->name, key))
            return child.get();
    return nullptr;
}

RegistryValue *RegistryNode::FindValue(const std::string &value) {
    for (auto &entry : values)
        if (EqualNoCase(entry.name, value))
            return &entry;
    return nullptr;
}

namespace {

const char kDwordPrefix[] = "dword:";
const unsigned kIndentStep = 4;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Names may not hold what ends a name or opens a tag or comment; no text may
// hold line breaks, and blanks at either end would be trimmed on reading.
std::string Encode(const std::string &text, bool name) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = text[i];
        bool edge = i == 0 || i + 1 == text.size();
        // The text "50% " becomes 50%25%20, while an equals sign inside a value stays as it is,
        // since ReadLine splits at the first one.
        bool escape = c < 0x20 || c == 0x7F || c == '%' || (edge && IsBlank(char(c))) ||
                      (name && (c == '=' || c == '<' || c == '>' || c == '#' || c == '/'));
        if (escape) {
            char code[4];
            snprintf(code, sizeof code, "%%%02X", c);
            out += code;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string ValueText(const RegistryValue &value) {
    if (value.type == kRegistryDword) {
        char number[16];
        snprintf(number, sizeof number, "%08x", unsigned(value.number));
        return std::string(kDwordPrefix) + number;
    }
    // The text dword:5 is stored as %64word:5, 64 being the hex code of d, so ParseValue no longer
    // sees the prefix.
    std::string text = Encode(value.text, false);
    // A text that reads like a typed value keeps its type through the file.
    if (text.compare(0, sizeof kDwordPrefix - 1, kDwordPrefix) == 0)
        text.replace(0, 1, "%64");
    return text;
}

void WriteNode(const RegistryNode &node, unsigned indent, std::string &out) {
    std::string pad(indent, ' ');
    for (const auto &value : node.values)
        out += pad + Encode(value.name, true) + " = " + ValueText(value) + "\n";
    for (const auto &key : node.keys) {
        out += pad + "<" + Encode(key->name, true) + ">\n";
        WriteNode(*key, indent + kIndentStep, out);
        out += pad + "</" + Encode(key->name, true) + ">\n";
    }
}

// Carriage returns go too, so files with Windows line ends read the same; one that belongs to a
// text was escaped by Encode.
std::string Trim(const std::string &text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (IsBlank(text[begin]) || text[begin] == '\r'))
        ++begin;
    while (end > begin && (IsBlank(text[end - 1]) || text[end - 1] == '\r'))
        --end;
    return text.substr(begin, end - begin);
}

// For dword:0000001f the text is 6 + 8 = 14 characters long and the digits give 1 * 16 + 15 = 31.
// The prefix with another number of digits, or with a character that is not one, is a fault rather
// than a text.
bool ParseValue(const std::string &text, RegistryValue &value) {
    size_t prefix = sizeof kDwordPrefix - 1;
    if (text.compare(0, prefix, kDwordPrefix) != 0) {
        value.type = kRegistryText;
        value.text = DecodePercentEscapes(text);
        return true;
    }
    if (text.size() != prefix + 8)
        return false;
    uint32_t number = 0;
    for (size_t i = prefix; i < text.size(); ++i) {
        int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return false;
        number = number * 16 + uint32_t(digit);
    }
    value.type = kRegistryDword;
    value.number = number;
    return true;
}

// One line of the text; false on a malformed one.
bool ReadLine(const std::string &line, std::vector<RegistryNode *> &open) {
    RegistryNode *current = open.back();
    if (line[0] == '<') {
        size_t end = line.rfind('>');
        if (end == std::string::npos)
            return false;
        bool closing = line.size() > 1 && line[1] == '/';
        // For </Tools> the last bracket is at 7, so the 7 - 2 = 5 characters from position 2 are
        // the name.
        std::string name = DecodePercentEscapes(line.substr(closing ? 2 : 1, end - (closing ? 2 : 1)));
        if (name.empty())
            return false;
        if (closing) {
            // The root at the bottom of the stack has no closing line, and the key opened last
            // must close first.
            if (open.size() < 2 || name != current->name)
                return false;
            open.pop_back();
            return true;
        }
        // A section that appears twice adds to the same key.
        RegistryNode *child = current->FindKey(name);
        if (!child) {
            current->keys.push_back(std::make_unique<RegistryNode>());
            // The stack's pointers stay valid while the vector grows, because it holds pointers to
            // nodes rather than the nodes themselves.
            child = current->keys.back().get();
            child->name = name;
        }
        open.push_back(child);
        return true;
    }
    size_t equal = line.find('=');
    if (equal == std::string::npos)
        return false;
    RegistryValue value;
    value.name = DecodePercentEscapes(Trim(line.substr(0, equal)));
    if (!ParseValue(Trim(line.substr(equal + 1)), value))
        return false;
    // As everywhere in this format, the first of two equal names is kept.
    if (!current->FindValue(value.name))
        current->values.push_back(std::move(value));
    return true;
}

} // namespace

std::string WriteRegistryText(const RegistryNode &root) {
    std::string out = "# The user's registry of Tundrel; written whole by the program after each change.\n";
    WriteNode(root, 0, out);
    return out;
}

bool ReadRegistryText(const std::string &text, RegistryNode &root) {
    std::vector<RegistryNode *> open{&root};
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = Trim(text.substr(at, end - at));
        // Steps past the line break; after a last line without one this is one beyond the size,
        // which ends the loop.
        at = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        if (!ReadLine(line, open))
            return false;
    }
    return true;
}

} // namespace sys::internal
