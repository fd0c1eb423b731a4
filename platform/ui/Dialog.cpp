/*
 * Builds template-driven dialogs. A registry maps ids to templates, and each dialog window gets a
 * DialogProc that keeps its default button id, the focus to restore and its base units.
 * CreateDialogWindow converts dialog units to pixels, creates the window hidden, adds its controls
 * and sends WM_INITDIALOG before any showing. CDialog builds on this for modeless and modal use:
 * DoModal disables the owner, runs the event loop until EndDialog sets m_ended or the window is
 * gone, then re-enables the owner and destroys the dialog. UpdateData passes a CDataExchange to
 * DoDataExchange, whose DDX_ calls read or write controls depending on its direction.
 */
#include "platform/ui/Dialog.h"

#include <map>
#include <memory>

#include "platform/ui/EventLoop.h"
#include "platform/ui/WindowClass.h"
#include "platform/ui/WindowTable.h"

namespace qm::ui {

namespace {

// A function-local static is constructed on first use, so registration works no matter when it
// first happens.
std::map<UINT, DlgTemplate>& Templates() {
    static std::map<UINT, DlgTemplate> templates;
    return templates;
}

// What the dialog window itself keeps: its units, default button and the control that had the
// focus when it was last deactivated.
class DialogProc : public WindowClassProc {
public:
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case DM_GETDEFID:
            // The default id goes in the low word and DC_HASDEFID in the high word, so defId 1
            // gives MAKELONG(1, DC_HASDEFID); 0 means there is no default.
            return defId ? MAKELONG(static_cast<WORD>(defId), DC_HASDEFID) : 0;
        case DM_SETDEFID:
            SetDefault(hwnd, static_cast<UINT>(wParam));
            return TRUE;
        case WM_CLOSE:
            // Closing a dialog is pressing its Cancel button.
            SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
            return 0;
        // A nonzero low word of lParam means wParam is the control to focus. Otherwise wParam
        // picks the direction from the current focus: 0 is next and nonzero is previous, which is
        // how NextDlgCtrl and PrevDlgCtrl use it.
        case WM_NEXTDLGCTL: {
            HWND target = LOWORD(static_cast<DWORD_PTR>(lParam))
                              ? reinterpret_cast<HWND>(wParam)
                              : GetNextDlgTabItem(hwnd, GetFocus(), wParam ? TRUE : FALSE);
            if (target) SetFocus(target);
            return 0;
        }
        // On deactivation only a focused child is remembered, so reactivation can return to it;
        // focus outside the dialog leaves savedFocus unchanged.
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (IsChild(hwnd, focus)) savedFocus = focus;
            } else {
                RestoreFocus(hwnd);
            }
            return 0;
        case WM_SETFOCUS:
            RestoreFocus(hwnd);
            return 0;
        // Returning no codes for the dialog window itself lets IsDialogMessage handle every key
        // sent to it.
        case WM_GETDLGCODE:
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

    // Falls back to the first tab stop when the saved control is no longer a child, or is hidden
    // or disabled. SetFocus is called only when the focus would actually change.
    void RestoreFocus(HWND hwnd) {
        HWND target = IsChild(hwnd, savedFocus) && IsWindowVisible(savedFocus) && IsWindowEnabled(savedFocus)
                          ? savedFocus
                          : GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (target && GetFocus() != target) SetFocus(target);
    }

