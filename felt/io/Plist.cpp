#include "felt/io/Plist.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include <pugixml.hpp>

#include "felt/io/FileService.h"

namespace felt::plist {

namespace {

constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_ws_pcdata_single;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The writer's document begins and ends so.
constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
constexpr std::string_view kFooter = "</plist>\n";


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

// Room for any real and any int the writer spells.
constexpr std::size_t kNumberRoom = 64;

// The text of a real into `buf` (kNumberRoom bytes); answers its end.
char* formatReal(char* buf, double v) {
    char* const end = buf + kNumberRoom;
    if (isExactFloat(v)) return std::to_chars(buf, end, static_cast<float>(v)).ptr;
    char* const shortestEnd = std::to_chars(buf, end, v).ptr;
    double back;
    if (!std::isnan(v) && parseReal(std::string_view(buf, shortestEnd - buf), back) && back != v) {
        // The shortest text also spells a float, which the reader would prefer: give all 17 digits.
        return std::to_chars(buf, end, v, std::chars_format::scientific, 16).ptr;
    }
    return shortestEnd;
}

// Where the writer's bytes go. The document is written twice over the same code: once into a
// Counter, for its exact length, then into a Filler over a string of that length, so a document of
// megabytes is made in one allocation, with no growth and no copy.
struct Counter {
    std::size_t size = 0;
    template <std::size_t N>
    void put(const char (&)[N]) { size += N - 1; }
    void put(const char*, std::size_t n) { size += n; }
    void put(std::string_view s) { size += s.size(); }
};

struct Filler {
    char* at;
    char* end;
    bool overflow = false;  // more bytes than counted: the count and the writing disagree (a fault)

    // A literal: its length is known here, so the copy is a few moves rather than a call.
    template <std::size_t N>
    void put(const char (&s)[N]) {
        if (N - 1 > static_cast<std::size_t>(end - at)) {
            overflow = true;
            return;
        }
        std::memcpy(at, s, N - 1);
        at += N - 1;
    }

    void put(const char* s, std::size_t n) {
        if (n > static_cast<std::size_t>(end - at)) {
            overflow = true;
            return;
        }
        std::memcpy(at, s, n);
        at += n;
    }
    void put(std::string_view s) { put(s.data(), s.size()); }
};

struct Appender {
    std::string& out;
    template <std::size_t N>
    void put(const char (&s)[N]) { out.append(s, N - 1); }
    void put(const char* s, std::size_t n) { out.append(s, n); }
    void put(std::string_view s) { out.append(s); }
};

// The plain bytes of `s` go out in runs; only characters that need escaping or replacing stop a run.
template <class Sink>
void putEscaped(Sink& out, std::string_view s) {
    std::size_t run = 0;  // start of the bytes not yet put
    const auto flush = [&](std::size_t to) { out.put(s.data() + run, to - run); };
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            char32_t cp;
            const std::size_t n = utf8SequenceLength(s, i, cp);
            if (n == 0 || cp == 0xFFFE || cp == 0xFFFF) {
                flush(i);
                out.put(kReplacement);
                i += n == 0 ? 1 : n;
                run = i;
            } else {
                i += n;  // well-formed: part of the run
            }
            continue;
        }
        std::string_view escape;
        switch (c) {
            case '&': escape = "&amp;"; break;
            case '<': escape = "&lt;"; break;
            case '>': escape = "&gt;"; break;
            case '\r': escape = "&#13;"; break;  // a raw CR would be read as a line end
            case '\t':
            case '\n': break;
            default:
                if (c < 0x20) escape = kReplacement;  // XML 1.0 cannot hold other control characters
        }
        if (!escape.empty()) {
            flush(i);
            out.put(escape);
            run = i + 1;
        }
        ++i;
    }
    flush(s.size());
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The bytes of `s` in base64 with padding, on one line.
template <class Sink>
void putBase64(Sink& out, std::string_view s) {
    if constexpr (std::is_same_v<Sink, Counter>) {
        out.size += (s.size() + 2) / 3 * 4;
    } else {
        char buf[256];  // a multiple of 4
        std::size_t used = 0;
        for (std::size_t i = 0; i < s.size(); i += 3) {
            const std::size_t n = std::min<std::size_t>(3, s.size() - i);
            std::uint32_t v = static_cast<unsigned char>(s[i]) << 16;
            if (n > 1) v |= static_cast<unsigned char>(s[i + 1]) << 8;
            if (n > 2) v |= static_cast<unsigned char>(s[i + 2]);
            buf[used++] = kBase64[(v >> 18) & 63];
            buf[used++] = kBase64[(v >> 12) & 63];
            buf[used++] = n > 1 ? kBase64[(v >> 6) & 63] : '=';
            buf[used++] = n > 2 ? kBase64[v & 63] : '=';
            if (used == sizeof buf) {
                out.put(buf, used);
                used = 0;
            }
        }
        out.put(buf, used);
    }
}

// Base64 with padding; whitespace anywhere is skipped (other writers break the lines). Anything else
// (a stray character, a missing or misplaced '=') makes it unreadable.
bool decodeBase64(std::string_view text, std::string& out) {
    out.clear();
    std::uint32_t acc = 0;
    int held = 0;     // sextets in `acc`
    int padding = 0;  // '=' seen
    for (const char ch : text) {
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') continue;
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        else if (ch == '=') v = -1;
        else return false;
        if (v < 0) {
            // Only in the last group, as its third or fourth character.
            if (held < 2) return false;
            ++padding;
            acc <<= 6;
            ++held;
        } else {
            if (padding > 0) return false;
            acc = (acc << 6) | static_cast<std::uint32_t>(v);
            ++held;
        }
        if (held == 4) {
            const int bytes = 3 - padding;
            // The bits a padded group leaves over must be zero, so that each value has one spelling.
            if ((padding == 1 && (acc & 0xFF) != 0) || (padding == 2 && (acc & 0xFFFF) != 0)) return false;
            out.push_back(static_cast<char>(acc >> 16));
            if (bytes > 1) out.push_back(static_cast<char>((acc >> 8) & 0xFF));
            if (bytes > 2) out.push_back(static_cast<char>(acc & 0xFF));
            acc = 0;
            held = 0;
            if (padding > 0) padding = 3;  // nothing may follow a padded group
        }
    }
    return held == 0;
}

class Reader {
public:
    bool complete = true;

