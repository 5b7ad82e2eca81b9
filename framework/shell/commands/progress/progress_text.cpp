/*
 * Turns what the transfer engine reports (the request, its undo kind and its progress figures)
 * into the words and bar position of a progress row. The exported functions build on a few local
 * helpers: Grouped writes digits with commas, and Plural adds a singular or plural noun on top of
 * that. ItemCount, ByteSize and Duration are reused by the larger texts. Everything is a pure
 * function of its arguments, with no state shared between calls.
 */
#include "commands/progress/progress_text.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

// Puts a comma before every third digit from the right, stopping before the first one: 1234567
// gives "1234,567", then "1,234,567". A number of three digits or fewer stays as it is.
std::wstring Grouped(uint64_t value) {
    std::wstring digits = std::to_wstring(value);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), L",");
    return digits;
}

std::wstring Leaf(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    // A drive's root ("D:\") has no leaf: it is named whole.
    if (slash == std::wstring::npos || slash + 1 == path.size()) return path;
    return path.substr(slash + 1);
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

std::wstring Plural(uint64_t count, const wchar_t* one, const wchar_t* many) {
    return Grouped(count) + L" " + (count == 1 ? one : many);
}

} // namespace

std::wstring ItemCount(uint64_t items) { return Plural(items, L"item", L"items"); }

// 1536 bytes gives 1.5 KB, printed "1.50 KB". Dividing again from 999.5 keeps a rounded "1000"
// from showing: 1048064 bytes is 1023.5 KB, so it becomes 0.9995 MB, printed "1.00 MB". Sizes stop
// at PB.
std::wstring ByteSize(uint64_t bytes) {
    if (bytes < 1024) return Plural(bytes, L"byte", L"bytes");
    const wchar_t* units[] = {L"KB", L"MB", L"GB", L"TB", L"PB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    while (value >= 999.5 && unit < 4) value /= 1024, ++unit;
    wchar_t text[32];
    // The bounds follow the rounding, so three figures are kept: 9.996 would print as "10.00", so
    // it takes one decimal instead and prints "10.0".
    const wchar_t* format = value < 9.995 ? L"%.2f %ls" : value < 99.95 ? L"%.1f %ls" : L"%.0f %ls";
    swprintf(text, 32, format, value, units[unit]);
    return text;
}

// A negative time counts as zero, and under a minute it shows at least "1 second". Longer times
// are rounded to the nearest minute: 89 s gives 1 minute, 90 s gives 2, and 3629 s gives 60
// minutes, which prints as "about 1 hour" with no minute part.
std::wstring Duration(std::chrono::seconds time) {
    const int64_t seconds = std::max<int64_t>(time.count(), 0);
    if (seconds < 60)
        return L"about " + Plural(uint64_t(std::max<int64_t>(seconds, 1)), L"second", L"seconds");
    if (seconds < 3600) {
        const int64_t minutes = (seconds + 30) / 60;
        return L"about " + Plural(uint64_t(minutes), L"minute", L"minutes");
    }
    const int64_t minutes = (seconds + 30) / 60;
    std::wstring text = L"about " + Plural(uint64_t(minutes / 60), L"hour", L"hours");
    if (minutes % 60) text += L" " + Plural(uint64_t(minutes % 60), L"minute", L"minutes");
    return text;
}

// A request with no sources is an undo and is titled by its kind. A single source is named by its
// quoted leaf, and several are counted.
std::wstring OperationTitle(const TransferRequest& request, UndoRecord::Kind undoing) {
    if (request.sources.empty()) return L"Undoing " + UndoName(undoing);
    const std::wstring what = request.sources.size() == 1 ? Quoted(Leaf(request.sources.front()))
                                                          : ItemCount(request.sources.size());
    switch (request.kind) {
    case TransferKind::Copy:
        return L"Copying " + what + L" to " + Quoted(request.target);
    case TransferKind::Move:
        return L"Moving " + what + L" to " + Quoted(request.target);
    case TransferKind::Delete:
        return L"Deleting " + what;
    case TransferKind::Trash:
        return L"Sending " + what + L" to the Trash";
    }
    // This is reached only for a kind none of the cases names, which gets the bare item text.
    return what;
}

// While the engine is still discovering, the totals are running counts, so the text says "so far".
// Bytes are shown only once some are known.
std::wstring ItemsAndBytes(const TransferProgress& progress) {
    if (progress.phase == TransferProgress::Phase::Discovering) {
        std::wstring text = L"Discovering items: " + ItemCount(progress.itemsTotal);
        if (progress.bytesTotal) text += L", " + ByteSize(progress.bytesTotal);
        return text + L" so far";
    }
    std::wstring text = Grouped(progress.itemsDone) + L" of " + ItemCount(progress.itemsTotal);
    if (progress.bytesTotal)
        text += L", " + ByteSize(progress.bytesDone) + L" of " + ByteSize(progress.bytesTotal);
    return text;
}

// "Paused" is shown in any phase. Only the working phase has a speed or a time left.
std::wstring SpeedAndTimeLeft(const TransferProgress& progress) {
    if (progress.paused) return L"Paused";
    if (progress.phase != TransferProgress::Phase::Working) return {};
    std::wstring text;
    if (progress.bytesTotal && progress.Speed() > 0) text = ByteSize(uint64_t(progress.Speed())) + L"/s";
    const std::optional<std::chrono::seconds> left = progress.TimeLeft();
    if (!text.empty()) text += L", ";
    text += left ? Duration(*left) + L" left" : L"working out the time left";
    text[0] = wchar_t(std::towupper(text[0]));
    return text;
}

// "C:\a.txt" leaves the folder "C:", which gets its backslash back: "a.txt in "C:\"".
std::wstring CurrentItem(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash + 1 == path.size()) return path;
    std::wstring folder = path.substr(0, slash);
    if (folder.size() == 2 && folder[1] == L':') folder += L'\\'; // a drive's root keeps its backslash
    return path.substr(slash + 1) + L" in " + Quoted(folder);
}

// 300 of 1200 bytes gives 250. A done figure larger than the total is capped at 1000, and a total
// of zero gives 0.
int ProgressPermille(const TransferProgress& progress) {
    if (progress.phase == TransferProgress::Phase::Finished) return 1000;
    if (progress.phase == TransferProgress::Phase::Discovering) return 0;
    const bool byBytes = progress.bytesTotal > 0;
    const uint64_t done = byBytes ? progress.bytesDone : progress.itemsDone,
                   total = byBytes ? progress.bytesTotal : progress.itemsTotal;
    if (!total) return 0;
    return int(std::min<uint64_t>(done, total) * 1000 / total);
}
