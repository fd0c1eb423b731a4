// The standard status bar: parts with right edges, a text per part, simple mode; it keeps
// itself along the bottom of its parent when the parent passes WM_SIZE on.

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

constexpr DWORD CCS_NORESIZE = 0x0004;
constexpr DWORD CCS_NOPARENTALIGN = 0x0008;

class StatusProc : public WindowClassProc {
public:
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // One part: its right edge in client pixels, its text and the SBT_ drawing flags given with
    // SB_SETTEXT.
    struct Part {
        int right = -1;  // -1: to the right end
        std::string text;
        UINT type = 0;
    };

    // Places the bar at full width along the bottom of the parent's client area, unless
    // CCS_NORESIZE or CCS_NOPARENTALIGN is set. The height is the font height plus 6, raised to
    // the SB_SETMINHEIGHT value; with a 16 pixel font and a 400 by 300 parent, the bar lands at y
    // 278, 400 by 22.
    void Align(HWND hwnd) {
        if (StyleOf(hwnd) & (CCS_NORESIZE | CCS_NOPARENTALIGN)) return;
        HWND parent = GetParent(hwnd);
        RECT pc;
        if (!GetClientRect(parent, &pc)) return;
        // A one-pixel bitmap gives a device context for measuring the control's font.
        CBitmap scratch(1, 1);
        CDC dc(&scratch);
        dc.SelectObject(ControlFont(hwnd));
        TEXTMETRIC tm;
        dc.GetTextMetrics(&tm);
        int h = std::max<int>(tm.tmHeight + 6, m_minHeight);
        SetWindowPos(hwnd, nullptr, 0, pc.bottom - h, pc.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A part starts 2 pixels past its predecessor's right edge and ends at its own edge, or at the
    // client's right edge for -1. It never runs past the client or left of its start. Edges {100,
    // 200, -1} in a 500 wide bar give 0-100, 102-200 and 202-500.
    RECT PartRect(HWND hwnd, std::size_t i) const {
        RECT c = ClientOf(hwnd);
        int left = i == 0 ? 0 : m_parts[i - 1].right + 2;
        int right = m_parts[i].right < 0 ? c.right : std::min<int>(m_parts[i].right, c.right);
        return RECT{left, 2, std::max(left, right), c.bottom};
    }
    void Paint(HWND hwnd);

    // Starts with one part spanning the whole bar, so part 0 text works before any SB_SETPARTS.
    std::vector<Part> m_parts{Part{}};
    bool m_simple = false;
    std::string m_simpleText;
    int m_minHeight = 0;
};

LRESULT StatusProc::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        Align(hwnd);
        return 0;
    case WM_SIZE: {
        // Our own size changes come back here too; only the parent's WM_SIZE moves us.
        static thread_local bool aligning = false;
        if (!aligning) {
            aligning = true;
            Align(hwnd);
            aligning = false;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case SB_SETPARTS: {
        auto* edges = reinterpret_cast<const int*>(lParam);
        // Zero parts, more than 256 parts or no edge array leave the parts unchanged.
        if (!edges || wParam == 0 || wParam > 256) return FALSE;
        std::vector<Part> parts(wParam);
        for (std::size_t i = 0; i < wParam; ++i) {
            parts[i].right = edges[i];
            // Parts that survive the change keep their text and flags, and parts beyond the new
            // count are dropped.
            if (i < m_parts.size()) {
                parts[i].text = m_parts[i].text;
                parts[i].type = m_parts[i].type;
            }
        }
        m_parts = std::move(parts);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETPARTS: {
        auto* edges = reinterpret_cast<int*>(lParam);
        // At most wParam edges are copied, and the return is the full part count either way.
        if (edges)
            for (std::size_t i = 0; i < std::min<std::size_t>(wParam, m_parts.size()); ++i) edges[i] = m_parts[i].right;
        return static_cast<LRESULT>(m_parts.size());
    }
    case SB_SETTEXT: {
        // The low byte selects the part, with 0xFF meaning the simple-mode text. The next byte
        // carries the SBT_ flags, so SBT_POPOUT | 2 sets part 2 with a raised edge.
        std::size_t part = wParam & 0xFF;
        const char* text = reinterpret_cast<const char*>(lParam);
        if (part == 0xFF) {  // the text of simple mode
            m_simpleText = text ? text : "";
        } else {
            if (part >= m_parts.size()) return FALSE;
            m_parts[part].text = text ? text : "";
            m_parts[part].type = static_cast<UINT>(wParam & 0xFF00);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case WM_SETTEXT:
        // The window text becomes part 0's text, and the default handler still stores it as the
        // window text.
        m_parts[0].text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case SB_GETTEXT:
    case SB_GETTEXTLENGTH: {
        if (wParam >= m_parts.size()) return 0;
        const Part& p = m_parts[wParam];
        if (msg == SB_GETTEXT && lParam) std::memcpy(reinterpret_cast<char*>(lParam), p.text.c_str(), p.text.size() + 1);
        // The low word holds the text length and the high word holds the part's SBT_ flags.
        return MAKELONG(static_cast<WORD>(p.text.size()), static_cast<WORD>(p.type));
    }
    case SB_GETRECT:
        if (wParam >= m_parts.size() || !lParam) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = PartRect(hwnd, wParam);
        return TRUE;
    case SB_SIMPLE:
        m_simple = wParam != 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case SB_ISSIMPLE:
        return m_simple;
    case SB_SETMINHEIGHT:
        m_minHeight = static_cast<int>(wParam);
        return 0;
    case SB_GETBORDERS:
        if (lParam) {
            auto* b = reinterpret_cast<int*>(lParam);
            // Horizontal border 0, vertical border 2 and 2 between parts, matching PartRect's top
            // of 2 and gap of 2.
            b[0] = 0;
            b[1] = 2;
            b[2] = 2;
        }
        return TRUE;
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

void StatusProc::Paint(HWND hwnd) {
    CPaintDC dc(CWnd::FromHandle(hwnd));
    RECT c = ClientOf(hwnd);
    dc.FillSolidRect(c, GetSysColor(COLOR_BTNFACE));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    // Simple mode hides the parts but keeps them for when it is turned off.
    if (m_simple) {
        RECT r = Deflated(c, 4, 2);
        dc.DrawText(m_simpleText, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        return;
    }
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        RECT r = PartRect(hwnd, i);
        if (!(m_parts[i].type & SBT_NOBORDERS)) {
            RECT e = r;
            dc.DrawEdge(&e, (m_parts[i].type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        }
        RECT t = Deflated(r, 3, 1);
        dc.DrawText(m_parts[i].text, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

}  // namespace

void RegisterStatusBarClass() {
    WindowClassInfo info;
    info.name = STATUSCLASSNAME;
    info.background = 15;
    info.makeProc = [] { return std::make_unique<StatusProc>(); };
    RegisterWindowClass(info);
}

}  // namespace qm::ui
