/*
 * Builds a tabbed dialog: a sheet window holding a tab control, OK, Cancel and Apply buttons, and
 * one child dialog per page, each created the first time it is shown. The sheet talks to its pages
 * through WM_NOTIFY with PSN_ codes, which CPropertyPage::WindowProc turns into OnSetActive,
 * OnKillActive, OnApply and OnReset; a nonzero kill-active answer keeps the current page. At least
 * one page must be added before the window is created, since CreateSheetWindow sizes the sheet
 * from the page templates and WM_INITDIALOG then builds the controls and shows the start page.
 * DoModal runs the event loop until EndDialog or destruction, while Create leaves the sheet
 * modeless.
 */
#include "platform/ui/PropertySheet.h"

#include <algorithm>

#include "platform/ui/EventLoop.h"
#include "platform/ui/WindowTable.h"

namespace qm::ui {
HWND CreateDialogWindow(const DlgTemplate& tpl, HWND parent, CWnd* obj);
}

using namespace qm::ui;

namespace {

// Layout sizes in dialog units, turned into pixels with MapDialogRect once the sheet window
// exists.
constexpr int kMarginDu = 7;
constexpr int kButtonWidthDu = 50;
constexpr int kButtonHeightDu = 14;
constexpr int kButtonGapDu = 4;

}  // namespace

// --- Page ---------------------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT templateId, UINT) : CDialog(templateId) {}
CPropertyPage::CPropertyPage(const DlgTemplate* tpl) : CDialog(tpl) {}

// Loads the page's data into its controls each time the page becomes active.
BOOL CPropertyPage::OnSetActive() {
    UpdateData(FALSE);
    return TRUE;
}
// Saves and validates; FALSE keeps the page active, because WindowProc then answers PSN_KILLACTIVE
// with TRUE.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

// Apply is a single button shared by all pages, so any page marking itself changed or unchanged
// toggles it.
void CPropertyPage::SetModified(BOOL changed) {
    if (!m_sheet) return;
    if (CWnd* apply = m_sheet->GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(changed);
}

std::string CPropertyPage::GetCaption() const {
    if (!m_caption.empty()) return m_caption;
    const DlgTemplate* tpl = Template();
    return tpl ? tpl->caption : std::string();
}

// Works on a copy in m_childTemplate with the popup, caption and frame bits removed, creating the
// page at (0,0) as a child control dialog; SetActivePage later moves it into the page area.
BOOL CPropertyPage::CreatePage(CPropertySheet* sheet) {
    const DlgTemplate* tpl = Template();
    if (!tpl) return FALSE;
    m_sheet = sheet;
    // A page is a child dialog of the sheet, whatever frame its template asks for.
    m_childTemplate = *tpl;
    m_childTemplate.style = (tpl->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE |
                                           WS_THICKFRAME)) | WS_CHILD | DS_CONTROL;
    m_childTemplate.x = m_childTemplate.y = 0;
    m_parentWnd = sheet;
    return CreateDialogWindow(m_childTemplate, sheet->GetSafeHwnd(), this) != nullptr;
}

LRESULT CPropertyPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr && hdr->hwndFrom == nullptr) {
            // Notifications from the sheet itself.
            switch (hdr->code) {
            // Of these answers the sheet acts only on PSN_KILLACTIVE, where nonzero keeps the
            // current page.
            case PSN_SETACTIVE: return OnSetActive() ? 0 : -1;
            case PSN_KILLACTIVE: return OnKillActive() ? FALSE : TRUE;
            case PSN_APPLY: return OnApply() ? 0 : 1;
            case PSN_RESET: OnReset(); return 0;
            default: break;
            }
        }
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

// --- Sheet --------------------------------------------------------------------------------

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage) {
    Construct(caption, parent, selectPage);
}

// A sheet window still open when the object goes away is destroyed with it.
CPropertySheet::~CPropertySheet() {
    if (m_hWnd) DestroyWindow();
}

void CPropertySheet::Construct(const char* caption, CWnd* parent, UINT selectPage) {
    m_caption = caption ? caption : "";
    m_parentWnd = parent;
    m_startPage = selectPage;
}

// Once the sheet exists the new page gets its tab at the end right away; before that,
// WM_INITDIALOG adds tabs for all pages.
void CPropertySheet::AddPage(CPropertyPage* page) {
    if (!page) return;
    m_pages.push_back(page);
    page->m_sheet = this;
    if (m_hWnd) m_tab.InsertItem(GetPageCount() - 1, page->GetCaption().c_str());
}

