// The Qt WebKit host: one QWebPage per view, drawn into the browser window's pixels on WM_PAINT,
// fed with the window's input, loading through our network access over the path mapper.
#include "platform/html_webkit.h"

#include "external_object.h"
#include "host_internal.h"
#include "network_access.h"
#include "open_address.h"
#include "platform/ansi.h"
#include "platform/gdi.h"
#include "platform/html_printer.h"
#include "platform/html_url.h"
#include "platform/run_mode.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebPage>
#include <QWebSecurityOrigin>
#include <QWebSettings>
#include <QWheelEvent>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace html::webkit {
namespace {

constexpr const char* kBridgeName = "__atlasExternalObject";
// A page's script that runs longer than this (CPU time, in milliseconds) is stopped by the engine.
constexpr const char* kScriptTimeLimitMs = "5000";
// A new window that has not said where it goes by then goes nowhere.
constexpr int kCatcherLifetimeMs = 5000;

std::string Encoded(const QUrl& url) { return url.toEncoded().toStdString(); }

QString JsString(const std::string& utf8)
{
    QString out = "\"";
    for (QChar c : QString::fromStdString(utf8)) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
            out += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
        else
            out += c;
    }
    return out + "\"";
}

int QtKey(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + (vk - '0');
    switch (vk) {
    case VK_BACK:
        return Qt::Key_Backspace;
    case VK_TAB:
        return Qt::Key_Tab;
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_SPACE:
        return Qt::Key_Space;
    case VK_PRIOR:
        return Qt::Key_PageUp;
    case VK_NEXT:
        return Qt::Key_PageDown;
    case VK_END:
        return Qt::Key_End;
    case VK_HOME:
        return Qt::Key_Home;
    case VK_LEFT:
        return Qt::Key_Left;
    case VK_UP:
        return Qt::Key_Up;
    case VK_RIGHT:
        return Qt::Key_Right;
    case VK_DOWN:
        return Qt::Key_Down;
    case VK_DELETE:
        return Qt::Key_Delete;
    case VK_INSERT:
        return Qt::Key_Insert;
    case VK_SHIFT:
        return Qt::Key_Shift;
    case VK_CONTROL:
        return Qt::Key_Control;
    case VK_MENU:
        return Qt::Key_Alt;
    default:
        return 0;
    }
}

Qt::KeyboardModifiers Modifiers()
{
    Qt::KeyboardModifiers m;
    if (GetKeyState(VK_SHIFT) < 0)
        m |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) < 0)
        m |= Qt::ControlModifier;
    if (GetKeyState(VK_MENU) < 0)
        m |= Qt::AltModifier;
    return m;
}

Qt::MouseButtons Buttons(WPARAM keys)
{
    Qt::MouseButtons b;
    if (keys & MK_LBUTTON)
        b |= Qt::LeftButton;
    if (keys & MK_RBUTTON)
        b |= Qt::RightButton;
    if (keys & MK_MBUTTON)
        b |= Qt::MiddleButton;
    return b;
}

QPoint PointOf(LPARAM lParam) { return QPoint(short(LOWORD(lParam)), short(HIWORD(lParam))); }

class WebKitHost;

// Loads of a host whose window cannot be seen wait while the program starts: the pages of tool
// windows it makes hidden then load after the pages and the frame the user sees first. The held
// loads of a host start, in the order they were asked for, once its window is painted (it was
// shown) or once the program has nothing to do for the first time (its event loop is about to
// wait); from then on nothing is held. A host asked to load after start-up holds its loads until
// that first wait even while its window is seen.
void HoldStarted(WebKitHost* host);
void HoldEnded(WebKitHost* host);
bool HoldingLoads();

// A frame's real origin: the security origin of its document, which an about:blank or srcdoc frame
// takes from the document that made it. Documents of no origin (a blank top-level page, data:
// addresses) are neither local nor remote.
Origin FrameOrigin(QWebFrame* frame)
{
    if (!frame)
        return Origin::None;
    QString scheme = frame->securityOrigin().scheme().toLower();
    if (scheme == "http" || scheme == "https")
        return Origin::Remote;
    if (scheme == "file" || scheme == QString::fromLatin1(kRelativeScheme.data(), int(kRelativeScheme.size())))
        return Origin::Local;
    return Origin::None;
}

Origin UrlOrigin(const QUrl& url)
{
    QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https")
        return Origin::Remote;
    if (scheme == "file" || scheme == QString::fromLatin1(kRelativeScheme.data(), int(kRelativeScheme.size())))
        return Origin::Local;
    return Origin::None;
}

