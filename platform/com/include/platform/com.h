// Everything of the object layer.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/connection.h"
#include "platform/com/dispatch.h"
#include "platform/com/font.h"
#include "platform/com/library.h"
#include "platform/com/module_resources.h"
#include "platform/com/object.h"
#include "platform/com/registrar.h"
#include "platform/com/runtime.h"
#include "platform/com/storage.h"
#include "platform/com/stream.h"
#include "platform/com/typeinfo.h"
#include "platform/com/types.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
