/*
 * Keeps equally sized images side by side in one wide CBitmap, with a parallel byte mask of the
 * same row layout where 1 means transparent. Create fixes the cell size and reserves room. Add
 * copies whole cells in from a strip, and Reserve grows the strip by reallocating and copying it
 * row by row. Remove shifts later cells left. DrawEx reads one cell through the device context's
 * clip rectangles. m_count counts used cells, capacity is m_images.Width() / m_cx, and IsNull
 * (m_cx == 0) stays true until a Create succeeds, so Add and the draw calls refuse to work before
 * then.
 */
#include "platform/gfx/ImageList.h"

#include <algorithm>
#include <utility>

#include "platform/gfx/CDC.h"

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    // Each side is bounded by CBitmap::kMaxSide, so Reserve starts from a cell that fits in one
    // bitmap.
    if (cx < 1 || cy < 1 || cx > CBitmap::kMaxSide || cy > CBitmap::kMaxSide) return FALSE;
    // Calling Create on a list that already holds images discards them first.
    DeleteImageList();
    m_cx = cx;
    m_cy = cy;
    m_masked = (flags & ILC_MASK) != 0;
    // At least one cell is reserved, so an initial count of 0 or less still allocates a cx x cy
    // strip.
    Reserve(std::max(1, initial));
    return TRUE;
}

BOOL CImageList::Create(const CBitmap& strip, int cx, int grow, COLORREF mask) {
    if (strip.IsNull() || cx < 1 || strip.Width() < cx) return FALSE;
    // The image height is the strip's height, and capacity is the strip width divided by cx,
    // rounded down. For example, a 50-wide strip with cx 16 reserves 3 cells, and Add ignores its
    // last 2 columns. CLR_NONE gives an unmasked list.
    if (!Create(cx, strip.Height(), mask == CLR_NONE ? 0 : ILC_MASK, strip.Width() / cx, grow)) return FALSE;
    return Add(strip, mask) >= 0;
}

BOOL CImageList::Create(const std::string& path, int cx, int grow, COLORREF mask, std::string* error) {
    CBitmap strip;
    if (!strip.LoadFile(path, error)) return FALSE;
    if (!Create(strip, cx, grow, mask)) {
        // This message covers any failure of the strip-based Create; a load failure has already
        // returned with LoadFile's own error.
        if (error) *error = "image strip narrower than one image";
        return FALSE;
    }
    return TRUE;
}

void CImageList::DeleteImageList() {
    m_cx = m_cy = m_count = 0;
    m_masked = false;
    m_images.DeleteObject();
    m_mask.clear();
}