    // The loop visits the old default and then the new id, and restyles only controls that answer
    // as push buttons. A zero or missing id is skipped by the null check. When id equals defId,
    // the same button is restyled twice, both times as the default.
    void SetDefault(HWND hwnd, UINT id) {
        // Only one push button shows itself as the default one.
        for (UINT old : {defId, id}) {
            HWND button = GetDlgItem(hwnd, static_cast<int>(old));
            if (!button || !(SendMessage(button, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                continue;
            // Clearing only BS_TYPEMASK keeps every other style bit of the button.
            DWORD style = static_cast<DWORD>(GetWindowLongPtr(button, GWL_STYLE)) & ~BS_TYPEMASK;
            SendMessage(button, BM_SETSTYLE, style | (old == id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), TRUE);
        }
        defId = id;
    }

    UINT defId = 0;
    HWND savedFocus = nullptr;
    // These are the same fallback values DialogBaseUnits uses; CreateDialogWindow replaces them
    // with the font's units.
    SIZE baseUnits{6, 13};
};

// Returns null for untracked windows and for windows whose class proc is not a DialogProc, so
// MapDialogRect on such a window returns FALSE.
DialogProc* ProcOf(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    return node ? dynamic_cast<DialogProc*>(node->classProc.get()) : nullptr;
}

// Computes a*b/c rounded half away from zero, with the product in 64 bits so it cannot overflow.
// Example: 10*7/4 = 17.5 gives 18, and -10*7/4 gives -18. c must be nonzero; callers pass 4 or 8.
LONG MulDivRound(LONG a, LONG b, LONG c) {
    long long p = static_cast<long long>(a) * b;
    return static_cast<LONG>(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}

}  // namespace

void RegisterDialogClass() {
    WindowClassInfo info;
    info.name = WC_DIALOG;
    info.background = 15;  // COLOR_BTNFACE
    info.makeProc = [] { return std::make_unique<DialogProc>(); };
    RegisterWindowClass(info);
}

// An existing template with the same id is overwritten.
void RegisterDialogTemplate(UINT id, const DlgTemplate& tpl) { Templates()[id] = tpl; }

const DlgTemplate* FindDialogTemplate(UINT id) {
    auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : &it->second;
}

// Creates the dialog window for obj from the template, then its controls, and sends
// WM_INITDIALOG; shows it when the template asks.
HWND CreateDialogWindow(const DlgTemplate& tpl, HWND parent, CWnd* obj) {
    SIZE units = DialogBaseUnits(tpl.fontName, tpl.pointSize);
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height. With units 6x13, x=10 gives 15 and y=8 gives 13. Right and bottom come from
    // x+cx and y+cy, so each edge is rounded on its own.
    auto toPixels = [&](short x, short y, short cx, short cy) {
        return RECT{MulDivRound(x, units.cx, 4), MulDivRound(y, units.cy, 8), MulDivRound(x + cx, units.cx, 4),
                    MulDivRound(y + cy, units.cy, 8)};
    };
    RECT rect = toPixels(tpl.x, tpl.y, tpl.cx, tpl.cy);
    DWORD style = tpl.style;
    if (!(style & WS_CHILD)) {
        // A top-level dialog is placed relative to its owner's client area.
        POINT origin{};
        if (parent) ClientToScreen(parent, &origin);
        rect.left += origin.x;
        rect.right += origin.x;
        rect.top += origin.y;
        rect.bottom += origin.y;
    }
    CWnd* parentWnd = CWnd::FromHandle(parent);
    // A child dialog gets WS_EX_CONTROLPARENT so the dialog manager walks into its controls as if
    // they belonged to the parent dialog.
    DWORD exStyle = tpl.exStyle | ((style & WS_CHILD) ? WS_EX_CONTROLPARENT : 0);
    // The window is created invisible so controls and WM_INITDIALOG are in place before it
    // appears; it is shown at the end only when the template asked.
    if (!obj->CreateEx(exStyle, WC_DIALOG, tpl.caption.c_str(), style & ~WS_VISIBLE, rect, parentWnd, 0))
        return nullptr;
    HWND hwnd = obj->GetSafeHwnd();
    // The DialogProc exists only once the window does, so the units are stored after CreateEx.
    if (DialogProc* proc = ProcOf(hwnd)) proc->baseUnits = units;
    const void* font = DialogFont(tpl.fontName, tpl.pointSize);
    SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const DlgItemTemplate& item : tpl.items) {
        RECT r = toPixels(item.x, item.y, item.cx, item.cy);
        // The item id goes in as the control id, and WS_CHILD is forced whatever the template
        // says.
        HWND ctl = CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                  r.left, r.top, r.Width(), r.Height(), hwnd, item.id);
        // A single failed control destroys the whole dialog and fails the call.
        if (!ctl) {
            DestroyWindow(hwnd);
            return nullptr;
        }
        SendMessage(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The last BS_DEFPUSHBUTTON item becomes the default id. The button already carries that
        // style, so no restyling is needed.
        if (item.className == WC_BUTTON && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            if (DialogProc* proc = ProcOf(hwnd)) proc->defId = item.id;
    }
    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    // WM_INITDIALOG receives the first tab stop. A nonzero result asks for default focus, which is
    // then recomputed because the handler may have changed the controls. IsWindow guards against a
    // handler that destroyed the dialog. Focus is set only for visible dialogs, while savedFocus
    // is set in every case.
    if (SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0) && IsWindow(hwnd)) {
        first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (first && (style & WS_VISIBLE)) SetFocus(first);
        if (DialogProc* proc = ProcOf(hwnd)) proc->savedFocus = first;
    }
    if (!IsWindow(hwnd)) return nullptr;
    if (style & WS_VISIBLE) {
        if (style & DS_CENTER) obj->CenterWindow();
        ShowWindow(hwnd, SW_SHOW);
    }
    return hwnd;
}

}  // namespace qm::ui

using namespace qm::ui;

// Uses the units stored at creation and rounds each edge independently, as CreateDialogWindow
// does.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
    DialogProc* proc = ProcOf(dialog);
    if (!proc || !rect) return FALSE;
    SIZE u = proc->baseUnits;
    *rect = RECT{MulDivRound(rect->left, u.cx, 4), MulDivRound(rect->top, u.cy, 8), MulDivRound(rect->right, u.cx, 4),
                 MulDivRound(rect->bottom, u.cy, 8)};
    return TRUE;
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parentWnd(parent) {}
CDialog::CDialog(const DlgTemplate* tpl, CWnd* parent) : m_template(tpl), m_parentWnd(parent) {}

// An explicit template pointer takes precedence over the id.
const DlgTemplate* CDialog::Template() const {
    return m_template ? m_template : FindDialogTemplate(m_templateId);
}

// m_template is cleared so Template() looks the id up in the registry.
BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_templateId = templateId;
    m_template = nullptr;
    return CreateIndirect(Template(), parent);
}

// The template pointer is stored, not copied; later Template() calls, such as in DoModal, read
// through it. m_parentWnd is replaced only when a parent is given.
BOOL CDialog::CreateIndirect(const DlgTemplate* tpl, CWnd* parent) {
    if (!tpl) return FALSE;
    m_template = tpl;
    if (parent) m_parentWnd = parent;
    m_ended = false;
    return CreateDialogWindow(*tpl, m_parentWnd ? m_parentWnd->GetSafeHwnd() : nullptr, this) != nullptr;
}

INT_PTR CDialog::DoModal() {
    const DlgTemplate* tpl = Template();
    // Fails with -1 when there is no template or a window already exists for this object.
    if (!tpl || GetSafeHwnd()) return -1;
    HWND owner = m_parentWnd ? TopLevelOf(m_parentWnd->GetSafeHwnd()) : EventLoop::Instance().MainWindow();
    // Only an owner that was enabled is disabled and later re-enabled, so an owner that was
    // already disabled stays that way.
    bool ownerEnabled = owner && ::IsWindowEnabled(owner);
    // A copy without WS_VISIBLE keeps CreateDialogWindow from showing or focusing the dialog
    // before the owner is disabled.
    DlgTemplate hidden = *tpl;
    hidden.style &= ~WS_VISIBLE;
    m_modal = true;
    m_ended = false;
    m_result = -1;
    // During creation m_parentWnd points at the owner; the caller's parent is restored right
    // after.
    CWnd* savedParent = m_parentWnd;
    m_parentWnd = CWnd::FromHandle(owner);
    bool created = CreateDialogWindow(hidden, owner, this) != nullptr;
    m_parentWnd = savedParent;
    if (!created) {
        m_modal = false;
        return -1;
    }
    if (ownerEnabled) ::EnableWindow(owner, FALSE);
    // If OnInitDialog already called EndDialog, the dialog is never shown and no loop runs.
    if (!m_ended) {
        if (tpl->style & DS_CENTER) CenterWindow();
        ShowWindow(SW_SHOW);
        // Focus moves to the first tab stop only if OnInitDialog has not already placed it inside
        // the dialog.
        if (HWND first = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE); first && !::IsChild(m_hWnd, ::GetFocus()))
            ::SetFocus(first);
        EventLoop::Instance().RunUntil([this] { return m_ended || !m_hWnd; });
    }
    // The owner is re-enabled and activated before the dialog is destroyed.
    if (ownerEnabled && ::IsWindow(owner)) {
        ::EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    if (m_hWnd) DestroyWindow();
    m_modal = false;
    // Gives -1 when the loop stopped because the window disappeared without EndDialog.
    return m_ended ? m_result : -1;
}

// For a modal dialog this only sets flags, and DoModal's loop notices and destroys the window. A
// modeless dialog is hidden, not destroyed.
void CDialog::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    if (!m_modal && m_hWnd) ShowWindow(SW_HIDE);
}

