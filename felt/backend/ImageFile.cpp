#include "felt/backend/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <unistd.h>

#ifndef __EMSCRIPTEN__
#include <libdeflate.h>
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "felt/backend/SdlSupport.h"
#include "felt/base/Log.h"
#include "felt/io/AtomicFile.h"
#include "felt/io/FileService.h"

namespace felt {

bool pngChunksReachEnd(std::string_view bytes) {
    constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
    if (!bytes.starts_with(kSignature)) return true;
    std::size_t at = kSignature.size();
    // Each chunk: 4-byte big-endian length, 4-byte type, the data, 4-byte CRC.
    while (bytes.size() - at >= 12) {
        std::uint32_t length = 0;
        for (std::size_t i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(bytes[at + i]);
        if (length > bytes.size() - at - 12) return false;
        if (bytes.substr(at + 4, 4) == "IEND") return true;
        at += 12 + static_cast<std::size_t>(length);
    }
    return false;
}

namespace {

std::uint32_t byteAt(std::string_view b, std::size_t i) {
    return static_cast<unsigned char>(b[i]);
}
std::uint32_t be16(std::string_view b, std::size_t i) {
    return byteAt(b, i) << 8 | byteAt(b, i + 1);
}
std::uint32_t be32(std::string_view b, std::size_t i) {
    return be16(b, i) << 16 | be16(b, i + 2);
}

std::optional<ImageSize> sized(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return std::nullopt;
    return ImageSize{width, height};
}

std::optional<ImageSize> pngSize(std::string_view b) {
    // Signature, then the IHDR chunk, which must come first: length, type, width, height (big-endian).
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
    return sized(be32(b, 16), be32(b, 20));
}

std::optional<ImageSize> jpegSize(std::string_view b) {
    // Walk the marker segments up to the first start-of-frame, which holds the size. The decoder
    // takes the size from that same marker and refuses a second one.
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
        if (byteAt(b, i) != 0xFF) return std::nullopt;
        const std::uint32_t marker = byteAt(b, i + 1);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame
        const std::uint32_t length = be16(b, i + 2);
        if (length < 2) return std::nullopt;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || i + 9 > b.size()) return std::nullopt;
            return sized(be16(b, i + 7), be16(b, i + 5));
        }
        i += 2 + length;
    }
    return std::nullopt;
}

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr std::string_view kJpegStart = "\xff\xd8\xff";

std::optional<Image> refused(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return std::nullopt;
}

}  // namespace

std::optional<ImageSize> pngOrJpegSize(std::string_view bytes) {
    if (bytes.starts_with(kPngSignature)) return pngSize(bytes);
    if (bytes.starts_with(kJpegStart)) return jpegSize(bytes);
    return std::nullopt;
}

