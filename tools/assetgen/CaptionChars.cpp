// Writes every distinct character the game draws with its fonts (all captions in both languages and
// the characters of formatted texts) as UTF-8, one file, sorted by code point.
#include <cstdio>
#include <set>
#include <string>

#include "ui/Captions.h"

namespace {

// Decodes UTF-8 into code points; the table is ours, so a malformed sequence is a bug worth a stop.
bool addCodePoints(const char* s, std::set<char32_t>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        char32_t cp;
        int extra;
        if (*p < 0x80) { cp = *p; extra = 0; }
        else if ((*p & 0xe0) == 0xc0) { cp = *p & 0x1f; extra = 1; }
        else if ((*p & 0xf0) == 0xe0) { cp = *p & 0x0f; extra = 2; }
        else if ((*p & 0xf8) == 0xf0) { cp = *p & 0x07; extra = 3; }
        else return false;
        ++p;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (*p & 0x3f);
        }
        if (cp != '\n') out.insert(cp);
    }
    return true;
}

std::string encode(char32_t cp) {
    std::string o;
    if (cp < 0x80) o += char(cp);
    else if (cp < 0x800) { o += char(0xc0 | (cp >> 6)); o += char(0x80 | (cp & 0x3f)); }
    else if (cp < 0x10000) { o += char(0xe0 | (cp >> 12)); o += char(0x80 | ((cp >> 6) & 0x3f)); o += char(0x80 | (cp & 0x3f)); }
    else { o += char(0xf0 | (cp >> 18)); o += char(0x80 | ((cp >> 12) & 0x3f)); o += char(0x80 | ((cp >> 6) & 0x3f)); o += char(0x80 | (cp & 0x3f)); }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: caption_chars OUTPUT.txt\n");
        return 2;
    }
    std::set<char32_t> cps;
    bool ok = addCodePoints(formattedCharacters(), cps);
    for (const CaptionText& c : allCaptions()) ok = addCodePoints(c.japanese, cps) && addCodePoints(c.english, cps) && ok;
    if (!ok) {
        std::fprintf(stderr, "caption_chars: a caption is not valid UTF-8\n");
        return 1;
    }
    std::string text;
    for (char32_t cp : cps) text += encode(cp);
    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "caption_chars: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
