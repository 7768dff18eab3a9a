// A page's request for a new window goes to the desktop browser, for web addresses only.
#include "open_address.h"

#include "platform/shell.h"

namespace html::webkit {

bool OpenWebAddress(const std::string& address)
{
    if (!shell::IsWebAddress(address))
        return false;
    shell::ExecuteRequest request;
    request.verb = "open";
    request.file = address;
    return shell::Execute(request) > 32;
}

} // namespace html::webkit
