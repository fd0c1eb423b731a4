/*
 * Maps a LOGFONT description to a scaled FreeType face and renders that face's glyphs into
 * coverage bitmaps. FontFace::Get turns the face name, weight and slant into a font file through
 * Resolve. Resolve asks fontconfig and remembers each answer in memory and in a per-user answer
 * file. Get then sizes the face, fills its TEXTMETRIC and caches the face process-wide. CFont
 * wraps a shared face. PreloadDefaultGui builds the dialog font on a helper thread, and every Get
 * and DefaultGui first waits for that thread so that the static caches are never used by two
 * threads at once.
 */
#include "platform/gfx/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <tuple>

namespace {

FT_Library Library() {
    // Built once on first use; a failed init leaves it null for the whole process, so Get reports
    // "FreeType unavailable" on each call.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

struct FileChoice {
    std::string path;
    int index = 0;
    bool bold = false;
    bool italic = false;
};

using ChoiceKey = std::tuple<std::string, bool, bool>;

// Reading fontconfig's configuration costs several milliseconds at every start, more than the
// rest of the first frame together, while its answers change only when fonts or their
// configuration do. So the answers are kept in a small file, trusted while it is newer than the
// configuration and font folders, younger than a day, and every font it names still exists.
std::string AnswerFilePath() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // XDG_CACHE_HOME counts only when it is an absolute path. Without it or HOME the path is
    // empty, which makes both reading and writing do nothing.
    if (xdg && *xdg == '/') return std::string(xdg) + "/quelmark/font-answers";
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.cache/quelmark/font-answers" : std::string();
}

bool AnswerFileIsCurrent(const std::string& path) {
    struct stat file {};
    if (path.empty() || stat(path.c_str(), &file) != 0) return false;
    // Answers older than a day are ignored, even if no folder changed.
    if (file.st_mtime + 24 * 3600 < std::time(nullptr)) return false;
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const std::string& dir : {std::string("/etc/fonts"), std::string("/etc/fonts/conf.d"),
                                   std::string("/usr/share/fonts"), std::string("/usr/local/share/fonts"),
                                   home + "/.fonts", home + "/.local/share/fonts", home + "/.config/fontconfig"}) {
        struct stat d {};
        // Any watched folder changed at or after the file's write makes the file stale. Folders
        // that do not exist are skipped.
        if (stat(dir.c_str(), &d) == 0 && d.st_mtime >= file.st_mtime) return false;
    }
    return true;
}

std::map<ChoiceKey, FileChoice> ReadAnswers() {
    std::map<ChoiceKey, FileChoice> answers;
    std::string path = AnswerFilePath();
    if (!AnswerFileIsCurrent(path)) return answers;
    std::ifstream in(path);
    std::string family, file;
    int bold = 0, italic = 0, index = 0, faceBold = 0, faceItalic = 0;
    // One answer a line: family, bold, italic, then the face: file, index, bold, italic.
    while (std::getline(in, family, '\t') && in >> bold >> italic && in.ignore(1) && std::getline(in, file, '\t') &&
           in >> index >> faceBold >> faceItalic && in.ignore(1)) {
        struct stat f {};
        // If any named font file has gone, the whole file is dropped, not just that line, so
        // fontconfig is asked afresh for everything.
        if (file.empty() || stat(file.c_str(), &f) != 0) return {};
        answers[{family, bold != 0, italic != 0}] = FileChoice{file, index, faceBold != 0, faceItalic != 0};
    }
    return answers;
}