// m_active follows its page: removing an earlier page shifts it down, e.g. active 2 becomes 1 when
// page 0 goes. Removing the active page hides and destroys it, then activates the page now at that
// index or the last one, so removing active 2 of 3 activates 1.
void CPropertySheet::RemovePage(int index) {
    if (index < 0 || index >= GetPageCount()) return;
    CPropertyPage* page = m_pages[static_cast<std::size_t>(index)];
    if (index == m_active) {
        if (page->GetSafeHwnd()) page->ShowWindow(SW_HIDE);
        m_active = -1;
    } else if (index < m_active) {
        --m_active;
    }
    if (page->GetSafeHwnd()) page->DestroyWindow();
    m_pages.erase(m_pages.begin() + index);
    if (m_tab.GetSafeHwnd()) m_tab.DeleteItem(index);
    if (m_active < 0 && !m_pages.empty() && m_hWnd) SetActivePage(std::min(index, GetPageCount() - 1));
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

void CPropertySheet::SetTitle(const char* title) {
    m_caption = title ? title : "";
    if (m_hWnd) SetWindowText(m_caption);
}

// Starts from the tab control's window rect in sheet client coordinates; TCM_ADJUSTRECT with FALSE
// shrinks it to the tab control's display area, where pages are placed.
RECT CPropertySheet::PageArea() const {
    RECT r;
    m_tab.GetWindowRect(&r);
    ScreenToClient(&r);
    ::SendMessage(m_tab.GetSafeHwnd(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return r;
}

// Returns whatever the page's WindowProc answers for the code.
static LRESULT SendPageNotify(CPropertyPage* page, UINT code) {
    NMHDR hdr;
    hdr.code = code;
    return page->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr));
}

// Before the window exists the index is only stored as the start page. Otherwise the current page
// may refuse to leave, and the next page is created if needed, selected, notified, placed and
// shown before the old one is hidden; focus that was in the old page moves to the new page's first
// tab stop.
BOOL CPropertySheet::SetActivePage(int index) {
    CPropertyPage* next = GetPage(index);
    if (!next) return FALSE;
    if (!m_hWnd) {
        m_startPage = static_cast<UINT>(index);
        return TRUE;
    }
    if (index == m_active) return TRUE;
    if (CPropertyPage* current = GetActivePage()) {
        if (current->GetSafeHwnd() && SendPageNotify(current, PSN_KILLACTIVE)) return FALSE;
    }
    if (!next->GetSafeHwnd() && !next->CreatePage(this)) return FALSE;
    CPropertyPage* previous = GetActivePage();
    m_active = index;
    m_tab.SetCurSel(index);
    SendPageNotify(next, PSN_SETACTIVE);
    RECT area = PageArea();
    next->SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(), SWP_NOACTIVATE);
    next->ShowWindow(SW_SHOW);
    if (previous && previous != next && previous->GetSafeHwnd()) {
        // Checked before hiding, while focus still sits in the old page.
        bool hadFocus = ::IsChild(previous->GetSafeHwnd(), ::GetFocus());
        previous->ShowWindow(SW_HIDE);
        if (hadFocus)
            if (HWND first = ::GetNextDlgTabItem(next->GetSafeHwnd(), nullptr, FALSE)) ::SetFocus(first);
    }
    return TRUE;
}

BOOL CPropertySheet::CreateSheetWindow(CWnd* parent, DWORD style, DWORD exStyle) {
    if (m_pages.empty() || m_hWnd) return FALSE;
    // The page area fits the largest page; the sheet is laid out around it in dialog units of
    // the pages' font.
    SIZE pageDu{0, 0};
    // Used only when no page has a template; otherwise the last page with a template sets the
    // font.
    std::string fontName = "MS Sans Serif";
    int pointSize = 8;
    for (CPropertyPage* page : m_pages) {
        if (const DlgTemplate* tpl = page->Template()) {
            pageDu.cx = std::max<LONG>(pageDu.cx, tpl->cx);
            pageDu.cy = std::max<LONG>(pageDu.cy, tpl->cy);
            fontName = tpl->fontName;
            pointSize = tpl->pointSize;
        }
    }
    DlgTemplate tpl;
    // The sheet stays hidden until its caller shows it; WS_EX_CONTROLPARENT lets dialog navigation
    // reach into the child pages.
    tpl.style = style & ~WS_VISIBLE;
    tpl.exStyle = exStyle | WS_EX_CONTROLPARENT;
    tpl.caption = m_caption;
    tpl.fontName = fontName;
    tpl.pointSize = pointSize;
    // The tab control's frame and row take about 8 and 20 units around the page.
    tpl.cx = static_cast<short>(pageDu.cx + 2 * kMarginDu + 8);
    tpl.cy = static_cast<short>(pageDu.cy + 2 * kMarginDu + 20 + kButtonHeightDu + kMarginDu);
    m_parentWnd = parent ? parent : m_parentWnd;
    // The tab control and buttons are added before WM_INITDIALOG reaches OnInitDialog.
    return CreateDialogWindow(tpl, m_parentWnd ? m_parentWnd->GetSafeHwnd() : nullptr, this) != nullptr;
}

