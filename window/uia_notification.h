// Windows only: each announcement also reaches UI Automation as a notification event, which
// Windows' screen readers (Narrator, NVDA, JAWS) speak. Qt 6.4 raises no event when the announcer
// is shown on Windows, so without this a Windows reader hears nothing of a turn.
//
// UiaRaiseNotificationEvent came with Windows 10 1709, and some uiautomationcore.dll lack it
// (Wine 8): it is looked up at run time, and where it is missing nothing is raised and nothing is
// reported; the game plays on as before.
#pragma once

#include <windows.h>

#include <string_view>

namespace vesk::uia {

// The two functions of uiautomationcore.dll in use. MinGW-w64 declares only the first and ships
// no import library; the provider, an IRawElementProviderSimple, is handed on as the IUnknown it
// is.
using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND window, IUnknown** provider);
using RaiseNotificationEvent = HRESULT(WINAPI*)(IUnknown* provider, int kind, int processing,
                                                BSTR text, BSTR activityId);

struct Functions {
    HostProviderFromHwnd hostProviderFromHwnd = nullptr;
    RaiseNotificationEvent raiseNotificationEvent = nullptr;
};

// What the notifications are raised as: "other", as an announcement is neither an item added or
// removed nor the end of a command, and "important, all": read at once, every one in turn. Each
// announcement tells what one event changed and is not said again by the next (a pair's word
// and count are said with the turn, its removal names only the cards), so none may be dropped.
constexpr int kNotificationKindOther = 4;
constexpr int kNotificationProcessingImportantAll = 0;

// The functions of the system's uiautomationcore.dll, looked up once; either is null where this
// Windows lacks it.
const Functions& systemFunctions();

// Raises `text` as a notification of `window`'s element (the host provider of the top-level
// window, whose element is the one a reader knows as the game), under `activity`. True when it
// was raised; false when a function is missing or UI Automation refused it.
bool raiseNotification(const Functions& functions, HWND window, std::wstring_view text,
                       std::wstring_view activity);

}  // namespace vesk::uia
