// The dialog manager: keyboard navigation between a dialog's controls (Tab through WS_TABSTOP
// controls, arrows within WS_GROUP groups), mnemonics, Enter for the default button and Escape
// for Cancel.

#include <algorithm>
#include <cctype>

#include "platform/ui/Dialog.h"
#include "platform/ui/WindowTable.h"

using namespace qm::ui;

namespace {

// A control takes part in navigation only when both visible and enabled.
bool Usable(HWND hwnd) { return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd); }

// The dialog's controls in navigation order: children in z-order, with the controls of nested
// control containers (property pages) in place of the container.
void Collect(HWND parent, std::vector<HWND>& out) {
    // Nested WS_EX_CONTROLPARENT child containers are replaced by their own controls; a hidden or
    // disabled container contributes nothing at all.
    WindowNode* node = Node(parent);
    if (!node) return;
    for (HWND child : node->children) {
        WindowNode* c = Node(child);
        if ((c->exStyle & WS_EX_CONTROLPARENT) && (c->style & WS_CHILD)) {
            if (Usable(child)) Collect(child, out);
        } else {
            out.push_back(child);
        }
    }
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// The character after a single '&' in a control's text, lower-cased; 0 when none.
int Mnemonic(const std::string& text) {
    // "&&" is a literal ampersand and is skipped, and a trailing '&' gives 0. Example: "Save &As"
    // gives 'a', and "A&&B" gives 0.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::tolower(static_cast<unsigned char>(text[i + 1]));
    }
    return 0;
}

UINT DlgCode(HWND hwnd, MSG* msg) {
    // The message is passed so a control can decide for each key; wParam carries the key code.
    return static_cast<UINT>(SendMessage(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

void FocusControl(HWND dialog, HWND ctl) {
    if (!ctl) return;
    // Routing through WM_NEXTDLGCTL keeps focus changes in the DialogProc's handling.
    SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ctl), TRUE);
}

bool HandleMnemonic(HWND dialog, MSG* msg) {
    // Only letters and digits can be mnemonics.
    int ch = std::tolower(static_cast<int>(msg->wParam));
    if (!std::isalnum(ch)) return false;
    std::vector<HWND> controls;
    Collect(dialog, controls);
    // Search from the control after the focus, so repeated presses cycle through equal keys.
    auto start = std::find(controls.begin(), controls.end(), GetFocus());
    // When the focus is not in the list, the search starts at the first control; the index wraps
    // modulo the count.
    std::size_t first = start == controls.end() ? 0 : static_cast<std::size_t>(start - controls.begin()) + 1;
    for (std::size_t k = 0; k < controls.size(); ++k) {
        HWND ctl = controls[(first + k) % controls.size()];
        if (!Usable(ctl)) continue;
        UINT code = DlgCode(ctl, nullptr);
        // A static with SS_NOPREFIX shows '&' literally and so has no mnemonic.
        if ((code & DLGC_STATIC) && (StyleOf(ctl) & SS_NOPREFIX)) continue;
        if (Mnemonic(CWnd::FromHandle(ctl)->GetWindowText()) != ch) continue;
        if ((code & DLGC_STATIC) || ((code & DLGC_BUTTON) && (StyleOf(ctl) & BS_TYPEMASK) == BS_GROUPBOX)) {
            // A label gives the focus to the control that follows it.
            FocusControl(dialog, GetNextDlgTabItem(dialog, ctl, FALSE));
        } else if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            // Push buttons are clicked without taking the focus; other buttons such as check boxes
            // are focused first and then clicked.
            SendMessage(ctl, BM_CLICK, 0, 0);
        } else if (code & DLGC_BUTTON) {
            FocusControl(dialog, ctl);
            SendMessage(ctl, BM_CLICK, 0, 0);
        } else {
            FocusControl(dialog, ctl);
        }
        return true;
    }
    return false;
}

