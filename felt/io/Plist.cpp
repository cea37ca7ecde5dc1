#include "felt/io/Plist.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <pugixml.hpp>

#include "felt/io/FileService.h"

namespace felt::plist {

namespace {

constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_ws_pcdata_single;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence at s[i], or 0 (overlong forms, surrogates and code points
// above U+10FFFF are not well-formed).
std::size_t utf8SequenceLength(std::string_view s, std::size_t i, char32_t& cp) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t len;
    char32_t min;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (at(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// UTF-8 holding only characters that XML 1.0 can hold, which are the only ones the writer writes: a
// control character (other than tab, line feed, carriage return), U+FFFE or U+FFFF cannot come from
// it, and reading one would make two keys the writer keeps apart collide after the next write.
bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++i;
            continue;
        }
        char32_t cp;
        const std::size_t n = utf8SequenceLength(s, i, cp);
        if (n == 0 || cp == 0xFFFE || cp == 0xFFFF) return false;
        i += n;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view withoutPlus(std::string_view s) {
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    return s;
}

bool parseInteger(std::string_view text, int& out) {
    text = withoutPlus(trim(text));
    if (text.empty()) return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// A real is read as the float it spells when the text is that float's shortest form (which is how
// the writer spells every value that is exactly a float), else as a double. So a Variant made from a
// float, like a game clock of 125.4f, reads back bit for bit.
bool parseReal(std::string_view text, double& out) {
    text = withoutPlus(trim(text));
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    double d;
    const auto rd = std::from_chars(text.data(), end, d);
    if (rd.ec != std::errc() || rd.ptr != end) return false;
    float f;
    const auto rf = std::from_chars(text.data(), end, f);
    if (rf.ec == std::errc() && rf.ptr == end) {
        char buf[64];
        const auto w = std::to_chars(buf, buf + sizeof buf, f);
        if (std::string_view(buf, w.ptr - buf) == text) {
            out = f;
            return true;
        }
    }
    out = d;
    return true;
}

bool isExactFloat(double v) {
    if (std::isinf(v)) return true;
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return false;  // also NaN
    return static_cast<double>(static_cast<float>(v)) == v;
}

void appendReal(std::string& out, double v) {
    char buf[64];
    if (isExactFloat(v)) {
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
        out.append(buf, r.ptr);
        return;
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    const std::string_view shortest(buf, r.ptr - buf);
    double back;
    if (!std::isnan(v) && parseReal(shortest, back) && back != v) {
        // The shortest text also spells a float, which the reader would prefer: give all 17 digits.
        const auto full = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 16);
        out.append(buf, full.ptr);
        return;
    }
    out.append(shortest);
}

void appendEscaped(std::string& out, std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            char32_t cp;
            const std::size_t n = utf8SequenceLength(s, i, cp);
            if (n == 0 || cp == 0xFFFE || cp == 0xFFFF) {
                out.append(kReplacement);
                i += n == 0 ? 1 : n;
            } else {
                out.append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '&': out.append("&amp;"); break;
            case '<': out.append("&lt;"); break;
            case '>': out.append("&gt;"); break;
            case '\r': out.append("&#13;"); break;  // a raw CR would be read as a line end
            case '\t':
            case '\n': out.push_back(static_cast<char>(c)); break;
            default:
                if (c < 0x20) {
                    out.append(kReplacement);  // XML 1.0 cannot hold other control characters
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
        ++i;
    }
}

class Reader {
public:
    bool complete = true;

    void readDict(pugi::xml_node node, int depth, VariantMap& out) {
        std::string key;
        enum class Pending { NONE, KEY, BAD_KEY } pending = Pending::NONE;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            const char* name = child.name();
            if (name[0] == '\0') {  // text: only elements are parsed besides it
                noteStrayText(child);
                continue;
            }
            if (name[0] == 'k' && std::strcmp(name, "key") == 0) {
                if (pending != Pending::NONE) complete = false;  // the previous key had no value
                pending = readText(child, key) ? Pending::KEY : Pending::BAD_KEY;
                if (pending == Pending::BAD_KEY) complete = false;
                continue;
            }
            if (pending == Pending::NONE) {
                complete = false;  // a value without a key
                continue;
            }
            if (pending == Pending::KEY) {
                Variant value;
                if (readValue(child, name, depth, value)) {
                    out.insert_or_assign(std::move(key), std::move(value));
                } else {
                    complete = false;
                }
            }
            pending = Pending::NONE;
        }
        if (pending != Pending::NONE) complete = false;
    }

    void readArray(pugi::xml_node node, int depth, VariantList& out) {
        out.reserve(countElements(node));
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            const char* name = child.name();
            if (name[0] == '\0') {
                noteStrayText(child);
                continue;
            }
            out.emplace_back();
            if (!readValue(child, name, depth, out.back())) complete = false;
        }
    }

private:
    static std::size_t countElements(pugi::xml_node node) {
        std::size_t n = 0;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            n += child.type() == pugi::node_element;
        }
        return n;
    }

    void noteStrayText(pugi::xml_node node) {
        if (!trim(node.value()).empty()) complete = false;
    }

    // The character data of a text-only element, which must be UTF-8.
    static bool readText(pugi::xml_node node, std::string& out) {
        const pugi::xml_node first = node.first_child();
        if (!first) {
            out.clear();
            return true;
        }
        if (!first.next_sibling() && first.type() == pugi::node_pcdata) {
            out.assign(first.value());
            return isValidUtf8(out);
        }
        out.clear();
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            const auto type = child.type();
            if (type == pugi::node_pcdata || type == pugi::node_cdata) {
                out.append(child.value());
            } else if (type == pugi::node_element) {
                return false;
            }
        }
        return isValidUtf8(out);
    }

    // `depth`: the nesting of the container holding this value. A number is read from the element's
    // first piece of text.
    bool readValue(pugi::xml_node node, const char* name, int depth, Variant& out) {
        switch (name[0]) {
            case 'i':
                if (std::strcmp(name, "integer") == 0) {
                    int v;
                    if (!parseInteger(node.child_value(), v)) return false;
                    out = Variant(v);
                    return true;
                }
                break;
            case 'r':
                if (std::strcmp(name, "real") == 0) {
                    double v;
                    if (!parseReal(node.child_value(), v)) return false;
                    out = Variant(v);
                    return true;
                }
                break;
            case 's':
                if (std::strcmp(name, "string") == 0) {
                    std::string s;
                    if (!readText(node, s)) return false;
                    out = Variant(std::move(s));
                    return true;
                }
                break;
            case 't':
                if (std::strcmp(name, "true") == 0) {
                    out = Variant(true);
                    return true;
                }
                break;
            case 'f':
                if (std::strcmp(name, "false") == 0) {
                    out = Variant(false);
                    return true;
                }
                break;
            case 'd':
                if (std::strcmp(name, "dict") == 0) {
                    if (depth >= kMaxDepth) return false;
                    out = Variant(VariantMap{});
                    readDict(node, depth + 1, out.asValueMap());
                    return true;
                }
                break;
            case 'a':
                if (std::strcmp(name, "array") == 0) {
                    if (depth >= kMaxDepth) return false;
                    out = Variant(VariantList{});
                    readArray(node, depth + 1, out.asValueVector());
                    return true;
                }
                break;
        }
        return false;  // <date>, <data> and anything else
    }
};

// The number of '<' bytes, eight at a time (a byte-wise count is a tenth of the parse time).
std::size_t countTags(const char* data, std::size_t size) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t kLess = 0x3C3C3C3C3C3C3C3CULL;
    std::size_t n = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        const std::uint64_t x = word ^ kLess;  // a zero byte where there was a '<'
        const std::uint64_t nonZero = (((x & kLow7) + kLow7) | x) & ~kLow7;  // bit 7 of each byte
        // Sum the eight flags with a multiply (a popcount call can be a library routine).
        n += 8 - static_cast<std::size_t>(((nonZero >> 7) * 0x0101010101010101ULL) >> 56);
    }
    for (; i < size; ++i) n += data[i] == '<';
    return n;
}

