// The search as the window runs it, on the trees search_bench walks (search200000, search1000000 under
// the data folder): a list and the search bar on a form, Enter in the bar's field, and this thread
// taking messages one at a time as the program's own loop does, until every match is a row of the list,
// while another thread asks the window for an answer every 5 ms (answer_probe.h). Beside the bare walk
// of the same tree in the same run:
//   search_window_walk_ms_<N>          the bare walk (FindFirstFileExW with large fetches)
//   search_window_ms_<N>, search_window_ratio_<N>   from Enter until every match is a row; over the walk
//   search_window_first_row_ms_<N>     until the first match is a row
//   search_window_max_answer_ms_<N>    the longest the window took to answer meanwhile
//   search_window_found_<N>, search_window_kept_mb_<N>   the results; what the run keeps of the tree
//       for the next search (within its budget of 64 MB, not the results' cost)
//   search_window_bytes_per_result_<N> what the process grew by, per result shown, less what was kept
//   search_window_esc_ms_<N>, search_window_esc_max_answer_ms_<N>   Esc in the list while a search of
//       the tree from the disk (F5) runs: until the folder's rows are back; the longest answer around it
// FOLVANE_SEARCH_SIZES picks the trees (200000 1000000 by default), FOLVANE_SEARCH_TEXT the text ("42").
#include "answer_probe.h"
#include "bare_walk.h"
#include "application.h"
#include "core/file_system_path.h"
#include "form.h"
#include "list/shell_list_view.h"
#include "location/search_bar.h"
#include "search/kept_names.h"
#include "reading/sliced_sort.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

double NowMs() { return SliceClockMs(); }

size_t CommittedBytes() {
    PROCESS_MEMORY_COUNTERS counters{sizeof(counters)};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage;
}

// What waits, through the application's loop (the keys through the controls' shortcuts), then a wait
// for more.
void PumpOne() {
    Application->ProcessMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
}

void Wait(TShellListView* list) {
    while (list->Listing()) PumpOne();
}

bool SearchEnded(TSearchBar* bar) {
    return bar->CurrentSearch() && bar->CurrentSearch()->Finished() &&
           bar->Status().find(L"Searching") == std::wstring::npos;
}

void Measure(TShellListView* list, TSearchBar* bar, const std::wstring& root, const std::wstring& text,
             const std::string& name) {
    BareWalk(root); // the disk's cache the same for both
    double start = NowMs();
    BareWalk(root);
    const double walk = NowMs() - start;

    list->ShowFolder(AbsolutePidl::FromParsingName(root));
    Wait(list);
    bar->Open();
    SetWindowTextW(bar->Field().Handle(), text.c_str());
    KeptNames::ForTheRun().Clear();
    const size_t before = CommittedBytes(), keptBefore = KeptNames::ForTheRun().BytesHeld();
    double firstRow = -1, all = 0, maxAnswer = 0;
    {
        AnswerProbe probe(list->Handle(), 5000);
        while (!probe.Ready()) PumpOne();
        start = NowMs();
        PostMessageW(bar->Field().Handle(), WM_KEYDOWN, VK_RETURN, 0);
        while (!SearchEnded(bar)) {
            PumpOne();
            if (firstRow < 0 && list->ItemCount() > 0) firstRow = NowMs() - start;
        }
        all = NowMs() - start;
        UpdateWindow(list->Handle());
        Sleep(20);
        maxAnswer = probe.MaxMs();
    }
    const size_t found = bar->CurrentSearch()->Found();
    const size_t kept = KeptNames::ForTheRun().BytesHeld() - keptBefore;
    const size_t after = CommittedBytes() - std::min(CommittedBytes(), kept);
    if (size_t(list->ItemCount()) != found)
        std::printf("# warning: the list holds %d rows, the search found %zu\n", list->ItemCount(), found);
    std::printf("search_window_walk_ms_%s=%.0f\n", name.c_str(), walk);
    std::printf("search_window_ms_%s=%.0f\n", name.c_str(), all);
    std::printf("search_window_ratio_%s=%.2f\n", name.c_str(), all / walk);
    std::printf("search_window_first_row_ms_%s=%.1f\n", name.c_str(), firstRow);
    std::printf("search_window_max_answer_ms_%s=%.0f\n", name.c_str(), maxAnswer);
    std::printf("search_window_found_%s=%zu\n", name.c_str(), found);
    std::printf("search_window_kept_mb_%s=%.1f\n", name.c_str(), double(kept) / (1024.0 * 1024.0));
    std::printf("search_window_bytes_per_result_%s=%.0f\n", name.c_str(),
                found ? double(after > before ? after - before : 0) / double(found) : 0.0);
    std::fflush(stdout);

    // F5 from the disk, then Esc in the list a third of a walk into it.
    double esc = 0, escAnswer = 0;
    {
        AnswerProbe probe(list->Handle(), 5000);
        while (!probe.Ready()) PumpOne();
        ::SetFocus(list->Handle());
        PostMessageW(list->Handle(), WM_KEYDOWN, VK_F5, 0);
        const double f5 = NowMs();
        while (NowMs() - f5 < walk / 3) PumpOne();
        start = NowMs();
        PostMessageW(list->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
        while (list->ShowingResults()) PumpOne();
        UpdateWindow(list->Handle());
        esc = NowMs() - start;
        Sleep(20);
        escAnswer = probe.MaxMs();
    }
    std::printf("search_window_esc_ms_%s=%.1f\n", name.c_str(), esc);
    std::printf("search_window_esc_max_answer_ms_%s=%.0f\n", name.c_str(), escAnswer);
    std::fflush(stdout);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: search_window_bench DATA_FOLDER\n");
        return 2;
    }
    Application->Initialize();
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetClientWidth(900);
    form->SetClientHeight(600);
    auto* list = new TShellListView(form.get());
    auto* bar = new TSearchBar(form.get());
    list->SetParent(form.get());
    bar->SetParent(form.get());
    list->SetAlign(alClient);
    bar->SetAlign(alTop);
    list->SetViewStyle(vsList);
    bar->SetShellListView(list);
    form->Show();
    Application->ProcessMessages();

    const std::wstring data = argv[1];
    const char* sizes = std::getenv("FOLVANE_SEARCH_SIZES");
    const char* textSet = std::getenv("FOLVANE_SEARCH_TEXT");
    const std::string text8 = textSet ? textSet : "42";
    std::istringstream words(sizes ? sizes : "200000 1000000");
    for (std::string size; words >> size;) {
        const std::wstring root = JoinPath(data, L"search" + std::wstring(size.begin(), size.end()));
        if (GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::fprintf(stderr, "no tree at %ls\n", root.c_str());
            continue;
        }
        Measure(list, bar, root, std::wstring(text8.begin(), text8.end()), size);
    }
    return 0;
}
