/*
 * Turns a map into indented XML property list text held in one string. plistText lays down the
 * fixed prolog, then write walks the values recursively, appending to the same string and going
 * one indent level deeper for each list or dictionary. Keys and string values pass through escape
 * on the way.
 */
#include "PlistWriter.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace assetgen {

namespace {

// Handles the three characters that matter in element text; quotes stay as they are, so the result
// does not suit an attribute value.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

void write(const felt::Variant& v, int depth, std::string& out) {
    const std::string indent(std::size_t(depth) * 2, ' ');
    using T = felt::Variant::Type;
    switch (v.getType()) {
        case T::INTEGER: out += indent + "<integer>" + std::to_string(v.asInt()) + "</integer>\n"; break;
        case T::FLOAT: {
            // Values come from floats; their shortest float form reads back to the same float.
            char buf[32];
            // to_chars adds no terminating zero, so the text ends at r.ptr.
            auto r = std::to_chars(buf, buf + sizeof buf, v.asFloat());
            out += indent + "<real>" + std::string(buf, r.ptr) + "</real>\n";
            break;
        }
        case T::BOOLEAN: out += indent + (v.asBool() ? "<true/>\n" : "<false/>\n"); break;
        case T::STRING: out += indent + "<string>" + escape(v.asString()) + "</string>\n"; break;
        case T::LIST:
            out += indent + "<array>\n";
            for (const auto& e : v.asValueVector()) write(e, depth + 1, out);
            out += indent + "</array>\n";
            break;
        case T::MAP: {
            const auto& m = v.asValueMap();
            std::vector<const std::string*> keys;
            for (const auto& [k, _] : m) keys.push_back(&k);
            // Sorts by the strings pointed to, not by the pointers.
            std::sort(keys.begin(), keys.end(), [](auto a, auto b) { return *a < *b; });
            out += indent + "<dict>\n";
            for (const auto* k : keys) {
                out += indent + "  <key>" + escape(*k) + "</key>\n";
                write(m.at(*k), depth + 1, out);
            }
            out += indent + "</dict>\n";
            break;
        }
        // A property list has no null element, so an empty value reads back as an empty string.
        case T::NONE: out += indent + "<string></string>\n"; break;
    }
}

}  // namespace

std::string plistText(const felt::VariantMap& map) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    // Wrapping the map in a Variant sends the root through the MAP case.
    write(felt::Variant(map), 0, out);
    out += "</plist>\n";
    return out;
}

}  // namespace assetgen