// A page that exists only to learn where a new window wanted to go: it runs no script, shows no
// dialog and loads nothing. Its first address goes to the desktop browser when the user's click
// asked for the window (and it is a web address); then, or after a while without one, it goes.
class NewWindowCatcher final : public QWebPage {
public:
    NewWindowCatcher(QObject* parent, bool userAsked) : QWebPage(parent), userAsked_(userAsked)
    {
        settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
        settings()->setAttribute(QWebSettings::PluginsEnabled, false);
        setNetworkAccessManager(new NetworkAccess(this, nullptr)); // no gate: every request refused
        QTimer::singleShot(kCatcherLifetimeMs, this, [this] { deleteLater(); });
    }

protected:
    bool acceptNavigationRequest(QWebFrame*, const QNetworkRequest& request, NavigationType) override
    {
        if (!done_) {
            done_ = true;
            if (userAsked_)
                OpenWebAddress(Encoded(request.url()));
            deleteLater();
        }
        return false;
    }
    void javaScriptAlert(QWebFrame*, const QString&) override {}
    bool javaScriptConfirm(QWebFrame*, const QString&) override { return false; }
    bool javaScriptPrompt(QWebFrame*, const QString&, const QString&, QString*) override { return false; }

private:
    bool userAsked_;
    bool done_ = false;
};

class Page final : public QWebPage {
public:
    Page(WebKitHost* host, QObject* parent) : QWebPage(parent), host_(host) {}
    void Detach() { host_ = nullptr; }
    // False once its host went (the page itself goes later, from the event loop).
    bool Attached() const { return host_ != nullptr; }

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type) override;
    QWebPage* createWindow(WebWindowType) override;
    void javaScriptAlert(QWebFrame* frame, const QString& message) override;
    bool javaScriptConfirm(QWebFrame* frame, const QString& message) override;
    bool javaScriptPrompt(QWebFrame* frame, const QString& message, const QString& value, QString* result) override;
    void javaScriptConsoleMessage(const QString&, int, const QString&) override {}
    // A script that runs too long is stopped without asking anyone (this version of the engine
    // stops it by itself, see Install, and no longer asks).
    bool shouldInterruptJavaScript() override { return true; }

private:
    WebKitHost* host_;
};

class WebKitHost final : public HtmlHost {
public:
    explicit WebKitHost(HtmlHostEvents* events) : HtmlHost(events) {}

