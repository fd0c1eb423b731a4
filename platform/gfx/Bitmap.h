#pragma once
// A bitmap: a rectangle of 32-bit pixels (see Pixel in GdiTypes.h), colour or monochrome.
// A monochrome bitmap keeps its pixels as black and white words; what it changes is how blits
// translate colours on the way in and out of it, as the platform does for 1-bit bitmaps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/GdiTypes.h"

class CDC;

class CBitmap {
public:
    CBitmap() = default;
    // A colour bitmap of the given size filled with the colour (black by default).
    CBitmap(int width, int height, COLORREF fill = 0);

    // Replaces the contents with a colour bitmap of the given size, all black. Sizes below one
    // pixel or above 32767 on a side are refused.
    BOOL CreateBitmap(int width, int height);
    // A bitmap that can be selected into dc: monochrome only when dc draws on a monochrome
    // bitmap. (The platform makes a monochrome one for a fresh memory context, a well-known
    // trap; here a context without a bitmap gives a colour bitmap.)
    BOOL CreateCompatibleBitmap(const CDC* dc, int width, int height);
    // Replaces the contents with a monochrome bitmap, all black (bits 0).
    BOOL CreateMonochrome(int width, int height);
    // Frees the pixels; the bitmap is empty afterwards.
    void DeleteObject();

    bool IsNull() const { return m_width == 0; }
    bool IsMonochrome() const { return m_mono; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    SIZE GetSize() const { return {m_width, m_height}; }
    // Fills the description as GetObject would: 32 bits per pixel, or 1 for monochrome.
    int GetBitmap(BITMAP* out) const;

    Pixel* Row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    const Pixel* Row(int y) const { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    Pixel* Bits() { return m_pixels.data(); }
    const Pixel* Bits() const { return m_pixels.data(); }

    // Pixel access by COLORREF; outside the bitmap GetPixel answers CLR_INVALID.
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF c);
    void Fill(COLORREF c);

    // Loads a BMP or PNG file (chosen by its signature). On failure the bitmap is unchanged
    // and error (when given) says why.
    bool LoadFile(const std::string& path, std::string* error = nullptr);
    // The same from bytes in memory.
    bool LoadMemory(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
    // Writes the bitmap as an 8-bit RGB PNG.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;

    // The largest side accepted from files and creation calls.
    static constexpr int kMaxSide = 32767;

private:
    int m_width = 0;
    int m_height = 0;
    bool m_mono = false;
    std::vector<Pixel> m_pixels;
};

// Decoders and encoder behind CBitmap::LoadMemory / SavePng, usable on buffers directly.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, CBitmap& out, std::string* error);
bool DecodePng(const std::uint8_t* data, std::size_t size, CBitmap& out, std::string* error);
bool EncodePng(const CBitmap& bitmap, std::vector<std::uint8_t>& out, std::string* error);
