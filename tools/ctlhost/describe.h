// ctlhost --describe: a control's methods, properties and events as a container's property browser
// reads them, through the type information of its class.
#pragma once

#include <cstdio>
#include <string>

namespace ctlhost {

// Creates the control registered as `progId` and prints its class, each interface it implements
// and every member with its DISPID, parameter count and help string. 0, or 1 with a message on
// standard error when the control cannot be created or gives no type information.
int DescribeControl(const std::string& progId, std::FILE* out);

} // namespace ctlhost
