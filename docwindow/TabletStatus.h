// Forwarding header, to be removed: the pointer event lives in win32/TabletStatus.h.
#pragma once
#include "win32/TabletStatus.h"
