// Module loading lives in platform/base; kept so that COM users find it beside the rest.
#pragma once

#include "platform/library.h"
