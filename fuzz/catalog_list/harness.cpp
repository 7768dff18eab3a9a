// The input is a keyword index file: written to a scratch file, given to a list control that has a
// window on the headless screen, then the first catalogs are shown and painted, End pressed, the
// item members read and a SelectString run with a text past the comparison's limit. The screen is
// started once; each input's control and window go with it.
#include "oklamo/llist_control.h"

#include "platform/user_headless.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/catalog-list-fuzz-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    int fd = ::mkstemp(path.data());
    if (fd < 0)
        return 0;
    bool written = ::write(fd, data, size) == ssize_t(size);
    ::close(fd);
    static bool started = (user::headless::Start(200, 200), true);
    (void)started;
    if (written) {
        {
            com::ComPtr<IOklamoLList> list;
            oklamo::COklamoLList::CreateInstance(nullptr, nullptr, IOklamoLList::kIID, list.ReceiveVoid());
            auto* control = static_cast<oklamo::COklamoLList*>(list.Get());
            RECT r = {0, 0, 150, 120};
            control->CreateControlWindow(nullptr, r);
            com::Bstr file = com::Bstr::FromAnsi(path.data());
            list->put_DataFile(file.Get());
            LONG catalogs = 0;
            list->get_CatalogCount(&catalogs);
            static const com::Bstr probe = com::Bstr::FromAnsi(std::string(5000, 'm'));
            for (LONG k = 0; k < catalogs && k < 8; ++k) {
                list->put_CurCatalog(k);
                com::Bstr name;
                list->get_CatalogType(INT(k), name.Receive());
                UpdateWindow(control->Window());
                SendMessage(control->Window(), WM_KEYDOWN, VK_END, 0);
                UpdateWindow(control->Window());
                LONG count = 0, value = 0;
                list->get_ItemCount(&count);
                for (LONG i : {LONG(0), count / 2, count - 1, count}) {
                    com::Bstr text;
                    list->get_ItemText(i, text.Receive());
                    list->get_ItemData0(i, &value);
                    list->get_ItemData1(i, &value);
                    list->get_ItemData2(i, &value);
                }
                list->SelectString(probe.Get());
            }
            control->DestroyControlWindow();
        }
    }
    ::unlink(path.data());
    return 0;
}