namespace {

// What loadImageFile checks before decoding, on the file's bytes: its kind, its header, the pixel
// bound, a PNG's chunks. The size the header declares, or nothing with the reason.
std::optional<ImageSize> checkBeforeDecoding(const std::string& bytes, std::string* why,
                                             std::uint64_t maxPixels) {
    // The game's own images are PNG (JPEG is taken too). Every other decoder SDL_image has is kept
    // away from these files: a file naming an SVG or a GIF inside was decoded as one, leaking and
    // worse, whatever its name said.
    const bool png = bytes.starts_with(kPngSignature);
    const bool jpeg = bytes.starts_with(kJpegStart);
    if (!png && !jpeg) {
        refused(why, "not a PNG or JPEG image");
        return std::nullopt;
    }
    // The decoders ask for all the pixel memory the header declares before reading a single pixel.
    const std::optional<ImageSize> size = pngOrJpegSize(bytes);
    if (!size) {
        refused(why, "the image header is damaged");
        return std::nullopt;
    }
    if (size->pixels() > maxPixels) {
        refused(why, std::to_string(size->width) + " x " + std::to_string(size->height) +
                         " pixels, more than " + std::to_string(maxPixels));
        return std::nullopt;
    }
    if (!pngChunksReachEnd(bytes)) {
        refused(why, "the file is cut short");
        return std::nullopt;
    }
    return size;
}

// --- the common PNG, decoded here -------------------------------------------------------------
// 8-bit RGB or RGBA, not interlaced, without a transparent colour: every image the game ships. The
// image data is inflated whole by libdeflate (about twice as fast as zlib's stream) straight into
// the pixel memory, unfiltered there and spread out to RGBA in place. Anything else (and anything
// this reader does not like) goes to SDL_image, which gives the same pixels for these. The browser
// build has no libdeflate: SDL_image decodes every image there.
#ifndef __EMSCRIPTEN__

std::uint32_t crcOf(std::string_view bytes, std::size_t at, std::size_t length) {
    return static_cast<std::uint32_t>(libdeflate_crc32(0, bytes.data() + at, length));
}

std::uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes the filter of one row of `length` bytes (`channels` bytes a pixel) against the row before
// it (null for the first). False for a filter type PNG does not have.
bool unfilter(std::uint8_t type, std::uint8_t* row, const std::uint8_t* previous, std::size_t length,
              std::size_t channels) {
    switch (type) {
        case 0:
            return true;
        case 1:
            for (std::size_t x = channels; x < length; ++x)
                row[x] = static_cast<std::uint8_t>(row[x] + row[x - channels]);
            return true;
        case 2:
            if (previous)
                for (std::size_t x = 0; x < length; ++x)
                    row[x] = static_cast<std::uint8_t>(row[x] + previous[x]);
            return true;
        case 3:
            if (!previous) {
                for (std::size_t x = channels; x < length; ++x)
                    row[x] = static_cast<std::uint8_t>(row[x] + (row[x - channels] >> 1));
                return true;
            }
            for (std::size_t x = 0; x < channels && x < length; ++x)
                row[x] = static_cast<std::uint8_t>(row[x] + (previous[x] >> 1));
            for (std::size_t x = channels; x < length; ++x)
                row[x] = static_cast<std::uint8_t>(row[x] + ((row[x - channels] + previous[x]) >> 1));
            return true;
        case 4:
            if (!previous) {  // Paeth with nothing above is Sub
                for (std::size_t x = channels; x < length; ++x)
                    row[x] = static_cast<std::uint8_t>(row[x] + row[x - channels]);
                return true;
            }
            for (std::size_t x = 0; x < channels && x < length; ++x)
                row[x] = static_cast<std::uint8_t>(row[x] + previous[x]);
            for (std::size_t x = channels; x < length; ++x)
                row[x] = static_cast<std::uint8_t>(
                    row[x] + paeth(row[x - channels], previous[x], previous[x - channels]));
            return true;
        default:
            return false;
    }
}

std::optional<Image> decodeCommonPng(std::string_view bytes, ImageSize size) {
    // IHDR: width, height, bit depth, colour type, compression, filter, interlace.
    if (bytes.size() < 33 || byteAt(bytes, 24) != 8 || byteAt(bytes, 28) != 0) return std::nullopt;
    const std::uint32_t colourType = byteAt(bytes, 25);
    if (colourType != 2 && colourType != 6) return std::nullopt;
    const std::size_t channels = colourType == 6 ? 4 : 3;
    const std::size_t width = size.width, height = size.height;
    std::string compressed;
    bool ended = false;
    for (std::size_t at = kPngSignature.size(); at + 12 <= bytes.size() && !ended;) {
        const std::size_t length = be32(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        if (crcOf(bytes, at + 4, length + 4) != be32(bytes, at + 8 + length)) return std::nullopt;
        if (type == "IDAT") {
            compressed.append(bytes.data() + at + 8, length);
        } else if (type == "IEND") {
            ended = true;
        } else if (type == "tRNS" || type == "PLTE" || !(byteAt(bytes, at + 4) & 0x20)) {
            // A transparent colour, a palette, or a critical chunk this reader does not know.
            if (type != "IHDR") return std::nullopt;
        }
        at += 12 + length;
    }
    if (!ended || compressed.empty()) return std::nullopt;
    const std::size_t rowBytes = width * channels, rawBytes = (rowBytes + 1) * height;
    const std::size_t pixelBytes = width * height * 4;
    // The raw rows (a filter byte before each) lie at the end of the pixel memory, which RGBA
    // stretches by those bytes: moving each row to its place from the first on, spread out to
    // RGBA, never overwrites a raw byte that is still to be read.
    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    const std::size_t memory = std::max(pixelBytes, rawBytes);
    image.pixels.resize(memory);
    std::uint8_t* pixels = image.pixels.data();
    std::uint8_t* raw = pixels + (memory - rawBytes);
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater) return std::nullopt;
    std::size_t inflated = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress(inflater, compressed.data(), compressed.size(), raw, rawBytes, &inflated);
    libdeflate_free_decompressor(inflater);
    if (result != LIBDEFLATE_SUCCESS || inflated != rawBytes) return std::nullopt;
    const std::uint8_t* previous = nullptr;
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* row = raw + y * (rowBytes + 1);
        if (!unfilter(row[0], row + 1, previous, rowBytes, channels)) return std::nullopt;
        previous = row + 1;
    }
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* from = raw + y * (rowBytes + 1) + 1;
        std::uint8_t* to = pixels + y * width * 4;
        if (channels == 4) {
            std::memmove(to, from, rowBytes);
        } else {
            for (std::size_t x = 0; x < width; ++x, from += 3, to += 4) {
                const std::uint8_t r = from[0], g = from[1], b = from[2];
                to[0] = r;
                to[1] = g;
                to[2] = b;
                to[3] = 255;
            }
        }
    }
    image.pixels.resize(pixelBytes);
    return image;
}