bool CImageList::Reserve(int count) {
    // Capacity in cells, 0 before the first allocation.
    const int capacity = m_images.IsNull() ? 0 : m_images.Width() / m_cx;
    if (count <= capacity) return true;
    // The width is computed in 64 bits, so m_cx * count cannot overflow int before it is compared
    // with kMaxSide.
    const long long width = static_cast<long long>(m_cx) * count;
    if (width > CBitmap::kMaxSide) return false;
    CBitmap grown;
    if (!grown.CreateBitmap(static_cast<int>(width), m_cy)) return false;
    // The new mask starts zero-filled, so new cells are opaque until Add writes them.
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * m_cy, 0);
    // Old rows are copied only when a strip exists. The mask's row stride changes from the old
    // width to the new width, which is why it is copied row by row and not as one block.
    for (int y = 0; y < m_cy && capacity > 0; ++y) {
        std::copy(m_images.Row(y), m_images.Row(y) + m_images.Width(), grown.Row(y));
        std::copy(m_mask.begin() + static_cast<std::ptrdiff_t>(y) * m_images.Width(),
                  m_mask.begin() + static_cast<std::ptrdiff_t>(y + 1) * m_images.Width(),
                  mask.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    // Every failure before this point leaves the old strip and mask untouched.
    m_images = std::move(grown);
    m_mask = std::move(mask);
    return true;
}

int CImageList::Add(const CBitmap& strip, COLORREF maskColour) {
    // A strip shorter than one cell is refused; a taller one contributes only its top m_cy rows.
    if (IsNull() || strip.IsNull() || strip.Height() < m_cy) return -1;
    // A strip narrower than one cell gives n = 0 and returns -1.
    const int n = strip.Width() / m_cx;
    if (n < 1 || !Reserve(m_count + n)) return -1;
    const int first = m_count;
    // The key is the mask colour in pixel layout with the alpha bits cleared, so it compares
    // against the source's colour bits only.
    const Pixel key = PixelFromColor(maskColour & 0xFFFFFF) & 0xFFFFFF;
    const int stride = m_images.Width();
    for (int y = 0; y < m_cy; ++y) {
        const Pixel* src = strip.Row(y);
        Pixel* dst = m_images.Row(y) + first * m_cx;
        std::uint8_t* mask = &m_mask[static_cast<std::size_t>(y) * stride + first * m_cx];
        for (int x = 0; x < n * m_cx; ++x) {
            // Every stored pixel is forced fully opaque in alpha.
            dst[x] = src[x] | 0xFF000000u;
            // Each byte becomes 0 or 1. Without a mask or with CLR_NONE it is always 0, which also
            // clears mask bytes left behind in reused cells.
            mask[x] = m_masked && maskColour != CLR_NONE && (src[x] & 0xFFFFFF) == key;
        }
    }
    m_count += n;
    // Returns the index of the first appended image.
    return first;
}

BOOL CImageList::Remove(int index) {
    if (index == -1) {
        // Clearing all images only resets the count; the strip keeps its capacity and pixels.
        m_count = 0;
        return TRUE;
    }
    if (index < 0 || index >= m_count) return FALSE;
    const int stride = m_images.Width();
    for (int y = 0; y < m_cy; ++y) {
        Pixel* row = m_images.Row(y);
        // Shifts the later cells of each row one cell left. For example, with count 4, index 1 and
        // cx 16, pixels 32..63 move to 16..47. The old last cell stays beyond m_count, where
        // nothing reads it.
        std::copy(row + (index + 1) * m_cx, row + m_count * m_cx, row + index * m_cx);
        std::uint8_t* mask = &m_mask[static_cast<std::size_t>(y) * stride];
        std::copy(mask + (index + 1) * m_cx, mask + m_count * m_cx, mask + index * m_cx);
    }
    --m_count;
    return TRUE;
}

BOOL CImageList::GetIconSize(int* cx, int* cy) const {
    if (!cx || !cy || IsNull()) return FALSE;
    *cx = m_cx;
    *cy = m_cy;
    return TRUE;
}

// std::exchange returns the previous background colour.
COLORREF CImageList::SetBkColor(COLORREF c) { return std::exchange(m_bk, c); }

BOOL CImageList::Draw(CDC* dc, int index, POINT pt, UINT style) const {
    // CLR_DEFAULT for both colours means the list's background and the highlight colour.
    return DrawEx(dc, index, pt, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL CImageList::ExtractImage(int index, CBitmap& image, CBitmap& mask) const {
    if (index < 0 || index >= m_count) return FALSE;
    if (!image.CreateBitmap(m_cx, m_cy) || !mask.CreateMonochrome(m_cx, m_cy)) return FALSE;
    // stride is the full strip width, and index * m_cx is the cell's first column within each row.
    const int stride = m_images.Width();
    for (int y = 0; y < m_cy; ++y)
        for (int x = 0; x < m_cx; ++x) {
            image.Row(y)[x] = m_images.Row(y)[index * m_cx + x];
            // The mask comes out white where the list's mask byte is 1, black elsewhere.
            mask.SetPixel(x, y, m_mask[static_cast<std::size_t>(y) * stride + index * m_cx + x] ? 0xFFFFFF : 0);
        }
    return TRUE;
}

BOOL CImageList::DrawEx(CDC* dc, int index, POINT pt, COLORREF bk, COLORREF fg, UINT style) const {
    // The context must have a target bitmap, since pixels are written straight into its rows.
    if (!dc || index < 0 || index >= m_count || !dc->m_target) return FALSE;
    if (bk == CLR_DEFAULT) bk = m_bk;
    // CLR_NONE is no blend colour here, so it also falls back to the highlight colour.
    if (fg == CLR_DEFAULT || fg == CLR_NONE) fg = GetSysColor(COLOR_HIGHLIGHT);
    // Masked pixels are skipped when the list has a mask and either ILD_TRANSPARENT is set or the
    // background is CLR_NONE; otherwise they are painted bkPixel.
    const bool transparent = m_masked && ((style & ILD_TRANSPARENT) || bk == CLR_NONE);
    // ILD_BLEND50 wins over ILD_BLEND25. The weights are out of 256: 128 is half, 64 a quarter.
    const unsigned blend = (style & ILD_BLEND50) ? 128 : (style & ILD_BLEND25) ? 64 : 0;
    const Pixel fgPixel = PixelFromColor(fg & 0xFFFFFF), bkPixel = dc->Map(bk & 0xFFFFFF);
    // One cell in device coordinates, with no scaling.
    const RECT d{dc->DevX(pt.x), dc->DevY(pt.y), dc->DevX(pt.x) + m_cx, dc->DevY(pt.y) + m_cy};
    const int stride = m_images.Width();
    for (const RECT& c : dc->ClipRects()) {
        RECT i;
        if (!IntersectRect(&i, &c, &d)) continue;
        for (int y = i.top; y < i.bottom; ++y) {
            const int sy = y - d.top;
            // The source and mask pointers are offset by -d.left so device x indexes them
            // directly. For example, with d.left 100, x 105 reads column 5 of the cell.
            const Pixel* src = m_images.Row(sy) + index * m_cx - d.left;
            const std::uint8_t* mask = &m_mask[static_cast<std::size_t>(sy) * stride + index * m_cx] - d.left;
            Pixel* dst = dc->m_target->Row(y);
            for (int x = i.left; x < i.right; ++x) {
                const bool masked = m_masked && mask[x];
                if (style & ILD_MASK) {
                    // ILD_MASK ignores colours: white where transparent, black where opaque.
                    dst[x] = masked ? 0xFFFFFFFFu : 0xFF000000u;
                    continue;
                }
                if (masked) {
                    if (!transparent) dst[x] = bkPixel;
                    continue;
                }
                Pixel p = src[x];
                if (blend) {
                    const unsigned na = 256 - blend;
                    // Red and blue are blended in one multiply. Each channel's sum is at most 255
                    // * 256 = 65280, below 65536, so nothing carries into the next channel. Blend
                    // 128 over fg 0 turns a channel of 200 into (200 * 128) >> 8 = 100.
                    const std::uint32_t rb = (((p & 0xFF00FF) * na + (fgPixel & 0xFF00FF) * blend) >> 8) & 0xFF00FF;
                    const std::uint32_t g = (((p & 0x00FF00) * na + (fgPixel & 0x00FF00) * blend) >> 8) & 0x00FF00;
                    p = 0xFF000000u | rb | g;
                }
                // On a monochrome context the colour goes through the context's Map before it is
                // stored.
                dst[x] = dc->IsMono() ? dc->Map(ColorFromPixel(p)) : p;
            }
        }
    }
    return TRUE;
}
