#include "Platform/Window.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

TEST(ScriptedWindow, EventsComeOutInOrderAndTrackFocus) {
    ScriptedWindow w;
    ASSERT_TRUE(w.Create("t", 320, 200));
    EXPECT_FALSE(w.Create("t", 1, 1));
    w.Push({WindowEventType::FocusLost});
    w.PushKey(0x1F, true, true);
    w.RequestQuit();
    w.PushKey(0x1F, false);
    WindowEvent e;
    ASSERT_TRUE(w.PollEvent(e));
    EXPECT_EQ(e.type, WindowEventType::FocusLost);
    EXPECT_FALSE(w.HasFocus());
    ASSERT_TRUE(w.PollEvent(e));
    EXPECT_EQ(e.type, WindowEventType::KeyDown);
    EXPECT_EQ(e.scanCode, 0x1F);
    EXPECT_TRUE(e.alt);
    ASSERT_TRUE(w.PollEvent(e));
    EXPECT_EQ(e.type, WindowEventType::Quit);
    ASSERT_TRUE(w.PollEvent(e));
    EXPECT_EQ(e.type, WindowEventType::KeyUp);
    EXPECT_FALSE(e.alt);
    EXPECT_FALSE(w.PollEvent(e));
    w.SetClientSize(640, 480);
    uint32_t cw = 0, ch = 0;
    w.GetClientSize(cw, ch);
    EXPECT_EQ(cw, 640u);
    EXPECT_EQ(ch, 480u);
}

}  // namespace
