/*
 * Looks up the two UI Automation functions in the system's uiautomationcore.dll at run time and
 * uses them to raise a text as a notification of a window's element. systemFunctions does the
 * lookup once. raiseNotification takes that table, gets the window's host provider, raises the
 * event and releases the provider.
 */
#include "window/uia_notification.h"

#include <oleauto.h>

#include <memory>

namespace vesk::uia {

namespace {

// GetProcAddress's result as the function it is; through void(*)(), which GCC lets become any
// function pointer without a warning.
template <typename Function>
Function lookUp(HMODULE library, const char* name) {
    // A null library gives a null function, so a DLL that fails to load leaves both entries null.
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(library ? GetProcAddress(library, name) : nullptr));
}

struct BstrFree {
    void operator()(BSTR text) const { SysFreeString(text); }
};
using Bstr = std::unique_ptr<OLECHAR, BstrFree>;

Bstr toBstr(std::wstring_view text) {
    // SysAllocStringLen copies exactly the given length, so the view need not end in a null
    // character.
    return Bstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

}  // namespace

const Functions& systemFunctions() {
    // The lambda runs once, on the first call. The library is not freed here, so the looked-up
    // pointers stay usable.
    static const Functions functions = [] {
        // From the system folder only, never the program's.
        HMODULE library =
            LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return Functions{lookUp<HostProviderFromHwnd>(library, "UiaHostProviderFromHwnd"),
                         lookUp<RaiseNotificationEvent>(library, "UiaRaiseNotificationEvent")};
    }();
    return functions;
}

bool raiseNotification(const Functions& functions, HWND window, std::wstring_view text,
                       std::wstring_view activity) {
    if (!functions.hostProviderFromHwnd || !functions.raiseNotificationEvent) {
        return false;
    }
    IUnknown* provider = nullptr;
    // A failed call or a null provider returns here, with nothing acquired to release.
    if (FAILED(functions.hostProviderFromHwnd(window, &provider)) || !provider) {
        return false;
    }
    const Bstr words = toBstr(text);
    const Bstr activityId = toBstr(activity);
    const HRESULT raised = functions.raiseNotificationEvent(
        provider, kNotificationKindOther, kNotificationProcessingImportantAll, words.get(),
        activityId.get());
    // Drops the reference that hostProviderFromHwnd handed over, whether or not the raise
    // succeeded. The two strings are freed when they leave scope.
    provider->Release();
    return SUCCEEDED(raised);
}

}  // namespace vesk::uia