#endif  // __EMSCRIPTEN__

// The pixels of checked bytes, through SDL_image.
std::optional<Image> decodeWithSdlImage(const std::string& bytes, ImageSize size) {
    const bool png = bytes.starts_with(kPngSignature);
    sdl::initImage();
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = nullptr;
    if (source) {
        loaded = png ? IMG_LoadPNG_RW(source) : IMG_LoadJPG_RW(source);
        SDL_RWclose(source);
    }
    if (!loaded) return std::nullopt;
    std::optional<Image> image;
    // What was decoded is what the header declared (and the limit was checked for).
    if (loaded->w > 0 && loaded->h > 0 && static_cast<std::uint32_t>(loaded->w) == size.width &&
        static_cast<std::uint32_t>(loaded->h) == size.height) {
        // One pass from the decoder's surface (RGB, RGBA, palette...) straight into our RGBA bytes.
        image.emplace(loaded->w, loaded->h, Image::Uninitialized{});
        bool ok = false;
        if (SDL_LockSurface(loaded) == 0) {
            if (loaded->format->palette) {
                SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
                if (rgba) {
                    ok = SDL_LockSurface(rgba) == 0;
                    for (int y = 0; ok && y < rgba->h; ++y)
                        std::memcpy(&image->pixels[static_cast<std::size_t>(y) * rgba->w * 4],
                                    static_cast<const std::uint8_t*>(rgba->pixels) +
                                        static_cast<std::size_t>(y) * rgba->pitch,
                                    static_cast<std::size_t>(rgba->w) * 4);
                    if (ok) SDL_UnlockSurface(rgba);
                    SDL_FreeSurface(rgba);
                }
            } else {
                ok = SDL_ConvertPixels(loaded->w, loaded->h, loaded->format->format, loaded->pixels,
                                       loaded->pitch, SDL_PIXELFORMAT_ABGR8888, image->pixels.data(),
                                       loaded->w * 4) == 0;
            }
            SDL_UnlockSurface(loaded);
        }
        if (!ok) image.reset();
    }
    SDL_FreeSurface(loaded);
    return image;
}

