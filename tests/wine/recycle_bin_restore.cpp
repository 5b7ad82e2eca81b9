// Wine's Restore of an item of the Trash, in a program of its own: nothing of Folvane's. It sends files
// of a folder of its own to the Trash (the Trash is shared with every Wine prefix: only its own,
// uniquely named items are looked at) and restores them through the Trash's menu, as an undo of a
// delete to the Trash does (framework/shell/commands/transfer/shell_trash.cpp). On Windows the menu's
// Restore is the verb "undelete", which InvokeCommand takes by name, and a restore into a folder that is
// gone makes the folder again. Under Wine 8:
// - the menu names no verb (GetCommandString fails with E_NOTIMPL), and "undelete" by name does nothing
//   and returns S_OK: the undo invokes the item whose text is Restore, by its command's offset;
// - a restore into a folder removed since does nothing and returns S_OK, the item left in the Trash:
//   the undo makes the folder first;
// - a restore onto a place taken asks "replace it?" in a message box of its own, CMIC_MASK_FLAG_NO_UI or
//   not (with no display, the box fails and nothing is restored): the undo restores only onto a free
//   place, so that the engine's thread never waits for a box nobody sees.
// Prints one line for each; exits 1 when any of them is so, 0 when none is. What it leaves in the
// Trash is removed through the menu's Erase, whose question is answered Yes. Run it with a display.
#include <shlobj.h>
#include <shlwapi.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Text(STRRET& value, PCUITEMID_CHILD child) {
    wchar_t text[MAX_PATH * 2] = L"";
    StrRetToBufW(&value, child, text, MAX_PATH * 2);
    return text;
}

bool There(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void MakeFile(const std::wstring& path, const char* contents) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, contents, DWORD(strlen(contents)), &written, nullptr);
    CloseHandle(file);
}

bool SendToTrash(const std::wstring& path) {
    const std::wstring from = path + L'\0';
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    return SHFileOperationW(&operation) == 0 && !There(path);
}

IShellFolder2* g_trash = nullptr;
bool g_boxShown = false;
WPARAM g_answer = IDNO;

// The Trash's item sent from `original`, or null.
PITEMID_CHILD FindItem(const std::wstring& original) {
    IEnumIDList* items = nullptr;
    if (g_trash->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items) != S_OK) return nullptr;
    PITEMID_CHILD found = nullptr;
    for (PITEMID_CHILD child = nullptr; !found && items->Next(1, &child, nullptr) == S_OK;) {
        SHELLDETAILS folder{};
        STRRET name;
        if (SUCCEEDED(g_trash->GetDetailsOf(child, 1, &folder)) &&
            SUCCEEDED(g_trash->GetDisplayNameOf(child, SHGDN_INFOLDER, &name)) &&
            Text(folder.str, child) + L"\\" + Text(name, child) == original)
            found = child;
        else CoTaskMemFree(child);
    }
    items->Release();
    return found;
}

// Invokes the menu's command of that text, or the verb by name when `verb` is given; the HRESULT.
HRESULT Invoke(PITEMID_CHILD child, const wchar_t* text, const char* verb, bool* verbNamed = nullptr) {
    g_answer = wcscmp(text, L"Erase") == 0 ? IDYES : IDNO;
    IContextMenu* menu = nullptr;
    HRESULT hr = g_trash->GetUIObjectOf(nullptr, 1, const_cast<PCUITEMID_CHILD_ARRAY>(&child),
                                        IID_IContextMenu, nullptr, reinterpret_cast<void**>(&menu));
    if (FAILED(hr)) return hr;
    HMENU popup = CreatePopupMenu();
    menu->QueryContextMenu(popup, 0, 1, 0x7FFF, CMF_NORMAL);
    int offset = -1;
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        wchar_t label[128] = L"", plain[128] = L"", named[64] = L"";
        GetMenuStringW(popup, UINT(i), label, 128, MF_BYPOSITION);
        for (wchar_t *from = label, *to = plain; *from; ++from)
            if (*from != L'&') *to++ = *from;
        const UINT id = GetMenuItemID(popup, i);
        if (verbNamed &&
            SUCCEEDED(menu->GetCommandString(id - 1, GCS_VERBW, nullptr, reinterpret_cast<char*>(named), 64)))
            *verbNamed = true;
        if (wcscmp(plain, text) == 0) offset = int(id - 1);
    }
    DestroyMenu(popup);
    CMINVOKECOMMANDINFO invoke{sizeof(invoke)};
    invoke.fMask = CMIC_MASK_FLAG_NO_UI;
    invoke.lpVerb = verb ? verb : MAKEINTRESOURCEA(offset);
    invoke.nShow = SW_SHOWNORMAL;
    hr = verb || offset >= 0 ? menu->InvokeCommand(&invoke) : E_FAIL;
    menu->Release();
    return hr;
}