    // The page, made the first time anything needs it: a view whose loads are held (a tool window
    // made hidden, or one that loads after start-up) costs no page until its first load starts.
    Page* EnsurePage()
    {
        if (page_)
            return page_;
        page_ = new Page(this, nullptr);
        network_ = new NetworkAccess(page_, [this](QObject* frame, const QUrl& url) { return MayRequest(frame, url); });
        page_->setNetworkAccessManager(network_);
        QWebSettings* s = page_->settings();
        s->setAttribute(QWebSettings::JavascriptEnabled, true);
        s->setAttribute(QWebSettings::JavascriptCanOpenWindows, true);
        s->setAttribute(QWebSettings::PluginsEnabled, false);
        s->setAttribute(QWebSettings::JavaEnabled, false);
        s->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, true);
        s->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebSettings::DeveloperExtrasEnabled, false);
        page_->setLinkDelegationPolicy(QWebPage::DontDelegateLinks);
        page_->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAsNeeded);

        QObject::connect(page_, &QWebPage::repaintRequested, page_, [this](const QRect& r) { Invalidate(r); });
        QObject::connect(page_, &QWebPage::scrollRequested, page_, [this](int, int, const QRect&) { Invalidate({}); });
        QObject::connect(page_, &QWebPage::statusBarMessage, page_,
                         [this](const QString& text) { Status(ansi::FromUtf8(text.toStdString())); });
        QObject::connect(
            page_, &QWebPage::linkHovered, page_, [this](const QString& link, const QString&, const QString&) {
                std::string program;
                if (!link.isEmpty())
                    program = ToProgramUrl(Encoded(QUrl(link)), Encoded(page_->mainFrame()->url())).value_or("");
                Status(program);
            });
        QObject::connect(page_, &QWebPage::frameCreated, page_, [this](QWebFrame* f) { Watch(f); });
        Watch(page_->mainFrame());
        page_->setViewportSize(viewport_);
        if (GetFocus() == Window()) {
            QFocusEvent e(QEvent::FocusIn, Qt::OtherFocusReason);
            page_->event(&e);
        }
        return page_;
    }

    ~WebKitHost() override
    {
        for (auto& [frame, bridge] : bridges_)
            if (bridge)
                bridge->SetCall(nullptr);
        if (!held_.empty())
            HoldEnded(this);
        if (page_) {
            network_->CloseGate();
            page_->Detach();
            QObject::disconnect(page_, nullptr, nullptr, nullptr);
            for (QWebFrame* f : watched_)
                if (f)
                    QObject::disconnect(f, nullptr, page_, nullptr);
            // We may be inside one of the page's own calls: it goes from the event loop.
            page_->deleteLater();
        }
        if (dib_)
            DeleteObject(dib_);
    }

    QWebPage* PageObject() { return EnsurePage(); }
    bool HasPage() const { return page_ != nullptr; }

    // Starts the held loads (see HoldStarted), each from the event loop as StartLoad would have.
    void ReleaseHeldLoads()
    {
        if (held_.empty())
            return;
        std::vector<std::function<void()>> loads = std::move(held_);
        held_.clear();
        HoldEnded(this);
        for (std::function<void()>& load : loads)
            RunFromEventLoop(std::move(load));
    }

    // Runs `load` from the event loop, unless the host has gone by then.
    void RunFromEventLoop(std::function<void()> load)
    {
        QPointer<Page> page = EnsurePage();
        QTimer::singleShot(0, page_, [page, load = std::move(load)] {
            if (page && page->Attached())
                load();
        });
    }

    bool Create(HWND parent, const RECT& rect, int id)
    {
        if (!CreateBrowserWindow(parent, rect, id))
            return false;
        viewport_ = QSize(rect.right - rect.left, rect.bottom - rect.top);
        if (page_)
            page_->setViewportSize(viewport_);
        return true;
    }

    // Navigation policy for every load of every frame (see Page).
    bool AcceptNavigation(QWebFrame* frame, const QNetworkRequest& request, QWebPage::NavigationType type)
    {
        std::string url = Encoded(request.url());
        if (!frame) {
            // A link that names a new window: the desktop browser, only for the user's click.
            if (TakeGesture())
                OpenWebAddress(url);
            return false;
        }
        bool top = frame == page_->mainFrame();
        if (top && (loadingText_ || url == expected_) && type == QWebPage::NavigationTypeOther) {
            loadingText_ = false;
            expected_.clear();
            navigating_[frame] = UrlOrigin(request.url());
            return true;
        }
        if (!top && !expectedFrame_.empty() && url == expectedFrame_) {
            expectedFrame_.clear(); // the program's own frame load: before-navigate has seen it
            navigating_[frame] = UrlOrigin(request.url());
            return true;
        }
        // A page takes no frame across origins: a local document never reaches the network and a
        // remote one never reaches a local file. What the program loads itself passed above; a
        // redirect of such a load stays on its side.
        Origin target = UrlOrigin(request.url());
        Origin from = FrameOrigin(frame);
        auto going = navigating_.find(frame);
        bool redirect = going != navigating_.end() && going->second == target && target != Origin::None;
        if (target != Origin::None && from != Origin::None && from != target && !redirect)
            return false;
        // A new frame's document is reached from its parent's.
        QWebFrame* documentFrame = frame;
        if (!top && (frame->url().isEmpty() || frame->url().scheme() == "about") && frame->parentFrame())
            documentFrame = frame->parentFrame();
        std::string document = Encoded(documentFrame->url());
        if (top && document.empty())
            document = Encoded(page_->mainFrame()->requestedUrl());
        auto program = ToProgramUrl(url, document);
        if (!program)
            return false; // a URL we refuse never loads and never reaches the program
        BeforeNavigateInfo info;
        info.request.url = *program;
        info.frameName = top ? std::string() : ansi::FromUtf8(frame->frameName().toStdString());
        info.topLevel = top;
        if (request.hasRawHeader("Referer"))
            info.request.headers = "Referer: " + request.rawHeader("Referer").toStdString() + "\r\n";
        CallbackGuard guard(this);
        bool go = AskBeforeNavigate(info);
        if (!Alive())
            return false;
        if (go && top) {
            TopLevelLoadStarted();
            location_ = *program;
            busy_ = true;
        }
        if (go)
            navigating_[frame] = target;
        return go;
    }

    // Whether a frame may ask for a URL: the document it shows (or the load the navigation policy
    // let it start) is on the URL's side. Local documents make no network request; remote ones
    // read no local file; a request of no frame gets nothing.
    bool MayRequest(QObject* originating, const QUrl& url)
    {
        auto* frame = qobject_cast<QWebFrame*>(originating);
        if (!frame || !frameIds_.count(frame))
            return false;
        Origin target = UrlOrigin(url);
        if (target == Origin::None)
            return false;
        auto going = navigating_.find(frame);
        if (going != navigating_.end() && going->second == target)
            return true;
        return FrameOrigin(frame) == target;
    }

    // Whether the user's click or key is being handed to the page right now, used up by the first
    // window it opens: one window per gesture.
    bool TakeGesture()
    {
        bool had = gesture_;
        gesture_ = false;
        return had;
    }

    QWebPage* NewWindow() { return new NewWindowCatcher(page_, TakeGesture()); }

    bool Prompt(QWebFrame*, const QString& message, const QString& value, QString* result)
    {
        // There is no prompt form of ours: without the run mode's answers a prompt is refused.
        if (!user::runmode::AnswersDialogs())
            return false;
        auto answer = user::runmode::NextAnswer();
        bool ok = !answer || user::runmode::AnswerMatches(*answer, "OK");
        std::string text = ansi::FromUtf8(message.toStdString()) + "\n" + ansi::FromUtf8(value.toStdString());
        user::runmode::LogDialog(user::runmode::DialogKind::Dialog, TopCaption(), text, ok ? "OK" : "Cancel");
        if (ok && result)
            *result = value;
        return ok;
    }

    // The caption of a page's dialogs: the title of the view's top-level window.
    std::string TopCaption()
    {
        HWND top = Window();
        while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD))
            top = GetParent(top);
        char caption[256] = {};
        if (top)
            GetWindowText(top, caption, sizeof caption);
        return caption;
    }

    void Alert(QWebFrame*, const QString& message, UINT type, int* answer)
    {
        CallbackGuard guard(this);
        std::string caption = TopCaption();
        int r = MessageBox(Window(), ansi::FromUtf8(message.toStdString()).c_str(), caption.c_str(), type);
        if (answer)
            *answer = r;
    }

    // HtmlHost
    void LoadText(const std::string& html) override
    {
        loadingText_ = true;
        location_ = "about:blank";
        busy_ = true;
        TopLevelLoadStarted();
        pendingLoads_++;
        QString text = QString::fromStdString(ansi::ToUtf8(html));
        StartLoad([this, text] {
            pendingLoads_--;
            loadingText_ = true;
            page_->mainFrame()->setHtml(
                text, QUrl(QString::fromLatin1(kTextDocumentBase.data(), int(kTextDocumentBase.size()))));
        });
    }
    std::string LocationUrl() const override { return location_; }
    std::string Title() const override
    {
        return page_ ? ansi::FromUtf8(page_->mainFrame()->title().toStdString()) : std::string();
    }
    std::string StatusText() const override { return status_; }
    Origin DocumentOrigin() const override
    {
        if (location_.empty())
            return Origin::None;
        return OriginOf(ToHostUrl(location_).value_or(""));
    }
    bool Busy() const override { return busy_ || pendingLoads_ > 0; }

    bool HasPageFunction(const std::string& name) override
    {
        if (!page_)
            return false; // nothing loaded yet: a blank page has no functions
        CallbackGuard guard(this);
        QVariant v = page_->mainFrame()->evaluateJavaScript(
            QString("typeof window[%1] === 'function'").arg(JsString(ansi::ToUtf8(name))));
        return v.toBool();
    }

    HRESULT CallPageFunction(const std::string& name, std::optional<double> argument, com::Variant* result) override
    {
        if (!page_)
            return DISP_E_UNKNOWNNAME; // nothing loaded yet: a blank page has no functions
        QString arg;
        if (argument) {
            double d = *argument;
            if (std::isnan(d))
                arg = "NaN";
            else if (std::isinf(d))
                arg = d > 0 ? "Infinity" : "-Infinity";
            else
                arg = QString::number(d, 'g', 17); // Qt's own formatting ignores the C locale
        }
        QString script = QString("(function(){ var f = window[%1]; if (typeof f !== 'function') return {missing: true};"
                                 " try { return {value: f(%2)}; } catch (e) { return {error: String(e)}; } })()")
                             .arg(JsString(ansi::ToUtf8(name)), arg);
        QVariantMap out;
        {
            CallbackGuard guard(this);
            out = page_->mainFrame()->evaluateJavaScript(script).toMap();
        }
        if (out.contains("missing") || out.isEmpty())
            return out.isEmpty() ? DISP_E_EXCEPTION : DISP_E_UNKNOWNNAME;
        if (out.contains("error"))
            return DISP_E_EXCEPTION;
        if (result) {
            QVariant v = out.value("value");
            if (v.userType() == QMetaType::Double || v.userType() == QMetaType::Int)
                *result = com::Variant::R8(v.toDouble());
            else
                *result = ToVariant(v);
        }
        return S_OK;
    }

    void LoadAfterStartUp() override { afterStartUp_ = true; }

    HRESULT Exec(BrowserCommand command) override
    {
        switch (command) {
        case BrowserCommand::Copy:
            EnsurePage()->triggerAction(QWebPage::Copy);
            return S_OK;
        case BrowserCommand::SelectAll:
            EnsurePage()->triggerAction(QWebPage::SelectAll);
            return S_OK;
        case BrowserCommand::Print:
            return Print();
        }
        return E_INVALIDARG;
    }

