/*
 * Turns UTF-8 text into positioned quads that sample glyphs from shared atlas pages. Layout
 * decodes the string, strips markup, finds a face and a cached glyph per character, breaks lines
 * and then emits one quad per visible glyph. Missing glyphs are rasterised through FreeType,
 * packed into the newest page and kept in a map, and fontconfig supplies the font files. Both
 * Layout and RenderEmoji first give a full cache the chance to start over, because afterwards they
 * hold references into it. Faces, glyphs and pages live in one Impl owned by a single instance
 * until Shutdown.
 */
#include "engine/ui/FontLibrary.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/core/Debug.h"

namespace ash {

// Walks the bytes once, choosing the sequence length from the lead byte and checking the
// continuation bytes before they are read. For example C3 A9 gives (3 << 6) | 0x29 = 0xE9.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    // Tests the bound before the byte, so a sequence cut off by the end of the string fails here
    // and is not read past the end.
    auto cont = [&](size_t k) { return k < n && (static_cast<uint8_t>(s[k]) & 0xC0) == 0x80; };
    while (i < n) {
        uint8_t c = static_cast<uint8_t>(s[i]);
        // These defaults cover a stray or truncated byte: one replacement character for one byte.
        // As len is at least 1 the loop moves on, and decoding picks up again at the next byte.
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && cont(i + 1)) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3F);
            len = 2;
            // Rejects overlong forms: C1 81 would decode to 0x41, which fits in one byte. The
            // whole sequence is still consumed, so it yields a single replacement character.
            if (cp < 0x80) cp = 0xFFFD;
        } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3F);
            len = 3;
            if (cp < 0x800) cp = 0xFFFD;
        } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3F);
            len = 4;
            // Besides overlong forms, four bytes can also encode values above 0x10FFFF, the end of
            // the Unicode range.
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

namespace {

// A page holds 1024 × 1024 × 4 bytes, which is 4 MiB, so six pages take 24 MiB. One layout may
// still go past the page limit while it runs.
constexpr int kPageSize = 1024;
constexpr int kMaxPages = 6;        // beyond this the cache starts over
constexpr int kMaxRasterPixels = 160;  // bigger text scales glyphs drawn at this size
// Index into Impl::faces, and also the position of the emoji entry in the constructor's arrays and
// in FaceFor's search order; they have to change together.
constexpr int kEmojiFace = 2;

// Used for line breaking through BreaksAround; the choice of a face does not depend on it.
bool IsCjk(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x2FFFF);
}
// Variation selectors, the zero-width joiner and the skin-tone modifiers. Layout gives them no
// glyph, so a joined emoji sequence comes out as its separate pictures and a toned one in its base
// colour.
bool IsIgnorable(uint32_t cp) { return cp == 0xFE0F || cp == 0xFE0E || cp == 0x200D || (cp >= 0x1F3FB && cp <= 0x1F3FF); }

// Result of rasterising one glyph at one pixel size. The advance counts even when there is no
// bitmap, which is how spaces take up room.
struct Glyph {
    int page = -1;  // -1: nothing to draw (space) or a box
    int x = 0, y = 0, w = 0, h = 0;  // in the page
    float left = 0, top = 0;         // bitmap offset from the pen, pixels (top: above the baseline)
    float advance = 0;
    bool color = false;
    bool box = false;
};

// Atlas page filled in rows, called shelves. shelfX is the next free column, shelfY the top of the
// current shelf and shelfH its tallest entry so far, which decides where the next shelf begins.
struct Page {
    std::shared_ptr<OverlayImage> image;
    int shelfX = 0, shelfY = 0, shelfH = 0;
};

}  // namespace

// Holds the font state and the glyph cache. Faces are appended and stay open until destruction, so
// a face index remains valid while glyphs and pages may be thrown away and built again.
struct FontLibrary::Impl {
    FT_Library ft = nullptr;
    // 0 Latin/Cyrillic, 1 CJK, 2 emoji; then fonts found for single characters.
    std::vector<FT_Face> faces;
    // Keyed by file name, '#' and index within the file, so characters served by the same fallback
    // font share one open face.
    std::map<std::string, int> faceByFile;
    // Remembers failures as -1 too. It survives a cache restart, since it refers to faces and not
    // to pages.
    std::unordered_map<uint32_t, int> faceOfChar;
    // Layout keeps pointers to these values while it adds more glyphs. That relies on std::map
    // leaving its elements in place on insertion; a container that moves them would break it.
    std::map<std::tuple<int, unsigned, int, int>, Glyph> glyphs;  // face, glyph index, pixels, bold
    std::vector<Page> pages;
    float emojiStrike = 109;  // pixels of the emoji font's bitmap strike
    std::string emojiFile;
    // Set by Place in the middle of a layout and acted on by StartOverIfFull at the start of the
    // next one.
    bool overfull = false;

