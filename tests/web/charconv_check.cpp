// Writes to FILE (charconv_check FILE) std::to_chars of 100,000 floats and doubles (random bit patterns and everyday values of
// the game's kind: positions, times, scales) and std::from_chars of texts at the edges of the general
// format. The web build's test runs it built natively (libstdc++) and for Node (libc++ with
// web/compat/FloatCharconv.h): the outputs must be equal, or the builds would spell the numbers of
// saved games, settings and dumps differently.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

namespace {

std::FILE* out = stdout;

const char* errcName(std::errc e) {
    if (e == std::errc()) return "ok";
    if (e == std::errc::invalid_argument) return "invalid_argument";
    if (e == std::errc::result_out_of_range) return "result_out_of_range";
    if (e == std::errc::value_too_large) return "value_too_large";
    return "other";
}

template <class T>
void print(T value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    std::fprintf(out, "%.*s %s\n", static_cast<int>(end - text), text, errcName(ec));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && !(out = std::fopen(argv[1], "w"))) return 1;
    std::mt19937_64 engine(20261226);
    for (int i = 0; i < 25000; ++i) {
        const std::uint64_t bits = engine();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        float f;
        const auto low = static_cast<std::uint32_t>(bits);
        std::memcpy(&f, &low, sizeof f);
        const double everyday = static_cast<double>(static_cast<std::int64_t>(engine() % 2000001) - 1000000) / 1000.0;
        print(d);
        print(f);
        print(everyday);
        print(static_cast<float>(everyday) / 7.0f);
    }
    for (double v : {0.0, -0.0, 1e23, 5e-324, 1.7976931348623157e308, 0.1, 1e21, 1e22, 123456789012345678.0})
        print(v);
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, 0.1, std::chars_format::scientific, 16);
    std::fprintf(out, "%.*s\n", static_cast<int>(r.ptr - text), text);
    for (const char* t : {"1e5", "-0", "inf", "-infinity", "nan", "0x10", "+1", " 1", "1e400", "1e-400", "2.5e-3",
                          ".5", "5.", "1e", "1e+", "12abc", "", "-", "3.4028235e38", "1.17549435e-38"}) {
        double d = -7;
        float f = -7;
        const auto rd = std::from_chars(t, t + std::strlen(t), d);
        const auto rf = std::from_chars(t, t + std::strlen(t), f);
        std::fprintf(out, "'%s' -> %s %d %.17g | %s %d %.9g\n", t, errcName(rd.ec), static_cast<int>(rd.ptr - t), d,
                    errcName(rf.ec), static_cast<int>(rf.ptr - t), static_cast<double>(f));
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