protected:
    bool StartNavigation(const NavigateRequest& request) override
    {
        auto host = ToHostUrl(request.url);
        if (!host)
            return false;
        QString target = QString::fromStdString(ansi::ToUtf8(request.targetFrame));
        QWebFrame* targetFrame = target.isEmpty() || !page_ ? nullptr : FindFrame(page_->mainFrame(), target);
        if (!targetFrame) {
            location_ = request.url;
            busy_ = true;
        }
        pendingLoads_++;
        QNetworkRequest r{QUrl::fromEncoded(QByteArray::fromStdString(*host))};
        // Headers come as "Name: value" lines.
        size_t start = 0;
        while (start < request.headers.size()) {
            size_t end = request.headers.find('\n', start);
            std::string line =
                request.headers.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (size_t colon = line.find(':'); colon != std::string::npos && colon > 0) {
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                r.setRawHeader(QByteArray::fromStdString(line.substr(0, colon)), QByteArray::fromStdString(value));
            }
            start = end == std::string::npos ? request.headers.size() : end + 1;
        }
        QByteArray body(reinterpret_cast<const char*>(request.postData.data()), int(request.postData.size()));
        std::string expected = Encoded(r.url());
        // From the event loop: we may be inside one of the page's own navigation calls.
        StartLoad([this, r, body, expected, target] {
            pendingLoads_--;
            // A named frame of the current document, else the whole view.
            QWebFrame* frame = target.isEmpty() ? nullptr : FindFrame(page_->mainFrame(), target);
            if (frame) {
                expectedFrame_ = expected;
            } else {
                frame = page_->mainFrame();
                expected_ = expected;
            }
            if (body.isEmpty())
                frame->load(r);
            else
                frame->load(r, QNetworkAccessManager::PostOperation, body);
        });
        return true;
    }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT:
            // The window is seen: what it held loads now, unless it waits for the end of start-up.
            if (!afterStartUp_)
                ReleaseHeldLoads();
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            viewport_ = QSize(std::max(0, int(LOWORD(lParam))), std::max(0, int(HIWORD(lParam))));
            if (page_)
                page_->setViewportSize(viewport_);
            InvalidateRect(Window(), nullptr, FALSE);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                SetCursor(LoadCursor(nullptr, PageCursor()));
                return TRUE;
            }
            break;
        case WM_MOUSEMOVE:
            Mouse(QEvent::MouseMove, Qt::NoButton, wParam, lParam);
            return 0;
        case WM_LBUTTONDOWN:
            return MouseDown(Qt::LeftButton, wParam, lParam, false);
        case WM_RBUTTONDOWN:
            return MouseDown(Qt::RightButton, wParam, lParam, false);
        case WM_MBUTTONDOWN:
            return MouseDown(Qt::MiddleButton, wParam, lParam, false);
        case WM_LBUTTONDBLCLK:
            return MouseDown(Qt::LeftButton, wParam, lParam, true);
        case WM_LBUTTONUP:
            return MouseUp(Qt::LeftButton, wParam, lParam);
        case WM_RBUTTONUP:
            return MouseUp(Qt::RightButton, wParam, lParam);
        case WM_MBUTTONUP:
            return MouseUp(Qt::MiddleButton, wParam, lParam);
        case WM_MOUSEWHEEL: {
            POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
            ScreenToClient(Window(), &p);
            QWheelEvent e(QPointF(p.x, p.y), QPointF(p.x, p.y), QPoint(), QPoint(0, short(HIWORD(wParam))),
                          Buttons(LOWORD(wParam)), Modifiers(), Qt::NoScrollPhase, false);
            CallbackGuard guard(this);
            EnsurePage()->event(&e);
            return 0;
        }
        case WM_KEYDOWN:
        case WM_KEYUP: {
            int key = QtKey(int(wParam));
            // Keys that type something arrive as WM_CHAR; these are the others.
            bool types = (wParam >= 'A' && wParam <= 'Z') || (wParam >= '0' && wParam <= '9') || wParam == VK_SPACE;
            if (!key || (types && message == WM_KEYDOWN && !(Modifiers() & (Qt::ControlModifier | Qt::AltModifier))))
                return 0;
            QString text;
            if (message == WM_KEYDOWN && wParam == VK_RETURN)
                text = "\r";
            if (message == WM_KEYDOWN && wParam == VK_TAB)
                text = "\t";
            QKeyEvent e(message == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease, key, Modifiers(), text);
            CallbackGuard guard(this);
            GestureScope gesture(this, message == WM_KEYDOWN);
            EnsurePage()->event(&e);
            return 0;
        }
        case WM_CHAR: {
            unsigned char c = static_cast<unsigned char>(wParam);
            if (c < 0x20)
                return 0; // control characters came as keys
            QString text = QString::fromStdString(ansi::ToUtf8(std::string(1, char(c))));
            QKeyEvent e(QEvent::KeyPress, 0, Modifiers(), text);
            CallbackGuard guard(this);
            EnsurePage()->event(&e);
            return 0;
        }
        case WM_SETFOCUS: {
            QFocusEvent e(QEvent::FocusIn, Qt::OtherFocusReason);
            if (page_) // a page made later is told then (EnsurePage)
                page_->event(&e);
            return 0;
        }
        case WM_KILLFOCUS: {
            QFocusEvent e(QEvent::FocusOut, Qt::OtherFocusReason);
            if (page_)
                page_->event(&e);
            return 0;
        }
        default:
            break;
        }
        return HtmlHost::HandleMessage(message, wParam, lParam);
    }

    // Marks the user's input while it is handed to the page.
    class GestureScope {
    public:
        GestureScope(WebKitHost* host, bool gesture) : host_(host), old_(host->gesture_)
        {
            if (gesture)
                host_->gesture_ = true;
        }
        ~GestureScope() { host_->gesture_ = old_ && host_->gesture_; }

    private:
        WebKitHost* host_;
        bool old_;
    };

    // Runs a load from the event loop, or holds it while the program starts and the window cannot
    // be seen (or the host loads after start-up). A host that holds one holds every later one too,
    // so they keep their order.
    void StartLoad(std::function<void()> load)
    {
        if (held_.empty() && !(HoldingLoads() && (afterStartUp_ || !IsWindowVisible(Window())))) {
            RunFromEventLoop(std::move(load));
            return;
        }
        if (held_.empty())
            HoldStarted(this);
        held_.push_back(std::move(load));
    }

    void WindowDestroyed() override
    {
        if (dib_)
            DeleteObject(dib_);
        dib_ = nullptr;
    }