    // Quads already made keep their old pages alive.
    void StartOverIfFull() {
        if (!overfull) return;
        // Pages and glyphs are cleared together because a cached glyph stores a page number, which
        // would refer to the wrong page or to none if the map outlived the pages.
        pages.clear();
        glyphs.clear();
        overfull = false;
    }

    Impl() {
        // The three fixed slots exist even when FreeType fails to start, so code that indexes
        // faces[0] to faces[2] finds a null face instead of running off the vector.
        faces.assign(3, nullptr);
        if (FT_Init_FreeType(&ft) != 0) {
            Debug::LogError("Font: FreeType did not start; text shows as boxes");
            ft = nullptr;
            return;
        }
        FcInit();
        const char* wanted[3] = {"Noto Sans", "Noto Sans CJK JP", "Noto Color Emoji"};
        const char* what[3] = {"Latin and Cyrillic", "Japanese and Korean", "emoji"};
        for (int i = 0; i < 3; ++i) {
            std::string file;
            int index = 0;
            // The family is passed both as the request and as the requirement: fontconfig answers
            // with a nearest match, and a substitute in this slot would hide that the wanted font
            // is absent.
            if (Match(wanted[i], nullptr, file, index, wanted[i])) faces[i] = Open(file, index);
            if (i == kEmojiFace && faces[i]) emojiFile = file;
            if (!faces[i]) Debug::Log(std::string("Font: no ") + wanted[i] + " font for " + what[i] + " text; those characters show as boxes");
        }
        if (FT_Face e = faces[kEmojiFace]) {
            if (e->num_fixed_sizes > 0) {
                FT_Select_Size(e, 0);
                emojiStrike = static_cast<float>(e->available_sizes[0].y_ppem) / 64.0f;
            } else {
                FT_Set_Pixel_Sizes(e, 0, 109);
            }
        }
    }
    // Faces go before the library that created them. FcFini is tied to ft because FcInit runs only
    // once FreeType has started.
    ~Impl() {
        for (FT_Face f : faces)
            if (f) FT_Done_Face(f);
        if (ft) {
            FT_Done_FreeType(ft);
            FcFini();  // fontconfig's caches, else reported as leaks at exit
        }
    }

    // Asks fontconfig for a family (or for any font with `cp` when family is null). When
    // `requireFamily` is given, a substitute of another family does not count.
    static bool Match(const char* family, const uint32_t* cp, std::string& file, int& index, const char* requireFamily) {
        // A family name goes through fontconfig's pattern syntax; without one the pattern starts
        // empty and the character set added below steers the match.
        FcPattern* pat = family ? FcNameParse(reinterpret_cast<const FcChar8*>(family)) : FcPatternCreate();
        if (!pat) return false;
        FcCharSet* cs = nullptr;
        if (cp) {
            cs = FcCharSetCreate();
            FcCharSetAddChar(cs, *cp);
            FcPatternAddCharSet(pat, FC_CHARSET, cs);
        }
        // Fontconfig expects both substitution steps before FcFontMatch: the configuration's rules
        // first, then defaults for whatever is still unset.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern* found = FcFontMatch(nullptr, pat, &res);
        bool ok = false;
        if (found) {
            FcChar8* f = nullptr;
            FcChar8* fam = nullptr;
            int idx = 0;
            bool familyOk = true;
            // Compares the first family name of the match exactly. A match without a family name
            // is let through.
            if (requireFamily && FcPatternGetString(found, FC_FAMILY, 0, &fam) == FcResultMatch)
                familyOk = std::string(reinterpret_cast<char*>(fam)) == requireFamily;
            FcCharSet* has = nullptr;
            // FcFontMatch returns the closest font even if it lacks the character, so the coverage
            // of the result is checked as well.
            bool charOk = !cp || (FcPatternGetCharSet(found, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, *cp));
            if (familyOk && charOk && FcPatternGetString(found, FC_FILE, 0, &f) == FcResultMatch) {
                FcPatternGetInteger(found, FC_INDEX, 0, &idx);
                // The string belongs to the pattern, so it is copied out before the pattern is
                // destroyed below. The outputs are written only on success.
                file = reinterpret_cast<char*>(f);
                index = idx;
                ok = true;
            }
            FcPatternDestroy(found);
        }
        if (cs) FcCharSetDestroy(cs);
        FcPatternDestroy(pat);
        return ok;
    }

