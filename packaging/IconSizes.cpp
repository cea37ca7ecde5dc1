// iconsizes: the program's icon at the sizes of the desktop's icon theme. Reads SOURCE (a square
// PNG) and writes OUTDIR/NxN/apps/NAME.png for every size N given, scaled with cairo's good filter
// (a box filter when shrinking, so small sizes stay smooth rather than aliased). A file that already
// holds the same picture is left as it is, so running it at every build changes nothing. A build-time
// tool of the package; exits 1 with a line on stderr when a file cannot be read or written.
//
// Usage: iconsizes SOURCE OUTDIR NAME N...
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool writeSize(cairo_surface_t* source, int size, const std::filesystem::path& file) {
    const int width = cairo_image_surface_get_width(source);
    const int height = cairo_image_surface_get_height(source);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, static_cast<double>(size) / width, static_cast<double>(size) / height);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string png;
    const cairo_status_t encoded = cairo_surface_write_to_png_stream(
        target,
        [](void* out, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(target);
    if (encoded != CAIRO_STATUS_SUCCESS) return false;

    std::ifstream old(file, std::ios::binary);
    if (old && std::string(std::istreambuf_iterator<char>(old), {}) == png) return true;
    old.close();
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return !error && static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: iconsizes SOURCE OUTDIR NAME N...\n", stderr);
        return 1;
    }
    cairo_surface_t* source = cairo_image_surface_create_from_png(argv[1]);
    if (cairo_surface_status(source) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(source) <= 0) {
        std::fprintf(stderr, "iconsizes: cannot read %s\n", argv[1]);
        cairo_surface_destroy(source);
        return 1;
    }
    int status = 0;
    for (int i = 4; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path file = std::filesystem::path(argv[2]) / dir / "apps" / (std::string(argv[3]) + ".png");
        if (size <= 0 || !writeSize(source, size, file)) {
            std::fprintf(stderr, "iconsizes: cannot write %s\n", file.c_str());
            status = 1;
        }
    }
    cairo_surface_destroy(source);
    return status;
}
