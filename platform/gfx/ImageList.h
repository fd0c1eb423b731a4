#pragma once
// An image list: equally sized images kept side by side in one strip, with an optional mask
// (from a mask colour) so they can be drawn transparently, as toolbars and icon pickers use them.

#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/GdiTypes.h"

class CDC;

class CImageList {
public:
    CImageList() = default;

    // An empty list of cx x cy images; ILC_MASK in flags gives it a mask.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // A list cut from a strip of images cx pixels wide, as ImageList_LoadImage builds it: the
    // strip's height is the image height; pixels of the mask colour become transparent
    // (CLR_NONE: no mask).
    BOOL Create(const CBitmap& strip, int cx, int grow, COLORREF mask);
    // The same from a BMP or PNG file.
    BOOL Create(const std::string& path, int cx, int grow, COLORREF mask, std::string* error = nullptr);
    void DeleteImageList();
    bool IsNull() const { return m_cx == 0; }

    // Appends the images of a strip (its width divided by the image width, rounded down),
    // masking the mask colour when the list has a mask. Returns the first new index, or -1.
    int Add(const CBitmap& strip, COLORREF mask);
    BOOL Remove(int index);
    int GetImageCount() const { return m_count; }
    SIZE GetImageSize() const { return {m_cx, m_cy}; }
    BOOL GetIconSize(int* cx, int* cy) const;

    // Colour of the masked pixels under ILD_NORMAL; CLR_NONE draws them transparently.
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_bk; }

    // Draws image index with its top-left corner at pt (logical coordinates). ILD_BLEND50
    // (ILD_BLEND25) mixes the image half (a quarter) with the selection colour; ILD_MASK draws
    // the mask; ILD_TRANSPARENT always leaves masked pixels out.
    BOOL Draw(CDC* dc, int index, POINT pt, UINT style) const;
    // As Draw, with the background and blend colours given (CLR_DEFAULT: the list's background
    // and the selection colour).
    BOOL DrawEx(CDC* dc, int index, POINT pt, COLORREF bk, COLORREF fg, UINT style) const;

    // Copies one image and its mask (white where transparent) out of the list, for drag images.
    BOOL ExtractImage(int index, CBitmap& image, CBitmap& mask) const;

private:
    bool Reserve(int count);
    int m_cx = 0;
    int m_cy = 0;
    int m_count = 0;
    bool m_masked = false;
    COLORREF m_bk = CLR_NONE;
    CBitmap m_images;            // m_cx * capacity wide
    std::vector<std::uint8_t> m_mask;  // 1 = transparent, same layout as m_images
};