    // Returns null when FreeType is not running or the file cannot be opened. The caller owns the
    // face until it is stored in faces, whose entries the destructor closes.
    FT_Face Open(const std::string& file, int index) {
        if (!ft) return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Face(ft, file.c_str(), index, &face) != 0) {
            Debug::Log("Font: cannot open " + file);
            return nullptr;
        }
        return face;
    }

    // Tries the three fixed faces, then asks fontconfig for another font, and stores the answer
    // per character so the search runs once. Fallback fonts get indices from 3 upwards in the
    // order they are found.
    int FaceFor(uint32_t cp) {
        auto it = faceOfChar.find(cp);
        if (it != faceOfChar.end()) return it->second;
        int chosen = -1;
        // Emoji-presentation pictographs come from the emoji font first, so that a symbol font
        // does not give them in black and white.
        bool pictograph = cp >= 0x1F000 || (cp >= 0x2600 && cp <= 0x27BF) || (cp >= 0x2B00 && cp <= 0x2BFF);
        // Text faces come first by default, so digits and other plain characters that an emoji
        // font may also contain keep their text form. For a pictograph the order becomes 2, 0, 1.
        int order[3] = {0, 1, 2};
        if (pictograph) order[0] = 2, order[1] = 0, order[2] = 1;
        for (int i : order)
            if (faces[i] && FT_Get_Char_Index(faces[i], cp) != 0) {
                chosen = i;
                break;
            }
        // Spaces and control characters do not start a font search; without a face they become an
        // empty advance or a box in GetGlyph.
        if (chosen < 0 && ft && cp > 0x20) {
            std::string file;
            int index = 0;
            if (Match(nullptr, &cp, file, index, nullptr)) {
                std::string key = file + "#" + std::to_string(index);
                auto f = faceByFile.find(key);
                if (f != faceByFile.end()) {
                    chosen = f->second;
                } else if (FT_Face face = Open(file, index)) {
                    // Asks the opened face itself, since FreeType's character map decides what can
                    // be drawn. A font that fails the test is closed at once and the character is
                    // stored as having no face.
                    if (FT_Get_Char_Index(face, cp) != 0) {
                        faces.push_back(face);
                        chosen = static_cast<int>(faces.size()) - 1;
                        faceByFile[key] = chosen;
                    } else {
                        FT_Done_Face(face);
                    }
                }
            }
        }
        // Storing -1 as well spares a fontconfig query each time an unsupported character turns up
        // again.
        faceOfChar[cp] = chosen;
        return chosen;
    }

    // Room for a w × h bitmap (with a one-pixel gutter) in the atlas.
    bool Place(int w, int h, int& page, int& x, int& y) {
        // The largest bitmap that fits is 1022 pixels a side. With this settled, an empty page has
        // room, so the second attempt succeeds on the page the first one added.
        if (w + 2 > kPageSize || h + 2 > kPageSize) return false;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!pages.empty()) {
                Page& p = pages.back();
                // The current shelf is too narrow, so a new one opens below its tallest glyph.
                // Space left at the end of the old shelf is not used again.
                if (p.shelfX + w + 2 > kPageSize) {
                    p.shelfY += p.shelfH;
                    p.shelfX = 0;
                    p.shelfH = 0;
                }
                if (p.shelfY + h + 2 <= kPageSize) {
                    page = static_cast<int>(pages.size()) - 1;
                    // The offset of one keeps a transparent pixel on each side of the bitmap. On
                    // an empty page a 30 × 40 glyph lands at (1, 1) and leaves shelfX at 32 and
                    // shelfH at 42.
                    x = p.shelfX + 1;
                    y = p.shelfY + 1;
                    p.shelfX += w + 2;
                    p.shelfH = std::max(p.shelfH, h + 2);
                    return true;
                }
            }
            // Glyphs of the text being laid out must stay valid, so a full cache starts over
            // only at the next layout.
            if (static_cast<int>(pages.size()) >= kMaxPages) overfull = true;
            Page p;
            p.image = std::make_shared<OverlayImage>();
            p.image->width = p.image->height = kPageSize;
            p.image->rgba.assign(static_cast<size_t>(kPageSize) * kPageSize * 4, 0);
            p.image->version = 1;
            pages.push_back(std::move(p));
        }
        return false;
    }

    // Copies a straight-alpha RGBA bitmap into the atlas.
    void Blit(Glyph& g, const std::vector<uint8_t>& rgba) {
        // Expects g.page, g.x and g.y from a successful Place, and rgba with exactly g.w × g.h
        // pixels and no padding between rows.
        OverlayImage& img = *pages[static_cast<size_t>(g.page)].image;
        for (int row = 0; row < g.h; ++row)
            std::memcpy(&img.rgba[(static_cast<size_t>(g.y + row) * kPageSize + g.x) * 4], &rgba[static_cast<size_t>(row) * g.w * 4],
                        static_cast<size_t>(g.w) * 4);
        // The page's pixels have changed, so its version moves on; quads made earlier share this
        // same image.
        ++img.version;
    }

    // Reduces a premultiplied BGRA bitmap to w × h by area averaging; out is straight RGBA.
    static void Downscale(const uint8_t* src, int sw, int sh, int pitch, int w, int h, std::vector<uint8_t>& out) {
        out.assign(static_cast<size_t>(w) * h * 4, 0);
        float fx = static_cast<float>(sw) / w, fy = static_cast<float>(sh) / h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Each output pixel covers at least one source column and row, so enlarging works
                // too and repeats source pixels. Reducing 136 columns to 50 gives fx = 2.72, and
                // output column 1 averages source columns 2 to 4.
                int x0 = static_cast<int>(x * fx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * fx));
                int y0 = static_cast<int>(y * fy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * fy));
                float acc[4] = {0, 0, 0, 0};
                int n = 0;
                for (int yy = y0; yy < std::min(y1, sh); ++yy)
                    for (int xx = x0; xx < std::min(x1, sw); ++xx, ++n) {
                        const uint8_t* p = src + yy * pitch + xx * 4;
                        // Swaps BGRA to RGBA while summing. Averaging premultiplied values keeps
                        // transparent pixels from bleeding their colour into the edges.
                        acc[0] += p[2], acc[1] += p[1], acc[2] += p[0], acc[3] += p[3];
                    }
                if (n == 0) continue;
                uint8_t* o = &out[(static_cast<size_t>(y) * w + x) * 4];
                float a = acc[3] / n;
                if (a <= 0) continue;
                // Divides the averaged colour by the averaged alpha to undo the premultiplication:
                // 64 at alpha 128 becomes 127. The cap guards against rounding above 255, and
                // fully transparent pixels were skipped before the division.
                for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(std::min(255.0f, acc[c] / n * 255.0f / a));
                o[3] = static_cast<uint8_t>(a);
            }
    }

    // Looks the glyph up by face, glyph index, size and weight, and rasterises and packs it on a
    // miss. The reference stays valid until the cache starts over. If FreeType fails, the shared
    // empty glyph is returned and nothing is stored, so the next request tries again.
    const Glyph& GetGlyph(int faceIndex, uint32_t cp, int pixels, bool bold) {
        static const Glyph kNone{};
        if (faceIndex < 0) {
            // Characters without a face share one box per size, and the space has its own entry.
            // Face -1 cannot collide with a real index. At 40 pixels the box advances 24 and the
            // space 10.4.
            auto key = std::make_tuple(-1, cp == ' ' ? 0u : 1u, pixels, 0);
            auto it = glyphs.find(key);
            if (it != glyphs.end()) return it->second;
            Glyph g;
            g.advance = pixels * (cp == ' ' ? 0.26f : 0.6f);
            g.box = cp != ' ' && cp != '\t';
            return glyphs[key] = g;
        }
        FT_Face face = faces[static_cast<size_t>(faceIndex)];
        unsigned index = FT_Get_Char_Index(face, cp);
        // Keyed by glyph index rather than code point, so characters that a font maps to the same
        // glyph share one atlas entry.
        auto key = std::make_tuple(faceIndex, index, pixels, bold ? 1 : 0);
        auto it = glyphs.find(key);
        if (it != glyphs.end()) return it->second;
        Glyph g;
        std::vector<uint8_t> rgba;
        bool colorFace = faceIndex == kEmojiFace || FT_HAS_COLOR(face);
        if (colorFace && face->num_fixed_sizes > 0) {
            // The selected size is state of the face, so it is set before each load. Bitmap fonts
            // cannot be rendered at a free size: the first strike is loaded and scaled.
            FT_Select_Size(face, 0);
            float strike = static_cast<float>(face->available_sizes[0].y_ppem) / 64.0f;
            if (FT_Load_Glyph(face, index, FT_LOAD_COLOR) != 0) return kNone;
            FT_Bitmap& bm = face->glyph->bitmap;
            // Scale from strike to requested size. With a strike of 109 and 40 pixels it is about
            // 0.367, so a 136 × 128 bitmap becomes 50 × 47, and the advance and offsets shrink
            // alike.
            float s = pixels / strike;
            g.advance = face->glyph->advance.x / 64.0f * s;
            g.left = face->glyph->bitmap_left * s;
            g.top = face->glyph->bitmap_top * s;
            g.w = std::max(1, static_cast<int>(std::lround(bm.width * s)));
            g.h = std::max(1, static_cast<int>(std::lround(bm.rows * s)));
            g.color = true;
            if (bm.pixel_mode == FT_PIXEL_MODE_BGRA && bm.width > 0)
                Downscale(bm.buffer, static_cast<int>(bm.width), static_cast<int>(bm.rows), bm.pitch, g.w, g.h, rgba);
            else
                g.w = g.h = 0;
        } else {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
            if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return kNone;
            // Must come between loading and rendering, while the slot still holds an outline to
            // thicken. The advance is read afterwards and so belongs to the thickened glyph.
            if (bold) FT_GlyphSlot_Embolden(face->glyph);
            if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return kNone;
            FT_Bitmap& bm = face->glyph->bitmap;
            g.advance = face->glyph->advance.x / 64.0f;
            g.left = static_cast<float>(face->glyph->bitmap_left);
            g.top = static_cast<float>(face->glyph->bitmap_top);
            g.w = static_cast<int>(bm.width);
            g.h = static_cast<int>(bm.rows);
            // White everywhere, with the glyph's coverage going into alpha alone, so one cached
            // bitmap serves text of any colour through the quad's colour.
            rgba.assign(static_cast<size_t>(g.w) * g.h * 4, 255);
            for (int y = 0; y < g.h; ++y)
                for (int x = 0; x < g.w; ++x) {
                    uint8_t v = bm.buffer[y * bm.pitch + x];
                    // One-bit bitmaps pack eight pixels into a byte with the leftmost in the
                    // highest bit: x = 10 reads byte 1 under mask 0x20.
                    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) v = (bm.buffer[y * bm.pitch + x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
                    rgba[(static_cast<size_t>(y) * g.w + x) * 4 + 3] = v;
                }
        }
        // Blank glyphs such as the space take no atlas room and keep page -1. So does a bitmap too
        // large for a page, which then shows nothing but still advances the pen.
        if (g.w > 0 && g.h > 0) {
            if (Place(g.w, g.h, g.page, g.x, g.y))
                Blit(g, rgba);
            else
                g.page = -1;
        }
        return glyphs[key] = g;
    }

    // Line metrics of the main font at `pixels`: ascender and full line height.
    void LineMetrics(int pixels, float& ascender, float& height) {
        // Taken from one main face whatever the text contains, so lines of one size are equally
        // high. The descender is negative below the baseline: ascender 1000, descender -250 and
        // 1000 units per em give 40 and 50 at 40 pixels. The fixed ratios serve when neither face
        // is open.
        FT_Face f = faces[0] ? faces[0] : faces[1];
        if (f && f->units_per_EM > 0) {
            ascender = static_cast<float>(f->ascender) / f->units_per_EM * pixels;
            height = static_cast<float>(f->ascender - f->descender) / f->units_per_EM * pixels;
        } else {
            ascender = pixels * 1.07f;
            height = pixels * 1.36f;
        }
    }
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {}
FontLibrary::~FontLibrary() = default;

namespace {
// A function-local static exists from first use on, so Get can be called during the start-up of
// other static objects.
std::unique_ptr<FontLibrary>& Instance() {
    static std::unique_ptr<FontLibrary> lib;
    return lib;
}

struct RichChar {
    uint32_t cp;
    Color color;
    bool bold;
};

// Accepts the listed names in lower case, or '#' followed by six or eight hex digits. "#ff8000"
// gives 255, 128, 0 and keeps the default alpha of 255.
bool ParseColor(const std::string& v, Color& out) {
    static const std::pair<const char*, Color> named[] = {
        {"red", Color::red()},   {"green", Color::green()}, {"blue", Color::blue()},     {"white", Color::white()},
        {"black", Color::black()}, {"yellow", Color::yellow()}, {"grey", Color::gray()}, {"gray", Color::gray()},
        {"orange", Color(1, 0.65f, 0)}, {"cyan", Color(0, 1, 1)}};
    for (const auto& [n, c] : named)
        if (v == n) return (out = c, true);
    if (v.size() != 7 && v.size() != 9) return false;
    if (v[0] != '#') return false;
    unsigned vals[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        char* end = nullptr;
        std::string byte = v.substr(i + 1, 2);
        vals[i / 2] = static_cast<unsigned>(std::strtoul(byte.c_str(), &end, 16));
        // strtoul stops at the first character that is not a hex digit, so anything left over
        // rejects the colour, and ParseRich then shows the tag as text.
        if (*end) return false;
    }
    out = Color::FromBytes(static_cast<int>(vals[0]), static_cast<int>(vals[1]), static_cast<int>(vals[2]), static_cast<int>(vals[3]));
    return true;
}

// Splits markup into characters with their colour; unknown or malformed tags stay as text.
std::vector<RichChar> ParseRich(const std::vector<uint32_t>& cps, const TextSettings& s) {
    std::vector<RichChar> out;
    // Stack of open colour tags. The base colour at the bottom is not popped, so surplus closing
    // tags do no harm and back() has a value to return.
    std::vector<Color> colors{s.color};
    int bold = s.style == FontStyle::Bold ? 1 : 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (s.richText && cps[i] == '<') {
            // Looks ahead for '>' within a short run of ASCII, so a lone '<' in ordinary text
            // costs little and is kept.
            size_t j = i + 1;
            std::string tag;
            while (j < cps.size() && cps[j] != '>' && cps[j] < 0x80 && j - i < 40) tag += static_cast<char>(cps[j++]);
            if (j < cps.size() && cps[j] == '>') {
                bool known = true;
                if (tag.rfind("color=", 0) == 0) {
                    std::string v = tag.substr(6);
                    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
                    Color c;
                    // The tag's alpha is multiplied by that of the base colour, so fading the
                    // whole text fades coloured parts too.
                    if (ParseColor(v, c)) colors.push_back(Color(c.r, c.g, c.b, c.a * s.color.a));
                    else known = false;
                } else if (tag == "/color") {
                    if (colors.size() > 1) colors.pop_back();
                } else if (tag == "b") {
                    ++bold;
                } else if (tag == "/b") {
                    bold = std::max(0, bold - 1);
                } else if (tag == "i" || tag == "/i" || tag == "/size" || tag.rfind("size=", 0) == 0) {
                } else {
                    known = false;
                }
                if (known) {
                    // Jumps to the '>' and the loop's increment steps past it. When the tag is not
                    // known, just the '<' is emitted here and the rest follows as ordinary
                    // characters.
                    i = j;
                    continue;
                }
            }
        }
        out.push_back({cps[i], colors.back(), bold > 0});
    }
    return out;
}

bool BreaksAround(uint32_t cp) { return IsCjk(cp) || (cp >= 0x3040 && cp <= 0x30FF); }

// Marks that never open a line in Japanese, Chinese and Korean typesetting: closing punctuation,
// the long-vowel mark and small kana; a line break before one moves a character earlier.
bool NoLineStart(uint32_t cp) {
    switch (cp) {
        case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F: case 0xFF1A: case 0xFF1B:
        case 0x300D: case 0x300F: case 0xFF09: case 0x3011: case 0x3015: case 0x30FC: case 0x30FB: case 0x2026:
        case 0x3063: case 0x30C3: case 0x3083: case 0x3085: case 0x3087: case 0x30E3: case 0x30E5: case 0x30E7:
        case ',': case '.': case '!': case '?': case ')': case ':': case ';':
            return true;
        default: return false;
    }
}

}  // namespace