private:
    void Watch(QWebFrame* frame)
    {
        watched_.push_back(frame);
        if (!frameIds_.count(frame))
            frameIds_[frame] = frame == page_->mainFrame() ? 0 : nextFrameId_++;
        QObject::connect(frame, &QWebFrame::javaScriptWindowObjectCleared, page_,
                         [this, frame] { AddExternal(frame); });
        QObject::connect(frame, &QWebFrame::loadStarted, page_, [this, frame] {
            if (frame == page_->mainFrame())
                mainLoading_ = true;
        });
        QObject::connect(frame, &QWebFrame::loadFinished, page_, [this, frame](bool ok) {
            navigating_.erase(frame);
            Finished(frame, ok);
        });
        // Once the new document is in, its own origin decides.
        QObject::connect(frame, &QWebFrame::urlChanged, page_, [this, frame](const QUrl&) { navigating_.erase(frame); });
        QObject::connect(frame, &QWebFrame::titleChanged, page_, [this, frame](const QString& title) {
            if (frame == page_->mainFrame())
                NotifyTitle(ansi::FromUtf8(title.toStdString()));
        });
        QObject::connect(frame, &QObject::destroyed, page_, [this, frame] {
            frameIds_.erase(frame);
            navigating_.erase(frame);
            auto bridge = bridges_.find(frame);
            if (bridge != bridges_.end()) {
                if (bridge->second) {
                    bridge->second->SetCall(nullptr);
                    bridge->second->deleteLater();
                }
                bridges_.erase(bridge);
            }
        });
    }

    static QWebFrame* FindFrame(QWebFrame* in, const QString& name)
    {
        for (QWebFrame* child : in->childFrames()) {
            if (child->frameName() == name)
                return child;
            if (QWebFrame* deeper = FindFrame(child, name))
                return deeper;
        }
        return nullptr;
    }

    DocumentInfo Describe(QWebFrame* frame)
    {
        DocumentInfo d;
        d.topLevel = frame == page_->mainFrame();
        d.frameId = frameIds_.count(frame) ? frameIds_[frame] : 0;
        d.frameName = d.topLevel ? std::string() : ansi::FromUtf8(frame->frameName().toStdString());
        QUrl address = frame->url().isEmpty() ? frame->requestedUrl() : frame->url();
        std::string url = Encoded(address);
        if (d.topLevel)
            d.url = location_;
        else
            d.url = ToProgramUrl(url).value_or(url);
        return d;
    }

    void CollectFrames(QWebFrame* frame, std::vector<DocumentInfo>* out)
    {
        for (QWebFrame* child : frame->childFrames()) {
            CollectFrames(child, out);
            out->push_back(Describe(child));
        }
    }

    void Finished(QWebFrame* frame, bool ok)
    {
        if (frame != page_->mainFrame()) {
            // A frame that loads on its own, after its frame set completed.
            if (!mainLoading_ && ok)
                PostDocumentComplete({Describe(frame)});
            return;
        }
        mainLoading_ = false;
        if (pendingLoads_ > 0 && !ok)
            return; // replaced by a load that is on its way
        busy_ = pendingLoads_ > 0;
        std::vector<DocumentInfo> done;
        CollectFrames(frame, &done);
        done.push_back(Describe(frame));
        PostDocumentComplete(std::move(done));
        InvalidateRect(Window(), nullptr, FALSE);
    }

    void AddExternal(QWebFrame* frame)
    {
        // Only documents whose real origin is ours reach the program (each call checks again).
        if (FrameOrigin(frame) != Origin::Local || OriginOf(Encoded(frame->url())) == Origin::Remote ||
            (frame->url().isEmpty() && OriginOf(Encoded(frame->requestedUrl())) == Origin::Remote))
            return;
        if (frame == page_->mainFrame() || !external_) {
            external_ = AskExternal();
            names_ = ExternalMemberNames(external_.Get());
        }
        if (!Alive())
            return;
        frame->addToJavaScriptWindowObject(kBridgeName, BridgeFor(frame));
        QString list;
        for (const std::string& n : names_)
            list += (list.isEmpty() ? "" : ",") + JsString(ansi::ToUtf8(n));
        frame->evaluateJavaScript(QString("(function(b, names){ var e = {};"
                                          " names.forEach(function(n){ e[n] = function(){"
                                          "  var r = b.call(n, Array.prototype.slice.call(arguments));"
                                          "  if (r.error !== undefined) throw new Error(r.error);"
                                          "  return r.value; }; });"
                                          " Object.defineProperty(window, 'external', {value: e, configurable: true});"
                                          " delete window.%1; })(window.%1, [%2]);")
                                      .arg(kBridgeName, list));
    }

    // The object a frame's window.external calls into; it answers only while the frame shows a
    // document of ours, whoever holds it.
    ExternalObject* BridgeFor(QWebFrame* frame)
    {
        QPointer<ExternalObject>& bridge = bridges_[frame];
        if (!bridge) {
            bridge = new ExternalObject(page_);
            QPointer<QWebFrame> owner = frame;
            bridge->SetCall([this, owner](const std::string& name, std::vector<com::Variant> args,
                                          com::Variant* result, std::string* error) {
                return CallExternal(owner, name, std::move(args), result, error);
            });
        }
        return bridge;
    }

    HRESULT CallExternal(QWebFrame* frame, const std::string& name, std::vector<com::Variant> args,
                         com::Variant* result, std::string* error)
    {
        if (!frame || FrameOrigin(frame) != Origin::Local) {
            *error = "window.external is not available to this document";
            return E_ACCESSDENIED;
        }
        com::ComPtr<IDispatch> external = external_;
        CallbackGuard guard(this);
        return CallExternalMember(external.Get(), name, std::move(args), result, error);
    }

    void Status(const std::string& text)
    {
        status_ = text;
        NotifyStatusText(text);
    }

    void Invalidate(const QRect& r)
    {
        if (!Window())
            return;
        if (r.isEmpty()) {
            InvalidateRect(Window(), nullptr, FALSE);
            return;
        }
        RECT rc{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        InvalidateRect(Window(), &rc, FALSE);
    }

    LPCSTR PageCursor()
    {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(Window(), &p);
        if (!page_)
            return IDC_ARROW;
        QWebHitTestResult hit = page_->mainFrame()->hitTestContent(QPoint(p.x, p.y));
        if (!hit.linkUrl().isEmpty())
            return IDC_HAND;
        if (hit.isContentEditable() || hit.element().tagName().compare("INPUT", Qt::CaseInsensitive) == 0 ||
            hit.element().tagName().compare("TEXTAREA", Qt::CaseInsensitive) == 0)
            return IDC_IBEAM;
        return IDC_ARROW;
    }

    void Paint()
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Window(), &ps);
        RECT client;
        GetClientRect(Window(), &client);
        int w = client.right, h = client.bottom;
        if (w > 0 && h > 0 && EnsureDib(w, h)) {
            QImage image(static_cast<uchar*>(dibBits_), w, h, w * 4, QImage::Format_RGB32);
            QRect area(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                       ps.rcPaint.bottom - ps.rcPaint.top);
            {
                QPainter painter(&image);
                painter.fillRect(area, Qt::white);
                if (page_) // else nothing loaded yet: a blank page
                    page_->mainFrame()->render(&painter, QWebFrame::AllLayers, QRegion(area));
            }
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(memory, dib_);
            BitBlt(dc, area.x(), area.y(), area.width(), area.height(), memory, area.x(), area.y(), SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        EndPaint(Window(), &ps);
    }

    bool EnsureDib(int w, int h)
    {
        if (dib_ && dibWidth_ == w && dibHeight_ == h)
            return true;
        if (dib_)
            DeleteObject(dib_);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h; // top-down, as QImage lays rows out
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dibBits_ = nullptr;
        dib_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &dibBits_, nullptr, 0);
        dibWidth_ = w;
        dibHeight_ = h;
        return dib_ && dibBits_;
    }

    LRESULT MouseDown(Qt::MouseButton button, WPARAM wParam, LPARAM lParam, bool doubleClick)
    {
        SetFocus(Window());
        SetCapture(Window());
        return Mouse(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, button, wParam, lParam);
    }
    LRESULT MouseUp(Qt::MouseButton button, WPARAM wParam, LPARAM lParam)
    {
        if (GetCapture() == Window())
            ReleaseCapture();
        return Mouse(QEvent::MouseButtonRelease, button, wParam, lParam);
    }
    LRESULT Mouse(QEvent::Type type, Qt::MouseButton button, WPARAM wParam, LPARAM lParam)
    {
        QPoint p = PointOf(lParam);
        POINT s{p.x(), p.y()};
        ClientToScreen(Window(), &s);
        QMouseEvent e(type, p, QPoint(s.x, s.y), button, Buttons(wParam), Modifiers());
        CallbackGuard guard(this);
        GestureScope gesture(this, type != QEvent::MouseMove);
        EnsurePage()->event(&e);
        return 0;
    }

    HRESULT Print()
    {
        PrintTarget target;
        bool hooked = false;
        bool go = RunPrintDialogHook(Window(), &target, &hooked);
        QPrinter own;
        QPrinter& printer = target.printer ? target.printer->qt : own;
        if (hooked) {
            if (!go)
                return S_FALSE;
            // A printer the program's dialog set up keeps its output, paper and resolution.
            if (!target.printer && !target.pdfFile.empty()) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(QString::fromStdString(target.pdfFile));
            } else if (!target.printer && !target.printerName.empty()) {
                printer.setPrinterName(QString::fromStdString(target.printerName));
            }
        } else {
            if (QGuiApplication::platformName() == "offscreen")
                return S_FALSE; // nobody could answer the dialog
            QPrintDialog dialog(&printer);
            if (dialog.exec() != QDialog::Accepted)
                return S_FALSE;
        }
        CallbackGuard guard(this);
        EnsurePage()->mainFrame()->print(&printer);
        return S_OK;
    }

    Page* page_ = nullptr; // see EnsurePage
    NetworkAccess* network_ = nullptr;
    QSize viewport_;
    std::map<QWebFrame*, QPointer<ExternalObject>> bridges_;
    std::map<QWebFrame*, Origin> navigating_; // loads the navigation policy let a frame start
    bool gesture_ = false;                    // a user's click or key is being handed to the page
    com::ComPtr<IDispatch> external_;
    std::vector<std::string> names_;
    std::vector<QPointer<QWebFrame>> watched_;
    std::map<QWebFrame*, uint32_t> frameIds_;
    uint32_t nextFrameId_ = 1;
    std::string location_;
    std::string status_;
    std::string expected_;
    std::string expectedFrame_;
    bool loadingText_ = false;
    bool busy_ = false;
    bool mainLoading_ = false;
    int pendingLoads_ = 0;
    std::vector<std::function<void()>> held_; // loads waiting for the window or the first idle wait
    bool afterStartUp_ = false;               // held until the first idle wait even when seen
    HBITMAP dib_ = nullptr;
    void* dibBits_ = nullptr;
    int dibWidth_ = 0;
    int dibHeight_ = 0;
};

