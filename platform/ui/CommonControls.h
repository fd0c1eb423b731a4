/*
 * Wraps the button, static, trackbar, tab and status bar controls as CWnd subclasses whose methods
 * turn each call into one or two messages to the control's own window. Each Create passes the
 * control's class name from Controls.h to CWnd::Create; the trackbar, tab and status bar versions
 * always start with empty text. Every other method needs the window to exist already, because it
 * talks to m_hWnd. Const getters send through the global ::SendMessage on m_hWnd, setters through
 * the member SendMessage. The values they return are the control's raw answers cast to the
 * wrapper's types, with no checking.
 */
#pragma once
// The framework's wrapper classes of the standard controls: thin objects over a window of the
// control's class. Create makes the window; a control from a dialog template is attached with
// DDX_Control or SubclassDlgItem. Derived classes override WindowProc and reach the control's
// own behaviour through Default / DefWindowProc.

#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

class CButton : public CWnd {
public:
    BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(WC_BUTTON, caption, style, rect, parent, id);
    }
    // Answers one of the BST_ values from Controls.h: 0 unchecked, 1 checked, 2 indeterminate for
    // three-state buttons.
    int GetCheck() const { return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    UINT GetState() const { return static_cast<UINT>(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0)); }
    // Any nonzero highlight is sent as exactly TRUE, so callers may pass an arbitrary truthy
    // value.
    void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight ? TRUE : FALSE); }
    // BS_ flags all sit in the low 16 bits of the window style, so masking drops the general
    // window-style bits; a style whose low word is 0x0003 reads back as BS_AUTOCHECKBOX.
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
    // The CBitmap pointer itself travels as the image in lParam, and the previous image comes back
    // cast to CBitmap*. That result is only meaningful when the earlier image was also set through
    // these wrappers.
    CBitmap* SetBitmap(CBitmap* bitmap) {
        return reinterpret_cast<CBitmap*>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    CBitmap* GetBitmap() const {
        return reinterpret_cast<CBitmap*>(::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0));
    }
};

class CStatic : public CWnd {
public:
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
        return CWnd::Create(WC_STATIC, text, style, rect, parent, id);
    }
    CBitmap* SetBitmap(CBitmap* bitmap) {
        return reinterpret_cast<CBitmap*>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    CBitmap* GetBitmap() const {
        return reinterpret_cast<CBitmap*>(::SendMessage(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
    }
    // Unlike SetBitmap, STM_SETICON carries the picture in wParam and leaves lParam zero.
    CBitmap* SetIcon(CBitmap* icon) {
        return reinterpret_cast<CBitmap*>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon), 0));
    }
    CBitmap* GetIcon() const { return reinterpret_cast<CBitmap*>(::SendMessage(m_hWnd, STM_GETICON, 0, 0)); }
};

class CSliderCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(TRACKBAR_CLASS, "", style, rect, parent, id);
    }
    int GetPos() const { return static_cast<int>(::SendMessage(m_hWnd, TBM_GETPOS, 0, 0)); }
    // The TRUE in wParam asks the trackbar to repaint at the new position.
    void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
    int GetRangeMin() const { return static_cast<int>(::SendMessage(m_hWnd, TBM_GETRANGEMIN, 0, 0)); }
    int GetRangeMax() const { return static_cast<int>(::SendMessage(m_hWnd, TBM_GETRANGEMAX, 0, 0)); }
    void GetRange(int& min, int& max) const {
        min = GetRangeMin();
        max = GetRangeMax();
    }
    // The minimum is set without a repaint and only the maximum honours redraw, so SetRange(0,
    // 100, TRUE) repaints at most once, after both bounds are in place.
    void SetRange(int min, int max, BOOL redraw = FALSE) {
        SendMessage(TBM_SETRANGEMIN, FALSE, min);
        SendMessage(TBM_SETRANGEMAX, redraw, max);
    }
    void SetRangeMin(int min, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, redraw, min); }
    void SetRangeMax(int max, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, redraw, max); }
    int GetPageSize() const { return static_cast<int>(::SendMessage(m_hWnd, TBM_GETPAGESIZE, 0, 0)); }
    int SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }
    int GetLineSize() const { return static_cast<int>(::SendMessage(m_hWnd, TBM_GETLINESIZE, 0, 0)); }
    int SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }
    void SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(freq)); }
    BOOL SetTic(int pos) { return static_cast<BOOL>(SendMessage(TBM_SETTIC, 0, pos)); }
    void ClearTics(BOOL redraw = FALSE) { SendMessage(TBM_CLEARTICS, redraw); }
    UINT GetNumTics() const { return static_cast<UINT>(::SendMessage(m_hWnd, TBM_GETNUMTICS, 0, 0)); }
    // The pointer comes from the control itself; GetNumTics gives the count that goes with it, and
    // the array is only read, never freed, here.
    DWORD* GetTicArray() const { return reinterpret_cast<DWORD*>(::SendMessage(m_hWnd, TBM_GETPTICS, 0, 0)); }
    // Start is sent with redraw FALSE and end with TRUE, so the selection is painted once, with
    // both ends set.
    void SetSelection(int start, int end) {
        SendMessage(TBM_SETSELSTART, FALSE, start);
        SendMessage(TBM_SETSELEND, TRUE, end);
    }
    // Reads the two ends with separate messages; when no selection has been set, whatever the
    // control holds by default comes back.
    void GetSelection(int& start, int& end) const {
        start = static_cast<int>(::SendMessage(m_hWnd, TBM_GETSELSTART, 0, 0));
        end = static_cast<int>(::SendMessage(m_hWnd, TBM_GETSELEND, 0, 0));
    }
    void ClearSel(BOOL redraw = FALSE) { SendMessage(TBM_CLEARSEL, redraw); }
    void GetChannelRect(RECT* rect) const { ::SendMessage(m_hWnd, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(rect)); }
    void GetThumbRect(RECT* rect) const { ::SendMessage(m_hWnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(rect)); }
};

class CTabCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(WC_TABCONTROL, "", style, rect, parent, id);
    }
    // Only TCIF_TEXT is set in the mask, so the item's defaulted image and lParam fields are
    // ignored. The const_cast exists only because TCITEM::pszText is non-const. The control's
    // answer, the new item's index or -1 on failure, is returned unchanged.
    int InsertItem(int index, const char* text) {
        TCITEM item;
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(text);
        return static_cast<int>(SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    }
    int InsertItem(int index, TCITEM* item) {
        return static_cast<int>(SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL GetItem(int index, TCITEM* item) const {
        return static_cast<BOOL>(::SendMessage(m_hWnd, TCM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL SetItem(int index, TCITEM* item) {
        return static_cast<BOOL>(SendMessage(TCM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
    int GetItemCount() const { return static_cast<int>(::SendMessage(m_hWnd, TCM_GETITEMCOUNT, 0, 0)); }
    int GetCurSel() const { return static_cast<int>(::SendMessage(m_hWnd, TCM_GETCURSEL, 0, 0)); }
    int SetCurSel(int index) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index))); }
    BOOL GetItemRect(int index, RECT* rect) const {
        return static_cast<BOOL>(::SendMessage(m_hWnd, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    int HitTest(TCHITTESTINFO* info) const {
        return static_cast<int>(::SendMessage(m_hWnd, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
    }
    // Works on rect in place: with larger TRUE a display rectangle grows into the window rectangle
    // that holds it, with FALSE a window rectangle shrinks to the display area.
    void AdjustRect(BOOL larger, RECT* rect) { SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(rect)); }
};

class CStatusBarCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(STATUSCLASSNAME, "", style, rect, parent, id);
    }
    // rightEdges must hold count client x coordinates, one per part; a -1 entry stretches that
    // part to the bar's right edge.
    BOOL SetParts(int count, const int* rightEdges) {
        return static_cast<BOOL>(SendMessage(SB_SETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rightEdges)));
    }
    int GetParts(int count, int* rightEdges) const {
        return static_cast<int>(::SendMessage(m_hWnd, SB_GETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rightEdges)));
    }
    // part and type share one wParam: the SBT_ flags sit above the part index, so part 1 with
    // SBT_POPOUT (0x200) sends 0x201.
    BOOL SetText(const char* text, int part, int type) {
        return static_cast<BOOL>(SendMessage(SB_SETTEXT, static_cast<WPARAM>(part | type), reinterpret_cast<LPARAM>(text)));
    }
    std::string GetText(int part) const {
        // Only the low word of SB_GETTEXTLENGTH is the length; the high word carries the part's
        // drawing type.
        int len = LOWORD(static_cast<DWORD_PTR>(::SendMessage(m_hWnd, SB_GETTEXTLENGTH, static_cast<WPARAM>(part), 0)));
        // One extra byte leaves room for the terminator the control writes; a length of 5 gives a
        // 6-byte buffer.
        std::string text(static_cast<std::size_t>(len) + 1, '\0');
        ::SendMessage(m_hWnd, SB_GETTEXT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text.data()));
        // Trimming to len drops that terminator, so an empty part yields an empty string.
        text.resize(static_cast<std::size_t>(len));
        return text;
    }
    BOOL GetRect(int part, RECT* rect) const {
        return static_cast<BOOL>(::SendMessage(m_hWnd, SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(rect)));
    }
    // TRUE switches the bar to a single undivided part; FALSE restores the parts set with
    // SetParts.
    void SetSimple(BOOL simple = TRUE) { SendMessage(SB_SIMPLE, simple); }
};