void WriteAnswers(const std::map<ChoiceKey, FileChoice>& answers) {
    std::string path = AnswerFilePath();
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The file is written under a per-process name and then renamed over the answer file. Readers
    // therefore see either the old or the new file whole, and two processes never write the same
    // temporary file.
    std::string temp = path + "." + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::trunc);
        for (const auto& [key, choice] : answers) {
            // Family names with a tab or newline would break the line format, so they are not
            // saved, and neither are failed lookups.
            if (choice.path.empty() || std::get<0>(key).find_first_of("\t\n") != std::string::npos) continue;
            out << std::get<0>(key) << '\t' << std::get<1>(key) << ' ' << std::get<2>(key) << '\t' << choice.path
                << '\t' << choice.index << ' ' << choice.bold << ' ' << choice.italic << '\n';
        }
        if (!out) {
            std::filesystem::remove(temp, ec);
            return;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) std::filesystem::remove(temp, ec);
}

// Asks fontconfig for the closest installed face. Answers are remembered per request, in the
// process and across starts.
FileChoice Resolve(const std::string& family, bool bold, bool italic) {
    // Loaded from disk once, on the first call. Misses are added below, so repeated requests never
    // reach fontconfig twice in one process.
    static std::map<ChoiceKey, FileChoice> cache = ReadAnswers();
    auto key = std::make_tuple(family, bold, italic);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    FileChoice choice;
    if (FcInit()) {
        FcPattern* pat = FcPatternCreate();
        // An empty name asks for sans-serif, so the pattern then names it twice.
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
        // Whatever the name, a sans face is the closest stand-in for the dialog fonts.
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        // Configuration rules and default values must be applied to the pattern before matching,
        // or FcFontMatch works on an incomplete request.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pat, &result);
        if (match) {
            FcChar8* file = nullptr;
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                choice.path = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(match, FC_SLANT, 0, &slant);
            choice.index = index;
            // These record what the chosen file itself provides. Get compares them with the
            // request to decide on synthetic bold or slant.
            choice.bold = weight >= FC_WEIGHT_DEMIBOLD;
            choice.italic = slant != FC_SLANT_ROMAN;
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
    }
    // A failed lookup is cached too (empty path), so it is not retried in this process, but it is
    // kept out of the file.
    cache.emplace(key, choice);
    if (!choice.path.empty()) WriteAnswers(cache);
    return choice;
}

// Converts 26.6 fixed point to whole pixels, rounding to nearest: 800 (12.5 px) gives (800+32)>>6
// = 13.
int Round26(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

// The helper thread's work, waited for before any other font work so that the caches below
// are only ever touched by one thread at a time.
std::future<void>& PendingPreload() {
    static std::future<void> pending;
    return pending;
}
thread_local bool t_inPreload = false;

void WaitForPreload() {
    std::future<void>& pending = PendingPreload();
    // Besides waiting, get() rethrows anything the helper threw. The helper itself skips the wait,
    // since waiting on its own future would never return.
    if (!t_inPreload && pending.valid()) pending.get();
}

}  // namespace

char32_t DecodeUtf8(const std::string& s, std::size_t& i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // 0xC0 and 0xC1 (always overlong) and 0xF5 and above (beyond U+10FFFF) get length 0. A
    // truncated sequence at the end of s also yields U+FFFD and advances one byte.
    int len = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? (c < 0xF0 ? 3 : 0) : c >= 0xC2 ? 2 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte. E2 82 AC: 0xE2 & 0x0F = 2, then 2<<6|0x02 = 0x82,
    // then 0x82<<6|0x2C = 0x20AC.
    char32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = b(i + k);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

FontFace::~FontFace() {
    if (m_ftFace) FT_Done_Face(static_cast<FT_Face>(m_ftFace));
}

std::shared_ptr<FontFace> FontFace::Get(const LOGFONT& lf, std::string* error) {
    WaitForPreload();
    // strnlen stops at LF_FACESIZE, so a name with no terminator is still read safely.
    const std::string family(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    const bool bold = lf.lfWeight >= 600;
    const bool italic = lf.lfItalic != 0;
    using Key = std::tuple<std::string, bool, bool, LONG, bool, bool>;
    static std::map<Key, std::shared_ptr<FontFace>> faces;
    // Width, escapement and the other LOGFONT fields are not in the key, so descriptions that
    // differ only there share one face.
    Key key{family, bold, italic, lf.lfHeight, lf.lfUnderline != 0, lf.lfStrikeOut != 0};
    if (auto it = faces.find(key); it != faces.end()) return it->second;

    FT_Library lib = Library();
    if (!lib) {
        if (error) *error = "FreeType unavailable";
        return nullptr;
    }
    FileChoice file = Resolve(family, bold, italic);
    FT_Face ft = nullptr;
    if (file.path.empty() || FT_New_Face(lib, file.path.c_str(), file.index, &ft) != 0) {
        if (error) *error = "no font for \"" + family + "\"";
        return nullptr;
    }
    std::shared_ptr<FontFace> face(new FontFace);
    face->m_ftFace = ft;
    face->m_path = file.path;
    // Bold or italic is synthesised at render time only when the request asks for it and the
    // matched file lacks it.
    face->m_embolden = bold && !file.bold;
    face->m_oblique = italic && !file.italic;
    face->m_underline = lf.lfUnderline != 0;
    face->m_strikeOut = lf.lfStrikeOut != 0;

    // A negative height is the character height (the em), a positive one the cell height
    // (ascent plus descent), as in LOGFONT; zero means the dialog font's size.
    const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    // Guards the divisions below against a face that reports no units per em.
    const double upem = ft->units_per_EM ? ft->units_per_EM : 2048;
    double cellUnits = ft->ascender - ft->descender;
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) cellUnits = os2->usWinAscent + os2->usWinDescent;
    int ppem = 11;
    if (lf.lfHeight < 0) ppem = -lf.lfHeight;
    else if (lf.lfHeight > 0) ppem = std::max(1, static_cast<int>(std::lround(lf.lfHeight * upem / cellUnits)));
    ppem = std::min(ppem, 2048);
    FT_Set_Pixel_Sizes(ft, 0, ppem);

    TEXTMETRIC& tm = face->m_metrics;
    double ascUnits = os2 && os2->usWinAscent ? os2->usWinAscent : ft->ascender;
    double descUnits = os2 && os2->usWinDescent ? os2->usWinDescent : -ft->descender;
    // The 0.01 stops floating-point noise just above a whole number from adding a pixel.
    tm.tmAscent = static_cast<LONG>(std::ceil(ascUnits * ppem / upem - 0.01));
    tm.tmDescent = static_cast<LONG>(std::ceil(descUnits * ppem / upem - 0.01));
    // With a cell height of 16 and an ascent of 13, the descent becomes 3 whatever the font says.
    if (lf.lfHeight > 0) {
        // Keep the cell exactly as tall as asked.
        tm.tmDescent = std::max<LONG>(0, lf.lfHeight - tm.tmAscent);
    }
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // For an 11 ppem face with a 13-pixel cell, this gives 2.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - ppem);
    double lineGap = ft->height - (ft->ascender - ft->descender);
    tm.tmExternalLeading = std::max<LONG>(0, static_cast<LONG>(std::lround(lineGap * ppem / upem)));
    tm.tmAveCharWidth = os2 && os2->xAvgCharWidth > 0
                            ? static_cast<LONG>(std::lround(os2->xAvgCharWidth * ppem / upem))
                            : face->Advance('x');
    tm.tmMaxCharWidth = static_cast<LONG>(std::lround((ft->bbox.xMax - ft->bbox.xMin) * ppem / upem));
    tm.tmWeight = bold ? FW_BOLD : FW_NORMAL;
    tm.tmItalic = italic;
    tm.tmUnderlined = face->m_underline;
    // FreeType gives the underline position as negative below the baseline, hence the negation.
    // Both values are at least one pixel.
    face->m_underlineOffset = std::max(1, static_cast<int>(std::lround(-ft->underline_position * ppem / upem)));
    face->m_underlineThickness = std::max(1, static_cast<int>(std::lround(ft->underline_thickness * ppem / upem)));
    faces.emplace(key, face);
    return face;
}

Glyph FontFace::Render(char32_t cp) {
    Glyph g;
    FT_Face ft = static_cast<FT_Face>(m_ftFace);
    FT_UInt index = FT_Get_Char_Index(ft, cp);
    // A glyph that fails to load comes back empty with zero advance and is cached that way.
    if (FT_Load_Glyph(ft, index, FT_LOAD_TARGET_NORMAL) != 0) return g;
    if (m_embolden) FT_GlyphSlot_Embolden(ft->glyph);
    if (m_oblique) FT_GlyphSlot_Oblique(ft->glyph);
    g.advance = Round26(ft->glyph->advance.x);
    // If rendering fails after loading, the advance is kept but the glyph has no bitmap.
    if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = ft->glyph->bitmap;
    g.left = ft->glyph->bitmap_left;
    g.top = ft->glyph->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.coverage.resize(static_cast<std::size_t>(g.width) * g.height);
    for (int y = 0; y < g.height; ++y) {
        // Rows are reached through pitch because a row may be padded wider than its width.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(&g.coverage[static_cast<std::size_t>(y) * g.width], src, g.width);
        } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < g.width; ++x)
                g.coverage[static_cast<std::size_t>(y) * g.width + x] = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
        }
    }
    return g;
}