// pugixml parses without recursion (any nesting is safe for the stack); its tree costs about 64 bytes
// a node, so the tag count bounds the memory besides the byte count.
bool parseBuffer(char* data, std::size_t size, bool inPlace, VariantMap& out) {
    out.clear();
    if (size > kMaxDocumentBytes) return false;
    if (countTags(data, size) > kMaxTags) return false;
    pugi::xml_document doc;
    const pugi::xml_parse_result result = inPlace ? doc.load_buffer_inplace(data, size, kParseOptions)
                                                  : doc.load_buffer(data, size, kParseOptions);
    if (!result) return false;
    pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "plist") == 0) {
        root = root.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
    }
    if (!root || std::strcmp(root.name(), "dict") != 0) return false;
    Reader reader;
    reader.readDict(root, 1, out);
    return reader.complete;
}

class Writer {
public:
    std::string out;

    void writeDict(const VariantMap& map, int depth) {
        std::vector<const VariantMap::value_type*> entries;
        entries.reserve(map.size());
        for (const auto& entry : map) {
            if (isWritable(entry.second, depth)) entries.push_back(&entry);
        }
        if (entries.empty()) {  // also when nothing in it is writable: one spelling per content
            out.append("<dict/>\n");
            return;
        }
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        out.append("<dict>\n");
        for (const auto* entry : entries) {
            indent(depth);
            out.append("<key>");
            appendEscaped(out, entry->first);
            out.append("</key>\n");
            writeValue(entry->second, depth);
        }
        indent(depth - 1);
        out.append("</dict>\n");
    }

private:
    void indent(int depth) { out.append(static_cast<std::size_t>(depth), '\t'); }

