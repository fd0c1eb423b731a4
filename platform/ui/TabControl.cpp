// The standard tab control: items with text and item data, the current selection with the
// TCN_SELCHANGING veto and TCN_SELCHANGE, hit testing, item and display rectangles, tabs or
// buttons (TCS_BUTTONS), keyboard.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowClass.h"

namespace qm::ui {

namespace {

class TabProc : public WindowClassProc {
public:
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // One tab: its text, an image index that is stored and returned but not drawn here, and the
    // caller's data.
    struct Item {
        std::string text;
        int image = -1;
        LPARAM param = 0;
    };

    // The tab row's height is the control font's height plus 7 pixels, measured through a
    // one-pixel bitmap's device context.
    int RowHeight(HWND hwnd) const {
        CBitmap scratch(1, 1);
        CDC dc(&scratch);
        dc.SelectObject(ControlFont(hwnd));
        TEXTMETRIC tm;
        dc.GetTextMetrics(&tm);
        return tm.tmHeight + 7;
    }
    // Lays all tabs out in one row, each as wide as its text plus 12 and at least 20. Tabs start
    // at 2, 2 and touch, while buttons start at 0, 0 with 3 pixels between them. A 30 pixel label
    // gives a 42 pixel tab.
    std::vector<RECT> ItemRects(HWND hwnd) const {
        CBitmap scratch(1, 1);
        CDC dc(&scratch);
        dc.SelectObject(ControlFont(hwnd));
        bool buttons = StyleOf(hwnd) & TCS_BUTTONS;
        int h = RowHeight(hwnd);
        std::vector<RECT> rects;
        int x = buttons ? 0 : 2;
        for (const Item& item : m_items) {
            SIZE ext = dc.GetTextExtent(item.text);
            int w = std::max<int>(ext.cx + 12, 20);
            rects.push_back(RECT{x, buttons ? 0 : 2, x + w, h});
            x += w + (buttons ? 3 : 0);
        }
        return rects;
    }
    // Returns the first item whose rectangle holds the point, or -1.
    int HitTest(HWND hwnd, POINT p) const {
        std::vector<RECT> rects = ItemRects(hwnd);
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (Inside(rects[i], p)) return static_cast<int>(i);
        return -1;
    }
    // Moves the selection the way the user does: the parent may refuse.
    void UserSelect(HWND hwnd, int index) {
        // An out-of-range index, the already selected item, or -1 (a click on no tab) does
        // nothing. A nonzero reply to TCN_SELCHANGING vetoes the move.
        if (index < 0 || index >= static_cast<int>(m_items.size()) || index == m_cur) return;
        if (NotifyParent(hwnd, TCN_SELCHANGING)) return;
        // The parent's handler may have destroyed the control, and in that case nothing further is
        // done.
        if (!IsWindow(hwnd)) return;
        m_cur = index;
        m_focusItem = index;
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, TCN_SELCHANGE);
    }
    void Paint(HWND hwnd);

