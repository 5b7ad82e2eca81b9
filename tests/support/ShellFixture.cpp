#include "support/ShellFixture.h"

#include "application.h"
#include "error.h"

#include <windows.h>

#include <stdexcept>

namespace shell_fixture {

namespace {

void Check(bool ok, const std::wstring& what) {
    if (!ok) throw std::runtime_error(ToUtf8(what + L": error " + std::to_wstring(GetLastError())));
}

} // namespace

// The system's temp folder rather than the user's: a test of the program compares the whole user
// profile (its Temp folder too) before and after a run, while other tests run beside it.
std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH + 1];
    UINT length = GetWindowsDirectoryW(buffer, MAX_PATH + 1);
    if (!length || length > MAX_PATH) throw std::runtime_error("no Windows folder");
    std::wstring path = std::wstring(buffer) + L"\\Temp";
    CreateDirectoryW(path.c_str(), nullptr);
    // The shell names folders by their long names; a short 8.3 path would never compare equal.
    wchar_t longer[MAX_PATH * 2];
    DWORD got = GetLongPathNameW(path.c_str(), longer, MAX_PATH * 2);
    if (got && got < MAX_PATH * 2) path = longer;
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

TempTree::TempTree() {
    static int made = 0;
    m_root = TempFolder() + L"\\FolvanePanes-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(++made) + L"-" + std::to_wstring(GetTickCount64() % 100000);
    RemoveAll(m_root);
    Check(CreateDirectoryW(m_root.c_str(), nullptr), L"creating " + m_root);
}

TempTree::~TempTree() { RemoveAll(m_root); }

std::wstring TempTree::Path(const std::wstring& relative) const {
    return relative.empty() ? m_root : m_root + L"\\" + relative;
}

void TempTree::AddFolder(const std::wstring& relative, bool hidden) const {
    std::wstring path = Path(relative);
    Check(CreateDirectoryW(path.c_str(), nullptr), L"creating " + path);
    if (hidden) Check(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN), L"hiding " + path);
}

void TempTree::AddFile(const std::wstring& relative, const std::string& contents, bool hidden) const {
    std::wstring path = Path(relative);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL, nullptr);
    Check(file != INVALID_HANDLE_VALUE, L"creating " + path);
    DWORD written = 0;
    BOOL ok = contents.empty() || WriteFile(file, contents.data(), DWORD(contents.size()), &written, nullptr);
    CloseHandle(file);
    Check(ok, L"writing " + path);
}

void TempTree::RemoveAll(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW(path.c_str());
        return;
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") RemoveAll(path + L"\\" + name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

std::wstring LeafOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

AbsolutePidl PidlOf(const std::wstring& path) { return AbsolutePidl::FromParsingName(path); }

std::wstring PathOf(const TShellFolder* folder) { return folder ? folder->PathName() : L"(none)"; }

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    ULONGLONG end = GetTickCount64() + ULONGLONG(timeoutMs);
    for (;;) {
        Application->ProcessMessages();
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

MainWindow::MainWindow(std::unique_ptr<TForm1> form)
    : m_form(form ? std::move(form) : std::make_unique<TForm1>(nullptr)) {
    m_form->LoadFromResource();
    m_form->Show();
    Application->ProcessMessages();
    for (int i = 0; i < m_form->ControlCount(); ++i) {
        TControl* control = m_form->Controls(i);
        if (auto* c = dynamic_cast<TShellComboBox*>(control)) combo = c;
        if (auto* t = dynamic_cast<TShellTreeView*>(control)) tree = t;
        if (auto* l = dynamic_cast<TShellListView*>(control)) list = l;
    }
    if (!combo || !tree || !list) throw std::runtime_error("the main window lacks one of its three panes");
    WaitListed();
}

MainWindow::~MainWindow() {
    m_form.reset();
    Application->ProcessMessages();
}

bool MainWindow::WaitListed(int timeoutMs) const {
    return PumpUntil([this] { return !list->Listing(); }, timeoutMs);
}

void MainWindow::GoTo(const std::wstring& path) const {
    if (!tree->SelectFolder(PidlOf(path))) throw std::runtime_error("the tree has no node for " + ToUtf8(path));
    if (!WaitListed()) throw std::runtime_error("the list did not finish listing " + ToUtf8(path));
}

int MainWindow::RowOf(const std::wstring& name) const {
    for (int i = 0; i < list->ItemCount(); ++i)
        if (list->ItemName(i) == name) return i;
    return -1;
}

TTreeNode* MainWindow::ChildNode(TTreeNode* node, const std::wstring& name) const {
    if (!node) return nullptr;
    tree->ExpandNode(node);
    for (TTreeNode* child : node->Children())
        if (child->Text() == name) return child;
    return nullptr;
}

ExceptionLog::ExceptionLog() : m_previous(Application->OnException) {
    Application->OnException = [this](TObject*, const std::wstring& message) { messages.push_back(message); };
}

ExceptionLog::~ExceptionLog() { Application->OnException = m_previous; }

} // namespace shell_fixture
