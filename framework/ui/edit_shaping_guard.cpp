#include "edit_shaping_guard.h"

#include "under_wine.h"

#include <windows.h>

#include <usp10.h>

#include <cstring>
#include <vector>

namespace edit_shaping_guard {
namespace {

constexpr wchar_t kDottedCircle = 0x25CC;
constexpr wchar_t kEllipsis = 0x2026;

using ScriptStringAnalyseFunction = HRESULT(WINAPI*)(HDC, const void*, int, int, int, DWORD, int,
                                                     SCRIPT_CONTROL*, SCRIPT_STATE*, const int*,
                                                     SCRIPT_TABDEF*, const BYTE*, SCRIPT_STRING_ANALYSIS*);
ScriptStringAnalyseFunction g_shape = nullptr;

std::vector<WORD> CharacterTypes(std::wstring_view text) {
    std::vector<WORD> types(text.size());
    if (!text.empty() && !GetStringTypeW(CT_CTYPE3, text.data(), int(text.size()), types.data()))
        types.assign(text.size(), 0);
    return types;
}

bool IsMark(WORD type) { return (type & C3_NONSPACING) != 0; }

// Replaces the marks that begin a left-to-right run as the shaping will itemize the text; false when
// there were none. The runs are the ones ScriptStringAnalyse makes of the same control and state.
bool ReplaceLeadingMarks(std::wstring& text, const SCRIPT_CONTROL& control, const SCRIPT_STATE& state) {
    std::vector<SCRIPT_ITEM> items(text.size() + 1);
    int count = 0;
    if (FAILED(ScriptItemize(text.data(), int(text.size()), int(items.size()), &control, &state, items.data(),
                             &count)))
        return false;
    const std::vector<WORD> types = CharacterTypes(text);
    bool replaced = false;
    for (int i = 0; i < count; ++i) {
        if (items[i].a.fRTL) continue; // shaped from the end: the look back stays inside the run
        for (int at = items[i].iCharPos; at < items[i + 1].iCharPos && IsMark(types[at]); ++at) {
            text[at] = kDottedCircle;
            replaced = true;
        }
    }
    return replaced;
}

std::wstring TextToShapeWith(std::wstring_view original, const SCRIPT_CONTROL& control,
                             const SCRIPT_STATE& state) {
    std::wstring text(original);
    const std::vector<WORD> types = CharacterTypes(text);
    bool anyMark = false;
    for (WORD type : types) anyMark = anyMark || IsMark(type);
    if (!anyMark) return text;
    // A replaced mark becomes a neutral sign, which may put the marks after it at the start of a run
    // of their own: itemized again until no run begins with one. Each round replaces at least one mark.
    for (int round = 0; round < 16 && ReplaceLeadingMarks(text, control, state); ++round) {}
    return text;
}

// A long text of many scripts, full of marks, costs its shaping a second and more (32,767 units: 1 to
// 2.3 s, each time the edit's text changes), and no line shows more than a few hundred of its units:
// the middle of a long one is shaped as a run of ellipses, one a unit, so that the edit's positions
// stay those of its own text. Its ends, where the caret mostly is, are shaped as they are.
std::wstring ShapedPart(std::wstring_view text) {
    std::wstring shaped(text);
    if (shaped.size() <= kShapedWhole) return shaped;
    const size_t end = shaped.size() - kShapedWhole / 2;
    for (size_t at = kShapedWhole / 2; at < end; ++at) shaped[at] = kEllipsis;
    return shaped;
}

HRESULT WINAPI GuardedScriptStringAnalyse(HDC dc, const void* string, int length, int glyphs, int charset,
                                          DWORD flags, int width, SCRIPT_CONTROL* control,
                                          SCRIPT_STATE* state, const int* dx, SCRIPT_TABDEF* tabs,
                                          const BYTE* classes, SCRIPT_STRING_ANALYSIS* analysis) {
    // A text in a code page (charset not -1), and a password, which is shaped as its mask character,
    // go as they are.
    if (string && length > 0 && charset == -1 && !(flags & SSA_PASSWORD)) {
        try {
            const SCRIPT_CONTROL noControl{};
            const SCRIPT_STATE noState{};
            std::wstring text = TextToShapeWith(
                ShapedPart(std::wstring_view(static_cast<const wchar_t*>(string), size_t(length))),
                control ? *control : noControl, state ? *state : noState);
            // The analysis keeps nothing of the string: the copy may go when the call returns.
            return g_shape(dc, text.data(), length, glyphs, charset, flags, width, control, state, dx, tabs,
                           classes, analysis);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    return g_shape(dc, string, length, glyphs, charset, flags, width, control, state, dx, tabs, classes,
                   analysis);
}

// Points the module's imports of `function` at `replacement`; the first address replaced is kept in
// `original`. True when the module imports it.
bool RedirectImport(HMODULE module, const char* function, void* replacement, void*& original) {
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return false;
    bool redirected = false;
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name; ++library) {
        if (!library->OriginalFirstThunk) continue; // no names to find it by
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            void* current = reinterpret_cast<void*>(slots->u1.Function);
            if (current == replacement) return true;
            DWORD protection = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &protection))
                return false;
            if (!original) original = current;
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), protection, &protection);
            redirected = true;
        }
    }
    return redirected;
}

} // namespace

std::wstring TextToShape(std::wstring_view text) {
    return TextToShapeWith(ShapedPart(text), SCRIPT_CONTROL{}, SCRIPT_STATE{});
}

bool Install() {
    static const bool installed = [] {
        if (!RunningUnderWine()) return false;
        void* original = nullptr;
        bool any = false;
        // The edit classes: the common controls' (the location box's, the panes' rename boxes) and
        // user32's (the shell's dialogs).
        for (const wchar_t* name : {L"comctl32.dll", L"user32.dll"}) {
            HMODULE module = GetModuleHandleW(name);
            if (module)
                any = RedirectImport(module, "ScriptStringAnalyse",
                                     reinterpret_cast<void*>(&GuardedScriptStringAnalyse), original) ||
                      any;
            if (original && !g_shape) g_shape = reinterpret_cast<ScriptStringAnalyseFunction>(original);
        }
        return any && g_shape;
    }();
    return installed;
}

} // namespace edit_shaping_guard
