// The label locator's list over a keyword index of 100,000 place names, on the in-memory screen:
//   list/lazy      open the index, bind it to CLList and paint the list (what a locator reload costs)
//   list/listbox   the peer: open the index, load every keyword into the standard list box, paint it
//   search/lazy    one search per typed character: LowerBound, SetCurSel and a paint (per character)
//   search/listbox the peer: LB_FINDSTRING, LB_SETCURSEL and a paint (per character)
//   userlabels/fill/N  the user-label locator's fill of its sorted list box from a volume of N labels
//   userlabels/sort/N  the peer: a stable sort of the same N names in the list's order
// Run: bench/panes/run, which prints each pair and its ratio.
#include "kwdwriter/kwd_writer.h"
#include "panes/lazy_list.h"
#include "panes/user_locator.h"
#include "platform/ansi.h"
#include "platform/mfc.h"
#include "platform/user_headless.h"
#include "platform/winctl.h"
#include "vornik/vornik.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kKeywords = 100000;
constexpr int kListId = 1003;

// Names built from syllables, so that they sort and share prefixes like real places.
std::vector<std::string> MakeNames()
{
    static const char* const syllables[] = {"ba",    "ro",  "ka", "mi",   "te", "sol",   "var", "en", "lu",  "dor",
                                            "\xE9l", "qui", "na", "stra", "po", "z\xFC", "gal", "i",  "mon", "ra"};
    // The fixed seed gives the same names on every run, and Scene and UserLabels both get this
    // same list.
    std::mt19937 random(7);
    std::vector<std::string> names;
    names.reserve(kKeywords);
    for (int i = 0; i < kKeywords; ++i) {
        std::string name;
        // Each name has 2 to 4 syllables.
        int parts = 2 + int(random() % 3);
        for (int p = 0; p < parts; ++p)
            name += syllables[random() % std::size(syllables)];
        name[0] = char(ansi::Upper(BYTE(name[0])));
        // The suffix runs from 0 to 96 (i = 100 gives " 3"), so names share endings much as real
        // places do.
        name += " " + std::to_string(i % 97);
        names.push_back(name);
    }
    return names;
}

// The index file, the window tree and the typed words, made once.
struct Scene {
    std::string path;
    std::vector<std::string> typed;
    HWND parent = nullptr;

    // Builds the keyword index in memory, with each name carrying its position as data, and writes
    // it to a file; if building fails, the process exits with status 1.
    Scene()
    {
        user::headless::Start(1024, 768);
        std::vector<kwdwriter::Entry> entries;
        std::vector<std::string> names = MakeNames();
        for (int i = 0; i < kKeywords; ++i)
            entries.push_back({names[size_t(i)], {i}});
        std::vector<uint8_t> bytes;
        if (!kwdwriter::BuildIndex(entries, bytes)) {
            std::fprintf(stderr, "panes_bench: cannot build the index\n");
            std::exit(1);
        }
        const char* tmp = std::getenv("TMPDIR");
        // Falls back to /tmp when TMPDIR is unset or empty; the process id in the name keeps
        // concurrent runs apart.
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/panes-bench-" + std::to_string(getpid()) + ".kwd";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Takes names 0, 4999, 9998, ... up to 94981; 19 x 4999 is still below 100000, so the
        // modulo never wraps.
        for (size_t i = 0; i < 20; ++i)
            typed.push_back(names[i * 4999 % names.size()]);
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "PanesBenchParent";
        ::RegisterClass(&wc);
        parent = ::CreateWindowEx(0, "PanesBenchParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 600, nullptr, nullptr,
                                  nullptr, nullptr);
    }
    // Removes the index file and the window before the headless screen is stopped.
    ~Scene()
    {
        std::filesystem::remove(path);
        ::DestroyWindow(parent);
        mfc::ResetState();
        user::headless::Stop();
    }
};

// Built by the first benchmark that needs it and destroyed at exit, so a filtered run pays only
// for what it uses.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

const RECT kListRect{10, 10, 310, 510};

// Invalidating with erase and then calling UpdateWindow paints the whole window synchronously.
void Paint(HWND window)
{
    ::InvalidateRect(window, nullptr, TRUE);
    ::UpdateWindow(window);
}

// Each iteration opens the index, binds it, paints, and unbinds it before `query` is destroyed at
// the end of the body, so the list never points at a closed query.
void BM_ListLazy(benchmark::State& state)
{
    Scene& scene = TheScene();
    CLList list;
    list.CreateEx(WS_EX_CLIENTEDGE, nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, kListRect,
                  CWnd::FromHandle(scene.parent), kListId);
    for (auto _ : state) {
        KWDIndexQuery query;
        query.Open(scene.path.c_str());
        list.SetSource(&query, 0);
        Paint(list.m_hWnd);
        benchmark::DoNotOptimize(list.GetCount());
        list.SetSource(nullptr, 0);
    }
    list.DestroyWindow();
}
BENCHMARK(BM_ListLazy)->Name("list/lazy")->Unit(benchmark::kMillisecond);

// The box has no LBS_SORT, so LB_ADDSTRING appends in index order; the cost is one message per
// keyword.
void BM_ListListBox(benchmark::State& state)
{
    Scene& scene = TheScene();
    HWND box = ::CreateWindowEx(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY,
                                kListRect.left, kListRect.top, kListRect.right - kListRect.left,
                                kListRect.bottom - kListRect.top, scene.parent, HMENU(kListId), nullptr, nullptr);
    char text[256];
    for (auto _ : state) {
        KWDIndexQuery query;
        query.Open(scene.path.c_str());
        ::SendMessage(box, LB_RESETCONTENT, 0, 0);
        const int count = query.Count();
        for (int i = 0; i < count; ++i) {
            query.GetText(text, sizeof text, i);
            ::SendMessage(box, LB_ADDSTRING, 0, LPARAM(text));
        }
        ::SendMessage(box, LB_SETCURSEL, 0, 0);
        Paint(box);
        benchmark::DoNotOptimize(::SendMessage(box, LB_GETCOUNT, 0, 0));
    }
    ::DestroyWindow(box);
}
BENCHMARK(BM_ListListBox)->Name("list/listbox")->Unit(benchmark::kMillisecond);

