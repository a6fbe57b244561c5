// The SDL events a user makes, and the messages they turn into.
#include "platform/window/PlatformWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
class SdlEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dummy video driver lets the window open without a display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        PlatWindowDesc desc;
        desc.width = 64;
        desc.height = 48;
        ASSERT_TRUE(PlatWindowCreate(desc)) << PlatLastError();
        // Drops whatever messages opening the window queued, so each test sees only the events it
        // pushes.
        PlatFlushMessages();
    }
    void TearDown() override { PlatVideoStop(); }

    // Pushes a synthetic key event with the given modifiers; down chooses between press and
    // release.
    static void Key(SDL_Keycode key, Uint16 mods, bool down = true)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mods;
        SDL_PushEvent(&e);
    }
    // Takes messages until PlatPeekMessage reports none, so each successful peek removes its
    // message.
    static std::vector<PlatMessage> Drain()
    {
        std::vector<PlatMessage> messages;
        PlatMessage m;
        while (PlatPeekMessage(&m)) messages.push_back(m);
        return messages;
    }
};
}  // namespace

TEST_F(SdlEvents, KeysGiveKeyAndCharacterMessagesLikeTheOriginalSystem)
{
    Key(SDLK_F4, KMOD_LALT);
    Key('q', KMOD_LALT);
    Key('a', KMOD_LCTRL);
    Key(SDLK_RETURN, 0);
    auto messages = Drain();
    // Four keys give seven messages: each key a key-down, and every key but F4 also a character
    // message.
    ASSERT_EQ(messages.size(), 7u);
    EXPECT_EQ(messages[0].type, PMSG_SYSKEYDOWN);
    // F4 is three keys after PVK_F1.
    EXPECT_EQ(messages[0].virtualKey, uint32_t(PVK_F1 + 3));
    EXPECT_TRUE(messages[0].altHeld);
    // With Alt held, keys become system key and system character messages.
    EXPECT_EQ(messages[2].type, PMSG_SYSCHAR);
    EXPECT_EQ(messages[2].character, uint32_t('q'));
    EXPECT_EQ(messages[4].type, PMSG_CHAR);
    EXPECT_EQ(messages[4].character, 1u);       // Control+A
    EXPECT_TRUE(messages[4].controlHeld);
    EXPECT_EQ(messages[6].character, 13u);
}

TEST_F(SdlEvents, MouseWheelTextAndCloseBecomeMessagesOneAtATime)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // A click count of 2 marks a double click.
    e.button.clicks = 2;
    e.button.x = 7;
    e.button.y = 9;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    // One notch down becomes -120 in the message.
    e.wheel.y = -1;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "\xc3\xa9\xff\xe2\x82\xac");   // a stray byte between two characters
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);

    PlatMessage first;
    // One peek yields only the first message although four events are queued; the rest follow on
    // later peeks.
    ASSERT_TRUE(PlatPeekMessage(&first));
    EXPECT_EQ(first.type, PMSG_LBUTTONDBLCLK);
    EXPECT_EQ(first.x, 7);
    auto rest = Drain();
    ASSERT_EQ(rest.size(), 4u);
    EXPECT_EQ(rest[0].wheelDelta, -120);
    EXPECT_EQ(rest[1].character, 0xE9u);       // whole characters, the broken byte dropped
    EXPECT_EQ(rest[2].character, 0x20ACu);
    EXPECT_EQ(rest[3].type, PMSG_CLOSE);        // a quit request asks like the close box
    // After the close message the queue is empty.
    EXPECT_FALSE(PlatPeekMessage(&first));
}