const Glyph& FontFace::GetGlyph(char32_t cp) {
    // ASCII uses fixed arrays instead of the map. References returned from either stay valid as
    // later glyphs are added, because unordered_map nodes do not move on rehash.
    if (cp < 128) {
        if (!m_asciiLoaded[cp]) {
            m_ascii[cp] = Render(cp);
            m_asciiLoaded[cp] = true;
        }
        return m_ascii[cp];
    }
    auto it = m_other.find(cp);
    if (it == m_other.end()) it = m_other.emplace(cp, Render(cp)).first;
    return it->second;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return FALSE;
    auto face = FontFace::Get(*lf);
    if (!face) return FALSE;
    // The description is stored only on success, so a failed call leaves the previous font in
    // place.
    m_lf = *lf;
    m_face = std::move(face);
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                       BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char* faceName) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // The default-initialised LOGFONT zeroes the name, and copying at most LF_FACESIZE-1 bytes
    // keeps it terminated.
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSizeTenths, const char* faceName) {
    LOGFONT lf;
    // 80 tenths gives MulDiv(80, 96, 720) = 11, so -11: an 11-pixel em, the same size a zero
    // height gets.
    lf.lfHeight = -MulDiv(pointSizeTenths, 96, 720);
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* lf) const {
    // Returns 0 for a font that was never created or has been deleted.
    if (!lf || !m_face) return 0;
    *lf = m_lf;
    return static_cast<int>(sizeof(LOGFONT));
}

void CFont::PreloadDefaultGui() {
    std::future<void>& pending = PendingPreload();
    // While a preload is pending, further calls do nothing.
    if (pending.valid()) return;
    pending = std::async(std::launch::async, [] {
        // Marks this thread so that DefaultGui and Get skip waiting on the future that this very
        // task fulfils.
        t_inPreload = true;
        const CFont& font = DefaultGui();
        if (FontFace* face = font.Face())
            for (char32_t c = 0x20; c < 0x7F; ++c) face->GetGlyph(c);
    });
}

const CFont& CFont::DefaultGui() {
    WaitForPreload();
    // Built once. The preload thread usually does this, and later callers get it after
    // WaitForPreload.
    static CFont font = [] {
        CFont f;
        f.CreatePointFont(80, "MS Sans Serif");
        return f;
    }();
    return font;
}

// The installed fontconfig loses a few bytes while parsing its configuration files, once per
// process. That is outside our code, so the leak checker of sanitizer builds is told to ignore
// it rather than fail every program that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
