#pragma once
// Fonts: a LOGFONT description bound to a scaled face. Faces are found by fontconfig from the
// face name, weight and slant (so "MS Sans Serif" lands on the closest installed sans font),
// rendered by FreeType with grey-scale anti-aliasing, and kept with their glyphs in a
// process-wide cache, so creating the same font twice costs a table look-up.
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/GdiTypes.h"

// One rendered glyph: coverage bytes (0..255), width x height, placed at (left, -top) from the
// pen position on the baseline.
struct Glyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int advance = 0;
    std::vector<std::uint8_t> coverage;
};

class FontFace;

class CFont {
public:
    CFont() = default;

    BOOL CreateFontIndirect(const LOGFONT* lf);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char* faceName);
    // Size in tenths of a point, at the 96 dots per inch the program's layouts assume.
    BOOL CreatePointFont(int pointSizeTenths, const char* faceName);
    void DeleteObject() { m_face.reset(); }
    bool IsNull() const { return !m_face; }
    int GetLogFont(LOGFONT* lf) const;

    // The dialog font of the platform, "MS Sans Serif" at 8 points.
    static const CFont& DefaultGui();
    // Starts loading the dialog font and its common glyphs on a helper thread, so that the
    // font configuration is read while the program connects to the display; the first use of
    // any font waits for it. Call once, early, from the user-interface thread.
    static void PreloadDefaultGui();

    FontFace* Face() const { return m_face.get(); }

private:
    LOGFONT m_lf{};
    std::shared_ptr<FontFace> m_face;
};

// A font face at one pixel size with its glyph cache.
class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The shared face for a description; null only when no font at all can be loaded.
    static std::shared_ptr<FontFace> Get(const LOGFONT& lf, std::string* error = nullptr);

    const Glyph& GetGlyph(char32_t codepoint);
    int Advance(char32_t codepoint) { return GetGlyph(codepoint).advance; }
    const TEXTMETRIC& Metrics() const { return m_metrics; }
    bool Underline() const { return m_underline; }
    bool StrikeOut() const { return m_strikeOut; }
    // Offset of the underline below the baseline and its thickness, in pixels.
    int UnderlineOffset() const { return m_underlineOffset; }
    int UnderlineThickness() const { return m_underlineThickness; }
    // The file fontconfig chose, for diagnostics and tests.
    const std::string& FilePath() const { return m_path; }

private:
    FontFace() = default;
    Glyph Render(char32_t codepoint);

    void* m_ftFace = nullptr;  // FT_Face, kept out of this header
    std::string m_path;
    bool m_embolden = false;
    bool m_oblique = false;
    bool m_underline = false;
    bool m_strikeOut = false;
    int m_underlineOffset = 1;
    int m_underlineThickness = 1;
    TEXTMETRIC m_metrics{};
    Glyph m_ascii[128];
    bool m_asciiLoaded[128] = {};
    std::unordered_map<char32_t, Glyph> m_other;
};

// Decodes one UTF-8 sequence at s[i], advancing i; malformed bytes give U+FFFD.
char32_t DecodeUtf8(const std::string& s, std::size_t& i);
