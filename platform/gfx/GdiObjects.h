#pragma once
// Pens and brushes: small values selected into a device context by copy, so a drawing object
// can never dangle while selected.

#include "platform/gfx/GdiTypes.h"

class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color) {
        m_style = style;
        m_width = width < 1 ? 1 : width;
        m_color = color;
        return TRUE;
    }
    int Style() const { return m_style; }
    int Width() const { return m_width; }
    COLORREF Color() const { return m_color; }

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
};

class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color) {
        m_style = BS_SOLID;
        m_color = color;
        return TRUE;
    }
    static CBrush Null() {
        CBrush b;
        b.m_style = BS_NULL;
        return b;
    }
    UINT Style() const { return m_style; }
    COLORREF Color() const { return m_color; }

private:
    UINT m_style = BS_SOLID;
    COLORREF m_color = 0xFFFFFF;
};

// A solid brush in a system colour, as GetSysColorBrush gives it.
inline CBrush GetSysColorBrush(int index) { return CBrush(GetSysColor(index)); }
