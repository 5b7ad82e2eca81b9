// Reads the built Folvane.exe's resources back through the same Win32 calls the loader and Explorer
// use. A manifest that lost an entry, a version block filed under the wrong language or an icon group
// that disagrees with its images all build without complaint; they only show up as a blurry window,
// an empty Details tab or a missing icon, so they are caught here instead.

// The RT_* type names follow UNICODE, and everything here goes through the wide API.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                  nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}

// FOLVANE_EXE is given the way a shell writes it (Z:/work/...); the loader's documentation asks for
// backslashes, so they are put back.
std::wstring exe_path() {
    wchar_t buffer[MAX_PATH * 4];
    DWORD n = ::GetEnvironmentVariableW(L"FOLVANE_EXE", buffer, static_cast<DWORD>(std::size(buffer)));
    if (n == 0 || n >= std::size(buffer)) return {};
    std::wstring path(buffer, n);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

struct Blob {
    const unsigned char* data = nullptr;
    DWORD size = 0;
    explicit operator bool() const { return data != nullptr; }
};

Blob find_resource(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC info = ::FindResourceW(module, name, type);
    if (!info) return {};
    HGLOBAL loaded = ::LoadResource(module, info);
    if (!loaded) return {};
    return {static_cast<const unsigned char*>(::LockResource(loaded)), ::SizeofResource(module, info)};
}

class ExecutableResources : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = exe_path();
        ASSERT_FALSE(path_.empty()) << "FOLVANE_EXE is not set: point it at the built executable, "
                                       "e.g. FOLVANE_EXE=Z:/work/main/build/Folvane.exe";
        // As data only: nothing of the program runs, and its imports need not resolve.
        module_ = ::LoadLibraryExW(path_.c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << "cannot open " << utf8(path_) << " for its resources (error "
                                    << ::GetLastError() << ")";
    }
    void TearDown() override {
        if (module_) ::FreeLibrary(module_);
    }

    std::wstring path_;
    HMODULE module_ = nullptr;
};

// --- manifest -------------------------------------------------------------------------------------

// Every start tag of the element `name`, e.g. `<supportedOS Id="{...}"/>`, with the text that follows
// it up to the next tag.
struct Element {
    std::string tag;
    std::string text;
};

std::vector<Element> elements(const std::string& xml, const std::string& name) {
    std::vector<Element> found;
    const std::regex start("<" + name + R"((?=[\s/>])[^>]*>)");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), start); it != std::sregex_iterator(); ++it) {
        size_t after = static_cast<size_t>(it->position() + it->length());
        size_t next = xml.find('<', after);
        found.push_back({it->str(), xml.substr(after, next == std::string::npos ? 0 : next - after)});
    }
    return found;
}

