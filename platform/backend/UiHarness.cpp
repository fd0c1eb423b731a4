/*
 * Drives the toolkit in tests with synthetic input. Each pointer helper maps a point from the
 * target window's client space into its top-level window's client space with InTop. It then feeds
 * input:: events to that top-level window and pumps the event loop, so handlers and repaints have
 * run before it returns. The constructor resets the loop, attaches the test clock and installs the
 * headless backend, and the destructor resets the loop and puts back the backend that was
 * installed before construction.
 */
#include "platform/backend/UiHarness.h"

#include <cctype>

#include "platform/ui/Paint.h"
#include "platform/ui/WindowTable.h"

namespace qm::ui {

namespace {

// A window's client point in its top-level window's client coordinates.
POINT InTop(HWND wnd, POINT point, HWND* top) {
    *top = TopLevelOf(wnd);
    // The input:: functions take top-level client coordinates; when wnd is itself top-level the
    // point maps to itself.
    MapWindowPoints(wnd, *top, &point, 1);
    return point;
}

}  // namespace

UiHarness::UiHarness() : m_previous(GetBackend()) {
    EventLoop::Instance().Reset();
    EventLoop::Instance().SetClock(&m_clock);
    SetBackend(&m_backend);
}

UiHarness::~UiHarness() {
    EventLoop::Instance().Reset();
    // Restored only after the reset, so the returning backend never sees this harness's leftover
    // work.
    SetBackend(m_previous);
}

void UiHarness::Advance(Millis ms) { EventLoop::Instance().Advance(ms); }

void UiHarness::Pump() { EventLoop::Instance().PumpPending(); }

void UiHarness::MoveTo(HWND wnd, POINT point) {
    HWND top;
    POINT p = InTop(wnd, point, &top);
    input::MouseMove(top, p);
    Pump();
}

void UiHarness::Press(HWND wnd, POINT point, input::Button button) {
    HWND top;
    POINT p = InTop(wnd, point, &top);
    input::MouseMove(top, p);
    // Press moves the pointer first, while Release does not, so a Release away from the last move
    // delivers the button-up there with no motion event.
    input::MouseButton(top, p, button, true);
    Pump();
}

void UiHarness::Release(HWND wnd, POINT point, input::Button button) {
    HWND top;
    POINT p = InTop(wnd, point, &top);
    input::MouseButton(top, p, button, false);
    Pump();
}

void UiHarness::Click(HWND wnd, POINT point, input::Button button) {
    HWND top;
    POINT p = InTop(wnd, point, &top);
    input::MouseMove(top, p);
    input::MouseButton(top, p, button, true);
    // Down and up go out before a single pump, so both are queued together when dispatch runs.
    input::MouseButton(top, p, button, false);
    Pump();
}

void UiHarness::DoubleClick(HWND wnd, POINT point) {
    // Two clicks at one point with no Advance between them, so the test clock shows no time
    // elapsed between them.
    Click(wnd, point);
    Click(wnd, point);
}

void UiHarness::Drag(HWND wnd, POINT from, POINT to, int steps) {
    HWND top;
    POINT a = InTop(wnd, from, &top);
    // Both ends go through the same window, so top is the same for each.
    POINT b = InTop(wnd, to, &top);
    input::MouseMove(top, a);
    input::MouseButton(top, a, input::Button::Left, true);
    Pump();
    for (int i = 1; i <= steps; ++i) {
        // Integer interpolation, e.g. x from 0 to 10 in 4 steps gives 2, 5, 7, 10, and the last
        // step always lands exactly on b; with steps of zero or less no moves are sent.
        POINT p{a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps};
        input::MouseMove(top, p);
        Pump();
    }
    input::MouseButton(top, b, input::Button::Left, false);
    Pump();
}

void UiHarness::Wheel(HWND wnd, POINT point, int delta) {
    HWND top;
    POINT p = InTop(wnd, point, &top);
    input::MouseWheel(top, p, delta);
    Pump();
}

HWND UiHarness::Control(HWND parent, int id) const { return GetDlgItem(parent, id); }

POINT UiHarness::Centre(HWND wnd) {
    RECT r;
    GetClientRect(wnd, &r);
    // The client rectangle starts at 0,0, so a 101 by 40 client gives (50, 20).
    return POINT{r.right / 2, r.bottom / 2};
}

void UiHarness::ClickId(HWND parent, int id) {
    HWND ctrl = Control(parent, id);
    // An id with no child does nothing.
    if (ctrl) Click(ctrl, Centre(ctrl));
}

void UiHarness::Key(UINT vk, bool shift, bool ctrl, bool alt) {
    if (shift) input::Key(VK_SHIFT, true);
    if (ctrl) input::Key(VK_CONTROL, true);
    if (alt) input::Key(VK_MENU, true);
    input::Key(vk, true);
    // Letters, digits and space also produce a character, as a keyboard layout would.
    if (!ctrl) {
        if (vk >= 'A' && vk <= 'Z')
            input::Char(shift ? vk : static_cast<UINT>(std::tolower(static_cast<int>(vk))));
        else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE)
            input::Char(vk);
        else if (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB)
            input::Char(vk == VK_RETURN ? '\r' : vk == VK_ESCAPE ? 0x1B : vk == VK_BACK ? 8 : '\t');
    }
    // Pumps between down and up so the key-down handlers run while the key and its modifiers are
    // still held.
    Pump();
    input::Key(vk, false);
    // Modifiers are released in the reverse order of pressing.
    if (alt) input::Key(VK_MENU, false);
    if (ctrl) input::Key(VK_CONTROL, false);
    if (shift) input::Key(VK_SHIFT, false);
    Pump();
}

void UiHarness::Type(const std::string& text) {
    // Sends characters only, with no key events; unsigned char keeps bytes above 0x7F from turning
    // negative.
    for (unsigned char c : text) {
        input::Char(c);
        Pump();
    }
}

COLORREF UiHarness::Pixel(HWND wnd, POINT point) const {
    HWND top;
    POINT p = InTop(wnd, point, &top);
    const BackingStore* store = GetBackingStore(top);
    // 0xFFFFFFFF, with its high byte set, can't be a valid COLORREF, so it marks a point outside
    // the store or a window with no store.
    if (!store || p.x < 0 || p.y < 0 || p.x >= store->Width() || p.y >= store->Height()) return 0xFFFFFFFFu;
    std::uint32_t px = store->At(p.x, p.y);
    // Swaps the low and third bytes and drops the top one, e.g. store pixel 0x00112233 becomes
    // 0x00332211.
    return ((px >> 16) & 0xFF) | (px & 0xFF00) | ((px & 0xFF) << 16);
}

std::string UiHarness::Text(HWND wnd) const {
    CWnd* w = CWnd::FromHandle(wnd);
    // An unknown handle gives an empty string.
    return w ? w->GetWindowText() : std::string();
}

}  // namespace qm::ui
