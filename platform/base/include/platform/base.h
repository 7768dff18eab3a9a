// Everything of the kernel stand-in.
#pragma once

#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/handle_table.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/path_mapper.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/windef.h"
#include "platform/winerror.h"
