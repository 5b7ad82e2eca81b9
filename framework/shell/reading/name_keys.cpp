#include "reading/name_keys.h"

#include "core/shell_folder.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

// A key is at most a few bytes per character of a name of at most MAX_PATH - 1 characters.
constexpr int kKeyRoom = 16 * MAX_PATH;

// The name's key in `out` (kKeyRoom bytes); its length, or 0 when it has none.
int TakeKey(const wchar_t* name, uint8_t* out) {
    // The name as Wine's item holds it: in the ANSI code page (with the same look-alikes and "?"), then
    // cut to what lstrcpynA(MAX_PATH) copies out of the item to compare.
    char ansi[4 * MAX_PATH];
    int bytes = WideCharToMultiByte(CP_ACP, 0, name, -1, ansi, int(sizeof(ansi)), nullptr, nullptr);
    if (bytes <= 1) return 0;
    bytes = std::min(bytes - 1, MAX_PATH - 1);
    // And as lstrcmpiA compares it: back from that code page.
    wchar_t wide[MAX_PATH];
    const int chars = MultiByteToWideChar(CP_ACP, 0, ansi, bytes, wide, MAX_PATH);
    if (chars <= 0) return 0;
    return LCMapStringW(GetThreadLocale(), LCMAP_SORTKEY | NORM_IGNORECASE, wide, chars,
                        reinterpret_cast<wchar_t*>(out), kKeyRoom);
}

int Sign(int value) { return (value > 0) - (value < 0); }

} // namespace

std::string NameKeys::KeyOf(const wchar_t* name) {
    uint8_t key[kKeyRoom];
    const int length = TakeKey(name, key);
    return std::string(reinterpret_cast<const char*>(key), size_t(std::max(length, 0)));
}

void NameKeys::Add(const wchar_t* name) {
    uint8_t key[kKeyRoom];
    const int length = m_failed ? 0 : TakeKey(name, key);
    if (length <= 0 || length > 0xffff) {
        m_failed = true;
        m_spans.push_back(0);
        return;
    }
    if (m_usedInLast + size_t(length) > kBlock) {
        m_blocks.push_back(std::make_unique<uint8_t[]>(kBlock));
        m_usedInLast = 0;
    }
    const uint64_t offset = uint64_t(m_blocks.size() - 1) * kBlock + m_usedInLast;
    std::memcpy(m_blocks.back().get() + m_usedInLast, key, size_t(length));
    m_usedInLast += size_t(length);
    m_spans.push_back((offset << 16) | uint64_t(length));
}

const uint8_t* NameKeys::Bytes(uint64_t span) const {
    const uint64_t offset = span >> 16;
    return m_blocks[size_t(offset / kBlock)].get() + offset % kBlock;
}

int NameKeys::Compare(uint32_t a, uint32_t b) const {
    const uint64_t first = m_spans[a], second = m_spans[b];
    const size_t firstLength = size_t(first & 0xffff), secondLength = size_t(second & 0xffff);
    const int bytes = std::memcmp(Bytes(first), Bytes(second), std::min(firstLength, secondLength));
    if (bytes != 0) return bytes;
    return firstLength < secondLength ? -1 : firstLength > secondLength ? 1 : 0;
}

void NameKeys::Clear() {
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_usedInLast = kBlock;
    m_spans.clear();
    m_spans.shrink_to_fit();
    m_failed = false;
}

bool KeysOrderLike(const std::function<int(PCUITEMID_CHILD, PCUITEMID_CHILD)>& compare,
                   const std::function<ChildPidl(const std::wstring&)>& itemNamed) {
    // Names, parted by "|", that two known rules order differently: numbers by value or by digit, case,
    // the hyphen and apostrophe that a word sort passes over, accents and letters that stand for two,
    // characters the ANSI code page lacks (Wine compares those as "?", Windows by their own values).
    static const wchar_t names[] =
        L"a|A|B|a2|a10|a 2|a-b|ab|a_b|a'b|ac|a.b|e|\u00e9|\u00c9|f|ss|st|sr|\u00df|"
        L"ae|af|\u00e6|x?|x??|~x|x|xy|x\u65e5\u672c|x\u4e2d\u6587";
    NameKeys keys;
    std::vector<ChildPidl> items;
    for (const wchar_t* name = names; *name;) {
        const wchar_t* end = std::wcschr(name, L'|');
        const std::wstring one = end ? std::wstring(name, end) : std::wstring(name);
        name = end ? end + 1 : name + one.size();
        ChildPidl item = itemNamed(one);
        if (!item) return false;
        items.push_back(std::move(item));
        keys.Add(one.c_str());
    }
    if (!keys.Usable()) return false;
    for (uint32_t a = 0; a < items.size(); ++a)
        for (uint32_t b = a + 1; b < items.size(); ++b) {
            const int byKeys = Sign(keys.Compare(a, b));
            if (byKeys == 0) continue; // left to the folder
            if (Sign(compare(items[a].get(), items[b].get())) != byKeys) return false;
        }
    return true;
}

bool KeysOrderLikeFolder(IShellFolder* folder,
                         const std::function<ChildPidl(const std::wstring&)>& itemNamed) {
    auto compare = [folder](PCUITEMID_CHILD a, PCUITEMID_CHILD b) { return CompareItems(folder, a, b); };
    CLSID kind{};
    handles::com_ptr<IPersist> persist = handles::com_ptr<IShellFolder>::share(folder).query<IPersist>();
    if (!persist || FAILED(persist->GetClassID(&kind))) return KeysOrderLike(compare, itemNamed);
    struct Known {
        CLSID kind;
        LCID locale;
        bool orders;
    };
    // Asked only on the windows' thread, which does all the listing.
    static std::vector<Known> known;
    const LCID locale = GetThreadLocale();
    for (const Known& k : known)
        if (IsEqualCLSID(k.kind, kind) && k.locale == locale) return k.orders;
    const bool orders = KeysOrderLike(compare, itemNamed);
    known.push_back({kind, locale, orders});
    return orders;
}
