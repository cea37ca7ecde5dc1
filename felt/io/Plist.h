// The XML property-list codec of VariantMap files: the saved game, the best times, the settings store,
// sprite atlases and particle definitions are written and read through it.
//
// Elements: <dict> of <key>/value pairs, <array>, <integer>, <real>, <true/>, <false/>, <string>, and
// <data> (base64), which reads as a string of its bytes.
// Reading is defensive, because these files outlive crashes and may be edited or damaged:
// - input larger than kMaxDocumentBytes or with more than kMaxTags tags is refused unparsed, so the
//   memory used stays bounded;
// - a document that is not well-formed (truncated, binary, garbage) reads as an empty map: the prefix of
//   a cut-off file is not a trustworthy state;
// - a well-formed document keeps its readable part: a value that cannot be read is left out of its dict
//   (the key is absent), and in an array it becomes a NONE placeholder so that the later elements keep
//   their positions. Unreadable are: unknown elements (<date>, ...), malformed numbers or base64, integers
//   outside the 32-bit range (dropped, not clamped: a clamped value would look valid), strings or keys
//   that are not UTF-8 or hold characters XML cannot (control characters, U+FFFE, U+FFFF), and
//   containers nested deeper than kMaxDepth.
// Writing: keys in byte order (so equal maps give equal files), reals in the shortest form that reads
// back to the same value. A string is written as <string> when it is UTF-8 that XML can hold, else
// (bytes that are not UTF-8, such as a file name in another encoding, or control characters) as <data>
// holding its bytes, so every string value reads back byte for byte and the document stays valid XML
// in UTF-8. A key must be text: in a key, invalid bytes and control characters become U+FFFD. NONE
// values are not written (a property list has no null); containers deeper than kMaxDepth are left
// out, as the reader would drop them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "felt/base/Variant.h"

namespace felt::plist {

inline constexpr std::size_t kMaxDocumentBytes = 16u << 20;  // 16 MiB
inline constexpr std::size_t kMaxTags = 1u << 20;            // '<' characters in a document
inline constexpr int kMaxDepth = 64;                          // nested containers, the root dict is 1

// Replaces `out` with the root dict of `xml`. Answers true when the whole document was read; false when
// it was refused or anything in it was left out (`out` then holds the readable part, possibly empty).
bool parse(std::string_view xml, VariantMap& out);

// As parse, by the general XML reader alone. parse first tries a reader of the writer's own spelling,
// which is several times quicker and must answer exactly as this one does; tests compare the two.
bool parseWithXmlReader(std::string_view xml, VariantMap& out);

// The document for `map`, with the XML declaration and the property-list doctype.
std::string write(const VariantMap& map);

// The root dict of the file at `path`; an empty map when it is absent, unreadable, too large or damaged
// (or its readable part, as parse describes).
VariantMap readFile(const std::string& path);

}  // namespace felt::plist
