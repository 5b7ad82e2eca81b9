// Folvane: a small shell browser. The entry sets up the application, creates the main window from its
// form resource, sends it to the folder the command line names, if any, and runs the message loop until
// that window is closed.
#include "application.h"
#include "Unit1.h"

#include <shellapi.h>

#include <string>

namespace {
// The text after the program's name: a folder to start in. A path with spaces may come unquoted, as it
// does to Explorer, and is taken whole.
std::wstring StartLocation() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return {};
    std::wstring text;
    for (int i = 1; i < count; ++i) text += (i > 1 ? L" " : L"") + std::wstring(arguments[i]);
    LocalFree(arguments);
    return text;
}
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    try {
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        Application->CreateForm(Form1);
        Form1->ShowStartFolder(StartLocation());
        Application->Run();
    } catch (...) {
        Application->ShowException(CurrentExceptionMessage());
        return 1;
    }
    return 0;
}