// A style of -1 selects the default popup dialog frame, shown at once.
BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle) {
    if (style == static_cast<DWORD>(-1)) style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | WS_VISIBLE;
    m_modal = false;
    if (!CreateSheetWindow(parent, style, exStyle)) return FALSE;
    if (style & WS_VISIBLE) ShowWindow(SW_SHOW);
    return TRUE;
}

// The owner is disabled while the sheet runs, then re-enabled and activated again if it still
// exists. Returns the EndDialog result, or -1 when creation fails or the window is destroyed
// without EndDialog.
INT_PTR CPropertySheet::DoModal() {
    HWND owner = m_parentWnd ? TopLevelOf(m_parentWnd->GetSafeHwnd()) : EventLoop::Instance().MainWindow();
    bool ownerEnabled = owner && ::IsWindowEnabled(owner);
    m_modal = true;
    m_ended = false;
    m_result = IDCANCEL;
    CWnd* savedParent = m_parentWnd;
    if (!CreateSheetWindow(CWnd::FromHandle(owner), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0)) {
        m_modal = false;
        return -1;
    }
    // CreateSheetWindow replaced m_parentWnd with the owner, so the caller's parent is restored.
    m_parentWnd = savedParent;
    if (ownerEnabled) ::EnableWindow(owner, FALSE);
    ShowWindow(SW_SHOW);
    EventLoop::Instance().RunUntil([this] { return m_ended || !m_hWnd; });
    if (ownerEnabled && ::IsWindow(owner)) {
        ::EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    if (m_hWnd) DestroyWindow();
    m_modal = false;
    return m_ended ? m_result : -1;
}

// A modal sheet is only flagged here and DoModal destroys it once its loop sees m_ended; a
// modeless sheet is destroyed at once.
void CPropertySheet::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    if (!m_modal && m_hWnd) DestroyWindow();
}

