// The SDL-scancode to DirectInput key table, the reading of SDL input events, and game
// controllers read through SDL (with virtual controllers).

#include "platform/DirectInputKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// [SECTION] The key table

struct KeyCase {
    int scancode;
    // The expected code is written as a number in the cases below and not as a DIK_ name, so a
    // wrong constant can't agree with itself.
    BYTE dik;
    // Printed after the key's name when a check fails, so the message says which rule of the
    // layout was broken.
    const char* why;
};

// Picks keys where a table built by counting would go wrong: the jump from F10 (0x44) to F11
// (0x57), 0 placed after 9, and extended twins such as Enter 0x1C and keypad Enter 0x9C, which
// differ by 0x80.
TEST(DirectInputKeys, SpotChecksMatchTheKeyboardPlaces)
{
    const KeyCase cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01, "first code"},
        {SDL_SCANCODE_A, 0x1E, "letters follow the QWERTY rows, not the alphabet"},
        {SDL_SCANCODE_Q, 0x10, "first letter of the top row"},
        {SDL_SCANCODE_M, 0x32, "last letter of the bottom row"},
        {SDL_SCANCODE_1, 0x02, "digits start at 2"},
        {SDL_SCANCODE_0, 0x0B, "0 comes after 9"},
        {SDL_SCANCODE_GRAVE, 0x29, "the console key left of 1"},
        {SDL_SCANCODE_RETURN, 0x1C, "main Enter"},
        {SDL_SCANCODE_KP_ENTER, 0x9C, "keypad Enter is the extended Enter"},
        {SDL_SCANCODE_LCTRL, 0x1D, "left Ctrl"},
        {SDL_SCANCODE_RCTRL, 0x9D, "right Ctrl is the extended Ctrl"},
        {SDL_SCANCODE_RALT, 0xB8, "AltGr"},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5, "keypad / is the extended /"},
        {SDL_SCANCODE_PRINTSCREEN, 0xB7, "Print Screen is DIK_SYSRQ"},
        {SDL_SCANCODE_PAUSE, 0xC5, "Pause"},
        {SDL_SCANCODE_UP, 0xC8, "arrow keys are extended keypad codes"},
        {SDL_SCANCODE_DELETE, 0xD3, "Delete"},
        {SDL_SCANCODE_F10, 0x44, "F1 to F10 run together"},
        {SDL_SCANCODE_F11, 0x57, "F11 and F12 come later"},
        {SDL_SCANCODE_F13, 0x64, "F13"},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56, "the <> key of German keyboards"},
        {SDL_SCANCODE_NONUSHASH, 0x2B, "ISO # key sits where US backslash is"},
        {SDL_SCANCODE_INTERNATIONAL3, 0x7D, "Yen"},
        {SDL_SCANCODE_LGUI, 0xDB, "left Windows key"},
        {SDL_SCANCODE_APPLICATION, 0xDD, "menu key"},
        {SDL_SCANCODE_AUDIOPREV, 0x90, "previous track shares its code with the circumflex"},
        {SDL_SCANCODE_AC_BOOKMARKS, 0xE6, "browser favourites"},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(Platform::dikFromSdlScancode(c.scancode), c.dik) << SDL_GetScancodeName(SDL_Scancode(c.scancode)) << ": " << c.why;
}

// Checks only that a code exists, not which one. The loops rely on SDL numbering each of these
// groups without gaps.
TEST(DirectInputKeys, EveryCommonKeyHasACode)
{
    std::vector<int> scancodes;
    for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_Z; ++s)
        scancodes.push_back(s);
    // SDL puts 0 after 9, so this runs upwards through ten keys, 1 to 9 and then 0.
    for (int s = SDL_SCANCODE_1; s <= SDL_SCANCODE_0; ++s)
        scancodes.push_back(s);
    // Stops at F12 because SDL numbers F13 and up in a separate block.
    for (int s = SDL_SCANCODE_F1; s <= SDL_SCANCODE_F12; ++s)
        scancodes.push_back(s);
    for (int s = SDL_SCANCODE_KP_DIVIDE; s <= SDL_SCANCODE_KP_PERIOD; ++s) // keypad: / * - + Enter 1-9 0 .
        scancodes.push_back(s);
    for (int s = SDL_SCANCODE_RETURN; s <= SDL_SCANCODE_CAPSLOCK; ++s) // editing keys and punctuation
        scancodes.push_back(s);
    for (int s = SDL_SCANCODE_PRINTSCREEN; s <= SDL_SCANCODE_NUMLOCKCLEAR; ++s) // navigation and arrows
        scancodes.push_back(s);
    for (int s = SDL_SCANCODE_LCTRL; s <= SDL_SCANCODE_RGUI; ++s) // modifiers
        scancodes.push_back(s);

    // EXPECT and not ASSERT, so one run names all the keys that lack a code.
    for (int s : scancodes)
        EXPECT_NE(Platform::dikFromSdlScancode(s), 0) << SDL_GetScancodeName(SDL_Scancode(s));
}

