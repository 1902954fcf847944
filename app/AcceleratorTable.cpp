// The keyboard table's portable part (see AcceleratorTable.h).
#include "app/AcceleratorTable.h"

// The last two groups follow the Japanese keyboard layout: 186 is the colon
// key and 187 the semicolon key.
const KeyNameRow kKeyNameTable[kKeyNameCount] = {
    {8, "BackSpace"}, {9, "Tab"}, {13, "Enter"}, {32, "Space"}, {33, "PageUp"}, {34, "PageDown"}, {35, "End"},
    {36, "Home"}, {37, "←"}, {38, "↑"}, {39, "→"}, {40, "↓"}, {45, "Insert"}, {46, "Delete"}, {48, "0"},
    {49, "1"}, {50, "2"}, {51, "3"}, {52, "4"}, {53, "5"}, {54, "6"}, {55, "7"}, {56, "8"}, {57, "9"},
    {65, "A"}, {66, "B"}, {67, "C"}, {68, "D"}, {69, "E"}, {70, "F"}, {71, "G"}, {72, "H"}, {73, "I"},
    {74, "J"}, {75, "K"}, {76, "L"}, {77, "M"}, {78, "N"}, {79, "O"}, {80, "P"}, {81, "Q"}, {82, "R"},
    {83, "S"}, {84, "T"}, {85, "U"}, {86, "V"}, {87, "W"}, {88, "X"}, {89, "Y"}, {90, "Z"}, {96, "Num0"},
    {97, "Num1"}, {98, "Num2"}, {99, "Num3"}, {100, "Num4"}, {101, "Num5"}, {102, "Num6"}, {103, "Num7"},
    {104, "Num8"}, {105, "Num9"}, {106, "Num*"}, {107, "Num+"}, {109, "Num-"}, {110, "Num."}, {111, "Num/"},
    {112, "F1"}, {113, "F2"}, {114, "F3"}, {115, "F4"}, {116, "F5"}, {117, "F6"}, {118, "F7"}, {119, "F8"},
    {120, "F9"}, {121, "F10"}, {122, "F11"}, {123, "F12"}, {186, ":"}, {187, ";"}, {188, ","}, {189, "-"},
    {190, "."}, {191, "/"}, {192, "@"}, {219, "["}, {220, "\\"}, {221, "]"}, {222, "^"}, {223, "_"},
};

// Codes have gaps, so the row is searched rather than computed: 48 ("0") is row 14, and 108 has no
// row and gives -1.
int32_t FindKeyNameRow(uint16_t code)
{
    for (int32_t i = 0; i < kKeyNameCount; ++i) {
        if (kKeyNameTable[i].code == code) return i;
    }
    return -1;
}

// ParseAcceleratorData applies this to every entry before it fills its output, so one refused
// entry rejects the whole file.
bool IsUsableAccelerator(uint8_t flags, uint16_t key, uint16_t command)
{
    if (flags & ~kAccelKnownFlags) return false;
    // The upper limit of 254 holds for virtual keys only; a character key may be any nonzero
    // 16-bit value.
    if (key == 0 || ((flags & kAccelVirtKey) && key > 254)) return false;
    return command != 0 && command < kFirstMergedId;
}

// Flags 0x0F with key 83 give "Ctrl+Shift+S": the order is fixed here and does not follow the bit
// values, and kAccelNoInvert adds nothing to the text.
TQString MakeShortcutText(uint8_t flags, uint16_t key)
{
    const char* name = nullptr;
    char character[2] = {static_cast<char>(key & 0xFF), 0};
    if (flags & kAccelVirtKey) {
        const int32_t row = FindKeyNameRow(key);
        // Leaving before the modifiers are added keeps a nameless key from showing as a bare
        // "Ctrl+".
        if (row < 0) return TQString();
        name = kKeyNameTable[row].name;
    } else {
        name = character;
    }
    TQString text;
    if (flags & kAccelControl) text = TQString::ConcatText(text, "Ctrl+");
    if (flags & kAccelShift) text = TQString::ConcatText(text, "Shift+");
    if (flags & kAccelAlt) text = TQString::ConcatText(text, "Alt+");
    return TQString::ConcatText(text, name);
}
