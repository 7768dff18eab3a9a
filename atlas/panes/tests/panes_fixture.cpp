// The recording globe's message map.
#include "panes_fixture.h"

IMPLEMENT_DYNCREATE(FakeGlobe, C3dView)
BEGIN_MESSAGE_MAP(FakeGlobe, C3dView)
    ON_COMMAND_RANGE(1, 0xFFFF, OnAnyCommand)
END_MESSAGE_MAP()