FontLibrary& FontLibrary::Get() {
    auto& lib = Instance();
    if (!lib) lib.reset(new FontLibrary());
    return *lib;
}

// Destroys the instance, so references from Get or EmojiFontFile end here. A later Get builds a
// new one and searches the fonts again.
void FontLibrary::Shutdown() { Instance().reset(); }

int FontLibrary::FaceFor(uint32_t cp) { return impl_->FaceFor(cp); }

// Includes entries for boxes and blanks, and falls to zero when the cache starts over.
size_t FontLibrary::cachedGlyphs() const { return impl_->glyphs.size(); }

const std::string& FontLibrary::EmojiFontFile() const { return impl_->emojiFile; }

// Goes through the same glyph cache as text and copies the pixels out, so the returned image does
// not depend on the atlas. Only the first character that is not ignorable counts; if it has no
// face or no bitmap, the result is null.
std::shared_ptr<OverlayImage> FontLibrary::RenderEmoji(const std::string& utf8, int pixels) {
    impl_->StartOverIfFull();
    for (uint32_t cp : DecodeUtf8(utf8)) {
        if (IsIgnorable(cp)) continue;
        int face = impl_->FaceFor(cp);
        if (face < 0) return nullptr;
        const Glyph& g = impl_->GetGlyph(face, cp, std::clamp(pixels, 4, 512), false);
        if (g.page < 0 || g.w <= 0) return nullptr;
        auto img = std::make_shared<OverlayImage>();
        img->width = g.w;
        img->height = g.h;
        img->version = 1;
        img->rgba.resize(static_cast<size_t>(g.w) * g.h * 4);
        const OverlayImage& page = *impl_->pages[static_cast<size_t>(g.page)].image;
        for (int y = 0; y < g.h; ++y)
            std::memcpy(&img->rgba[static_cast<size_t>(y) * g.w * 4], &page.rgba[(static_cast<size_t>(g.y + y) * kPageSize + g.x) * 4],
                        static_cast<size_t>(g.w) * 4);
        return img;
    }
    return nullptr;
}