    void readDict(pugi::xml_node node, int depth, VariantMap& out) {
        // Sized for its pairs at once: a map grown entry by entry rehashes three times by eleven.
        out.reserve(countElements(node) / 2);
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
                if (std::strcmp(name, "data") == 0) {
                    // Bytes: the writer's form of a string that XML cannot hold as text.
                    std::string text, bytes;
                    if (!readText(node, text) || !decodeBase64(text, bytes)) return false;
                    out = Variant(std::move(bytes));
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

// A reader of the writer's own spelling, straight into Variants: the header as written, elements
// with no attributes, only the escapes the writer makes, whitespace between elements. It reads a
// saved game of megabytes without building an XML tree. It gives up on anything else (another
// spelling, a comment, CDATA, a raw CR, an unreadable value, nesting at the bound, any damage), and
// the general reader below then reads the document as it would have alone: this one accepts only
// documents that reader reads whole, and reads them to the same values.
class WrittenFormReader {
public:
    WrittenFormReader(const char* data, std::size_t size) : at_(data), end_(data + size) {}

    bool read(VariantMap& out) {
        if (!literal(kHeader)) return false;
        skipSpace();
        if (!literal("<dict")) return false;
        if (!readDictRest(1, out)) return false;
        skipSpace();
        if (!literal("</plist>")) return false;
        skipSpace();
        return at_ == end_;
    }

private:
    template <std::size_t N>
    bool literal(const char (&s)[N]) {
        return literal(std::string_view(s, N - 1));
    }
    bool literal(std::string_view s) {
        if (static_cast<std::size_t>(end_ - at_) < s.size() || std::memcmp(at_, s.data(), s.size()) != 0)
            return false;
        at_ += s.size();
        return true;
    }

    void skipSpace() {
        while (at_ < end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')) ++at_;
    }

    // Character data up to the next '<', unescaped, which must be UTF-8 that XML can hold.
    bool readText(std::string& out) {
        out.clear();
        bool ascii = true;
        const char* run = at_;
        for (; at_ < end_; ++at_) {
            const unsigned char c = static_cast<unsigned char>(*at_);
            if (c == '<') break;
            if (c >= 0x80) {
                ascii = false;
            } else if (c == '&') {
                out.append(run, at_);
                std::string_view escapes[] = {"&amp;", "&lt;", "&gt;", "&#13;"};
                const char decoded[] = {'&', '<', '>', '\r'};
                std::size_t k = 0;
                while (k < 4 && !literal(escapes[k])) ++k;
                if (k == 4) return false;
                out.push_back(decoded[k]);
                run = at_--;
            } else if ((c < 0x20 && c != '\t' && c != '\n') || c == '>') {
                return false;  // a raw CR, a control character, or a '>' the writer does not leave raw
            }
        }
        if (at_ == end_) return false;
        out.append(run, at_);
        return ascii || isValidUtf8(out);
    }

    // The text of a number: no escapes, up to the next '<'.
    bool readNumberText(std::string_view& out) {
        const char* start = at_;
        while (at_ < end_ && *at_ != '<') {
            if (*at_ == '&') return false;
            ++at_;
        }
        out = std::string_view(start, at_ - start);
        return at_ < end_;
    }

    // After "<dict" of a dict nested `depth` deep (the root is 1): "/>" or ">" entries "</dict>".
    bool readDictRest(int depth, VariantMap& out) {
        if (literal("/>")) return true;
        if (!literal(">")) return false;
        // The entries wait on a stack shared by all levels, so that each map is sized once.
        const std::size_t base = pending_.size();
        for (;;) {
            skipSpace();
            if (literal("</dict>")) break;
            std::string key;
            if (!literal("<key>") || !readText(key) || !literal("</key>")) return false;
            skipSpace();
            Variant value;
            if (!readValue(depth, value)) return false;
            pending_.emplace_back(std::move(key), std::move(value));
        }
        out.reserve(pending_.size() - base);
        for (std::size_t i = base; i < pending_.size(); ++i) {
            out.insert_or_assign(std::move(pending_[i].first), std::move(pending_[i].second));
        }
        pending_.resize(base);
        return true;
    }

    bool readArrayRest(int depth, VariantList& out) {
        if (literal("/>")) return true;
        if (!literal(">")) return false;
        for (;;) {
            skipSpace();
            if (literal("</array>")) return true;
            out.emplace_back();
            if (!readValue(depth, out.back())) return false;
        }
    }

    // A value held by a container nested `depth` deep.
    bool readValue(int depth, Variant& out) {
        std::string_view number;
        if (literal("<integer>")) {
            int v;
            if (!readNumberText(number) || !parseInteger(number, v) || !literal("</integer>")) return false;
            out = Variant(v);
            return true;
        }
        if (literal("<real>")) {
            double v;
            if (!readNumberText(number) || !parseReal(number, v) || !literal("</real>")) return false;
            out = Variant(v);
            return true;
        }
        if (literal("<string>")) {
            std::string s;
            if (!readText(s) || !literal("</string>")) return false;
            out = Variant(std::move(s));
            return true;
        }
        if (literal("<true/>")) {
            out = Variant(true);
            return true;
        }
        if (literal("<false/>")) {
            out = Variant(false);
            return true;
        }
        if (depth >= kMaxDepth) return false;  // the general reader cuts it
        if (literal("<dict")) return readDictRest(depth + 1, out.asValueMap());
        if (literal("<array")) return readArrayRest(depth + 1, out.asValueVector());
        return false;
    }

    const char* at_;
    const char* end_;
    std::vector<std::pair<std::string, Variant>> pending_;
};

// pugixml parses without recursion (any nesting is safe for the stack); its tree costs about 64 bytes
// a node, so the tag count bounds the memory besides the byte count.
bool parseBuffer(char* data, std::size_t size, bool inPlace, bool writtenForm, VariantMap& out) {
    out.clear();
    if (size > kMaxDocumentBytes) return false;
    if (countTags(data, size) > kMaxTags) return false;
    if (writtenForm) {
        if (WrittenFormReader(data, size).read(out)) return true;
        out.clear();
    }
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

template <class Sink>
class Writer {
public:
    explicit Writer(Sink& out) : out(out) {}

    void writeDict(const VariantMap& map, int depth) {
        // The entries in key order; a saved game has thousands of small dicts, so the few entries of
        // one are sorted on the stack. Only the writing needs the order, not the count.
        constexpr std::size_t kSmall = 16;
        const Entry* small[kSmall];
        std::vector<const Entry*> large;
        const Entry** entries = small;
        if (map.size() > kSmall) {
            large.resize(map.size());
            entries = large.data();
        }
        std::size_t count = 0;
        for (const auto& entry : map) {
            if (isWritable(entry.second, depth)) entries[count++] = &entry;
        }
        if (count == 0) {  // also when nothing in it is writable: one spelling per content
            out.put("<dict/>\n");
            return;
        }
        if constexpr (!std::is_same_v<Sink, Counter>) {
            std::sort(entries, entries + count, [](const Entry* a, const Entry* b) { return keyLess(a->first, b->first); });
        }
        out.put("<dict>\n");
        for (std::size_t i = 0; i < count; ++i) {
            indent(depth);
            out.put("<key>");
            putEscaped(out, entries[i]->first);
            out.put("</key>\n");
            writeValue(entries[i]->second, depth);
        }
        indent(depth - 1);
        out.put("</dict>\n");
    }

private:
    using Entry = VariantMap::value_type;

    // Byte order, as std::string's operator< (unsigned bytes, then length), compared in line: keys are
    // short and mostly differ in their first bytes, where a call to memcmp costs more than the compare.
    static bool keyLess(const std::string& a, const std::string& b) {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        }
        return a.size() < b.size();
    }

    void indent(int depth) {
        static constexpr std::string_view kTabs =
            "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
        for (auto n = static_cast<std::size_t>(depth); n > 0;) {
            const std::size_t part = std::min(n, kTabs.size());
            out.put(kTabs.data(), part);
            n -= part;
        }
    }

    static bool isWritable(const Variant& v, int depth) {
        const auto type = v.getType();
        if (type == Variant::Type::NONE) return false;
        if (type == Variant::Type::LIST || type == Variant::Type::MAP) return depth < kMaxDepth;
        return true;
    }

    // The length of the decimal text of `v`, as to_chars spells it.
    static std::size_t decimalLength(int v) {
        std::size_t n = v < 0 ? 2 : 1;
        for (auto u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v); u >= 10; u /= 10) ++n;
        return n;
    }

    // `depth`: the nesting of the container holding `v`, which is also its indentation.
    void writeValue(const Variant& v, int depth) {
        indent(depth);
        char buf[kNumberRoom];
        switch (v.getType()) {
            case Variant::Type::INTEGER:
                out.put("<integer>");
                if constexpr (std::is_same_v<Sink, Counter>) {
                    out.size += decimalLength(v.asInt());
                } else {
                    out.put(buf, std::to_chars(buf, buf + sizeof buf, v.asInt()).ptr - buf);
                }
                out.put("</integer>\n");
                break;
            case Variant::Type::FLOAT:
                out.put("<real>");
                out.put(buf, formatReal(buf, v.asDouble()) - buf);
                out.put("</real>\n");
                break;
            case Variant::Type::BOOLEAN:
                if (v.asBool()) out.put("<true/>\n");
                else out.put("<false/>\n");
                break;
            case Variant::Type::STRING: {
                const std::string& text = v.asString();
                if (isValidUtf8(text)) {
                    out.put("<string>");
                    putEscaped(out, text);
                    out.put("</string>\n");
                } else {
                    // Not UTF-8 (a file name in another encoding) or holding a character XML cannot:
                    // its bytes, which read back exactly.
                    out.put("<data>");
                    putBase64(out, text);
                    out.put("</data>\n");
                }
                break;
            }
            case Variant::Type::LIST: {
                const VariantList& list = v.asValueVector();
                if (std::none_of(list.begin(), list.end(),
                                 [&](const Variant& item) { return isWritable(item, depth + 1); })) {
                    out.put("<array/>\n");
                    break;
                }
                out.put("<array>\n");
                for (const Variant& item : list) {
                    if (isWritable(item, depth + 1)) writeValue(item, depth + 1);
                }
                indent(depth);
                out.put("</array>\n");
                break;
            }
            case Variant::Type::MAP: writeDict(v.asValueMap(), depth + 1); break;
            case Variant::Type::NONE: break;
        }
    }

    Sink& out;
};

template <class Sink>
void writeDocument(Sink& out, const VariantMap& map) {
    out.put(kHeader);
    Writer<Sink>(out).writeDict(map, 1);
    out.put(kFooter);
}

}  // namespace

bool parse(std::string_view xml, VariantMap& out) {
    // load_buffer copies, so the const data is not written to.
    return parseBuffer(const_cast<char*>(xml.data()), xml.size(), false, true, out);
}

bool parseWithXmlReader(std::string_view xml, VariantMap& out) {
    return parseBuffer(const_cast<char*>(xml.data()), xml.size(), false, false, out);
}

std::string write(const VariantMap& map) {
    Counter counter;
    writeDocument(counter, map);
    std::string out(counter.size, '\0');
    Filler filler{out.data(), out.data() + out.size()};
    writeDocument(filler, map);
    if (filler.overflow || filler.at != filler.end) {
        // The two passes disagree (a fault of this file): written again the plain way, as a whole,
        // and said, so that tests see it.
        std::fprintf(stderr, "tavolin8: the property-list writer miscounted a document of %zu bytes\n",
                     counter.size);
        out.clear();
        Appender appender{out};
        writeDocument(appender, map);
    }
    return out;
}

VariantMap readFile(const std::string& path) {
    VariantMap out;
    std::optional<std::string> bytes = FileService::readBytes(path, kMaxDocumentBytes);
    if (bytes) parseBuffer(bytes->data(), bytes->size(), true, true, out);
    return out;
}

}  // namespace felt::plist
