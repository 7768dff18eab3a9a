// What a globe request reads on the tiny sample atlas: every file it needs, each once, as the
// kernel reports the opens; and what it looks up on the way.
#include "globeview_fixture.h"

#include "platform/path_mapper.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace globeview_test {
namespace {

// Counts the opens of the files below a folder (and of its folders, listed for a search), as the
// kernel reports them. Names are relative to the folder, '/'-separated; a folder's ends in '/'.
class OpenCounter {
public:
    explicit OpenCounter(const std::string& root) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        Watch(root, "");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_directory())
                Watch(entry.path().string(), std::filesystem::relative(entry.path(), root).string() + "/");
    }
    ~OpenCounter()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;
    bool Ready() const { return fd_ >= 0 && !folders_.empty(); }

    // The opens since the last call.
    std::map<std::string, int> Take()
    {
        std::map<std::string, int> opens;
        alignas(inotify_event) char buffer[1 << 16];
        for (;;) {
            ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // A folder's own open is reported by its parent's watch too, by name: that one counts.
                if ((event->mask & IN_OPEN) && event->len > 0)
                    ++opens[folders_[event->wd] + event->name + ((event->mask & IN_ISDIR) ? "/" : "")];
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return opens;
    }

private:
    void Watch(const std::string& folder, const std::string& name)
    {
        // Closes are watched too, though not counted: the kernel merges an event with the unread one
        // before it when they are alike, so two opens in a row would count as one.
        int wd = inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE);
        if (wd >= 0)
            folders_[wd] = name;
    }

    int fd_;
    std::map<int, std::string> folders_;
};

std::string Listing(const std::map<std::string, int>& opens)
{
    std::string text;
    for (const auto& [name, count] : opens)
        text += name + " x" + std::to_string(count) + "\n";
    return text;
}

class RequestFilesTest : public ::testing::Test {
protected:
    RequestFilesTest()
    {
        folder = machine.dataDir() + "/tiny";
        made = MakeTinySampleAtlas(folder);
        std::filesystem::create_directories(machine.dataDir() + "/save");
        TheGlobeViewContext().plainHostSaveFolder = machine.dataDir() + "/save/";
    }
    ~RequestFilesTest() override { TheGlobeViewContext().Reset(); }

    HeadlessScreen screen;
    TestMachine machine;
    std::string folder;
    bool made = false;
};

TEST_F(RequestFilesTest, ARequestOpensEveryFileItReadsOnce)
{
    ASSERT_TRUE(made);
    RecordingHost host(folder);
    SurfaceView view(320, 240);
    view.Resize(320, 240);
    OpenCounter counter(machine.dataDir());
    ASSERT_TRUE(counter.Ready());
    // The first round writes each globe's preferences file; the others find them stored.
    for (const char* request : {", DIST=15000", ", DIST=15000, LAT=10", ""}) {
        for (int globe : {1, 2}) {
            counter.Take();
            view.LoadGlobe(globe, request);
            const std::map<std::string, int> opens = counter.Take();
            const std::string what = "globe " + std::to_string(globe) + request + ":\n" + Listing(opens);
            EXPECT_NE(view.scene.model.get(), nullptr) << what;
            // A request that creates the preferences file searches the save folder for it as any
            // writer of a new file does; otherwise no folder is searched twice either.
            bool wrotePreferences = false;
            for (const auto& entry : opens)
                wrotePreferences |= entry.first.find(".tmp-") != std::string::npos;
            int files = 0;
            for (const auto& [name, count] : opens) {
                const bool isFolder = name.back() == '/';
                if (!isFolder || !wrotePreferences) {
                    EXPECT_EQ(count, 1) << name << " in " << what;
                }
                files += isFolder ? 0 : 1;
            }
            // Not vacuous: the project, scale, style, label and model files are there.
            EXPECT_GE(files, 8) << what;
        }
    }
}

TEST_F(RequestFilesTest, TheScaleFileIsReadOnceForItsLevelsAndItsDistances)
{
    ASSERT_TRUE(made);
    RecordingHost host(folder);
    SurfaceView view(320, 240);
    view.Resize(320, 240);
    OpenCounter counter(machine.dataDir());
    ASSERT_TRUE(counter.Ready());
    view.LoadGlobe(1, ", DIST=15000");
    std::string scales = "tiny/" + view.scalesFile;
    std::replace(scales.begin(), scales.end(), '\\', '/');
    const std::map<std::string, int> opens = counter.Take();
    EXPECT_EQ(opens.count(scales) ? opens.at(scales) : 0, 1) << Listing(opens);
    // Both blocks came from that reading.
    EXPECT_FALSE(view.scaleTable.empty());
    EXPECT_FALSE(view.layers.layerDistances.empty());
}

// (A damaged file, which is there, is still kept for the user: see the user label tests.)
TEST_F(RequestFilesTest, AMissingUserLabelFileIsSearchedForOnce)
{
    ASSERT_TRUE(made);
    RecordingHost host(folder);
    for (const std::string& missing :
         {machine.dataDir() + "/save/USER.LBV", machine.dataDir() + "/save/Nowhere/USER.LBV"}) {
        const uint64_t mapping = [&] {
            const uint64_t before = paths::LookupCount();
            (void)paths::ToNative(missing);
            return paths::LookupCount() - before;
        }();
        UserLabelStore store;
        const uint64_t before = paths::LookupCount();
        store.Load(missing, "");
        // One search, and no look-up of the spelled path after the failed open.
        EXPECT_EQ(paths::LookupCount() - before, mapping - 1) << missing;
        EXPECT_EQ(store.Count(), 0) << "an empty first volume all the same";
    }
}

} // namespace
} // namespace globeview_test
