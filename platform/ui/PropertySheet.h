#pragma once
// Property sheets and pages: a top-level window with a tab control, one child dialog per page
// shown in the tab's display area, and the standard OK, Cancel and Apply buttons. Changing the
// page asks the active page first (OnKillActive may refuse), then activates the new one.

#include <string>
#include <vector>

#include "platform/ui/CommonControls.h"
#include "platform/ui/Dialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(const DlgTemplate* tpl);

    // Page activation: OnSetActive when the page becomes the current one; OnKillActive before
    // it stops being it (FALSE keeps it current).
    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnReset();
    void OnOK() override;
    void OnCancel() override;
    void SetModified(BOOL changed = TRUE);

    // The tab text: the template's caption unless one was set.
    std::string GetCaption() const;
    void SetCaption(const std::string& caption) { m_caption = caption; }
    CPropertySheet* GetSheet() const { return m_sheet; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG*) override { return FALSE; }  // the sheet runs the dialog manager

private:
    friend class CPropertySheet;
    BOOL CreatePage(CPropertySheet* sheet);
    std::string m_caption;
    CPropertySheet* m_sheet = nullptr;
    DlgTemplate m_childTemplate;
};

class CPropertySheet : public CWnd {
public:
    explicit CPropertySheet(const char* caption = "", CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void Construct(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
    void AddPage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const { return GetPage(m_active); }
    int GetActiveIndex() const { return m_active; }
    int GetPageIndex(const CPropertyPage* page) const;
    // Makes the page the current one; FALSE when the current page refused to let go.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
    CTabCtrl* GetTabControl() { return &m_tab; }
    void SetTitle(const char* title);

    // Modeless: the sheet window is created (visible unless style lacks WS_VISIBLE) and this
    // returns at once. style -1 gives the default caption, system menu and minimize box.
    BOOL Create(CWnd* parent = nullptr, DWORD style = static_cast<DWORD>(-1), DWORD exStyle = 0);
    // Modal: returns IDOK or IDCANCEL (-1 when it could not be created).
    INT_PTR DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    std::vector<CPropertyPage*> m_pages;
    std::string m_caption;
    CWnd* m_parentWnd = nullptr;
    UINT m_startPage = 0;

private:
    BOOL CreateSheetWindow(CWnd* parent, DWORD style, DWORD exStyle);
    RECT PageArea() const;

    CTabCtrl m_tab;
    int m_active = -1;
    bool m_modal = false;
    bool m_ended = false;
    int m_result = IDCANCEL;
};
