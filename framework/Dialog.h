// CDialog: a dialog made from a template of the module that holds the class's
// code. DoModal runs the dialog with its own message loop, which keeps running
// while the dialog is hidden and ends only through EndDialog.
#pragma once
#include "Wnd.h"

class CDialog : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // Runs the dialog modally. Its owner, which stays disabled meanwhile, is
    // the parent given, or else the active top-level window of this thread.
    virtual INT_PTR DoModal();
    // Creates the dialog without a modal loop.
    BOOL Create(CWnd* parent = nullptr);
    void EndDialog(int result);

    // Called when the dialog's window has been created, before it is shown.
    // Fills list and combo boxes from the template's initialisation data.
    virtual BOOL OnInitDialog();
    // Called for the OK button (IDOK).
    virtual void OnOK() { EndDialog(IDOK); }
    // Called for the Cancel button, Escape and the close box (IDCANCEL).
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    // Called by the modal loop for each message before it is dispatched;
    // TRUE when it was handled here. The dialog's keyboard interface (Tab,
    // arrow keys, mnemonics, Enter, Esc) is handled here.
    virtual BOOL PreTranslateMessage(MSG* msg);

    bool IsModalLoopRunning() const { return m_inModalLoop; }

protected:
    // The dialog procedure given to the system. It binds the object at
    // WM_INITDIALOG, after which every message goes through the object.
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM w, LPARAM l);
    // Binds the window and runs OnInitDialog, reporting what it throws.
    static INT_PTR InitDialogWindow(CDialog* dialog, HWND window);

    UINT m_templateId;
    CWnd* m_parent;

    // Adds the items that the template's initialisation data (resource type
    // 240 of the template's id) gives to its list and combo boxes.
    void ExecuteDlgInit();

    // The window a modal run disables and the dialog is owned by: the
    // parent, else the active top-level window of this thread, else none.
    // A dialog that must never block another window returns null.
    virtual HWND ModalOwner() const;

private:
    BOOL CreateOwned(HWND owner);
    void RunModalLoop();

    bool m_inModalLoop = false;
    int m_modalResult = -1;
};