// Closes whatever box the shell shows, with g_answer.
DWORD WINAPI CloseBoxes(void*) {
    for (;;) {
        Sleep(200);
        HWND box = FindWindowW(L"#32770", nullptr);
        if (!box) continue;
        g_boxShown = true;
        PostMessageW(box, WM_COMMAND, g_answer, 0);
    }
}

} // namespace

int wmain() {
    CoInitialize(nullptr);
    CreateThread(nullptr, 0, CloseBoxes, nullptr, 0, nullptr);
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder =
        std::wstring(temp) + L"recycle_bin_restore-" + std::to_wstring(GetTickCount64());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring byVerb = folder + L"\\by verb.txt", gone = folder + L"\\Gone\\in a folder gone.txt",
                       taken = folder + L"\\taken.txt";
    CreateDirectoryW((folder + L"\\Gone").c_str(), nullptr);
    for (const std::wstring& path : {byVerb, gone, taken}) {
        MakeFile(path, "sent");
        if (!SendToTrash(path)) return 3;
    }
    RemoveDirectoryW((folder + L"\\Gone").c_str());
    MakeFile(taken, "taken since");

    IShellFolder* desktop = nullptr;
    PIDLIST_ABSOLUTE pidl = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)) ||
        FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &pidl)) ||
        FAILED(desktop->BindToObject(pidl, nullptr, IID_PPV_ARGS(&g_trash))))
        return 3;
    int status = 0;

    PITEMID_CHILD item = FindItem(byVerb);
    if (!item) return 3;
    bool verbNamed = false;
    HRESULT hr = Invoke(item, L"Restore", "undelete", &verbNamed);
    const bool back = There(byVerb);
    std::printf("the menu names its verbs: %s; \"undelete\" by name: 0x%08lx, the item back: %s\n",
                verbNamed ? "yes" : "no", static_cast<unsigned long>(hr), back ? "yes" : "no");
    if (!verbNamed || !back) status = 1;
    if (!back) Invoke(item, L"Restore", nullptr);
    CoTaskMemFree(item);

    if (!(item = FindItem(gone))) return 3;
    hr = Invoke(item, L"Restore", nullptr);
    const bool made = There(gone);
    std::printf("Restore into a folder gone: 0x%08lx, the item back: %s\n", static_cast<unsigned long>(hr),
                made ? "yes" : "no");
    if (!made) {
        status = 1;
        Invoke(item, L"Erase", nullptr);
    }
    CoTaskMemFree(item);

    if (!(item = FindItem(taken))) return 3;
    g_boxShown = false;
    hr = Invoke(item, L"Restore", nullptr);
    Sleep(500);
    std::printf("Restore onto a place taken, with CMIC_MASK_FLAG_NO_UI: 0x%08lx, a box shown: %s\n",
                static_cast<unsigned long>(hr), g_boxShown ? "yes" : "no");
    if (g_boxShown) status = 1;
    if (FindItem(taken)) Invoke(item, L"Erase", nullptr);
    CoTaskMemFree(item);

    DeleteFileW(byVerb.c_str());
    DeleteFileW(gone.c_str());
    RemoveDirectoryW((folder + L"\\Gone").c_str());
    DeleteFileW(taken.c_str());
    RemoveDirectoryW(folder.c_str());
    return status;
}