TEST(DirectInputKeys, NoTwoKeysShareACodeUnlessSdlNamesOneKeyTwice)
{
    // Sharing is allowed for exactly these groups. Whole sets are compared, so a third scancode
    // joining a pair fails as well.
    const std::set<std::set<int>> intended = {
        {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH},
        {SDL_SCANCODE_MUTE, SDL_SCANCODE_AUDIOMUTE},
    };
    std::map<BYTE, std::set<int>> byCode;
    std::set<int> seenScancodes;
    for (const Platform::ScancodeDik& row : Platform::scancodeDikTable()) {
        // 0 is the answer for a key without a code, so a row holding 0 would look the same as no
        // row.
        EXPECT_NE(row.dik, 0) << SDL_GetScancodeName(SDL_Scancode(row.sdlScancode));
        // insert() reports false in second when the scancode was already there, which catches a
        // row entered twice even if both rows hold the same code.
        EXPECT_TRUE(seenScancodes.insert(row.sdlScancode).second)
            << SDL_GetScancodeName(SDL_Scancode(row.sdlScancode)) << " listed twice";
        byCode[row.dik].insert(row.sdlScancode);
    }
    for (const auto& [code, scancodes] : byCode) {
        if (scancodes.size() > 1) {
            // The code is cast to int because a BYTE would be printed as a character.
            EXPECT_TRUE(intended.count(scancodes)) << "code " << int(code) << " is shared by "
                                                   << SDL_GetScancodeName(SDL_Scancode(*scancodes.begin()));
        }
    }
}

TEST(DirectInputKeys, CodesLeadBackToTheirKeys)
{
    for (const Platform::ScancodeDik& row : Platform::scancodeDikTable()) {
        // The scancode that comes back may differ from the row's, so the codes are compared
        // instead. NONUSHASH gives 0x2B, 0x2B gives BACKSLASH, and BACKSLASH gives 0x2B again.
        const int back = Platform::sdlScancodeFromDik(row.dik);
        EXPECT_EQ(Platform::dikFromSdlScancode(back), row.dik) << SDL_GetScancodeName(SDL_Scancode(row.sdlScancode));
    }
    // Where two share a code, the first (the main keyboard's name) is the way back.
    EXPECT_EQ(Platform::sdlScancodeFromDik(DIK_BACKSLASH), SDL_SCANCODE_BACKSLASH);
    EXPECT_EQ(Platform::sdlScancodeFromDik(DIK_MUTE), SDL_SCANCODE_MUTE);
}

TEST(DirectInputKeys, KeysWithoutACodeGiveZero)
{
    // Besides real keys without a code, this tries values outside SDL's range: a negative one,
    // SDL_NUM_SCANCODES (one past the last valid index) and a far larger one. The lookup takes a
    // plain int, so it has to check both ends itself.
    const int scancodes[] = {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F16, SDL_SCANCODE_LANG1,
                             SDL_SCANCODE_MODE, -1, SDL_NUM_SCANCODES, 100000};
    for (int s : scancodes)
        EXPECT_EQ(Platform::dikFromSdlScancode(s), 0) << s;
    // DirectInput names keys that SDL never reports (Japanese PC-98 keys, Wake).
    EXPECT_EQ(Platform::sdlScancodeFromDik(DIK_WAKE), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(Platform::sdlScancodeFromDik(DIK_KANJI), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(Platform::sdlScancodeFromDik(0), SDL_SCANCODE_UNKNOWN);
}

// [SECTION] Reading SDL events

SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode, Uint8 repeat)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    event.key.repeat = repeat;
    // Kept in step with the type, as in events that SDL itself sends.
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

TEST(DirectInputKeys, KeyEventsCarryTheCodeAndTheRepeatFlag)
{
    Platform::InputEvent out;
    ASSERT_TRUE(Platform::readInputEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, 0), out));
    EXPECT_EQ(out.kind, Platform::InputEvent::KEY_DOWN);
    EXPECT_EQ(out.key, DIK_LEFT);
    EXPECT_FALSE(out.repeat);

    // The same key and the same out object as before, so only the repeat flag of the event can
    // turn out.repeat from false to true.
    ASSERT_TRUE(Platform::readInputEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, 1), out));
    EXPECT_TRUE(out.repeat);

    ASSERT_TRUE(Platform::readInputEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE, 0), out));
    EXPECT_EQ(out.kind, Platform::InputEvent::KEY_UP);
    EXPECT_EQ(out.key, DIK_SPACE);

    EXPECT_FALSE(Platform::readInputEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F20, 0), out)) << "no DirectInput code";
}