LRESULT CDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // OnInitDialog's return value becomes the WM_INITDIALOG result that CreateDialogWindow tests.
    if (msg == WM_INITDIALOG) return OnInitDialog();
    return CWnd::WindowProc(msg, wParam, lParam);
}

BOOL CDialog::OnInitDialog() {
    // FALSE is the loading direction: member values are pushed into the controls.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

// Always reports success, so OnOK always proceeds to EndDialog.
BOOL CDialog::UpdateData(BOOL save) {
    CDataExchange dx(this, save);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    WORD code = HIWORD(wParam);
    // Commands with lParam 0 (no control) are accepted with any notification code. WM_CLOSE and
    // the dialog manager's Escape and Enter arrive here as BN_CLICKED for IDCANCEL or the button
    // id.
    if (code == BN_CLICKED || lParam == 0) {
        switch (LOWORD(wParam)) {
        case IDOK: OnOK(); return TRUE;
        case IDCANCEL: OnCancel(); return TRUE;
        default: break;
        }
    }
    return FALSE;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // Only keyboard messages go to the dialog manager; TRUE means the message was consumed.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) return IsDialogMessage(msg);
    return FALSE;
}

BOOL CDialog::IsDialogMessage(MSG* msg) { return ::IsDialogMessage(m_hWnd, msg); }

void CDialog::SetDefID(UINT id) { SendMessage(DM_SETDEFID, id); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }

void CDialog::GotoDlgCtrl(CWnd* ctl) {
    // TRUE in lParam tells the DialogProc that wParam is a window handle.
    if (ctl) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ctl->GetSafeHwnd()), TRUE);
}
void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::MapDialogRect(RECT* rect) const { ::MapDialogRect(m_hWnd, rect); }