// Works in raster pixels up to the quads, then scales by k into local units. The order is: fetch
// glyphs, break lines, drop lines that do not fit, align. Empty text still yields one line of
// normal height.
TextLayout FontLibrary::Layout(const std::string& utf8, const TextSettings& s) {
    TextLayout out;
    Impl& im = *impl_;
    // Has to run before the first glyph is fetched, because gl and Placed keep pointers into the
    // cache from here on.
    im.StartOverIfFull();
    float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 1;
    float pxSize = std::max(1.0f, s.fontSize * ppu);
    int raster = std::clamp(static_cast<int>(std::lround(pxSize)), 1, kMaxRasterPixels);
    // With font size 40 at 2 pixels per unit, raster is 80 and k is 0.5. Size 200 at 1 pixel per
    // unit is rasterised at 160 and k is 1.25, so the quads are enlarged.
    float k = pxSize / raster / ppu;  // local units per raster pixel
    std::vector<RichChar> chars = ParseRich(DecodeUtf8(utf8), s);

    struct Placed {
        const Glyph* g;
        float pen;  // raster pixels from the line start
        Color color;
    };
    struct Line {
        std::vector<Placed> items;
        float width = 0;
    };
    std::vector<Line> lines(1);
    float maxWidth = s.rect.width / k;

    // Pen advance per character, then greedy breaking at spaces (and anywhere around CJK).
    std::vector<const Glyph*> gl(chars.size(), nullptr);
    for (size_t i = 0; i < chars.size(); ++i) {
        uint32_t cp = chars[i].cp;
        // These keep a null glyph, which the loops below skip, so they take no width.
        if (cp == '\n' || cp == '\r' || IsIgnorable(cp)) continue;
        if (cp == '\t') cp = ' ';
        int face = im.FaceFor(cp);
        gl[i] = &im.GetGlyph(face, cp, raster, chars[i].bold);
    }
    size_t lineStart = 0;    // index into chars of the current line's first character
    float pen = 0;
    long lastBreak = -1;     // index of the char after which the line may break
    // Places a range of characters from pen position 0 and opens a new empty line. The width stops
    // at the last character that is not a space, so trailing spaces do not shift centred or
    // right-aligned text.
    auto finishLine = [&](size_t from, size_t to) {  // chars [from, to)
        Line& L = lines.back();
        float x = 0;
        for (size_t i = from; i < to; ++i) {
            if (!gl[i]) continue;
            L.items.push_back({gl[i], x, chars[i].color});
            x += gl[i]->advance;
            if (chars[i].cp != ' ') L.width = x;
        }
        lines.emplace_back();
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        uint32_t cp = chars[i].cp;
        if (cp == '\n') {
            finishLine(lineStart, i);
            lineStart = i + 1;
            pen = 0;
            lastBreak = -1;
            continue;
        }
        if (!gl[i]) continue;
        float adv = gl[i]->advance;
        // A space may hang over the edge without causing a break. The i > lineStart test leaves at
        // least one character on a line, even when the rectangle is narrower than a glyph.
        if (s.wrap && cp != ' ' && pen + adv > maxWidth + 0.5f && i > lineStart) {
            // Breaks after the last allowed place, or right before this character when the line
            // has none. If the 'd' of "ab cd" overflows, lastBreak is 2 and the next line starts
            // at index 3 with 'c'.
            size_t breakAt = lastBreak >= static_cast<long>(lineStart) ? static_cast<size_t>(lastBreak) + 1 : i;
            // Forced to break inside a run: keep a closing mark with the character before it.
            if (breakAt == i && NoLineStart(cp) && i > lineStart + 1) --breakAt;
            finishLine(lineStart, breakAt);
            lineStart = breakAt;
            while (lineStart < chars.size() && chars[lineStart].cp == ' ') ++lineStart;
            pen = 0;
            // Characters between the break and i have moved to the new line, so their advances are
            // added up again before the current one is measured.
            for (size_t j = lineStart; j < i; ++j)
                if (gl[j]) pen += gl[j]->advance;
            lastBreak = -1;
            if (lineStart > i) continue;
        }
        pen += adv;
        // A break after i is ruled out if the next character must not start a line. Otherwise it
        // is allowed after a space, and on either side of a CJK character, even next to Latin
        // text.
        const bool nextMayStart = i + 1 >= chars.size() || !NoLineStart(chars[i + 1].cp);
        if (nextMayStart && (cp == ' ' || BreaksAround(cp))) lastBreak = static_cast<long>(i);
        if (nextMayStart && i + 1 < chars.size() && BreaksAround(chars[i + 1].cp)) lastBreak = static_cast<long>(i);
    }
    finishLine(lineStart, chars.size());
    // finishLine leaves an empty line open after each call; the last one holds no text.
    lines.pop_back();

    float ascender, lineHeight;
    im.LineMetrics(raster, ascender, lineHeight);
    float step = lineHeight * s.lineSpacing;
    size_t keep = lines.size();
    if (s.truncate) {
        float avail = s.rect.height / k;
        // The tested height is keep × step + lineHeight, which leaves out the extra spacing under
        // the last line. With lineHeight 50, step 60 and 160 available, two lines need 110 and
        // three 170, so two stay.
        keep = 1;
        while (keep < lines.size() && (keep + 1) * step - (step - lineHeight) <= avail + 0.5f) ++keep;
        keep = std::min(keep, lines.size());
    }
    lines.resize(keep);
    float total = lines.empty() ? 0 : (lines.size() - 1) * step + lineHeight;
    float widest = 0;
    for (const Line& L : lines) widest = std::max(widest, L.width);
    out.size = {widest * k, total * k};
    out.lines = static_cast<int>(lines.size());

    // Depends on TextAnchor listing its values row by row: MiddleRight is 5, which gives column 2
    // and row 1.
    int col = static_cast<int>(s.alignment) % 3, row = static_cast<int>(s.alignment) / 3;
    // The local y axis points up, so lines go downwards from here. A 40 high text centred in a
    // rectangle 100 high starts 70 above the bottom edge and ends at 30.
    float top;  // local y of the first line's top
    if (row == 0) top = s.rect.y + s.rect.height;
    else if (row == 1) top = s.rect.y + (s.rect.height + total * k) * 0.5f;
    else top = s.rect.y + total * k;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& L = lines[li];
        float left;
        if (col == 0) left = s.rect.x;
        else if (col == 1) left = s.rect.x + (s.rect.width - L.width * k) * 0.5f;
        else left = s.rect.x + s.rect.width - L.width * k;
        // Glyphs on whole raster pixels stay crisp.
        float baseline = top - (li * step + ascender) * k;
        for (const Placed& p : L.items) {
            const Glyph& g = *p.g;
            if (g.box) {
                GlyphQuad q;
                // The box stands on the baseline and takes the middle 80 percent of its advance,
                // so neighbouring boxes stay apart. It has no page or uv.
                float w = g.advance * 0.8f, h = raster * 0.7f;
                q.rect = {left + (p.pen + g.advance * 0.1f) * k, baseline, w * k, h * k};
                q.color = p.color;
                out.glyphs.push_back(q);
                continue;
            }
            if (g.page < 0 || g.w == 0) continue;
            GlyphQuad q;
            float x = std::round(p.pen + g.left), y = g.top;
            // The rectangle's origin is its bottom edge, so the bitmap height is taken off the top
            // offset; this may lie below the baseline, as for a 'g'.
            q.rect = {left + x * k, baseline + (y - g.h) * k, g.w * k, g.h * k};
            q.uv0 = {static_cast<float>(g.x) / kPageSize, static_cast<float>(g.y) / kPageSize};
            q.uv1 = {static_cast<float>(g.x + g.w) / kPageSize, static_cast<float>(g.y + g.h) / kPageSize};
            // Colour glyphs bring their own colours, so of the text colour just the alpha is
            // applied.
            q.color = g.color ? Color(1, 1, 1, p.color.a) : p.color;
            q.page = im.pages[static_cast<size_t>(g.page)].image;
            out.glyphs.push_back(q);
        }
    }
    return out;
}

}  // namespace ash