TEST(DirectInputKeys, MouseEventsInDirectInputTerms)
{
    Platform::InputEvent out;
    SDL_Event event{};

    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = 4;
    event.motion.yrel = -3;
    ASSERT_TRUE(Platform::readInputEvent(event, out));
    EXPECT_EQ(out.kind, Platform::InputEvent::MOUSE_MOTION);
    EXPECT_EQ(out.dx, 4);
    EXPECT_EQ(out.dy, -3);

    // SDL_Event is a union, so the motion values would otherwise still lie in the bytes that the
    // button fields use.
    event = SDL_Event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    ASSERT_TRUE(Platform::readInputEvent(event, out));
    EXPECT_EQ(out.kind, Platform::InputEvent::MOUSE_BUTTON_DOWN);
    // SDL numbers the right button 3, while DirectInput counts from 0 and puts right before
    // middle.
    EXPECT_EQ(out.button, 1);

    event = SDL_Event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 2;
    event.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_TRUE(Platform::readInputEvent(event, out));
    EXPECT_EQ(out.wheel, -240) << "a flipped wheel turns the other way; 120 per notch";

    // 2000000000 notches times 120 is far beyond 32 bits. Only the sign is checked, which leaves
    // the exact limit open.
    event.wheel.y = 2000000000;
    // The event still says flipped from the step above, which would make the expected result
    // negative.
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    ASSERT_TRUE(Platform::readInputEvent(event, out));
    EXPECT_GT(out.wheel, 0) << "an absurd wheel value must not overflow";

    event = SDL_Event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_TRUE(Platform::readInputEvent(event, out));
    EXPECT_EQ(out.kind, Platform::InputEvent::FOCUS_LOST);
    // The event type stays the same, so the reader has to look at the window event inside it and
    // return false for those it doesn't handle.
    event.window.event = SDL_WINDOWEVENT_MOVED;
    EXPECT_FALSE(Platform::readInputEvent(event, out));
}

TEST(DirectInputKeys, MouseButtonNumbers)
{
    // SDL counts left, middle, right from 1 and DirectInput left, right, middle from 0, so 2 and 3
    // swap places. From 4 on, the number is just one less, up to 8 giving 7. Numbers outside 1 to
    // 8 give -1.
    const std::pair<int, int> cases[] = {
        {SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2},
        {SDL_BUTTON_X1, 3},   {SDL_BUTTON_X2, 4},    {8, 7},
        {9, -1},              {0, -1},
    };
    for (const auto& [sdl, dinput] : cases)
        EXPECT_EQ(Platform::dinputButtonFromSdlButton(sdl), dinput) << "SDL button " << sdl;
}

// [SECTION] Game controllers

TEST(DirectInputKeys, VirtualControllerReadsAsADirectInputController)
{
    Platform::VirtualController pad(6, 16, 2);
    // ASSERT stops the test here, since nothing below means anything without a device.
    ASSERT_TRUE(pad.isValid()) << SDL_GetError();
    // Declared after pad, so it is destroyed before the device it reads.
    Platform::GameController controller;
    ASSERT_TRUE(controller.open(pad.deviceIndex()));
    EXPECT_TRUE(controller.isAttached());
    EXPECT_FALSE(controller.name().empty());

    // Axes 0 and 1 get the two ends of the signed 16-bit range. The ends differ in size by one,
    // yet both must land exactly on 1000 and -1000.
    pad.setAxis(0, 32767);
    pad.setAxis(1, -32768);
    pad.setAxis(2, 0);
    pad.setAxis(3, 20000);
    pad.setButton(5, true);
    pad.setHat(0, SDL_HAT_RIGHT);
    // SDL takes over the values set on a virtual joystick at its next update, so this must come
    // between setting and reading.
    Platform::updateControllers();

    // Left uninitialised, so the checks below hold only if readState also fills the fields for
    // buttons not pressed and hats not present.
    DIJOYSTATE2 state;
    controller.readState(state);
    EXPECT_EQ(state.lX, 1000) << "full deflection is the end of the range";
    EXPECT_EQ(state.lY, -1000);
    EXPECT_EQ(state.lZ, 0) << "the resting axis reads 0";
    // 20000 of 32767 is 0.6104 of the range, which gives 610 out of 1000.
    EXPECT_EQ(state.lRx, 610);
    // DirectInput marks a pressed button by the high bit of its byte.
    EXPECT_EQ(state.rgbButtons[5], 0x80);
    EXPECT_EQ(state.rgbButtons[4], 0x00);
    // Hat directions are hundredths of a degree, clockwise from up.
    EXPECT_EQ(state.rgdwPOV[0], 9000u) << "right is 90 degrees";
    EXPECT_EQ(state.rgdwPOV[1], POV_CENTERED);
    EXPECT_EQ(state.rgdwPOV[2], POV_CENTERED) << "hats the controller lacks are centred";

    controller.close();
    // state still holds 1000 and 0x80 from the first reading, so the zeros below show that a
    // closed controller overwrites old values and doesn't leave them standing.
    controller.readState(state);
    EXPECT_EQ(state.lX, 0) << "a closed controller reads neutral";
    EXPECT_EQ(state.rgbButtons[5], 0x00);
}

} // namespace