CWnd* CDialog::GetNextDlgTabItem(CWnd* ctl, BOOL previous) const {
    return FromHandle(::GetNextDlgTabItem(m_hWnd, ctl ? ctl->GetSafeHwnd() : nullptr, previous));
}
CWnd* CDialog::GetNextDlgGroupItem(CWnd* ctl, BOOL previous) const {
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, ctl ? ctl->GetSafeHwnd() : nullptr, previous));
}

void CDialog::SetDlgItemText(int id, const std::string& text) { ::SetDlgItemText(m_hWnd, id, text.c_str()); }
std::string CDialog::GetDlgItemText(int id) const {
    CWnd* ctl = GetDlgItem(id);
    return ctl ? ctl->GetWindowText() : std::string();
}
void CDialog::SetDlgItemInt(int id, int value) { SetDlgItemText(id, std::to_string(value)); }
// Text that is not a number gives 0, with no error reported.
int CDialog::GetDlgItemInt(int id) const { return std::atoi(GetDlgItemText(id).c_str()); }
void CDialog::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
UINT CDialog::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
void CDialog::CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }
// Scans ids in ascending order and returns the first checked one; 0 means none, which cannot be
// told apart from a checked id 0.
int CDialog::GetCheckedRadioButton(int first, int last) const {
    for (int id = first; id <= last; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED) return id;
    return 0;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // Subclassing happens only once; later exchanges with an attached control do nothing.
    if (!control.GetSafeHwnd()) control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND ctl = GetDlgItem(dx->m_pDlgWnd->GetSafeHwnd(), id);
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(SendMessage(ctl, BM_GETCHECK, 0, 0));
    else
        SendMessage(ctl, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
    // The group starts at the control with the id and runs to the next WS_GROUP control.
    HWND dlg = dx->m_pDlgWnd->GetSafeHwnd();
    HWND ctl = GetDlgItem(dlg, id);
    // Saving reports -1 when no button in the group is checked. Example: three radios with the
    // second checked saves 1, and loading -1 unchecks them all. index counts siblings in z-order
    // starting at the id's control.
    if (dx->m_bSaveAndValidate) value = -1;
    for (int index = 0; ctl; ++index) {
        if (dx->m_bSaveAndValidate) {
            if (SendMessage(ctl, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            SendMessage(ctl, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ctl = GetWindow(ctl, GW_HWNDNEXT);
        if (ctl && (GetWindowLongPtr(ctl, GWL_STYLE) & WS_GROUP)) break;
    }
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
    if (dx->m_bSaveAndValidate)
        value = dx->m_pDlgWnd->GetDlgItemText(id);
    else
        dx->m_pDlgWnd->SetDlgItemText(id, value);
}

// Numbers travel as text, so non-numeric input saves 0.
void DDX_Text(CDataExchange* dx, int id, int& value) {
    if (dx->m_bSaveAndValidate)
        value = dx->m_pDlgWnd->GetDlgItemInt(id);
    else
        dx->m_pDlgWnd->SetDlgItemInt(id, value);
}
