// A small UI Automation client, as a Windows screen reader reads a program: run under Wine 10 by
// tests/windows/wine10 beside the game, in the same Wine prefix.
//   vesk_uia_reader TITLE
// Finds the top-level window titled TITLE, prints it and every element below it, then prints each
// focus change and each window that opens, until its standard input ends. One line each, UTF-8:
//   window|element|focus|opened|opened-element <TAB> control type <TAB> AutomationId <TAB> name
// ("opened-element" lines are the elements of the window just opened), and "ready" once the
// handlers are in place. MinGW-w64 declares none of UI Automation's client interfaces: the few in
// use are declared here, in the order of their methods.
#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <mutex>
#include <string>

// The interfaces are implemented elsewhere (in uiautomationcore.dll), which GCC must not be left to
// doubt: in an anonymous namespace it would take them for this file's own and, finding no
// implementation here, turn the calls into jumps to nowhere.
namespace uia {

// Declared ahead because `IUIAutomationElement`'s own methods name both itself and the array type
// before either body is seen.
struct IUIAutomationElement;
struct IUIAutomationElementArray;
using Condition = IUnknown;

// The class id that `CoCreateInstance` in `main` creates.
constexpr GUID kClsidCUIAutomation = {
    0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
// The interface asked of that class; the pointer lands in `automation`.
constexpr GUID kIidIUIAutomation = {
    0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
// `Handler::QueryInterface` answers this id, and `IID_IUnknown`, with its
// `IUIAutomationEventHandler` base.
constexpr GUID kIidEventHandler = {
    0x146c3c17, 0xf12e, 0x4e22, {0x8c, 0x27, 0xf8, 0x94, 0xb9, 0xb7, 0x9c, 0x69}};
// `Handler::QueryInterface` answers this id with its `IUIAutomationFocusChangedEventHandler` base.
constexpr GUID kIidFocusChangedEventHandler = {
    0xc270f6b5, 0x5c69, 0x4290, {0x97, 0x45, 0x7a, 0x7f, 0x97, 0x16, 0x94, 0x68}};

// Used for the window-opened handler on the desktop root, so that windows opening anywhere below
// it are reported.
constexpr int kTreeScopeSubtree = 7;
// Used by `printDescendants`, which prints the element itself separately through `print`.
constexpr int kTreeScopeDescendants = 4;
constexpr int kControlTypeProperty = 30003;
constexpr int kNameProperty = 30005;
constexpr int kAutomationIdProperty = 30011;
constexpr int kWindowOpenedEvent = 20016;

// Methods up to the last one used; the others only hold their places.
struct IUIAutomationElement : IUnknown {
    // Placeholders take no parameters because they are never called. Their only job is to fill a
    // slot in the vtable. Removing or reordering one would shift `FindAll` and
    // `GetCurrentPropertyValueEx` onto other methods' slots.
    virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY**) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirst(int, Condition*, IUIAutomationElement**) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAll(int scope, Condition* condition,
                                              IUIAutomationElementArray** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue() = 0;
    // The last slot used here, so the declaration stops after it.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(int property, BOOL ignoreDefault,
                                                                VARIANT* value) = 0;
};

// Only the first two methods after `IUnknown` are called, so nothing else is declared.
struct IUIAutomationElementArray : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Length(int* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetElement(int index, IUIAutomationElement** element) = 0;
};

struct IUIAutomationEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE HandleAutomationEvent(IUIAutomationElement* sender,
                                                            int eventId) = 0;
};

struct IUIAutomationFocusChangedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IUIAutomationElement* sender) = 0;
};

