// The default keyboard table (see DefaultAcceleratorsWin32.h).
#include "app/DefaultAcceleratorsWin32.h"

namespace {

// Supplies the built-in key table that LoadAcceleratorTable copies in when Accelerator.dat cannot
// be used. The short constants are flag sets built on one another, all including FVIRTKEY and
// FNOINVERT, so CS is 0x0F. Entry order matters: GetShortcutText shows the first key bound to a
// command, and FindAcceleratorEntry returns the first match. A key may appear more than once for
// different commands, as Ctrl+D does for 32817 and 33211.
const BYTE V = FVIRTKEY | FNOINVERT;
const BYTE C = V | FCONTROL;
const BYTE S = V | FSHIFT;
const BYTE A = V | FALT;
const BYTE CS = C | FSHIFT;
const BYTE SA = S | FALT;

// '[' and ']' of the keyboard (virtual keys 219 and 221).
const WORD kOpenBracket = VK_OEM_4;
const WORD kCloseBracket = VK_OEM_6;

// Letters are written in upper case because virtual-key codes equal the capitals: 'N' is 78, while
// 'n' would be 110, the numeric pad's decimal key. Keep kDefaultAcceleratorCount equal to the
// number of rows; with fewer rows the rest would be zero entries, which IsUsableAccelerator
// refuses.
const ACCEL kDefaults[kDefaultAcceleratorCount] = {
    {C, 'N', 32773},  {C, 'O', 32776},  {C, 'S', 32808},  {CS, 'S', 32807},
    {S, 'O', 32884},  {S, 'S', 32886},  {C, 'W', 32778},  {CS, 'W', 32780},
    {C, 'Z', 32830},  {C, 'Y', 32831},  {CS, 'Y', 33019}, {C, 'X', 32832},
    {C, 'C', 32833},  {C, 'V', 32834},  {V, VK_INSERT, 32882}, {V, VK_DELETE, 32881},
    {C, 'T', 32944},  {C, 'L', 32836},  {CS, 'L', 32840},
    {CS, kOpenBracket, 32846}, {C, kOpenBracket, 32847}, {C, kCloseBracket, 32848}, {CS, kCloseBracket, 32849},
    {C, 'M', 32855},  {A, 'M', 33002},  {S, 'M', 32866},  {CS, 'M', 32867},
    {S, 'C', 32892},  {CS, 'C', 32893}, {C, 'A', 32814},  {C, 'D', 32817},
    {CS, 'I', 32818}, {CS, 'D', 32819}, {C, 'R', 32942},  {CS, 'R', 33016},
    {V, VK_INSERT, 33040}, {C, VK_INSERT, 33112}, {V, VK_DELETE, 33028},
    {V, 'Q', 33127},  {S, 'Q', 33132},
    {V, VK_F1, 33138}, {C, VK_F1, 33137}, {V, VK_F2, 33139}, {C, VK_F2, 33140},
    {C, 'Q', 33128},  {CS, 'Q', 33130},
    {V, '1', 33198},  {V, '2', 33199},  {V, '3', 33200},  {V, '4', 33201},
    {V, '5', 33202},  {V, '6', 33203},  {V, '7', 33197},
    {V, VK_F3, 33243}, {C, VK_F3, 33087}, {S, VK_F3, 33245}, {CS, VK_F3, 33088},
    {SA, kOpenBracket, 33107}, {A, kOpenBracket, 33108}, {A, kCloseBracket, 33109}, {SA, kCloseBracket, 33110},
    {C, 'D', 33211},  {V, VK_TAB, 32909},
    {C, VK_ADD, 32934}, {C, VK_SUBTRACT, 32935}, {V, VK_SPACE, 33222},
    {V, 'F', 500}, {V, 'G', 501}, {V, 'B', 502}, {V, 'N', 503}, {V, 'H', 504},
    {V, 'J', 505}, {V, 'K', 506}, {V, 'L', 507}, {V, 'R', 508}, {V, 'T', 509},
    {V, 'Y', 510}, {V, 'U', 511}, {V, 'I', 512}, {V, 'O', 513}, {V, 'P', 514},
    {V, 'A', 515}, {V, 'S', 516}, {V, 'W', 517}, {V, 'D', 518}, {V, 'E', 519},
    {V, 'V', 127}, {V, 'C', 128}, {V, 'X', 126},
    {S, VK_SUBTRACT, 147}, {V, VK_SUBTRACT, 148}, {V, VK_ADD, 149}, {S, VK_ADD, 150},
    {SA, VK_SUBTRACT, 153}, {A, VK_SUBTRACT, 154}, {A, VK_ADD, 155}, {SA, VK_ADD, 156},
    {V, VK_MULTIPLY, 151}, {V, VK_DECIMAL, 152},
};

} // namespace

// The array has no end marker, so callers pair the pointer with kDefaultAcceleratorCount. It is
// static storage and must not be freed.
const ACCEL* GetDefaultAccelerators()
{
    return kDefaults;
}
