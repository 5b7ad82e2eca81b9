// What any listing of a folder through the shell must pay at least, measured in the benchmark's own
// process: shared by the in-process and the outside benchmarks so that both divide by the same floor.
#pragma once

#include "core/pidl.h"

#include <cstddef>
#include <string>
#include <vector>

// A bare enumeration of the folder (EnumObjects, folders and files) and a CompareIDs sort of what it
// gave, in milliseconds; with attributes, also GetAttributesOf(SFGAO_FOLDER) for each item, which the
// list needs to put folders first. count gets the number of items; parts, when given, how the time
// divides between the enumeration (EnumObjects and Next), the attributes and the sort.
struct FloorParts {
    double enumerateMs = 0, attributesMs = 0, sortMs = 0;
};
double ShellFloorMs(const AbsolutePidl& folder, bool attributes, size_t& count, FloorParts* parts = nullptr);

// The platform's own read of a directory: the first FindFirstFileExW call alone (which under Wine
// reads the whole directory before it returns), and then all the FindNextFileW calls after it.
struct DirectoryRead {
    double firstCallMs = 0;
    double restMs = 0;
    double longestNextMs = 0;
    size_t entries = 0; // without "." and ".."
    size_t folders = 0;
};
DirectoryRead ReadDirectoryOnce(const std::wstring& path);

// One GetFileAttributesW of a name the folder does not hold (its desktop.ini, which the shell looks
// for when it binds a folder or draws its icon): under Wine a name not found as typed is searched for
// in every case, through the whole directory.
double MissingNameMs(const std::wstring& path);

// The bytes each child PIDL of the folder costs the heap, as the list makes them (from find data,
// through the folder's ParseDisplayName): the growth of committed memory while count of them are held,
// per item, less the vector that holds them.
double PidlBytesPerItem(const AbsolutePidl& folder, size_t& count);

// The median of a benchmark's runs (0 for none).
double Median(std::vector<double> values);

// Committed private memory of a process (PagefileUsage).
size_t CommittedBytesOf(HANDLE process);

// What the platform's tree view alone takes to open a node of `nodes` children, each named through
// the display-info callback as the program's nodes are: one TVM_EXPAND, in which it measures every
// child's name (a layout that no program can split), in milliseconds, in a window of this process.
// insertMs, when given, gets what its TVM_INSERTITEM of the children took, before the node opened.
double TreeExpandMs(size_t nodes, double* insertMs = nullptr);