// Declared through `RemoveAllEventHandlers`, the last method `main` calls. Every slot before it
// keeps its place, even the ones never called.
struct IUIAutomation : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CompareElements() = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElement(IUIAutomationElement** root) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND window,
                                                        IUIAutomationElement** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPoint() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElement() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElementBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandleBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPointBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElementBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTreeWalker() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewWalker() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewWalker() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewWalker() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCacheRequest() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTrueCondition(Condition** condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFalseCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreatePropertyCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreatePropertyConditionEx() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateAndCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateAndConditionFromArray() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateAndConditionFromNativeArray() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateOrCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateOrConditionFromArray() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateOrConditionFromNativeArray() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateNotCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE
    AddAutomationEventHandler(int eventId, IUIAutomationElement* element, int scope,
                              IUnknown* cacheRequest, IUIAutomationEventHandler* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAutomationEventHandler() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddPropertyChangedEventHandlerNativeArray() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddPropertyChangedEventHandler() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemovePropertyChangedEventHandler() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddStructureChangedEventHandler() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveStructureChangedEventHandler() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddFocusChangedEventHandler(
        IUnknown* cacheRequest, IUIAutomationFocusChangedEventHandler* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFocusChangedEventHandler() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAllEventHandlers() = 0;
};

}  // namespace uia

namespace {

using namespace uia;

// Set once in `main` before any handler is added, and released only after the handlers are
// removed.
IUIAutomation* automation = nullptr;
// A condition every element meets. It must exist before the first `printDescendants`, which `main`
// ensures by creating it before printing anything and before the window-opened handler can fire.
Condition* everything = nullptr;
// Serialises whole lines between the main thread and the UI Automation threads that call the
// handlers.
std::mutex output;

// Makes two passes: the first asks for the byte count, and the second fills a string of exactly
// that size. The explicit `length` means no terminator is converted, and an empty input gives an
// empty string.
std::string utf8(const wchar_t* text, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// A property as text: a string as it is, a number in decimal, anything else empty.
std::string property(IUIAutomationElement* element, int id) {
    VARIANT value;
    // Initialised so that the `VariantClear` below is valid even when the property call fails and
    // leaves `value` untouched.
    VariantInit(&value);
    std::string text;
    if (SUCCEEDED(element->GetCurrentPropertyValueEx(id, FALSE, &value))) {
        if (value.vt == VT_BSTR && value.bstrVal) {
            // The length comes from the `BSTR` itself rather than from a terminator, so the whole
            // string is converted.
            text = utf8(value.bstrVal, static_cast<int>(SysStringLen(value.bstrVal)));
        } else if (value.vt == VT_I4) {
            text = std::to_string(value.lVal);
        }
    }
    // Frees the `BSTR` the call may have handed over, on every path.
    VariantClear(&value);
    return text;
}

void print(const char* what, IUIAutomationElement* element) {
    // The line is built before the lock is taken, so the three property queries run unlocked. Only
    // the write is serialised, and lines from different threads never mix. An example line is
    // "focus", a tab, the control type number, a tab, the AutomationId, a tab, the name, and a
    // newline.
    const std::string line = std::string(what) + "\t" + property(element, kControlTypeProperty) +
                             "\t" + property(element, kAutomationIdProperty) + "\t" +
                             property(element, kNameProperty) + "\n";
    const std::lock_guard<std::mutex> lock(output);
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Flushed at once, so a reader on a pipe sees each line as it happens.
    std::fflush(stdout);
}

void printDescendants(const char* what, IUIAutomationElement* element) {
    IUIAutomationElementArray* found = nullptr;
    const HRESULT result = element->FindAll(kTreeScopeDescendants, everything, &found);
    // A failed search is reported on stderr, and the caller goes on as if there were nothing
    // below.
    if (FAILED(result) || !found) {
        std::fprintf(stderr, "vesk_uia_reader: FindAll failed (0x%08lx)\n",
                     static_cast<unsigned long>(result));
        return;
    }
    int length = 0;
    // The result is not checked. If the call fails, `length` stays 0 and the loop does nothing.
    found->get_Length(&length);
    for (int i = 0; i < length; ++i) {
        IUIAutomationElement* descendant = nullptr;
        if (SUCCEEDED(found->GetElement(i, &descendant)) && descendant) {
            print(what, descendant);
            // Each element handed out by `GetElement` is released as soon as it is printed.
            descendant->Release();
        }
    }
    found->Release();
}

// Both handlers in one object; it lives as long as the program.
struct Handler : IUIAutomationEventHandler, IUIAutomationFocusChangedEventHandler {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        // `IUnknown` resolves to the same base as the event handler, so both ids give one identity
        // pointer.
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, kIidEventHandler)) {
            *object = static_cast<IUIAutomationEventHandler*>(this);
        } else if (IsEqualGUID(iid, kIidFocusChangedEventHandler)) {
            *object = static_cast<IUIAutomationFocusChangedEventHandler*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    // The counts are fixed because the object is a function-level static that lives until the
    // program exits and is never deleted.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE HandleAutomationEvent(IUIAutomationElement* sender,
                                                    int eventId) override {
        // Only window-opened events are printed, followed by the new window's elements as
        // "opened-element" lines.
        if (eventId == kWindowOpenedEvent) {
            print("opened", sender);
            printDescendants("opened-element", sender);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IUIAutomationElement* sender) override {
        print("focus", sender);
        return S_OK;
    }
};

// Returns 1 so that `main` can end with `return fail(...)`.
int fail(const char* what, HRESULT result) {
    std::fprintf(stderr, "vesk_uia_reader: %s failed (0x%08lx)\n", what,
                 static_cast<unsigned long>(result));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count ends with status 2, while failures later on end with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: vesk_uia_reader TITLE\n");
        return 2;
    }
    // Passing -1 makes the count include the terminator, so `title` holds one extra `L'\0'`.
    // `c_str()` still ends at the first one.
    const int length = MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, nullptr, 0);
    std::wstring title(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, title.data(), length);
    HWND window = nullptr;
    // Retries up to 600 times, 100 ms apart, giving the game about 60 s to show its window.
    for (int tries = 0; !window && tries < 600; ++tries) {
        window = FindWindowW(nullptr, title.c_str());
        if (!window) {
            Sleep(100);
        }
    }
    if (!window) {
        return fail("finding the window", E_FAIL);
    }
    // A multithreaded apartment lets events arrive on UI Automation's threads without this thread
    // running a message loop, which is necessary because it only blocks in `ReadFile`.
    HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(result)) {
        return fail("CoInitializeEx", result);
    }
    result = CoCreateInstance(kClsidCUIAutomation, nullptr, CLSCTX_INPROC_SERVER, kIidIUIAutomation,
                              reinterpret_cast<void**>(&automation));
    if (FAILED(result)) {
        return fail("CoCreateInstance(CUIAutomation)", result);
    }
    IUIAutomationElement* game = nullptr;
    IUIAutomationElement* desktop = nullptr;
    if (FAILED(result = automation->ElementFromHandle(window, &game))) {
        return fail("ElementFromHandle", result);
    }
    // Created before the first `printDescendants` call, which needs it.
    if (FAILED(result = automation->CreateTrueCondition(&everything))) {
        return fail("CreateTrueCondition", result);
    }
    print("window", game);
    printDescendants("element", game);

    // Static so that it outlives its registration until `RemoveAllEventHandlers`.
    static Handler handler;
    if (FAILED(result = automation->AddFocusChangedEventHandler(nullptr, &handler))) {
        return fail("AddFocusChangedEventHandler", result);
    }
    // If `GetRootElement` fails, the program returns before `desktop` is ever released.
    if (FAILED(result = automation->GetRootElement(&desktop)) ||
        FAILED(result = automation->AddAutomationEventHandler(
                   kWindowOpenedEvent, desktop, kTreeScopeSubtree, nullptr, &handler))) {
        return fail("AddAutomationEventHandler(window opened)", result);
    }
    {
        const std::lock_guard<std::mutex> lock(output);
        // Printed only after both handlers are in place, so a caller that waits for "ready" before
        // acting misses no event.
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    }
    // Events arrive on UI Automation's own threads until the caller closes standard input.
    char buffer[64];
    DWORD read = 0;
    // Whatever is read is thrown away. The loop ends on end of input or on a read error.
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) &&
           read > 0) {
    }
    // Handlers are removed first so that no callback can run on `everything` or the elements after
    // they are released.
    automation->RemoveAllEventHandlers();
    desktop->Release();
    game->Release();
    everything->Release();
    automation->Release();
    CoUninitialize();
    return 0;
}