// The index is opened and bound once, outside the timing. Each prefix of each typed word makes one
// LowerBound, one selection and one paint, and `characters` counts these across all iterations.
void BM_SearchLazy(benchmark::State& state)
{
    Scene& scene = TheScene();
    CLList list;
    list.CreateEx(WS_EX_CLIENTEDGE, nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, kListRect,
                  CWnd::FromHandle(scene.parent), kListId);
    KWDIndexQuery query;
    query.Open(scene.path.c_str());
    list.SetSource(&query, 0);
    int64_t characters = 0;
    for (auto _ : state) {
        for (const std::string& word : scene.typed) {
            for (size_t n = 1; n <= word.size(); ++n) {
                list.SetCurSel(query.LowerBound(word.substr(0, n).c_str()));
                ::UpdateWindow(list.m_hWnd);
                ++characters;
            }
        }
    }
    state.SetItemsProcessed(characters);
    list.DestroyWindow();
}
BENCHMARK(BM_SearchLazy)->Name("search/lazy")->Unit(benchmark::kMillisecond);

void BM_SearchListBox(benchmark::State& state)
{
    Scene& scene = TheScene();
    HWND box = ::CreateWindowEx(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY,
                                kListRect.left, kListRect.top, kListRect.right - kListRect.left,
                                kListRect.bottom - kListRect.top, scene.parent, HMENU(kListId), nullptr, nullptr);
    KWDIndexQuery query;
    query.Open(scene.path.c_str());
    char text[256];
    // The box is filled before the timed loop, so only the searches are measured.
    for (int i = 0; i < query.Count(); ++i) {
        query.GetText(text, sizeof text, i);
        ::SendMessage(box, LB_ADDSTRING, 0, LPARAM(text));
    }
    int64_t characters = 0;
    for (auto _ : state) {
        for (const std::string& word : scene.typed) {
            for (size_t n = 1; n <= word.size(); ++n) {
                std::string prefix = word.substr(0, n);
                // A start of -1 searches from the top of the list; if nothing is found, LB_ERR
                // (-1) is returned and passed to LB_SETCURSEL, which then clears the selection.
                LRESULT found = ::SendMessage(box, LB_FINDSTRING, WPARAM(-1), LPARAM(prefix.c_str()));
                ::SendMessage(box, LB_SETCURSEL, WPARAM(found), 0);
                ::UpdateWindow(box);
                ++characters;
            }
        }
    }
    state.SetItemsProcessed(characters);
    ::DestroyWindow(box);
}
BENCHMARK(BM_SearchListBox)->Name("search/listbox")->Unit(benchmark::kMillisecond);

// A user volume of `count` labels named as places are, made once per size.
struct UserLabels {
    LabelVolume* volume = nullptr;
    std::vector<std::string> names;
    explicit UserLabels(int count)
    {
        volume = zeqlibLabelVolumeCreate(nullptr);
        std::mt19937 random(11);
        std::vector<std::string> stems = MakeNames();
        for (int i = 0; i < count; ++i) {
            // Each name is a random stem with a number from 0 to 999, so names can repeat when
            // count is large.
            std::string name = stems[random() % stems.size()] + " " + std::to_string(random() % 1000);
            zeqlibLabelVolumeAddLabel(volume, 0, 0, 1, 1, 1, 5, 0x3055, name.c_str(), 0, nullptr, 0, nullptr, 0,
                                      nullptr);
            names.push_back(std::move(name));
        }
    }
    ~UserLabels() { zeqlibLabelVolumeDestroy(volume); }
};

// Caches one UserLabels per size, so fill/N and sort/N share their labels; the build happens
// before the timed loop. The unique_ptr keeps each object at a fixed address even as the map
// grows.
UserLabels& LabelsOf(int count)
{
    static std::map<int, std::unique_ptr<UserLabels>> made;
    std::unique_ptr<UserLabels>& labels = made[count];
    if (!labels)
        labels = std::make_unique<UserLabels>(count);
    return *labels;
}

void BM_UserLabelFill(benchmark::State& state)
{
    Scene& scene = TheScene();
    UserLabels& labels = LabelsOf(int(state.range(0)));
    CListBox list;
    // With LBS_SORT, the list box orders the names itself, and sort/N reproduces that ordering.
    list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, kListRect, CWnd::FromHandle(scene.parent),
                kListId);
    for (auto _ : state) {
        // Redrawing is turned off for the fill, so only the insertion is timed.
        list.SendMessage(WM_SETREDRAW, FALSE);
        FillUserLabelList(list, labels.volume);
        list.SendMessage(WM_SETREDRAW, TRUE);
        benchmark::DoNotOptimize(list.GetCount());
    }
    list.DestroyWindow();
}
BENCHMARK(BM_UserLabelFill)->Name("userlabels/fill")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_UserLabelSort(benchmark::State& state)
{
    UserLabels& labels = LabelsOf(int(state.range(0)));
    for (auto _ : state) {
        // The copy is made inside the timing so that every iteration sorts the unsorted order; a
        // stable sort keeps names that compare equal in the order they were added.
        std::vector<std::string> names = labels.names;
        std::stable_sort(names.begin(), names.end(),
                         [](const std::string& a, const std::string& b) { return ansi::CollateNoCase(a, b) < 0; });
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_UserLabelSort)->Name("userlabels/sort")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
