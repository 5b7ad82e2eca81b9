// Folvane: a small shell browser. The entry sets up the application, creates the main window from its
// form resource and runs the message loop until that window is closed.
#include "application.h"
#include "Unit1.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    try {
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        Application->CreateForm(Form1);
        Application->Run();
    } catch (...) {
        Application->ShowException(CurrentExceptionMessage());
        return 1;
    }
    return 0;
}