std::optional<Image> decodeChecked(const std::string& bytes, ImageSize size, std::string* why) {
    std::optional<Image> image;
#ifndef __EMSCRIPTEN__
    if (bytes.starts_with(kPngSignature)) image = decodeCommonPng(bytes, size);
#endif
    if (!image) image = decodeWithSdlImage(bytes, size);
    if (!image) refused(why, "the image is damaged");
    return image;
}

// --- decoding ahead ---------------------------------------------------------------------------
// Jobs keyed by the path as given; a few worker threads that end when there is nothing left to do.
struct AheadJob {
    std::string path;
    std::string bytes;
    ImageSize size;
    enum class State { QUEUED, RUNNING, DONE } state = State::QUEUED;
    std::optional<Image> image;
    std::string why;
};

class AheadDecoder {
public:
    ~AheadDecoder() {
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            queue_.clear();
            workers.swap(workers_);
        }
        wake_.notify_all();
        for (std::thread& worker : workers)
            if (worker.joinable()) worker.join();
    }

    void start(std::shared_ptr<AheadJob> job) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        jobs_[job->path] = job;
        queue_.push_back(std::move(job));
        if (idle_ == 0 && running_ < workerLimit()) {
            // Threads that ended are joined before another starts; a live one takes the next job.
            std::erase_if(workers_, [this](std::thread& t) {
                if (!finished_.count(t.get_id())) return false;
                finished_.erase(t.get_id());
                t.join();
                return true;
            });
            ++running_;
            workers_.emplace_back([this] { work(); });
        } else {
            wake_.notify_one();
        }
    }

    // The job's result for `path`, waiting for it; nothing when no job was started for it.
    std::optional<std::shared_ptr<AheadJob>> take(const std::string& path) {
        std::unique_lock<std::mutex> lock(mutex_);
        auto it = jobs_.find(path);
        if (it == jobs_.end()) return std::nullopt;
        std::shared_ptr<AheadJob> job = it->second;
        jobs_.erase(it);
        if (job->state == AheadJob::State::QUEUED) {
            // Not begun yet: decoded here, without waiting for a worker.
            std::erase(queue_, job);
            job->state = AheadJob::State::RUNNING;
            lock.unlock();
            job->image = decodeChecked(job->bytes, job->size, &job->why);
            job->bytes = std::string();
            return job;
        }
        done_.wait(lock, [&] { return job->state == AheadJob::State::DONE; });
        return job;
    }

    void forget(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = jobs_.find(path);
        if (it == jobs_.end()) return;
        if (it->second->state == AheadJob::State::QUEUED) std::erase(queue_, it->second);
        jobs_.erase(it);
    }

private:
    // The processors this process may run on, at most three (the game thread decodes what it needs
    // first itself when no worker has begun it). None without threads (the browser build): there
    // every decoding is the game thread's, when its image is first needed.
    static int workerLimit() {
        static const int limit = [] {
#ifdef __EMSCRIPTEN__
            return 0;
#else
            cpu_set_t set;
            CPU_ZERO(&set);
            const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
            return std::clamp(cpus, 1, 3);
#endif
        }();
        return limit;
    }

    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (queue_.empty()) {
                // A short wait for a job that comes right after (the scene asks for its images one
                // after another), then the thread ends: nothing stays awake at rest.
                ++idle_;
                wake_.wait_for(lock, std::chrono::milliseconds(50),
                               [this] { return stopping_ || !queue_.empty(); });
                --idle_;
                if (queue_.empty() || stopping_) break;
            }
            std::shared_ptr<AheadJob> job = std::move(queue_.front());
            queue_.pop_front();
            job->state = AheadJob::State::RUNNING;
            lock.unlock();
            job->image = decodeChecked(job->bytes, job->size, &job->why);
            job->bytes = std::string();
            lock.lock();
            job->state = AheadJob::State::DONE;
            done_.notify_all();
        }
        --running_;
        finished_.insert(std::this_thread::get_id());
        lock.unlock();
        releaseImageThreadResources();
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::unordered_map<std::string, std::shared_ptr<AheadJob>> jobs_;
    std::deque<std::shared_ptr<AheadJob>> queue_;
    std::vector<std::thread> workers_;
    std::unordered_set<std::thread::id> finished_;
    int running_ = 0, idle_ = 0;
    bool stopping_ = false;
};

