// Forms over the window manager's top-level windows, the application object with its message loop
// and default exception box, and the screen.
#pragma once

#include "platform/depth_guard.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/font.h"
#include "platform/winuser.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TButton;
class TLabel;

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
                       mrAll = 8;

// Kinds of modal dialogs, as the dialog log names them.
enum class TDialogKind { Message, Error, Warning, Information, Question, Exception, Dialog };

class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// A top-level window. It is created hidden; its events run from the message loop, and an exception
// leaving one goes to the application's default exception box.
class TForm : public TComponent {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    HWND Handle() const { return handle_; }

    // Bounds in screen pixels; sizes below 0 count as 0.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int width, int height);

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TColor Color() const { return color_; }
    void SetColor(TColor colour);
    // The font of the form's labels, check boxes and buttons; set it before the buttons are made.
    TFont Font;
    std::string Caption() const;
    void SetCaption(const std::string& text);
    bool Enabled() const;
    void SetEnabled(bool value);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    // The window's text follows the application title (a task-bar entry standing for the program).
    bool TitleFromApplication = false;

    bool Visible() const { return visible_; }
    // Showing runs OnShow before the window appears; hiding runs OnHide before it goes.
    void SetVisible(bool value);
    void Show();
    void Hide();
    // Asks OnCloseQuery, then OnClose with the action: the main form ends the application, a
    // modal form ends its modal loop (mrCancel), others hide (or are released for caFree).
    void Close();
    // Hides the form at once without OnHide, stops its timers, and destroys it once none of its
    // handlers is running any more.
    void Release();
    bool Released() const { return released_; }

    // Shows the form modally: the other forms are disabled (timers keep running) until ModalResult
    // is set or the application ends. Raises EInvalidOperation for a visible form.
    TModalResult ShowModal();
    TModalResult ModalResult = mrNone;
    bool Modal() const { return modal_; }
    // How a modal showing of this form is logged.
    TDialogKind DialogKind = TDialogKind::Dialog;
    TButton* ActiveControl = nullptr;

    std::function<void(TForm&)> OnCreate;
    std::function<void(TForm&)> OnShow;
    std::function<void(TForm&)> OnHide;
    std::function<void(TForm&)> OnResize;
    std::function<void(TForm&, bool& canClose)> OnCloseQuery;
    std::function<void(TForm&, TCloseAction& action)> OnClose;
    std::function<void(TForm&)> OnDestroy;
    std::function<void(TForm&)> OnPaint;
    // Input that no control takes: a left click (press and release on the form), a typed
    // character, a move of the mouse over the form.
    std::function<void(TForm&)> OnClick;
    std::function<void(TForm&, char& key)> OnKeyPress;
    std::function<void(TForm&, TShiftState shift, int x, int y)> OnMouseMove;

    // Runs OnCreate (the application's CreateForm calls it; forms made directly call it themselves).
    void DoCreate();
    // Runs OnDestroy once, while the whole form still exists. The application calls it before it
    // frees a form; the destructor calls it for forms freed otherwise (handlers of derived forms
    // must then not rely on the derived part).
    void DoDestroy();
    bool CloseQuery();

    // The controls placed on the form, bottom first.
    const std::vector<TControl*>& Controls() const { return controls_; }
    // The topmost visible, enabled control at a client point, or null.
    TControl* ControlAt(int x, int y) const;
    TControl* MouseCapture() const { return captureControl_; }

    // Counts a handler of this form as running; a released form is destroyed only when none is.
    class HandlerScope {
    public:
        explicit HandlerScope(TForm* form);
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        std::optional<platform::DepthGuard> depth_; // none without a form
    };
    int RunningHandlers() const { return handlerDepth_; }

    // The form whose window that is, null once the form is gone (handlers that may outlive their
    // form keep its window handle and ask).
    static TForm* FromHandle(HWND window);

private:
    friend class TControl;
    friend class TApplication;
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc, const RECT& area);
    void MouseButton(TMouseButton button, bool down, WPARAM wParam, LPARAM lParam);
    void ApplyStyle();
    void ApplyTopMost();
    void ClickButton(TButton* button);
    void EndCapture();

    HWND handle_ = nullptr;
    TBorderStyle borderStyle_ = bsSizeable;
    TFormStyle formStyle_ = fsNormal;
    TColor color_ = clBtnFace;
    TCursor cursor_ = crDefault;
    bool visible_ = false;
    bool released_ = false;
    bool destroyed_ = false;
    bool modal_ = false;
    int handlerDepth_ = 0;
    std::vector<TControl*> controls_;
    TControl* captureControl_ = nullptr;
    unsigned buttonsDown_ = 0;
    unsigned lostButtons_ = 0;
    bool formPressed_ = false;
};

// The program: its title, arguments, main form, message loop and the default exception box.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Keeps the arguments (ParamStr) and the program's path, and has the run mode's close (input script,
    // screenshot, SIGTERM) close the main form. The program starts the run mode before.
    void Initialize(int argc, char** argv);

    std::string Title() const { return title_; }
    void SetTitle(const std::string& title);
    // The program's own file (native path).
    std::string ExeName() const { return exeName_; }
    int ParamCount() const { return int(params_.size()) - 1; }
    // Argument i (0: the program); empty beyond the last.
    std::string ParamStr(int i) const;

    TForm* MainForm() const { return mainForm_; }
    // Creates a form owned by the application; the first becomes the main form. OnCreate runs.
    template <class T> T* CreateForm()
    {
        T* form = new T(this);
        if (!mainForm_)
            mainForm_ = form;
        form->DoCreate();
        return form;
    }
    void SetMainForm(TForm* form) { mainForm_ = form; }

    // Shows the main form and handles messages until the application is terminated.
    void Run();
    // Ends the application: the loops end, and Run returns once its current message is handled.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles every message waiting, then returns.
    void ProcessMessages();
    // Waits for one message and handles it.
    void HandleMessage();

    // The default exception box (caption: the title), or OnException when set.
    void HandleException(const std::exception& e);
    void ShowException(const std::exception& e);
    std::function<void(const std::exception&)> OnException;

    // Forms: every form registers itself here while it exists.
    const std::vector<TForm*>& Forms() const { return forms_; }

private:
    friend class TForm;
    void Dispatch(const MSG& msg);
    void ScheduleDestroy(TForm* form);
    static LRESULT UtilityProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    std::string title_;
    std::string exeName_;
    std::vector<std::string> params_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    std::vector<TForm*> forms_;
    HWND utility_ = nullptr;
};

// The display: its size and depth.
class TScreen {
public:
    int Width() const;
    int Height() const;
    int BitsPerPixel() const;
};

// The one application of the process. Its windows are made on first use.
extern TApplication* Application;
extern TScreen* Screen;
// Frees every form and the application object and starts afresh (tests, between cases): the
// layer's other state (the modal answerer, the repeat count of the last message, the running
// timers) is put back as new too.
void ResetApplication();
