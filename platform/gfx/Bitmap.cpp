/*
 * Stores a bitmap as a single row-major vector of width × height pixel words, with a flag that
 * makes colour writes snap to black or white. The creation calls replace the contents outright.
 * LoadFile reads the whole file into memory and passes it to LoadMemory, which picks the BMP or
 * PNG decoder by signature. Only a successful decode is copied into the bitmap. SavePng encodes
 * into a buffer before it opens the output file.
 */
#include "platform/gfx/Bitmap.h"

#include "platform/gfx/CDC.h"

#include <algorithm>
#include <cstdio>
#include <memory>

// If the size is refused, the bitmap stays empty and nothing is filled.
CBitmap::CBitmap(int width, int height, COLORREF fill) {
    if (CreateBitmap(width, height)) Fill(fill);
}

BOOL CBitmap::CreateBitmap(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return FALSE;
    m_pixels.assign(static_cast<std::size_t>(width) * height, PixelFromColor(0));
    m_width = width;
    m_height = height;
    m_mono = false;
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(const CDC* dc, int width, int height) {
    const CBitmap* target = dc ? dc->GetBitmap() : nullptr;
    // A null dc, or a dc with no bitmap selected, gives a colour bitmap.
    return target && target->IsMonochrome() ? CreateMonochrome(width, height) : CreateBitmap(width, height);
}

BOOL CBitmap::CreateMonochrome(int width, int height) {
    if (!CreateBitmap(width, height)) return FALSE;
    m_mono = true;
    return TRUE;
}

void CBitmap::DeleteObject() {
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_width = m_height = 0;
    m_mono = false;
}

int CBitmap::GetBitmap(BITMAP* out) const {
    if (!out) return 0;
    out->bmType = 0;
    out->bmWidth = m_width;
    out->bmHeight = m_height;
    out->bmPlanes = 1;
    out->bmBitsPixel = m_mono ? 1 : 32;
    // Monochrome rows are padded to 16-bit words: a width of 17 gives (17+15)/16*2 = 4 bytes.
    // Colour rows take 4 bytes per pixel.
    out->bmWidthBytes = m_mono ? ((m_width + 15) / 16) * 2 : m_width * 4;
    out->bmBits = nullptr;
    return static_cast<int>(sizeof(BITMAP));
}

COLORREF CBitmap::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
    return ColorFromPixel(Row(y)[x]);
}

void CBitmap::SetPixel(int x, int y, COLORREF c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    // The weights 30/59/11 add up to 100, so 12750 marks a luminance of 127.5. Grey (128,128,128)
    // scores 12800 and becomes white; (127,127,127) scores 12700 and becomes black.
    if (m_mono) c = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) >= 12750 ? 0xFFFFFF : 0;
    Row(y)[x] = PixelFromColor(c);
}

void CBitmap::Fill(COLORREF c) {
    if (m_mono) c = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) >= 12750 ? 0xFFFFFF : 0;
    std::fill(m_pixels.begin(), m_pixels.end(), PixelFromColor(c));
}

bool CBitmap::LoadMemory(const std::uint8_t* data, std::size_t size, std::string* error) {
    CBitmap loaded;
    bool ok = false;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        ok = DecodeBmp(data, size, loaded, error);
    } else if (size >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') {
        ok = DecodePng(data, size, loaded, error);
    } else if (error) {
        *error = "not a BMP or PNG file";
    }
    // Decoding goes into a temporary, so a failed load leaves this bitmap as it was.
    if (ok) *this = std::move(loaded);
    return ok;
}

bool CBitmap::LoadFile(const std::string& path, std::string* error) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        // Reading stops with an error once more than 2^30 bytes have been collected.
        if (bytes.size() > (std::size_t{1} << 30)) {
            if (error) *error = "file too large: " + path;
            return false;
        }
    }
    return LoadMemory(bytes.data(), bytes.size(), error);
}

bool CBitmap::SavePng(const std::string& path, std::string* error) const {
    std::vector<std::uint8_t> bytes;
    if (!EncodePng(*this, bytes, error)) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    // The flush is checked because a write that was only buffered can fail at this point, even
    // after fwrite reported all bytes.
    if (std::fflush(f.get()) != 0) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}