AheadDecoder& aheadDecoder() {
    static AheadDecoder decoder;
    return decoder;
}

}  // namespace

std::optional<ImageSize> decodeAhead(const std::string& path, std::string* why, std::uint64_t maxPixels) {
    if (path.empty()) {
        refused(why, "no file name");
        return std::nullopt;
    }
    std::optional<std::string> bytes = FileService::readBytes(path, kMaxImageFileBytes);
    if (!bytes) {
        refused(why, "cannot be read, or larger than 64 MB");
        return std::nullopt;
    }
    const std::optional<ImageSize> size = checkBeforeDecoding(*bytes, why, maxPixels);
    if (!size) return std::nullopt;
    // SDL_image starts here, once: a worker may need it for a file that is not of the common kind.
    sdl::initImage();
    auto job = std::make_shared<AheadJob>();
    job->path = path;
    job->bytes = std::move(*bytes);
    job->size = *size;
    aheadDecoder().start(std::move(job));
    return size;
}

void forgetDecodedAhead(const std::string& path) {
    aheadDecoder().forget(path);
}

std::optional<Image> loadImageFile(const std::string& path, std::string* why, std::uint64_t maxPixels) {
    if (std::optional<std::shared_ptr<AheadJob>> job = aheadDecoder().take(path)) {
        if (!(*job)->image) {
            // Nobody else hears of it: the cache that started it has handed its texture out already.
            log::cannotLoad(path, (*job)->why);
            refused(why, (*job)->why);
            return std::nullopt;
        }
        return std::move((*job)->image);
    }
    if (path.empty()) return refused(why, "no file name");
    const std::optional<std::string> bytes = FileService::readBytes(path, kMaxImageFileBytes);
    if (!bytes) return refused(why, "cannot be read, or larger than 64 MB");
    const std::optional<ImageSize> size = checkBeforeDecoding(*bytes, why, maxPixels);
    if (!size) return std::nullopt;
    return decodeChecked(*bytes, *size, why);
}

bool writeImagePng(const Image& image, const std::string& path, int& error) {
    error = EINVAL;
    if (image.empty() || path.empty()) return false;
    sdl::initImage();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()), image.width,
                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) {
        error = ENOMEM;
        return false;
    }
    // Written beside the target and renamed over it once complete and synced, so a kill or a second
    // save at the same time leaves the old picture or the new one, never a torn file. Named as the
    // other temporaries ('.' + name + ".tmp-..."), which the next start sweeps when a kill left one.
    static std::atomic<unsigned> counter{0};
    const auto slash = path.rfind('/');
    const std::string temporary = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".tmp-" +
                                  std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    errno = 0;
    bool ok = IMG_SavePNG(surface, temporary.c_str()) == 0;
    error = errno;  // what the C library answered SDL's writes (SDL keeps no errno)
    SDL_FreeSurface(surface);
    if (ok) {
        // A full disk can fail the buffered writes without SDL noticing: only a whole PNG goes on.
        const std::optional<std::string> bytes = FileService::readBytes(temporary, kMaxImageFileBytes);
        ok = bytes && bytes->starts_with(kPngSignature) && pngChunksReachEnd(*bytes);
    }
    if (ok) {
        const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (!ok) error = errno;
        if (fd >= 0) ::close(fd);
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        std::remove(temporary.c_str());
        if (error == 0) error = EIO;
        return false;
    }
    error = 0;
    syncDirectoryOf(path);
    return true;
}

bool saveImagePng(const Image& image, const std::string& path) {
    int error = 0;
    if (writeImagePng(image, path, error)) return true;
    if (!image.empty() && !path.empty()) reportCannotSave(path, error);
    return false;
}

void releaseImageThreadResources() {
    SDL_TLSCleanup();
}

}  // namespace felt