LRESULT CPropertySheet::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // The framework part: tab control, standard buttons, first page; then OnInitDialog.
        RECT client;
        GetClientRect(&client);
        // One MapDialogRect call converts the margin, button width and button height together; the
        // rect fields just carry the numbers.
        RECT du{kMarginDu, kMarginDu, kButtonWidthDu, kButtonHeightDu};
        ::MapDialogRect(m_hWnd, &du);
        int margin = du.left, bw = du.right, bh = du.bottom;
        RECT gapRect{kButtonGapDu, 0, 0, 0};
        ::MapDialogRect(m_hWnd, &gapRect);
        // The tab control fills the client area inside the margins, leaving room for a button row
        // and one margin below it.
        RECT tabRect{margin, margin, client.right - margin, client.bottom - 2 * margin - bh};
        m_tab.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, tabRect, this, AFX_IDC_TAB_CONTROL);
        const void* font = reinterpret_cast<const void*>(SendMessage(WM_GETFONT));
        m_tab.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        for (int i = 0; i < GetPageCount(); ++i) m_tab.InsertItem(i, m_pages[static_cast<std::size_t>(i)]->GetCaption().c_str());
        struct Std {
            int id;
            const char* text;
            DWORD style;
        };
        const Std buttons[] = {{IDOK, "OK", BS_DEFPUSHBUTTON},
                               {IDCANCEL, "Cancel", BS_PUSHBUTTON},
                               {ID_APPLY_NOW, "&Apply", BS_PUSHBUTTON}};
        // Right-aligns the three buttons: with client width 400, margin 10, button width 75 and
        // gap 6 pixels, x starts at 153 and the last button ends at 390, one margin from the edge.
        int x = client.right - margin - 3 * bw - 2 * gapRect.left;
        for (const Std& b : buttons) {
            HWND h = ::CreateWindowEx(0, WC_BUTTON, b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | b.style, x,
                                      client.bottom - margin - bh, bw, bh, m_hWnd, static_cast<UINT_PTR>(b.id));
            ::SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            x += bw + gapRect.left;
        }
        if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(FALSE);
        ::SendMessage(m_hWnd, DM_SETDEFID, IDOK, 0);
        // A start page past the last one is clamped to the last page.
        int start = static_cast<int>(std::min<UINT>(m_startPage, static_cast<UINT>(GetPageCount() - 1)));
        SetActivePage(start);
        BOOL result = OnInitDialog();
        // Focus goes to the sheet's first tab stop after OnInitDialog, whatever it returned.
        if (HWND first = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE)) ::SetFocus(first);
        return result;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000)) {
        // Ctrl+Tab and Ctrl+PageDown go to the next page, with Shift or PageUp to the previous.
        bool back = (msg->wParam == VK_TAB && (GetKeyState(VK_SHIFT) & 0x8000)) || msg->wParam == VK_PRIOR;
        if (msg->wParam == VK_TAB || msg->wParam == VK_NEXT || msg->wParam == VK_PRIOR) {
            int n = GetPageCount();
            // Adding n - 1 modulo n steps back one with wraparound, e.g. from page 0 of 3 to page
            // 2.
            if (n > 0) SetActivePage((m_active + (back ? n - 1 : 1)) % n);
            return TRUE;
        }
    }
    // Other key messages get dialog navigation between controls.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) return ::IsDialogMessage(m_hWnd, msg);
    return FALSE;
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    WORD id = LOWORD(wParam);
    // Takes button clicks and commands that carry no control handle, such as menu or accelerator
    // commands.
    if (HIWORD(wParam) != BN_CLICKED && lParam) return FALSE;
    // The active page must agree to leave first, and a refusal stops everything; then each created
    // page applies and Apply is disabled. Only a modal sheet closes on OK.
    if (id == IDOK || id == ID_APPLY_NOW) {
        CPropertyPage* page = GetActivePage();
        if (page && page->GetSafeHwnd() && SendPageNotify(page, PSN_KILLACTIVE)) return TRUE;
        for (CPropertyPage* p : m_pages)
            if (p->GetSafeHwnd()) SendPageNotify(p, PSN_APPLY);
        if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(FALSE);
        if (id == IDOK && m_modal) EndDialog(IDOK);
        return TRUE;
    }
    // Cancel resets each created page and ends the sheet, modal or modeless.
    if (id == IDCANCEL) {
        for (CPropertyPage* p : m_pages)
            if (p->GetSafeHwnd()) SendPageNotify(p, PSN_RESET);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr || hdr->hwndFrom != m_tab.GetSafeHwnd()) return FALSE;
    // A nonzero result, meaning the page refuses to leave, makes the tab control keep its current
    // selection.
    if (hdr->code == TCN_SELCHANGING) {
        CPropertyPage* page = GetActivePage();
        *result = page && page->GetSafeHwnd() ? SendPageNotify(page, PSN_KILLACTIVE) : FALSE;
        return TRUE;
    }
    if (hdr->code == TCN_SELCHANGE) {
        int index = m_tab.GetCurSel();
        // The page already agreed to go at TCN_SELCHANGING. Pages lie above the tab control.
        CPropertyPage* current = GetActivePage();
        // With a live current page the switch happens here, without the second PSN_KILLACTIVE that
        // SetActivePage would send, and m_active keeps the old index if the next page cannot be
        // created. Without one, m_active is cleared so SetActivePage treats the selection as a
        // fresh activation.
        int was = m_active;
        m_active = -1;
        if (current && current->GetSafeHwnd()) {
            m_active = was;
            CPropertyPage* next = GetPage(index);
            if (next && (next->GetSafeHwnd() || next->CreatePage(this))) {
                m_active = index;
                SendPageNotify(next, PSN_SETACTIVE);
                RECT area = PageArea();
                next->SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(), SWP_NOACTIVATE);
                next->ShowWindow(SW_SHOW);
                if (next != current) current->ShowWindow(SW_HIDE);
            }
        } else {
            SetActivePage(index);
        }
        *result = 0;
        return TRUE;
    }
    (void)wParam;
    return FALSE;
}