std::optional<std::string> attribute(const std::string& tag, const std::string& key) {
    std::smatch m;
    if (std::regex_search(tag, m, std::regex(R"(\s)" + key + R"(\s*=\s*(["'])(.*?)\1)"))) return m[2].str();
    return std::nullopt;
}

std::string trimmed(const std::string& s) {
    const char* space = " \t\r\n";
    size_t b = s.find_first_not_of(space);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(space) - b + 1);
}

TEST_F(ExecutableResources, ManifestAsksForPerMonitorDpiCommonControlsSixAndKnownWindows) {
    Blob manifest = find_resource(module_, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_TRUE(manifest) << "no RT_MANIFEST resource 1, so Windows would run the program unaware of DPI "
                             "and with the old common controls";
    const std::string xml(reinterpret_cast<const char*>(manifest.data), manifest.size);

    struct Case {
        const char* element;
        const char* text; // nullptr: the element's text does not matter
        std::vector<std::pair<const char*, const char*>> attributes;
    };
    const Case cases[] = {
        {"dpiAware", "true/pm", {}},
        {"dpiAwareness", "PerMonitorV2", {}},
        {"assemblyIdentity",
         nullptr,
         {{"name", "Microsoft.Windows.Common-Controls"},
          {"version", "6.0.0.0"},
          {"publicKeyToken", "6595b64144ccf1df"}}},
        {"requestedExecutionLevel", nullptr, {{"level", "asInvoker"}, {"uiAccess", "false"}}},
        {"supportedOS", nullptr, {{"Id", "{e2011457-1546-43c5-a5fe-008deee3d3f0}"}}}, // Vista
        {"supportedOS", nullptr, {{"Id", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"}}}, // 7
        {"supportedOS", nullptr, {{"Id", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"}}}, // 8
        {"supportedOS", nullptr, {{"Id", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"}}}, // 8.1
        {"supportedOS", nullptr, {{"Id", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}}}, // 10 and 11
    };
    for (const Case& c : cases) {
        bool matched = false;
        for (const Element& e : elements(xml, c.element)) {
            bool all = !c.text || trimmed(e.text) == c.text;
            for (const auto& [key, value] : c.attributes) all = all && attribute(e.tag, key) == value;
            matched = matched || all;
        }
        std::string want = std::string("<") + c.element;
        for (const auto& [key, value] : c.attributes) want += std::string(" ") + key + "=\"" + value + "\"";
        want += c.text ? std::string(">") + c.text : std::string("/>");
        EXPECT_TRUE(matched) << "the manifest has no " << want;
    }
}

// The loader is far stricter than a text search: a malformed manifest stops the program from starting
// at all ("side-by-side configuration is incorrect").
TEST_F(ExecutableResources, ManifestIsAcceptedByTheActivationContextLoader) {
    ACTCTXW context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = path_.c_str();
    context.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE handle = ::CreateActCtxW(&context);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE)
        << "CreateActCtx rejected the manifest (error " << ::GetLastError() << ")";
    ::ReleaseActCtx(handle);
}

// --- version record -------------------------------------------------------------------------------

TEST_F(ExecutableResources, VersionRecordNamesFolvaneOneZeroUnderItsOnlyTranslation) {
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path_.c_str(), &ignored);
    ASSERT_NE(size, 0u) << "no version record (error " << ::GetLastError() << ")";
    std::vector<unsigned char> record(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path_.c_str(), 0, size, record.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\", &value, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    const DWORD one_zero = MAKELONG(0, 1); // 1.0 in the high word pair, 0.0 in the low
    EXPECT_EQ(fixed.dwFileVersionMS, one_zero);
    EXPECT_EQ(fixed.dwFileVersionLS, 0u);
    EXPECT_EQ(fixed.dwProductVersionMS, one_zero);
    EXPECT_EQ(fixed.dwProductVersionLS, 0u);
    EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));

    struct Translation {
        WORD language;
        WORD code_page;
    };
    ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation", &value, &length))
        << "no VarFileInfo\\Translation";
    ASSERT_EQ(length, sizeof(Translation)) << "expected exactly one translation";
    const Translation translation = *static_cast<const Translation*>(value);
    EXPECT_EQ(translation.language, 0x0409);
    EXPECT_EQ(translation.code_page, 1252);

    // Explorer looks the strings up under the advertised translation, so they are looked up the same way
    // here: a string table filed under any other key is as good as absent.
    wchar_t block[32];
    std::swprintf(block, std::size(block), L"\\StringFileInfo\\%04X%04X\\", translation.language,
                  translation.code_page);
    auto string_value = [&](const wchar_t* key) -> std::optional<std::wstring> {
        void* text = nullptr;
        UINT chars = 0;
        if (!::VerQueryValueW(record.data(), (std::wstring(block) + key).c_str(), &text, &chars) || !text)
            return std::nullopt;
        return std::wstring(static_cast<const wchar_t*>(text));
    };

    const std::pair<const wchar_t*, const wchar_t*> exact[] = {
        {L"FileVersion", L"1.0.0.0"},
        {L"ProductVersion", L"1.0.0.0"},
        {L"FileDescription", L"Folvane"},
        {L"ProductName", L"Folvane"},
    };
    for (const auto& [key, want] : exact) {
        std::optional<std::wstring> got = string_value(key);
        ASSERT_TRUE(got) << utf8(key) << " is missing from " << utf8(block);
        EXPECT_EQ(*got, want) << utf8(key);
    }
    std::optional<std::wstring> program_id = string_value(L"ProgramID");
    ASSERT_TRUE(program_id) << "ProgramID is missing from " << utf8(block);
    EXPECT_TRUE(program_id->size() > 8 && program_id->ends_with(L".Folvane")) << utf8(*program_id);
}

// --- icon -----------------------------------------------------------------------------------------

#pragma pack(push, 2)
struct GroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
struct GroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bit_count;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)
static_assert(sizeof(GroupHeader) == 6 && sizeof(GroupEntry) == 14);

// Width, height and bit depth as the image itself states them, whether it is a DIB or a PNG.
struct ImageShape {
    int width = 0;
    int height = 0;
    int bits = 0;
};

std::optional<ImageShape> image_shape(const Blob& image) {
    static const unsigned char png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto be32 = [&](size_t at) {
        const unsigned char* p = image.data + at;
        return static_cast<int>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
    };
    if (image.size >= 33 && std::memcmp(image.data, png_signature, sizeof png_signature) == 0) {
        // IHDR: width, height, bit depth per channel, colour type (6 = RGBA).
        if (std::memcmp(image.data + 12, "IHDR", 4) != 0) return std::nullopt;
        int depth = image.data[24], colour_type = image.data[25];
        return ImageShape{be32(16), be32(20), colour_type == 6 ? depth * 4 : -colour_type};
    }
    if (image.size < sizeof(BITMAPINFOHEADER)) return std::nullopt;
    BITMAPINFOHEADER header;
    std::memcpy(&header, image.data, sizeof header);
    if (header.biSize < sizeof header) return std::nullopt;
    // An icon DIB stacks the AND mask under the colour image, so its stated height is doubled.
    return ImageShape{header.biWidth, header.biHeight / 2, header.biBitCount};
}

TEST_F(ExecutableResources, MainIconGroupListsElevenImagesThatMatchTheirResources) {
    Blob group = find_resource(module_, L"MAINICON", RT_GROUP_ICON);
    ASSERT_TRUE(group) << "no RT_GROUP_ICON named MAINICON";
    ASSERT_GE(group.size, sizeof(GroupHeader));
    GroupHeader header;
    std::memcpy(&header, group.data, sizeof header);
    EXPECT_EQ(header.reserved, 0);
    EXPECT_EQ(header.type, 1) << "1 marks an icon, 2 a cursor";

    struct Want {
        int size;
        int bits;
    };
    const Want wanted[] = {{64, 8},  {48, 8},  {32, 8},  {24, 8},  {16, 8}, {256, 32},
                           {64, 32}, {48, 32}, {32, 32}, {24, 32}, {16, 32}};
    ASSERT_EQ(header.count, std::size(wanted));
    ASSERT_GE(group.size, sizeof header + header.count * sizeof(GroupEntry));

    for (size_t i = 0; i < std::size(wanted); ++i) {
        const Want& want = wanted[i];
        SCOPED_TRACE(::testing::Message()
                     << "entry " << i << ": " << want.size << " px, " << want.bits << " bpp");
        GroupEntry entry;
        std::memcpy(&entry, group.data + sizeof header + i * sizeof entry, sizeof entry);
        const int stated = want.size == 256 ? 0 : want.size; // 256 does not fit a BYTE and is written as 0
        EXPECT_EQ(int{entry.width}, stated);
        EXPECT_EQ(int{entry.height}, stated);
        EXPECT_EQ(entry.bit_count, want.bits);
        EXPECT_EQ(entry.planes, 1);

        Blob image = find_resource(module_, MAKEINTRESOURCEW(entry.id), RT_ICON);
        ASSERT_TRUE(image) << "RT_ICON " << entry.id << " is missing";
        EXPECT_EQ(image.size, entry.bytes) << "RT_ICON " << entry.id << " is not the size its group says";

        std::optional<ImageShape> shape = image_shape(image);
        ASSERT_TRUE(shape) << "RT_ICON " << entry.id << " is neither a PNG nor a DIB";
        EXPECT_EQ(shape->width, want.size);
        EXPECT_EQ(shape->height, want.size);
        EXPECT_EQ(shape->bits, want.bits);

        // Finally let user32 decode it, which is what the shell does before drawing.
        HICON icon = ::CreateIconFromResourceEx(const_cast<PBYTE>(image.data), image.size, TRUE, 0x00030000,
                                                want.size, want.size, LR_DEFAULTCOLOR);
        EXPECT_NE(icon, nullptr) << "user32 cannot decode RT_ICON " << entry.id << " (error "
                                 << ::GetLastError() << ")";
        if (icon) ::DestroyIcon(icon);
    }
}

// --- main form ------------------------------------------------------------------------------------

TEST_F(ExecutableResources, MainFormResourceIsLinkedIn) {
    Blob form = find_resource(module_, L"TFORM1", RT_RCDATA);
    ASSERT_TRUE(form) << "no RCDATA TFORM1: the main window would have nothing to build itself from";
    EXPECT_GT(form.size, 0u);
}

} // namespace