void PressButton(HWND dialog, int id) {
    // A disabled button is ignored. A missing button still sends WM_COMMAND with lParam 0, which
    // CDialog::OnCommand accepts for IDOK and IDCANCEL.
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) return;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> controls;
    Collect(dialog, controls);
    if (controls.empty()) return nullptr;
    auto at = std::find(controls.begin(), controls.end(), control);
    std::size_t n = controls.size();
    // An unknown control starts the scan so the first step lands on index 0 going forward or n-1
    // going back. With n=3, start 2 gives (2+1)%3 = 0.
    std::size_t start = at == controls.end() ? (previous ? 0 : n - 1) : static_cast<std::size_t>(at - controls.begin());
    for (std::size_t k = 1; k <= n; ++k) {
        // k runs up to n, so the starting control is checked last and a lone tab stop returns
        // itself.
        std::size_t i = previous ? (start + n - k) % n : (start + k) % n;
        HWND ctl = controls[i];
        if ((StyleOf(ctl) & WS_TABSTOP) && Usable(ctl)) return ctl;
    }
    return nullptr;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> controls;
    Collect(dialog, controls);
    auto at = std::find(controls.begin(), controls.end(), control);
    if (at == controls.end()) return nullptr;
    // The group runs from the last WS_GROUP control at or before this one to the next one.
    std::size_t i = static_cast<std::size_t>(at - controls.begin());
    std::size_t begin = i;
    while (begin > 0 && !(StyleOf(controls[begin]) & WS_GROUP)) --begin;
    std::size_t end = i + 1;
    while (end < controls.size() && !(StyleOf(controls[end]) & WS_GROUP)) ++end;
    std::size_t n = end - begin;
    for (std::size_t k = 1; k <= n; ++k) {
        std::size_t j = begin + (previous ? (i - begin + n - k) % n : (i - begin + k) % n);
        if (Usable(controls[j])) return controls[j];
    }
    // Returns the original control when no other group member is usable.
    return control;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    // Only messages aimed at the dialog or one of its descendants are considered.
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    HWND focus = msg->hwnd;
    UINT code = DlgCode(focus, msg);
    // A control that claims the message gets it unprocessed.
    if (code & DLGC_WANTMESSAGE) return FALSE;
    // The high bit of GetKeyState means Shift is held down.
    bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    switch (msg->message) {
    case WM_KEYDOWN:
        switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) return FALSE;
            FocusControl(dialog, GetNextDlgTabItem(dialog, focus, shift ? TRUE : FALSE));
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS) return FALSE;
            BOOL back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, focus, back);
            // An arrow key in a one-member group moves nothing but is still consumed.
            if (next && next != focus) {
                FocusControl(dialog, next);
                // Moving onto an automatic radio button chooses it.
                if ((DlgCode(next, nullptr) & DLGC_RADIOBUTTON) && (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                    SendMessage(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN: {
            if (code & DLGC_WANTALLKEYS) return FALSE;
            // A focused push button takes Enter itself; otherwise the default from DM_GETDEFID is
            // pressed, falling back to IDOK.
            if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                PressButton(dialog, GetDlgCtrlID(focus));
            } else {
                LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                PressButton(dialog, HIWORD(static_cast<DWORD_PTR>(def)) == DC_HASDEFID ? LOWORD(static_cast<DWORD_PTR>(def)) : IDOK);
            }
            return TRUE;
        }
        case VK_ESCAPE:
            PressButton(dialog, IDCANCEL);
            return TRUE;
        default:
            break;
        }
        break;
    // Alt+key mnemonics are handled here; plain WM_CHAR also triggers mnemonics unless the control
    // wants characters.
    case WM_SYSCHAR:
        if (HandleMnemonic(dialog, msg)) return TRUE;
        break;
    case WM_CHAR:
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) return FALSE;
        if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B) return TRUE;  // already handled
        if (HandleMnemonic(dialog, msg)) return TRUE;
        break;
    default:
        break;
    }
    return FALSE;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
    HWND ctl = GetDlgItem(dialog, id);
    if (!ctl) return FALSE;
    SendMessage(ctl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    return TRUE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND ctl = GetDlgItem(dialog, id);
    if (!ctl) return FALSE;
    SendMessage(ctl, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendMessage(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    // Every existing id in the range is set, checked only for check; TRUE is returned even when no
    // control exists.
    for (int id = first; id <= last; ++id)
        if (HWND ctl = GetDlgItem(dialog, id)) SendMessage(ctl, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessage(GetDlgItem(dialog, id), msg, wParam, lParam);
}
