/*
 * Keeps painted pictures in memory by recipe and carries them from run to run in one file. Open
 * sets the path and fills the map, Find and Put work on the map alone, and Save writes the whole
 * map back if a Put has changed it. Stamps of the program and of the emoji font decide whether a
 * file may be used; a refused one only means an empty map and pictures to paint again.
 */
#include "engine/ui/SpriteCache.h"

#include <sys/stat.h>

#include <cstring>

#include "engine/core/CacheFile.h"
#include "engine/core/Debug.h"

namespace ash {

namespace {

constexpr const char* kMagic = "ashfallow sprite cache 1\n";
// No picture of ours is larger; a bigger size in the file means it is not what we wrote.
constexpr uint64_t kMostPixels = 2048;

}  // namespace

// The payload: the program's stamp, the emoji font's stamp, the picture count, then per picture
// its recipe, border (four 32-bit floats), width, height and straight RGBA pixels.
void SpriteCache::Open(const std::string& path) {
    // Kept even when the file is refused below, so a later Save can replace it. With an empty path
    // the cache works in memory only.
    path_ = path;
    fontStamp_.clear();
    pictures_.clear();
    changed_ = false;
    if (path.empty()) return;
    std::string why;
    cachefile::FileBytes file;
    std::string_view payload;
    // Damage may show up halfway through, so the pictures already read are dropped as well.
    // changed_ stays false: the old file remains until something is Put and saved.
    auto refuse = [&](const std::string& reason) {
        Debug::Log("sprites: the cache " + path + " " + reason + "; painting the pictures again");
        pictures_.clear();
        fontStamp_.clear();
    };
    if (!cachefile::Read(path, kMagic, "sprite", file, payload, why)) {
        // A failed read that gives no reason leaves the cache empty without a log line.
        if (!why.empty()) refuse(why);
        return;
    }
    cachefile::Reader r(payload);
    if (r.U64() != cachefile::ProgramStamp()) return refuse("was painted by another build");
    fontStamp_ = r.String();
    if (!fontStamp_.empty()) {
        // The stamp begins with the font's path; the font as installed now must give the same.
        const std::string font = fontStamp_.substr(0, fontStamp_.find('\n'));
        // FontStamp returns an empty string for a font that is gone, which differs from the stored
        // stamp and so refuses the file too.
        if (FontStamp(font) != fontStamp_) return refuse("was painted with another emoji font");
    }
    const uint64_t count = r.U64();
    // Testing r.ok here ends the loop when the data runs out, however large the stored count is.
    for (uint64_t i = 0; i < count && r.ok; ++i) {
        std::string recipe = r.String();
        Picture p;
        const char* border = r.Bytes(sizeof p.border);
        const uint64_t w = r.U64(), h = r.U64();
        // Checked before w * h * 4 is formed: at most 2048 * 2048 * 4 = 16,777,216 bytes, so the
        // product cannot overflow. r.ok also covers `border`, which is not used before this line.
        if (!r.ok || w == 0 || h == 0 || w > kMostPixels || h > kMostPixels) return refuse("is damaged");
        const char* rgba = r.Bytes(w * h * 4);
        if (!rgba) return refuse("is damaged");
        std::memcpy(p.border.data(), border, sizeof p.border);
        auto img = std::make_shared<OverlayImage>();
        img->width = static_cast<int>(w);
        img->height = static_cast<int>(h);
        img->version = 1;
        img->rgba.assign(reinterpret_cast<const uint8_t*>(rgba), reinterpret_cast<const uint8_t*>(rgba) + w * h * 4);
        p.image = std::move(img);
        pictures_[std::move(recipe)] = std::move(p);
    }
    // The payload must be used up exactly; bytes left over count as damage.
    if (!r.ok || r.left() != 0) return refuse("is damaged");
}

// The pointer leads into the map: Open, or a Put that drops this picture, ends its life.
const SpriteCache::Picture* SpriteCache::Find(const std::string& recipe) const {
    auto it = pictures_.find(recipe);
    return it == pictures_.end() ? nullptr : &it->second;
}

void SpriteCache::Put(const std::string& recipe, Picture picture, const std::string& emojiFont) {
    const OverlayImage* img = picture.image.get();
    // The same size limits as in Open, so that one stored picture cannot get the whole file
    // refused later. It also lets Save use `image` without a null check. A picture that fails is
    // dropped silently.
    if (!img || img->width <= 0 || img->height <= 0 || static_cast<uint64_t>(img->width) > kMostPixels ||
        static_cast<uint64_t>(img->height) > kMostPixels ||
        img->rgba.size() != static_cast<size_t>(img->width) * static_cast<size_t>(img->height) * 4)
        return;
    if (!emojiFont.empty()) {
        const std::string stamp = FontStamp(emojiFont);
        if (stamp.empty()) return;  // a font we cannot recognise next time: not kept
        if (stamp != fontStamp_) {
            // Emoji of two fonts never share a file: the older ones go.
            for (auto it = pictures_.begin(); it != pictures_.end();)
                it = it->first.rfind("emoji:", 0) == 0 ? pictures_.erase(it) : std::next(it);
            // Set together with the erasing above, so the single stamp in the file speaks for
            // every emoji in it.
            fontStamp_ = stamp;
        }
    }
    pictures_[recipe] = std::move(picture);
    changed_ = true;
}

bool SpriteCache::Save(std::string& why) {
    if (!changed_ || path_.empty()) return true;
    using cachefile::PutString;
    using cachefile::PutU64;
    // Merely an estimate to spare the string from growing again and again; a wrong figure would
    // not harm the contents.
    size_t bytes = 64;
    for (const auto& [recipe, p] : pictures_) bytes += recipe.size() + 48 + p.image->rgba.size();
    std::string out;
    out.reserve(bytes);
    // The order of these writes is the file format: Open reads the fields back in just this
    // sequence, so both must change together.
    PutU64(out, cachefile::ProgramStamp());
    PutString(out, fontStamp_);
    PutU64(out, pictures_.size());
    for (const auto& [recipe, p] : pictures_) {
        PutString(out, recipe);
        out.append(reinterpret_cast<const char*>(p.border.data()), sizeof p.border);
        PutU64(out, static_cast<uint64_t>(p.image->width));
        PutU64(out, static_cast<uint64_t>(p.image->height));
        out.append(reinterpret_cast<const char*>(p.image->rgba.data()), p.image->rgba.size());
    }
    if (!cachefile::Write(path_, kMagic, out, why)) return false;
    // Cleared only after a successful write, so a failed Save is tried again by the next call.
    changed_ = false;
    return true;
}

std::string SpriteCache::FontStamp(const std::string& file) {
    struct stat st {};
    // Open takes the path to end at the first newline, so a path containing one cannot be stamped.
    if (file.empty() || file.find('\n') != std::string::npos || ::stat(file.c_str(), &st) != 0) return {};
    // A file a.ttf of 1200 bytes, changed at second 50 and nanosecond 7, gives its path, a newline
    // and "1200/50.7". Replacing or touching the font thus changes the stamp without its contents
    // being read.
    return file + "\n" + std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace ash
