// The history of the places visited, without a window: moves back and forward, the places gone skipped
// and dropped (asked of a fake "still there" check), a new move after going back, and its length.
#include "support/ShellFixture.h"

#include "navigation/history.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

// The fixture makes five real folders, A to E, and a History whose "still there" check treats a
// place as gone when its letter is in the set gone. A test can therefore make a place gone by
// adding its letter, with no change on disk.
class HistoryOfPlaces : public ::testing::Test {
protected:
    HistoryOfPlaces() {
        for (const wchar_t* name : {L"A", L"B", L"C", L"D", L"E"}) files.AddFolder(name);
    }
    AbsolutePidl Place(const std::wstring& name) const { return PidlOf(files.Path(name)); }
    std::wstring NameOf(const AbsolutePidl& place) const {
        // An empty place gives "", the same text the cases use for "no move" and "none skipped". A
        // place other than A to E gives "?", so a wrong place shows up in the failure message.
        if (!place) return L""; // no place at all
        for (const wchar_t* name : {L"A", L"B", L"C", L"D", L"E"})
            if (place.Equals(Place(name))) return name;
        return L"?";
    }
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (const AbsolutePidl& place : history.Places()) names.push_back(NameOf(place));
        return names;
    }
    void Visit(const std::wstring& names) {
        // Each letter is one Record, so Visit(L"ABCD") records four places in that order.
        for (wchar_t name : names) history.Record(Place(std::wstring(1, name)));
    }

    TempTree files;
    std::set<std::wstring> gone;
    // The check captures this and looks up gone at each call, so letters added between steps take
    // effect at once.
    History history{[this](const AbsolutePidl& place) { return gone.count(NameOf(place)) == 0; }};
};

TEST_F(HistoryOfPlaces, MovesBackAndForwardSkippingAndDroppingThePlacesGone) {
    struct Step {
        int step;
        const wchar_t* goneNow; // the places made gone just before the step, a letter each
        const wchar_t* reached; // "": no move
        const wchar_t* skipped; // the first place skipped, "" when none
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::wstring> left; // the places afterwards
    };
    const Case cases[] = {
        {"every place there",
         {{-1, L"", L"C", L""},
          {-1, L"", L"B", L""},
          {+1, L"", L"C", L""},
          {+1, L"", L"D", L""},
          {+1, L"", L"", L""}},
         {L"A", L"B", L"C", L"D"}},
        {"back over a place gone", {{-1, L"C", L"B", L"C"}, {+1, L"", L"D", L""}}, {L"A", L"B", L"D"}},
        {"forward over a place gone",
         {{-1, L"", L"C", L""}, {-1, L"", L"B", L""}, {+1, L"C", L"D", L"C"}, {-1, L"", L"B", L""}},
         {L"A", L"B", L"D"}},
        {"back over two places gone", {{-1, L"BC", L"A", L"C"}}, {L"A", L"D"}},
        {"nothing left behind", {{-1, L"ABC", L"", L"C"}}, {L"D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new History, because the fixture's History still holds the
        // places from the case before. The new check still reads this fixture's gone.
        history = History([this](const AbsolutePidl& place) { return gone.count(NameOf(place)) == 0; });
        gone.clear();
        Visit(L"ABCD");
        ASSERT_EQ(Names(), (std::vector<std::wstring>{L"A", L"B", L"C", L"D"}));
        for (const Step& s : c.steps) {
            // Letters are only ever added within a case. In "back over two places gone", from D
            // with B and C gone, back skips C and then B and reaches A. It reports C, the first
            // place skipped, and leaves A and D.
            for (wchar_t name : std::wstring(s.goneNow)) gone.insert(std::wstring(1, name));
            History::Move move = history.Step(s.step);
            // A move is expected exactly when reached is not "", which is when its first character
            // is non-zero.
            EXPECT_EQ(move.moved, *s.reached != 0);
            EXPECT_EQ(NameOf(move.place), s.reached);
            EXPECT_EQ(NameOf(move.firstGone), s.skipped);
            // Current is dereferenced only after a move; in "nothing left behind" no place is
            // reached.
            if (move.moved) {
                EXPECT_EQ(NameOf(*history.Current()), s.reached);
            }
        }
        EXPECT_EQ(Names(), c.left);
    }
}

TEST_F(HistoryOfPlaces, ANewMoveAfterGoingBackDropsThePlacesAheadAndTheSamePlaceIsOneVisit) {
    // After ABCD and two steps back, the current place is B. Recording E drops C and D, which were
    // ahead of it, and the second E adds nothing, which gives A, B, E.
    Visit(L"ABCD");
    history.Step(-1);
    history.Step(-1);
    ASSERT_TRUE(history.CanGoForward());
    Visit(L"EE");
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"A", L"B", L"E"}));
    EXPECT_FALSE(history.CanGoForward());
    EXPECT_TRUE(history.CanGoBack());
    // A long walk keeps the newest places only.
    for (size_t i = 0; i < History::kLength + 10; ++i) Visit(i % 2 ? L"A" : L"B");
    // The walk alternates A and B, so no visit repeats the one before it and each visit counts. It
    // makes kLength + 10 visits, so the oldest places have to go.
    EXPECT_EQ(history.Places().size(), History::kLength);
    EXPECT_EQ(NameOf(*history.Current()), L"A");
}

} // namespace