    std::vector<Item> m_items;
    // The selected item, or -1 when none is selected; UserSelect and TCM_SETCURSEL set m_focusItem
    // along with it.
    int m_cur = -1;
    int m_focusItem = -1;
    // Whether the control has the keyboard focus, which decides if the selected tab gets a focus
    // rectangle.
    bool m_focus = false;
};

LRESULT TabProc::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_GETDLGCODE:
        // Arrow keys and characters go to the control instead of moving focus within the dialog.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case TCM_GETITEMCOUNT:
        return static_cast<LRESULT>(m_items.size());
    case TCM_INSERTITEM: {
        auto* tci = reinterpret_cast<const TCITEM*>(lParam);
        if (!tci) return -1;
        Item item;
        if ((tci->mask & TCIF_TEXT) && tci->pszText) item.text = tci->pszText;
        if (tci->mask & TCIF_IMAGE) item.image = tci->iImage;
        if (tci->mask & TCIF_PARAM) item.param = tci->lParam;
        // An index past the end appends. The selection is shifted so it stays on the same item:
        // with item 1 selected, inserting at 0 moves the selection to 2.
        std::size_t at = std::min<std::size_t>(wParam, m_items.size());
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), item);
        if (m_cur >= static_cast<int>(at)) ++m_cur;
        if (m_cur < 0) m_cur = 0;  // the first item becomes the selected one
        InvalidateRect(hwnd, nullptr, TRUE);
        return static_cast<LRESULT>(at);
    }
    case TCM_DELETEITEM:
        if (wParam >= m_items.size()) return FALSE;
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(wParam));
        // Deleting the selected item leaves none selected, and any later selected index drops by
        // one.
        if (m_cur == static_cast<int>(wParam)) m_cur = -1;
        else if (m_cur > static_cast<int>(wParam)) --m_cur;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_DELETEALLITEMS:
        m_items.clear();
        m_cur = m_focusItem = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEM:
    case TCM_SETITEM: {
        auto* tci = reinterpret_cast<TCITEM*>(lParam);
        if (!tci || wParam >= m_items.size()) return FALSE;
        Item& item = m_items[wParam];
        if (msg == TCM_SETITEM) {
            if ((tci->mask & TCIF_TEXT) && tci->pszText) item.text = tci->pszText;
            if (tci->mask & TCIF_IMAGE) item.image = tci->iImage;
            if (tci->mask & TCIF_PARAM) item.param = tci->lParam;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        // Copies at most cchTextMax - 1 characters and terminates the string, so with cchTextMax
        // 4, "Hello" comes back as "Hel".
        if ((tci->mask & TCIF_TEXT) && tci->pszText && tci->cchTextMax > 0) {
            std::size_t n = std::min<std::size_t>(item.text.size(), static_cast<std::size_t>(tci->cchTextMax - 1));
            std::memcpy(tci->pszText, item.text.data(), n);
            tci->pszText[n] = '\0';
        }
        if (tci->mask & TCIF_IMAGE) tci->iImage = item.image;
        if (tci->mask & TCIF_PARAM) tci->lParam = item.param;
        return TRUE;
    }
    case TCM_GETCURSEL:
        return m_cur;
    case TCM_SETCURSEL: {
        // A program's own selection change sends no notification.
        int old = m_cur;
        // An out-of-range index returns -1 and leaves the selection as it was; otherwise the
        // previous selection is returned.
        if (wParam >= m_items.size()) return -1;
        m_cur = static_cast<int>(wParam);
        m_focusItem = m_cur;
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TCM_GETCURFOCUS:
        return m_focusItem;
    case TCM_SETCURFOCUS:
        // Unlike TCM_SETCURSEL, this takes the user's path, so it notifies the parent and may be
        // refused.
        UserSelect(hwnd, static_cast<int>(wParam));
        return 0;
    case TCM_GETROWCOUNT:
        // Tabs never wrap, so the row count is 1.
        return 1;
    case TCM_GETITEMRECT: {
        std::vector<RECT> rects = ItemRects(hwnd);
        if (wParam >= rects.size() || !lParam) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = rects[wParam];
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info) return -1;
        int hit = HitTest(hwnd, info->pt);
        info->flags = hit < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
        return hit;
    }
    // wParam TRUE turns a display rectangle into a window rectangle, and FALSE does the reverse.
    // Tabs add a 4 pixel border plus the row height at the top: with a row of 23, window
    // 0,0,200,150 gives display 4,27,196,146. Buttons only move the top by the row height plus 3.
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        int top = RowHeight(hwnd);
        if (StyleOf(hwnd) & TCS_BUTTONS) {
            if (wParam) r->top -= top + 3;
            else r->top += top + 3;
        } else if (wParam) {  // display rectangle to window rectangle
            *r = RECT{r->left - 4, r->top - top - 4, r->right + 4, r->bottom + 4};
        } else {              // window rectangle to display rectangle
            *r = RECT{r->left + 4, r->top + top + 4, r->right - 4, r->bottom - 4};
        }
        return 0;
    }
    case WM_LBUTTONDOWN: {
        int hit = HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // Focus is taken only on a hit and never with TCS_FOCUSNEVER, and a click on no tab
        // selects nothing.
        if (hit >= 0 && !(StyleOf(hwnd) & TCS_FOCUSNEVER) && GetFocus() != hwnd) SetFocus(hwnd);
        UserSelect(hwnd, hit);
        return 0;
    }
    case WM_KEYDOWN:
        // Left and right move one tab without wrapping; with nothing selected, right selects item
        // 0.
        if (wParam == VK_LEFT) UserSelect(hwnd, m_cur - 1);
        else if (wParam == VK_RIGHT) UserSelect(hwnd, m_cur + 1);
        else return DefWindowProc(hwnd, msg, wParam, lParam);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        m_focus = msg == WM_SETFOCUS;
        // Only the focus rectangle changes, so no erase is requested.
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself.
        return 1;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void TabProc::Paint(HWND hwnd) {
    CPaintDC dc(CWnd::FromHandle(hwnd));
    RECT c = ClientOf(hwnd);
    bool buttons = StyleOf(hwnd) & TCS_BUTTONS;
    dc.FillSolidRect(c, GetSysColor(COLOR_BTNFACE));
    std::vector<RECT> rects = ItemRects(hwnd);
    int top = RowHeight(hwnd);
    // In tab style the raised panel starts just below the tab row, while buttons have no panel.
    if (!buttons) {
        RECT panel{c.left, top, c.right, c.bottom};
        dc.DrawEdge(&panel, EDGE_RAISED, BF_RECT);
    }
    dc.SetBkMode(TRANSPARENT);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        RECT r = rects[i];
        bool selected = static_cast<int>(i) == m_cur;
        if (buttons) {
            dc.DrawEdge(&r, selected ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        } else {
            // The selected tab grows 2 pixels left, right and up and 1 pixel down, covering the
            // panel's top edge beneath it.
            if (selected) r = RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 1};
            dc.FillSolidRect(r, GetSysColor(COLOR_BTNFACE));
            dc.DrawEdge(&r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        }
        dc.SetTextColor(GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        RECT text = r;
        dc.DrawText(m_items[i].text, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        if (selected && m_focus) dc.DrawFocusRect(Deflated(r, 3, 3));
    }
}

}  // namespace

void RegisterTabClass() {
    WindowClassInfo info;
    info.name = WC_TABCONTROL;
    info.style = CS_DBLCLKS;
    info.background = 15;
    info.makeProc = [] { return std::make_unique<TabProc>(); };
    RegisterWindowClass(info);
}

}  // namespace qm::ui