    static bool isWritable(const Variant& v, int depth) {
        const auto type = v.getType();
        if (type == Variant::Type::NONE) return false;
        if (type == Variant::Type::LIST || type == Variant::Type::MAP) return depth < kMaxDepth;
        return true;
    }

    // `depth`: the nesting of the container holding `v`, which is also its indentation.
    void writeValue(const Variant& v, int depth) {
        indent(depth);
        char buf[16];
        switch (v.getType()) {
            case Variant::Type::INTEGER: {
                const auto r = std::to_chars(buf, buf + sizeof buf, v.asInt());
                out.append("<integer>").append(buf, r.ptr).append("</integer>\n");
                break;
            }
            case Variant::Type::FLOAT:
                out.append("<real>");
                appendReal(out, v.asDouble());
                out.append("</real>\n");
                break;
            case Variant::Type::BOOLEAN: out.append(v.asBool() ? "<true/>\n" : "<false/>\n"); break;
            case Variant::Type::STRING: {
                out.append("<string>");
                appendEscaped(out, v.asString());
                out.append("</string>\n");
                break;
            }
            case Variant::Type::LIST: {
                const VariantList& list = v.asValueVector();
                if (std::none_of(list.begin(), list.end(),
                                 [&](const Variant& item) { return isWritable(item, depth + 1); })) {
                    out.append("<array/>\n");
                    break;
                }
                out.append("<array>\n");
                for (const Variant& item : list) {
                    if (isWritable(item, depth + 1)) writeValue(item, depth + 1);
                }
                indent(depth);
                out.append("</array>\n");
                break;
            }
            case Variant::Type::MAP: writeDict(v.asValueMap(), depth + 1); break;
            case Variant::Type::NONE: break;
        }
    }
};

}  // namespace

bool parse(std::string_view xml, VariantMap& out) {
    // load_buffer copies, so the const data is not written to.
    return parseBuffer(const_cast<char*>(xml.data()), xml.size(), false, out);
}

std::string write(const VariantMap& map) {
    Writer writer;
    writer.out.reserve(4096);
    writer.out.append(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n");
    writer.writeDict(map, 1);
    writer.out.append("</plist>\n");
    return std::move(writer.out);
}

VariantMap readFile(const std::string& path) {
    VariantMap out;
    std::optional<std::string> bytes = FileService::readBytes(path, kMaxDocumentBytes);
    if (bytes) parseBuffer(bytes->data(), bytes->size(), true, out);
    return out;
}

}  // namespace felt::plist
