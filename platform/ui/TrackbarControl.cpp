// The standard trackbar: range, position, line and page sizes, ticks (automatic and set one
// by one), selection range, channel and thumb rectangles, keyboard and mouse, with
// WM_HSCROLL / WM_VSCROLL notifications. Vertical trackbars have their minimum at the top.

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowClass.h"

namespace qm::ui {

namespace {

constexpr int kThumbAlong = 11;  // the thumb's size along the channel
constexpr int kChannelThickness = 4;
constexpr int kSelChannelThickness = 8;  // room for the selection range inside the channel
constexpr int kTickSpace = 5;    // room for a row of ticks beside the thumb

class TrackbarProc : public WindowClassProc {
public:
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // Positions computed for the current client size and thumb position; start and end are the
    // pixel range the thumb centre moves over.
    struct Layout {
        bool vertical;
        int start, end;           // along: the thumb centre's travel
        RECT channel;             // client coordinates, in the trackbar's own orientation
        RECT thumb;
    };

    Layout Compute(HWND hwnd) const;
    // Never below 1, so a minimum equal to or above the maximum cannot divide by zero in PixelOf
    // and PosOf.
    int Range() const { return std::max(m_max - m_min, 1); }
    // Maps a value to the thumb centre pixel, rounding to nearest in 64 bits. With range 0 to 100
    // and travel 8 to 200, value 50 gives 8 + (50 * 192 + 50) / 100 = 104.
    int PixelOf(const Layout& l, int pos) const {
        long long span = l.end - l.start;
        return l.start + static_cast<int>(((pos - m_min) * span + Range() / 2) / Range());
    }
    // Inverts PixelOf, rounding half away from zero on either side of start, then clamps to the
    // range. Pixel 104 over travel 8 to 200 gives (9600 + 96) / 192 = 50.
    int PosOf(const Layout& l, int pixel) const {
        int span = std::max(l.end - l.start, 1);
        long long offset = static_cast<long long>(pixel - l.start) * Range();
        int pos = m_min + static_cast<int>(offset >= 0 ? (offset + span / 2) / span : -((-offset + span / 2) / span));
        return std::clamp(pos, m_min, m_max);
    }
    std::vector<int> Ticks(HWND hwnd) const;
    // Clamps to the range, and an unchanged position causes no repaint; no notification is sent
    // here.
    void SetPos(HWND hwnd, int pos, bool redraw) {
        pos = std::clamp(pos, m_min, m_max);
        if (pos == m_pos) return;
        m_pos = pos;
        if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
    }
    // Sends WM_VSCROLL or WM_HSCROLL according to orientation, with the code in the low word. Only
    // TB_THUMBTRACK and TB_THUMBPOSITION carry the position in the high word, truncated to 16
    // bits.
    void Notify(HWND hwnd, UINT code) {
        bool withPos = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
        UINT msg = (StyleOf(hwnd) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        SendMessage(GetParent(hwnd), msg, MAKEWPARAM(static_cast<WORD>(code), withPos ? static_cast<WORD>(m_pos) : 0),
                    reinterpret_cast<LPARAM>(hwnd));
    }
    // Moves by delta and notifies with code even when clamping left the position unchanged.
    void Step(HWND hwnd, int delta, UINT code) {
        SetPos(hwnd, m_pos + delta, true);
        Notify(hwnd, code);
    }
    void RangeChanged(HWND hwnd, bool redraw) {
        // Unless TBM_SETPAGESIZE was used, the page follows the range as a fifth of it, at least
        // 1: range 0 to 100 gives 20, and 0 to 3 gives 1.
        if (!m_pageSet) m_page = std::max(Range() / 5, 1);
        m_pos = std::clamp(m_pos, m_min, m_max);
        if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
    }
    void Paint(HWND hwnd);

    int m_min = 0, m_max = 100, m_pos = 0;
    int m_line = 1, m_page = 20;
    bool m_pageSet = false;
    // Automatic tick spacing for TBS_AUTOTICKS; a value of 0 or below turns automatic ticks off.
    int m_freq = 1;
    // Ticks added by TBM_SETTIC, possibly duplicated; Ticks() merges and filters them.
    std::vector<int> m_customTicks;
    mutable std::vector<DWORD> m_ticOut;  // what TBM_GETPTICS hands out
    int m_selStart = 0, m_selEnd = 0;
    int m_thumbLength = 0;                // 0 = from the window size
    bool m_focus = false;
    // Thumb means the thumb is being dragged, and Page means a click off the thumb paged the
    // value. Either one makes button-up send TB_ENDTRACK.
    enum class Drag { None, Thumb, Page } m_drag = Drag::None;
    // Distance from the thumb centre to the grab point, so the thumb does not jump under the
    // cursor.
    int m_dragOffset = 0;
};

TrackbarProc::Layout TrackbarProc::Compute(HWND hwnd) const {
    DWORD style = StyleOf(hwnd);
    RECT c = ClientOf(hwnd);
    Layout l;
    l.vertical = style & TBS_VERT;
    // The layout is worked out as if horizontal, along and across, and transposed at the end for
    // TBS_VERT.
    int along = l.vertical ? c.bottom : c.right;
    int cross = l.vertical ? c.right : c.bottom;
    bool ticks = !(style & TBS_NOTICKS);
    // TBS_BOTH or TBS_TOP puts ticks before the thumb, and TBS_BOTH or the default puts them after
    // it.
    bool before = ticks && (style & (TBS_BOTH | TBS_TOP));         // above, or left
    bool after = ticks && ((style & TBS_BOTH) || !(style & TBS_TOP));  // below, or right
    // The thumb's cross size uses TBM_SETTHUMBLENGTH's value only with TBS_FIXEDLENGTH. Otherwise
    // it fills the height less 4 and the tick rows, kept between 6 and 21, so a 30 pixel tall bar
    // with ticks below gets 30 - 4 - 5 = 21.
    int thick = m_thumbLength > 0 && (style & TBS_FIXEDLENGTH)
                    ? m_thumbLength
                    : std::clamp(cross - 4 - (before ? kTickSpace : 0) - (after ? kTickSpace : 0), 6, 21);
    int crossStart = (before ? kTickSpace : 0) + 2;
    // With no ticks the thumb is centred across; otherwise it sits 2 pixels past the tick row
    // before it, if there is one.
    if (!before && !after) crossStart = std::max((cross - thick) / 2, 0);
    // The centre stays half a thumb plus 3 pixels from each end, and a client narrower than that
    // collapses the travel to one point.
    l.start = kThumbAlong / 2 + 3;
    l.end = std::max(along - (kThumbAlong / 2 + 3), l.start);
    int mid = crossStart + thick / 2;
    int channel = (style & TBS_ENABLESELRANGE) ? kSelChannelThickness : kChannelThickness;
    // The channel runs 2 pixels past the travel at both ends, centred on the thumb's middle; in
    // the 30 pixel bar above it spans 10 to 14 across.
    RECT ch{l.start - 2, mid - channel / 2, l.end + 2, mid - channel / 2 + channel};
    int centre = PixelOf(l, m_pos);
    RECT th{centre - kThumbAlong / 2, crossStart, centre - kThumbAlong / 2 + kThumbAlong, crossStart + thick};
    if (l.vertical) {
        // Swapping the x and y fields transposes the horizontal layout into a vertical one, so the
        // minimum ends up at the top.
        ch = RECT{ch.top, ch.left, ch.bottom, ch.right};
        th = RECT{th.top, th.left, th.bottom, th.right};
    }
    l.channel = ch;
    l.thumb = th;
    return l;
}

std::vector<int> TrackbarProc::Ticks(HWND hwnd) const {
    std::vector<int> ticks;
    if (StyleOf(hwnd) & TBS_NOTICKS) return ticks;
    if ((StyleOf(hwnd) & TBS_AUTOTICKS) && m_freq > 0)
        for (int v = m_min + m_freq; v < m_max; v += m_freq) ticks.push_back(v);
    for (int v : m_customTicks)
        if (v > m_min && v < m_max) ticks.push_back(v);
    // Sorting and removing duplicates merges automatic and custom ticks, so a custom tick at 6
    // adds nothing in that case.
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    return ticks;
}

LRESULT TrackbarProc::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case TBM_GETPOS:
        return m_pos;
    case TBM_SETPOS:
        SetPos(hwnd, static_cast<int>(lParam), wParam != 0);
        return 0;
    case TBM_GETRANGEMIN:
        return m_min;
    case TBM_GETRANGEMAX:
        return m_max;
    case TBM_SETRANGE:
        // TBM_SETRANGE packs two signed 16-bit values, the minimum in the low word and the maximum
        // in the high word.
        m_min = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        m_max = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        RangeChanged(hwnd, wParam != 0);
        return 0;
    case TBM_SETRANGEMIN:
        m_min = static_cast<int>(lParam);
        RangeChanged(hwnd, wParam != 0);
        return 0;
    case TBM_SETRANGEMAX:
        m_max = static_cast<int>(lParam);
        RangeChanged(hwnd, wParam != 0);
        return 0;
    case TBM_SETPAGESIZE: {
        int old = m_page;
        m_page = static_cast<int>(lParam);
        // From now on, range changes no longer recompute the page.
        m_pageSet = true;
        return old;
    }
    case TBM_GETPAGESIZE:
        return m_page;
    case TBM_SETLINESIZE: {
        int old = m_line;
        m_line = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETLINESIZE:
        return m_line;
    case TBM_SETTICFREQ:
        m_freq = static_cast<int>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_SETTIC:
        // Only values strictly inside the range are taken, because the ends are drawn with ticks
        // anyway.
        if (lParam <= m_min || lParam >= m_max) return FALSE;
        m_customTicks.push_back(static_cast<int>(lParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TBM_CLEARTICS:
        m_customTicks.clear();
        if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_GETNUMTICS:
        // The two end ticks count too, as the platform counts them.
        return (StyleOf(hwnd) & TBS_NOTICKS) ? 0 : static_cast<LRESULT>(Ticks(hwnd).size() + 2);
    case TBM_GETPTICS: {
        // The buffer is rebuilt on each call, so the pointer handed out holds only until the next
        // TBM_GETPTICS; when there are no inner ticks, 0 is returned.
        m_ticOut.clear();
        for (int v : Ticks(hwnd)) m_ticOut.push_back(static_cast<DWORD>(v));
        return m_ticOut.empty() ? 0 : reinterpret_cast<LRESULT>(m_ticOut.data());
    }
    case TBM_GETTIC: {
        std::vector<int> t = Ticks(hwnd);
        // Indexes the sorted inner ticks, not counting the end ticks; an out-of-range index gives
        // -1.
        return wParam < t.size() ? t[wParam] : -1;
    }
    case TBM_GETTICPOS: {
        std::vector<int> t = Ticks(hwnd);
        return wParam < t.size() ? PixelOf(Compute(hwnd), t[wParam]) : -1;
    }
    case TBM_SETSEL:
        m_selStart = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        m_selEnd = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case TBM_SETSELSTART:
        m_selStart = static_cast<int>(lParam);
        if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case TBM_SETSELEND:
        m_selEnd = static_cast<int>(lParam);
        if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case TBM_GETSELSTART:
        return m_selStart;
    case TBM_GETSELEND:
        return m_selEnd;
    case TBM_CLEARSEL:
        m_selStart = m_selEnd = 0;
        if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case TBM_SETTHUMBLENGTH:
        m_thumbLength = static_cast<int>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_GETTHUMBLENGTH: {
        Layout l = Compute(hwnd);
        // The thumb's size across the channel: its width when vertical, its height when
        // horizontal.
        return l.vertical ? l.thumb.Width() : l.thumb.Height();
    }
    case TBM_GETTHUMBRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = Compute(hwnd).thumb;
        return 0;
    case TBM_GETCHANNELRECT: {
        // The channel is reported as if the trackbar were horizontal, whatever its orientation,
        // as the platform reports it; callers turn it for vertical trackbars.
        Layout l = Compute(hwnd);
        RECT r = l.channel;
        if (l.vertical) r = RECT{r.top, r.left, r.bottom, r.right};
        if (lParam) *reinterpret_cast<RECT*>(lParam) = r;
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT:
        case VK_UP: Step(hwnd, -m_line, TB_LINEUP); return 0;
        case VK_RIGHT:
        case VK_DOWN: Step(hwnd, m_line, TB_LINEDOWN); return 0;
        case VK_PRIOR: Step(hwnd, -m_page, TB_PAGEUP); return 0;
        case VK_NEXT: Step(hwnd, m_page, TB_PAGEDOWN); return 0;
        // Home and End step by the distance to the range ends, so they land exactly on them.
        case VK_HOME: Step(hwnd, m_min - m_pos, TB_TOP); return 0;
        case VK_END: Step(hwnd, m_max - m_pos, TB_BOTTOM); return 0;
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    case WM_KEYUP:
        switch (wParam) {
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
        case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
            // Releasing any navigation key ends the keyboard tracking started by WM_KEYDOWN.
            Notify(hwnd, TB_ENDTRACK);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        Layout l = Compute(hwnd);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        int along = l.vertical ? p.y : p.x;
        // Capture keeps mouse moves and the button-up coming here while the button is down, even
        // outside the control.
        SetCapture(hwnd);
        if (Inside(l.thumb, p) && !(StyleOf(hwnd) & TBS_NOTHUMB)) {
            m_drag = Drag::Thumb;
            m_dragOffset = along - PixelOf(l, m_pos);
        } else {
            m_drag = Drag::Page;
            int centre = PixelOf(l, m_pos);
            // A click before or after the thumb centre moves one page that way. A click exactly on
            // the centre moves nothing but still counts for TB_ENDTRACK.
            if (along < centre) Step(hwnd, -m_page, TB_PAGEUP);
            else if (along > centre) Step(hwnd, m_page, TB_PAGEDOWN);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_drag == Drag::Thumb) {
            Layout l = Compute(hwnd);
            int along = l.vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
            int pos = PosOf(l, along - m_dragOffset);
            // TB_THUMBTRACK goes out only when the drag actually changes the value.
            if (pos != m_pos) {
                SetPos(hwnd, pos, true);
                Notify(hwnd, TB_THUMBTRACK);
            }
        }
        return 0;
    case WM_LBUTTONUP: {
        // The drag state is read and cleared before ReleaseCapture, so a WM_CAPTURECHANGED brought
        // by the release cannot lose the end notifications.
        Drag was = m_drag;
        m_drag = Drag::None;
        if (GetCapture() == hwnd) ReleaseCapture();
        if (was == Drag::Thumb) Notify(hwnd, TB_THUMBPOSITION);
        if (was != Drag::None) Notify(hwnd, TB_ENDTRACK);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window taking capture ends the drag silently, with no TB_THUMBPOSITION or
        // TB_ENDTRACK.
        if (reinterpret_cast<HWND>(lParam) != hwnd) m_drag = Drag::None;
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        m_focus = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void TrackbarProc::Paint(HWND hwnd) {
    CPaintDC dc(CWnd::FromHandle(hwnd));
    DWORD style = StyleOf(hwnd);
    RECT c = ClientOf(hwnd);
    Layout l = Compute(hwnd);
    dc.FillSolidRect(c, GetSysColor(COLOR_BTNFACE));
    RECT ch = l.channel;
    dc.DrawEdge(&ch, EDGE_SUNKEN, BF_RECT);
    // The selection is drawn only when it is non-empty, clamped to the range and inset 2 pixels
    // inside the channel.
    if ((style & TBS_ENABLESELRANGE) && m_selEnd > m_selStart) {
        int a = PixelOf(l, std::clamp(m_selStart, m_min, m_max));
        int b = PixelOf(l, std::clamp(m_selEnd, m_min, m_max));
        RECT sel = l.vertical ? RECT{ch.left + 2, a, ch.right - 2, b} : RECT{a, ch.top + 2, b, ch.bottom - 2};
        dc.FillSolidRect(sel, GetSysColor(COLOR_HIGHLIGHT));
    }
    if (!(style & TBS_NOTICKS)) {
        std::vector<int> values = Ticks(hwnd);
        // The ends get ticks too, 4 pixels long against 3 for inner ticks.
        values.insert(values.begin(), m_min);
        values.push_back(m_max);
        dc.SelectObject(CPen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT)));
        bool before = style & (TBS_BOTH | TBS_TOP);
        bool after = (style & TBS_BOTH) || !(style & TBS_TOP);
        for (std::size_t i = 0; i < values.size(); ++i) {
            int p = PixelOf(l, values[i]);
            int len = (i == 0 || i + 1 == values.size()) ? 4 : 3;
            if (l.vertical) {
                // Ticks sit 2 pixels beyond the thumb's sides, so their position follows the
                // thumb's cross size.
                if (before) { dc.MoveTo(l.thumb.left - 2 - len, p); dc.LineTo(l.thumb.left - 2, p); }
                if (after) { dc.MoveTo(l.thumb.right + 2, p); dc.LineTo(l.thumb.right + 2 + len, p); }
            } else {
                if (before) { dc.MoveTo(p, l.thumb.top - 2 - len); dc.LineTo(p, l.thumb.top - 2); }
                if (after) { dc.MoveTo(p, l.thumb.bottom + 2); dc.LineTo(p, l.thumb.bottom + 2 + len); }
            }
        }
    }
    if (!(style & TBS_NOTHUMB)) {
        RECT th = l.thumb;
        // A disabled trackbar shows its thumb in the shadow colour.
        dc.FillSolidRect(th, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNFACE : COLOR_BTNSHADOW));
        dc.DrawEdge(&th, EDGE_RAISED, BF_RECT);
    }
    if (m_focus) dc.DrawFocusRect(c);
}

}  // namespace

void RegisterTrackbarClass() {
    WindowClassInfo info;
    info.name = TRACKBAR_CLASS;
    info.background = 15;
    info.makeProc = [] { return std::make_unique<TrackbarProc>(); };
    RegisterWindowClass(info);
}

}  // namespace qm::ui
