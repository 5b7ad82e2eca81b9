// The texts of the location box's fuzz, from a fixed seed so that a failure comes back: printable text
// with path characters, random Unicode (surrogates paired and lone, combining marks, right-to-left
// letters, U+FFFE and U+FFFF), real paths mutated, and hostile forms (devices, network paths,
// environment variables, shell: names, URLs, 32,767 characters). Shared by the fuzz in the program's
// own process and the one that drives Folvane.exe from outside; makes no window.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace location_fuzz {

struct Input {
    const char* kind;
    std::wstring text;
};

class Generator {
public:
    // `paths`: real folders to mutate.
    Generator(std::uint32_t seed, std::vector<std::wstring> paths);
    Input Next();

private:
    std::wstring Printable();
    std::wstring RandomUnicode();
    std::wstring MutatedPath();
    std::wstring Hostile();
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }

    std::mt19937 m_random;
    std::vector<std::wstring> m_paths;
};

// A text as code points, for a report that any console can show.
std::string Hex(const std::wstring& text, size_t most = 40);

} // namespace location_fuzz
