// The announcements' way to a Windows screen reader (window/uia_notification.h), built for Windows
// and run under Wine by the Linux tests (tests/windows). Wine raises no notification event a
// client could see, so the layer is checked at its door: with stand-ins for the two functions of
// uiautomationcore.dll, the words reach the notification exactly and the provider is released;
// with either function missing, or either call refused, nothing is raised and nothing breaks;
// and with the system's own uiautomationcore.dll on a real window (under Wine 8, which lacks
// UiaRaiseNotificationEvent), it raises exactly when that function exists. Prints one line a
// case and ends with status 0 when every case holds.
#include <cstdio>
#include <string>
#include <string_view>

#include "window/uia_notification.h"

namespace {

using vesk::uia::Functions;

int failures = 0;

void expect(bool holds, const char* caseName, const char* what) {
    if (!holds) {
        ++failures;
        std::printf("FAILED %s: %s\n", caseName, what);
    }
}

// The provider the stand-in host gives: counts its references.
class Provider : public IUnknown {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    ULONG references = 0;
};

// What the stand-ins are to answer, and what they were handed.
struct Calls {
    HRESULT hostResult = S_OK;
    bool hostGivesProvider = true;
    HRESULT raiseResult = S_OK;

    int hosts = 0;
    HWND hostWindow = nullptr;
    int raises = 0;
    IUnknown* raisedOn = nullptr;
    int kind = -1;
    int processing = -1;
    std::wstring text;
    std::wstring activity;
};
Calls calls;
Provider provider;

std::wstring fromBstr(BSTR text) {
    return text ? std::wstring(text, SysStringLen(text)) : L"";
}

HRESULT WINAPI hostStandIn(HWND window, IUnknown** result) {
    ++calls.hosts;
    calls.hostWindow = window;
    *result = nullptr;
    if (calls.hostGivesProvider) {
        provider.AddRef();
        *result = &provider;
    }
    return calls.hostResult;
}

HRESULT WINAPI raiseStandIn(IUnknown* on, int kind, int processing, BSTR text, BSTR activity) {
    ++calls.raises;
    calls.raisedOn = on;
    calls.kind = kind;
    calls.processing = processing;
    calls.text = fromBstr(text);
    calls.activity = fromBstr(activity);
    return calls.raiseResult;
}

const Functions kBoth{hostStandIn, raiseStandIn};
HWND const kWindow = reinterpret_cast<HWND>(0x1234);
constexpr std::wstring_view kFace = L"カード1「以心」";
constexpr std::wstring_view kActivity = L"Vesk";

// The words of a turn reach the event as they are, length included (a character outside the
// Basic Multilingual Plane is two UTF-16 units), as an important notification (every one
// delivered) of the window's element; the provider is released once.
void wordsReachTheEvent() {
    const struct {
        const char* name;
        const wchar_t* words;
    } cases[] = {
        {"a miss", L"カード2「一期」、はずれ「以心」「一期」、めくった回数 1、がんばってー。"},
        {"a face", L"カード1「以心」"},
        {"outside the Basic Multilingual Plane", L"𠮷野家「𠮷」"},
    };
    for (const auto& c : cases) {
        const int before = failures;
        calls = Calls{};
        provider.references = 0;
        const bool raised = vesk::uia::raiseNotification(kBoth, kWindow, c.words, kActivity);
        expect(raised, c.name, "reported as not raised");
        expect(calls.hosts == 1 && calls.hostWindow == kWindow, c.name,
               "the host provider was not asked once for the window");
        expect(calls.raises == 1 && calls.raisedOn == &provider, c.name,
               "not raised once on the window's provider");
        expect(calls.text == c.words, c.name, "the words differ");
        expect(calls.activity == L"Vesk", c.name, "the activity differs");
        expect(calls.kind == 4 && calls.processing == 0, c.name,
               "not NotificationKind_Other, NotificationProcessing_ImportantAll");
        expect(provider.references == 0, c.name, "the provider was not released once");
        std::printf("%s %s\n", failures == before ? "ok" : "...", c.name);
    }
}

// Where a function is missing, or a call is refused, nothing is raised, false is returned, and
// any provider handed out is released.
void missingOrRefused() {
    const struct {
        const char* name;
        Functions functions;
        HRESULT hostResult;
        bool hostGivesProvider;
        HRESULT raiseResult;
        int raises;
    } cases[] = {
        {"no uiautomationcore.dll", {}, S_OK, true, S_OK, 0},
        {"no UiaRaiseNotificationEvent (Wine 8)", {hostStandIn, nullptr}, S_OK, true, S_OK, 0},
        {"no UiaHostProviderFromHwnd", {nullptr, raiseStandIn}, S_OK, true, S_OK, 0},
        {"host provider refused", kBoth, E_FAIL, false, S_OK, 0},
        {"host gives no provider", kBoth, S_OK, false, S_OK, 0},
        {"notification refused", kBoth, S_OK, true, E_FAIL, 1},
    };
    for (const auto& c : cases) {
        const int before = failures;
        calls = Calls{};
        provider.references = 0;
        calls.hostResult = c.hostResult;
        calls.hostGivesProvider = c.hostGivesProvider;
        calls.raiseResult = c.raiseResult;
        const bool raised = vesk::uia::raiseNotification(c.functions, kWindow, kFace, kActivity);
        expect(!raised, c.name, "reported as raised");
        expect(calls.raises == c.raises, c.name, "raised when it should not be, or not tried");
        expect(provider.references == 0, c.name, "the provider was not released");
        std::printf("%s %s\n", failures == before ? "ok" : "...", c.name);
    }
}

// The system's own functions on a real window of this process: raised exactly where this
// uiautomationcore.dll has UiaRaiseNotificationEvent, and quietly not elsewhere.
void systemFunctions() {
    const int before = failures;
    const char* name = "the system's uiautomationcore.dll";
    HMODULE library = LoadLibraryW(L"uiautomationcore.dll");
    const bool hasRaise = library && GetProcAddress(library, "UiaRaiseNotificationEvent");
    HWND window = CreateWindowExW(0, L"STATIC", L"Vesk", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    expect(window != nullptr, name, "no window could be made");
    const bool raised =
        vesk::uia::raiseNotification(vesk::uia::systemFunctions(), window, kFace, kActivity);
    expect(raised == hasRaise, name,
           hasRaise ? "UiaRaiseNotificationEvent is there but nothing was raised"
                    : "reported as raised without UiaRaiseNotificationEvent");
    std::printf("%s %s: %s\n", failures == before ? "ok" : "...", name,
                hasRaise ? "UiaRaiseNotificationEvent raised"
                         : "no UiaRaiseNotificationEvent, nothing raised");
    if (window) {
        DestroyWindow(window);
    }
}

}  // namespace

int main() {
    wordsReachTheEvent();
    missingOrRefused();
    systemFunctions();
    std::printf("%s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}
