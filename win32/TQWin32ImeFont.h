// What the Windows side of the text editor needs of a character's font
// object beyond the portable functions of TQImeFont.h: its GDI font.
#pragma once

#include "core/TQPlatform.h"
#include "win32/TQImeFont.h"

// The GDI font the object holds, or null (no object, no font, or GDI
// refused to create it).
HFONT GetImeFontHandle(const TQWin32FontObject* font);
