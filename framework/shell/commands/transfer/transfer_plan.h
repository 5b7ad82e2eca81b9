// The engine's first pass over what it is given, as Explorer's "Discovering items": every item below
// the sources, with the count and the bytes of each folder, so that the work that follows knows its
// total and never reads a folder twice.
#pragma once

#include "commands/transfer/transfer_control.h"
#include "commands/transfer/transfer_types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PlanEntry {
    std::wstring source; // its full path
    bool folder = false;
    bool missing = false; // a source not there when counted
    uint64_t size = 0;    // a file's bytes
    FILETIME written{};
    DWORD attributes = 0;
    uint64_t items = 1, bytes = 0; // this entry and everything below it
    size_t deepest = 0;            // how much longer than its own path the longest path inside it is
    std::vector<size_t> children;  // indices into the plan, for a folder
};

struct TransferPlan {
    std::vector<PlanEntry> entries;
    std::vector<size_t> tops; // the sources' entries, in the order given
    uint64_t items = 0, bytes = 0;
};

// Adds the source at `path` and everything below it to the plan; returns its index (which the caller
// puts among the tops). A source not there gets an entry marked missing. A folder that
// is a link (a junction, a symbolic link) is not entered when `enterLinks` is false: a delete or a
// move takes the link, never what it points at. counted is told of each item as it is found.
size_t Discover(TransferPlan& plan, const std::wstring& path, bool enterLinks, TransferControl& control,
                const std::function<void(const PlanEntry&)>& counted);