// The hold while the program starts: from Install until the event loop first waits for more.
struct StartupHold {
    QPointer<QAbstractEventDispatcher> watched; // the event loop whose wait is watched
    bool over = true;                           // nothing is held before Install
    std::vector<WebKitHost*> holding;           // hosts with held loads, in the order they began
};

StartupHold& Hold()
{
    static StartupHold hold;
    return hold;
}

void EndStartupHold()
{
    StartupHold& hold = Hold();
    hold.over = true;
    std::vector<WebKitHost*> hosts = std::move(hold.holding);
    hold.holding.clear();
    for (WebKitHost* host : hosts)
        host->ReleaseHeldLoads();
}

void BeginStartupHold()
{
    EndStartupHold(); // a second Install: what the first held goes now
    StartupHold& hold = Hold();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return; // nothing would ever end it
    // Only a wait for more events blocks; the polls between the program's messages do not.
    if (hold.watched != dispatcher) {
        hold.watched = dispatcher;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] {
            if (!Hold().over)
                EndStartupHold();
        });
    }
    hold.over = false;
}

bool HoldingLoads() { return !Hold().over; }

void HoldStarted(WebKitHost* host) { Hold().holding.push_back(host); }

void HoldEnded(WebKitHost* host)
{
    auto& holding = Hold().holding;
    holding.erase(std::remove(holding.begin(), holding.end(), host), holding.end());
}

