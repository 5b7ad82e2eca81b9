// Wine's CreateSymbolicLinkW, in a program of its own: nothing of Folvane's. Under Wine 8 it answers
// TRUE and makes nothing, for a link to a folder as for one to a file, while the links that Unix makes
// are listed as reparse points (FILE_ATTRIBUTE_REPARSE_POINT, the tag left 0). The search's tests
// (tests/framework/shell/search/SearchTreeFixture.cpp) make their link loop with ln on the Unix side
// when this made nothing. Prints, under Wine 8:
//   folder link: answered 1, made nothing
//   file link: answered 1, made nothing
#include <windows.h>

#include <cstdio>
#include <string>

int wmain() {
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"create_symbolic_link";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring file = folder + L"\\file.txt";
    CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    struct Link {
        const char* what;
        std::wstring link, target;
        DWORD flags;
    };
    const Link links[] = {{"folder link", folder + L"\\up", L"..", SYMBOLIC_LINK_FLAG_DIRECTORY},
                          {"file link", folder + L"\\again.txt", L"file.txt", 0}};
    for (const Link& link : links) {
        const BOOL answered = CreateSymbolicLinkW(link.link.c_str(), link.target.c_str(), link.flags);
        const DWORD attributes = GetFileAttributesW(link.link.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            std::printf("%s: answered %d, made nothing\n", link.what, answered);
        else std::printf("%s: answered %d, attributes %08lx\n", link.what, answered, attributes);
        if (!RemoveDirectoryW(link.link.c_str())) DeleteFileW(link.link.c_str());
    }
    DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
    return 0;
}
