// The standard button: push, default push, check box, radio button (with automatic group
// behaviour), push-like, group box and bitmap buttons, with the platform's states, keyboard
// and notifications, drawn in the plain classic look.

#include <memory>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowClass.h"

namespace qm::ui {

namespace {

// Keeps what the style bits do not hold: the check state, whether the face is drawn pushed, focus,
// and a press in progress by mouse or space bar; the button kind is read from the style each time,
// so BM_SETSTYLE changes it at once.
class ButtonProc : public WindowClassProc {
public:
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD Type(HWND hwnd) const { return StyleOf(hwnd) & BS_TYPEMASK; }
    // Only these six kinds keep a check state; SetCheck ignores the others.
    bool Checkable(HWND hwnd) const {
        DWORD t = Type(hwnd);
        return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON ||
               t == BS_3STATE || t == BS_AUTO3STATE;
    }
    bool IsRadio(HWND hwnd) const { return Type(hwnd) == BS_RADIOBUTTON || Type(hwnd) == BS_AUTORADIOBUTTON; }
    bool IsPush(HWND hwnd) const { return Type(hwnd) == BS_PUSHBUTTON || Type(hwnd) == BS_DEFPUSHBUTTON; }
    // An unchanged state causes no repaint; the invalidation skips erasing because Paint fills the
    // whole client area.
    void SetPushed(HWND hwnd, bool pushed) {
        if (m_pushed == pushed) return;
        m_pushed = pushed;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    // The value is kept as given: 0, 1 or 2 for unchecked, checked and indeterminate.
    void SetCheck(HWND hwnd, WPARAM check) {
        if (!Checkable(hwnd) || m_check == check) return;
        m_check = check;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    void Clicked(HWND hwnd);
    void Paint(HWND hwnd);

    WPARAM m_check = BST_UNCHECKED;
    bool m_pushed = false;
    bool m_focus = false;
    bool m_tracking = false;  // the left button went down on us and is still held
    // Set by a first space key-down and cleared at its key-up or when focus leaves; a key-up
    // without it does nothing.
    bool m_spaceDown = false;
    // Not owned: BM_SETIMAGE hands the previous pointer back to the caller and nothing here frees
    // it.
    CBitmap* m_image = nullptr;
};

// Changes the check only for the automatic kinds; manual check boxes and radio buttons only
// notify, leaving the check to their parent.
void ButtonProc::Clicked(HWND hwnd) {
    switch (Type(hwnd)) {
    case BS_AUTOCHECKBOX:
        SetCheck(hwnd, m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // Cycles 0, 1, 2, 0: unchecked, checked, indeterminate.
        SetCheck(hwnd, (m_check + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON: {
        // Checking one automatic radio button clears the others of its group.
        HWND first = hwnd;
        // The group starts at the nearest earlier sibling with WS_GROUP, this button included, or
        // at the first sibling when none has it.
        while (!(StyleOf(first) & WS_GROUP)) {
            HWND prev = GetWindow(first, GW_HWNDPREV);
            if (!prev) break;
            first = prev;
        }
        for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
            // The next WS_GROUP sibling begins another group, so the scan stops there.
            if (h != first && (StyleOf(h) & WS_GROUP)) break;
            // Only siblings that are automatic radio buttons and also answer WM_GETDLGCODE with
            // DLGC_RADIOBUTTON are cleared; others in the group keep their state.
            if (h != hwnd && (StyleOf(h) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
                SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        SetCheck(hwnd, BST_CHECKED);
        break;
    }
    default:
        break;
    }
    // Group boxes are never clicked; every other kind tells its parent, whether or not the check
    // changed.
    if (Type(hwnd) != BS_GROUPBOX) NotifyCommand(hwnd, BN_CLICKED);
}

LRESULT ButtonProc::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // The dialog manager reads these bits to find the default button and radio groups; Clicked
    // also relies on DLGC_RADIOBUTTON.
    case WM_GETDLGCODE: {
        DWORD t = Type(hwnd);
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(hwnd)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    }
    case WM_NCHITTEST:
        // Group boxes let the mouse through to what lies inside them.
        return Type(hwnd) == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case BM_GETCHECK:
        return static_cast<LRESULT>(m_check);
    case BM_SETCHECK:
        SetCheck(hwnd, wParam);
        return 0;
    case BM_GETSTATE:
        // The check value fills the low bits, and BST_PUSHED and BST_FOCUS are added above it.
        return static_cast<LRESULT>(m_check | (m_pushed ? BST_PUSHED : 0) | (m_focus ? BST_FOCUS : 0));
    case BM_SETSTATE:
        SetPushed(hwnd, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        // Only the low word is the button style; the high word holds the window style bits, which
        // are kept.
        DWORD style = (StyleOf(hwnd) & 0xFFFF0000u) | static_cast<DWORD>(wParam & 0xFFFF);
        SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        // Goes straight to the click with no pushed drawing; a disabled button ignores it.
        if (IsWindowEnabled(hwnd)) Clicked(hwnd);
        return 0;
    case BM_SETIMAGE: {
        CBitmap* old = m_image;
        m_image = reinterpret_cast<CBitmap*>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        // The caller gets the old image back and stays responsible for it.
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(m_image);
    case WM_LBUTTONDBLCLK:
        // CS_DBLCLKS turns a quick second press into this message, so falling through makes it act
        // as a press too and the second click still counts.
        if (IsRadio(hwnd) || (StyleOf(hwnd) & BS_NOTIFY)) NotifyCommand(hwnd, BN_DOUBLECLICKED);
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        // A group box takes no press; its hit test usually sends the mouse past it anyway.
        if (Type(hwnd) == BS_GROUPBOX) return 0;
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // Capture keeps mouse messages coming after the pointer leaves, so the release is seen
        // wherever it happens.
        SetCapture(hwnd);
        m_tracking = true;
        SetPushed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        // The face follows the pointer while held: pushed inside the client area, raised outside
        // it.
        if (m_tracking) SetPushed(hwnd, Inside(ClientOf(hwnd), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
        return 0;
    case WM_LBUTTONUP:
        if (!m_tracking) return 0;
        m_tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        // Released outside the button, m_pushed is already false and no click happens.
        if (m_pushed) {
            SetPushed(hwnd, false);
            Clicked(hwnd);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing capture to another window cancels the press without a click; when this button
        // releases capture itself, m_tracking is already false.
        if (m_tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
            m_tracking = false;
            SetPushed(hwnd, false);
        }
        return 0;
    case WM_KEYDOWN:
        // Bit 30 of lParam is set when the key was already down, so auto-repeat does not start the
        // press again.
        if (wParam == VK_SPACE && !(lParam & (1 << 30))) {
            m_spaceDown = true;
            SetPushed(hwnd, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && m_spaceDown) {
            m_spaceDown = false;
            if (m_pushed) {
                SetPushed(hwnd, false);
                // The click happens at the key-up, and only if the face is still pushed.
                Clicked(hwnd);
            }
        }
        return 0;
    case WM_SETFOCUS:
        m_focus = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        if (StyleOf(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focus = false;
        // A space press cut short by losing focus ends without a click.
        if (m_spaceDown) {
            m_spaceDown = false;
            SetPushed(hwnd, false);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        if (StyleOf(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
    case WM_SETTEXT: {
        // Both change the look, so the default handling is followed by a full redraw.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ERASEBKGND:
        return 1;  // the paint covers everything
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// BS_CENTER is BS_LEFT and BS_RIGHT together, so the mask yields none, one or both bits, and none
// falls back to horizontalDefault; BS_VCENTER pairs BS_TOP and BS_BOTTOM the same way. Example:
// BS_RIGHT alone gives DT_RIGHT | DT_SINGLELINE | DT_VCENTER.
UINT TextFormat(DWORD style, DWORD horizontalDefault) {
    UINT fmt = 0;
    DWORD h = style & BS_CENTER;
    if (!h) h = horizontalDefault;
    fmt |= h == BS_CENTER ? DT_CENTER : h == BS_RIGHT ? DT_RIGHT : DT_LEFT;
    // Multi-line text wraps at words and gets no vertical placement, since the vertical DT_ flags
    // act only with DT_SINGLELINE.
    if (style & BS_MULTILINE) {
        fmt |= DT_WORDBREAK;
    } else {
        DWORD v = style & BS_VCENTER;
        fmt |= DT_SINGLELINE | (v == BS_TOP ? DT_TOP : v == BS_BOTTOM ? DT_BOTTOM : DT_VCENTER);
    }
    return fmt;
}

void ButtonProc::Paint(HWND hwnd) {
    CWnd* wnd = CWnd::FromHandle(hwnd);
    CPaintDC dc(wnd);
    DWORD style = StyleOf(hwnd);
    DWORD type = style & BS_TYPEMASK;
    RECT r = ClientOf(hwnd);
    bool enabled = IsWindowEnabled(hwnd);
    std::string text = TextOf(hwnd);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    // The frame's top edge sits half a text height down, so the line runs through the middle of
    // the caption.
    if (type == BS_GROUPBOX) {
        // A group box is a frame around other controls: it leaves its inside alone.
        SIZE ext = dc.GetTextExtent(text.empty() ? "X" : text);
        RECT frame{r.left, r.top + ext.cy / 2, r.right, r.bottom};
        dc.DrawEdge(&frame, EDGE_ETCHED, BF_RECT);
        if (!text.empty()) {
            // The caption area starts 8 pixels in and is 4 wider than the text; filling it with
            // the face colour cuts the frame line, and the text starts 2 pixels in.
            RECT label{r.left + 8, r.top, r.left + 8 + ext.cx + 4, r.top + ext.cy};
            dc.FillSolidRect(label, face);
            label.left += 2;
            dc.DrawText(text, &label, DT_SINGLELINE | DT_LEFT | DT_TOP);
        }
        return;
    }

    dc.FillSolidRect(r, face);
    // BS_PUSHLIKE counts only for the check and radio kinds.
    bool pushLike = (style & BS_PUSHLIKE) && Checkable(hwnd);
    if (IsPush(hwnd) || pushLike) {
        // A push-like control also stays down while checked.
        bool down = m_pushed || (pushLike && m_check == BST_CHECKED);
        RECT edge = r;
        // A default push button, or a push button with focus, gets a dark one-pixel outline and
        // the rest is drawn inside it.
        if (type == BS_DEFPUSHBUTTON || (m_focus && IsPush(hwnd))) {
            dc.Draw3dRect(edge, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
            edge = Deflated(edge, 1, 1);
        }
        // Pressed, the face gets a flat shadow outline; unpressed, a raised edge unless BS_FLAT is
        // set.
        if (down)
            dc.Draw3dRect(edge, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        else if (!(style & BS_FLAT))
            dc.DrawEdge(&edge, EDGE_RAISED, BF_RECT);
        RECT content = Deflated(r, 4, 3);
        // The content moves one pixel right and down while pressed, so it looks sunk.
        if (down) {
            content.left += 1;
            content.top += 1;
        }
        // The bitmap is drawn only with BS_BITMAP and a non-empty image; otherwise the caption is
        // drawn, centred unless the style says left or right.
        if ((style & BS_BITMAP) && m_image && !m_image->IsNull()) {
            CDC src(m_image);
            int x = content.left + (content.Width() - m_image->Width()) / 2;
            int y = content.top + (content.Height() - m_image->Height()) / 2;
            dc.BitBlt(x, y, m_image->Width(), m_image->Height(), &src, 0, 0, SRCCOPY);
        } else {
            dc.DrawText(text, &content, TextFormat(style, BS_CENTER));
        }
        if (m_focus) dc.DrawFocusRect(Deflated(r, 4, 4));
        return;
    }

    // Check boxes and radio buttons: an indicator at the left, the caption beside it.
    int box = 13;
    // A 13-pixel indicator centred vertically: in a 21-pixel-high button its top is at 4 and its
    // bottom at 17.
    RECT ind{r.left, r.top + (r.Height() - box) / 2, r.left + box, r.top + (r.Height() - box) / 2 + box};
    // BS_LEFTTEXT puts the indicator at the right edge and the caption before it.
    if (style & BS_LEFTTEXT) ind = RECT{r.right - box, ind.top, r.right, ind.bottom};
    // The well shows the face colour while pressed or disabled, and the window colour otherwise.
    COLORREF well = enabled && !m_pushed ? GetSysColor(COLOR_WINDOW) : face;
    if (IsRadio(hwnd)) {
        dc.SelectObject(CBrush(well));
        dc.SelectObject(CPen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
        dc.Ellipse(ind);
        if (m_check == BST_CHECKED) {
            dc.SelectObject(CBrush(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT)));
            dc.SelectNullPen();
            // The dot is the indicator inset 4 pixels on each side, 5 pixels across.
            dc.Ellipse(Deflated(ind, 4, 4));
        }
    } else {
        dc.FillSolidRect(ind, well);
        RECT e = ind;
        dc.DrawEdge(&e, EDGE_SUNKEN, BF_RECT);
        // Checked and indeterminate both draw the mark; only a checked mark on an enabled button
        // uses the text colour, any other is grey.
        if (m_check != BST_UNCHECKED) {
            COLORREF mark = GetSysColor(enabled && m_check == BST_CHECKED ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
            dc.SelectObject(CPen(PS_SOLID, 1, mark));
            // The same three-point stroke at three heights one pixel apart makes a mark three
            // pixels thick.
            for (int k = 0; k < 3; ++k) {
                dc.MoveTo(ind.left + 3, ind.top + 5 + k);
                dc.LineTo(ind.left + 5, ind.top + 7 + k);
                dc.LineTo(ind.left + 10, ind.top + 2 + k);
            }
        }
    }
    // A 4-pixel gap separates caption and indicator.
    RECT label = (style & BS_LEFTTEXT) ? RECT{r.left, r.top, ind.left - 4, r.bottom} : RECT{ind.right + 4, r.top, r.right, r.bottom};
    // A copy for measuring, since DT_CALCRECT rewrites the rectangle to the size of the text.
    RECT measured = label;
    dc.DrawText(text, &label, TextFormat(style, BS_LEFT));
    if (m_focus && !text.empty()) {
        dc.DrawText(text, &measured, DT_CALCRECT | TextFormat(style, BS_LEFT));
        int h = measured.Height();
        // The focus rectangle hugs the measured text with one pixel to spare, centred vertically
        // in the label area just as the text is.
        RECT focus{label.left - 1, label.top + (label.Height() - h) / 2 - 1, label.left + measured.Width() + 1,
                   label.top + (label.Height() - h) / 2 + h + 1};
        dc.DrawFocusRect(focus);
    }
}

}  // namespace

void RegisterButtonClass() {
    WindowClassInfo info;
    info.name = WC_BUTTON;
    // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK reach the procedure.
    info.style = CS_DBLCLKS;
    info.background = 15;  // COLOR_BTNFACE
    // Each call makes a fresh ButtonProc with its own check and press state.
    info.makeProc = [] { return std::make_unique<ButtonProc>(); };
    RegisterWindowClass(info);
}

}  // namespace qm::ui
