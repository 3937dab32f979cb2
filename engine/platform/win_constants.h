// Numeric codes of the window-system contract the engine was written against: messages,
// virtual keys, styles and display-service flags. Defined here by value so the engine and
// both backends agree on them without any system header.
#pragma once

#include <cstdint>

namespace win {

// Window messages.
constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_MOVE = 0x0003;
constexpr unsigned WM_SETFOCUS = 0x0007;
constexpr unsigned WM_KILLFOCUS = 0x0008;
constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_QUIT = 0x0012;
constexpr unsigned WM_ACTIVATEAPP = 0x001C;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KEYUP = 0x0101;
// Carries a character, whereas the key-down and key-up messages carry a virtual-key code, so the
// two must not be compared with the same constants.
constexpr unsigned WM_CHAR = 0x0102;
// In Win32 a key pressed while Alt is held, and F10 itself, arrives as this instead of WM_KEYDOWN;
// a handler that tests only WM_KEYDOWN misses them.
constexpr unsigned WM_SYSKEYDOWN = 0x0104;
constexpr unsigned WM_SYSKEYUP = 0x0105;
constexpr unsigned WM_SYSCHAR = 0x0106;
// Pointer messages: parameter 2 holds the position in back-buffer pixels, x in the low 16 bits
// and y in the high 16 bits, each signed; (-1, -1) is "not over the picture".
constexpr unsigned WM_MOUSEMOVE = 0x0200;
// Position example: x = 10, y = 2 travels as 0x0002000A and (-1, -1) as 0xFFFFFFFF, so each half
// has to be sign-extended from 16 bits when it is unpacked.
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;

// Virtual-key codes.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
// The Alt key.
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
// Page Up; VK_NEXT is Page Down.
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// The keypad digits are consecutive, so digit n is VK_NUMPAD0 + n: 9 gives 0x69, just below
// VK_MULTIPLY.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
// Function keys are consecutive too: Fn is VK_F1 + n - 1, which gives 0x79 for F10.
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F10 = 0x79;
// The characters noted on the OEM codes are those of a US layout, unshifted and shifted.
constexpr int VK_OEM_1 = 0xBA;       // ;:
constexpr int VK_OEM_PLUS = 0xBB;    // =+
constexpr int VK_OEM_COMMA = 0xBC;   // ,<
constexpr int VK_OEM_MINUS = 0xBD;   // -_
constexpr int VK_OEM_PERIOD = 0xBE;  // .>
constexpr int VK_OEM_2 = 0xBF;       // /?
constexpr int VK_OEM_3 = 0xC0;       // `~
constexpr int VK_OEM_4 = 0xDB;       // [{
constexpr int VK_OEM_5 = 0xDC;       // \|
constexpr int VK_OEM_6 = 0xDD;       // ]}
constexpr int VK_OEM_7 = 0xDE;       // '"

// Window class and window styles.
constexpr unsigned CS_VREDRAW = 0x0001;
constexpr unsigned CS_HREDRAW = 0x0002;
constexpr unsigned WS_POPUP = 0x80000000u;
constexpr unsigned WS_SYSMENU = 0x00080000u;
// An extended style, kept in a separate word from the WS_ styles; its bit has another meaning
// there, so the two sets must not be combined.
constexpr unsigned WS_EX_APPWINDOW = 0x00040000u;
constexpr int IDC_ARROW = 32512;
constexpr int BLACK_BRUSH = 4;
constexpr int SW_SHOWNORMAL = 1;
// Zero, so it cannot be detected with a bit test.
constexpr unsigned MB_OK = 0x0000;

// Display service: cooperative levels, surface description flags and capabilities.
constexpr unsigned DDSCL_FULLSCREEN = 0x0001;
constexpr unsigned DDSCL_NORMAL = 0x0008;
constexpr unsigned DDSCL_EXCLUSIVE = 0x0010;
// DDSD_ flags say which fields of a surface description are filled in; the DDSCAPS_ flags below
// describe the surface itself.
constexpr unsigned DDSD_CAPS = 0x0001;
constexpr unsigned DDSD_HEIGHT = 0x0002;
constexpr unsigned DDSD_WIDTH = 0x0004;
constexpr unsigned DDSD_BACKBUFFERCOUNT = 0x0020;
constexpr unsigned DDSCAPS_BACKBUFFER = 0x0004;
constexpr unsigned DDSCAPS_COMPLEX = 0x0008;
constexpr unsigned DDSCAPS_FLIP = 0x0010;
constexpr unsigned DDSCAPS_OFFSCREENPLAIN = 0x0040;
constexpr unsigned DDSCAPS_PRIMARYSURFACE = 0x0200;
constexpr unsigned DDSCAPS_SYSTEMMEMORY = 0x0800;
constexpr unsigned DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr unsigned DDLOCK_WAIT = 0x0001;
constexpr unsigned DDFLIP_WAIT = 0x0001;
constexpr unsigned DDBLTFAST_NOCOLORKEY = 0x0000;
// Waiting is a different bit here than in DDLOCK_WAIT and DDFLIP_WAIT, so the wait flags are not
// interchangeable between calls.
constexpr unsigned DDBLTFAST_WAIT = 0x0010;
// The sound device's cooperative level, numbered separately from DDSCL_NORMAL.
constexpr unsigned DSSCL_NORMAL = 0x0001;

// Display service results.
using HResult = int32_t;
constexpr HResult DD_OK = 0;
// Reinterprets the 32-bit code as signed. Codes with the top bit set, as all those below have,
// become negative: 0x80004005 becomes -2147467259, so a result below zero means failure.
constexpr HResult MakeError(uint32_t code) { return static_cast<HResult>(code); }
constexpr HResult DDERR_GENERIC = MakeError(0x80004005u);
constexpr HResult DDERR_OUTOFMEMORY = MakeError(0x8007000Eu);
constexpr HResult DDERR_INVALIDPARAMS = MakeError(0x80070057u);
constexpr HResult DDERR_INCOMPATIBLEPRIMARY = MakeError(0x8876005Fu);
constexpr HResult DDERR_INVALIDCAPS = MakeError(0x88760064u);
constexpr HResult DDERR_INVALIDOBJECT = MakeError(0x88760082u);
constexpr HResult DDERR_INVALIDPIXELFORMAT = MakeError(0x88760091u);
constexpr HResult DDERR_NOALPHAHW = MakeError(0x887600B4u);
constexpr HResult DDERR_NOCOOPERATIVELEVELSET = MakeError(0x887600D4u);
constexpr HResult DDERR_NOEXCLUSIVEMODE = MakeError(0x887600E1u);
constexpr HResult DDERR_NOFLIPHW = MakeError(0x887600E6u);
constexpr HResult DDERR_NOZBUFFERHW = MakeError(0x88760154u);
constexpr HResult DDERR_OUTOFVIDEOMEMORY = MakeError(0x8876017Cu);
constexpr HResult DDERR_SURFACELOST = MakeError(0x887601C2u);
constexpr HResult DDERR_WASSTILLDRAWING = MakeError(0x8876021Cu);
constexpr HResult DDERR_NODIRECTDRAWHW = MakeError(0x88760233u);
constexpr HResult DDERR_PRIMARYSURFACEALREADYEXISTS = MakeError(0x88760234u);
constexpr HResult DDERR_NOEMULATION = MakeError(0x88760235u);

}  // namespace win