bool Page::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type)
{
    return host_ && host_->AcceptNavigation(frame, request, type);
}

void Page::javaScriptAlert(QWebFrame* frame, const QString& message)
{
    if (host_)
        host_->Alert(frame, message, MB_OK | MB_ICONWARNING, nullptr);
}

QWebPage* Page::createWindow(WebWindowType)
{
    return host_ ? host_->NewWindow() : new NewWindowCatcher(this, false);
}

bool Page::javaScriptPrompt(QWebFrame* frame, const QString& message, const QString& value, QString* result)
{
    return host_ && host_->Prompt(frame, message, value, result);
}

bool Page::javaScriptConfirm(QWebFrame* frame, const QString& message)
{
    int answer = IDCANCEL;
    if (host_)
        host_->Alert(frame, message, MB_OKCANCEL | MB_ICONQUESTION, &answer);
    return answer == IDOK;
}

HtmlHostPtr Make(HWND parent, const RECT& rect, int id, HtmlHostEvents* events)
{
    if (!QApplication::instance())
        return nullptr;
    auto* host = new WebKitHost(events);
    HtmlHostPtr owned(host);
    if (!host->Create(parent, rect, id))
        return nullptr;
    return owned;
}

} // namespace

void Install()
{
    // Qt adopts the user's number format when it starts; the programs print numbers with "%f".
    std::setlocale(LC_NUMERIC, "C");
    // The engine reads its script time limit once, when it makes its script machine (the first
    // page): a script that runs past it is stopped and the UI thread goes on.
    ::setenv("JSC_watchdog", kScriptTimeLimitMs, 0);
    BeginStartupHold();
    RegisterWebKitFactory(&Make);
}

QWebPage* PageOf(HtmlHost* host)
{
    auto* w = dynamic_cast<WebKitHost*>(host);
    return w ? w->PageObject() : nullptr;
}

bool HasPage(HtmlHost* host)
{
    auto* w = dynamic_cast<WebKitHost*>(host);
    return w && w->HasPage();
}

} // namespace html::webkit

// The entry point html::LoadWebKitHost finds by name (html::kWebKitInstallSymbol).
extern "C" void AtlasHtmlWebKitInstall() { html::webkit::Install(); }
