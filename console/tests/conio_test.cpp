/*
 * Checks the text console on its in-memory screen of 25 lines: windows, cursor, attributes,
 * scripted keys and resizing. The fixture starts a new screen before each test, and the tests
 * write through the con_ calls and read the result back with con_line and con_attr_at. Those two
 * take screen coordinates, while con_gotoxy, con_wherex and con_wherey count from the window's top
 * left corner.
 */
#include "conio.h"

#include <gtest/gtest.h>

class Screen : public ::testing::Test {
  protected:
    void SetUp() override { con_start_memory(25); }
};

TEST_F(Screen, TextWrapsAndScrollsInsideTheWindowOnly) {
    con_gotoxy(1, 1);
    con_puts("top line");
    con_window(11, 10, 20, 12); // 10 columns, 3 lines
    // The digits fill the 10 columns, so abc wraps to a second row; with second and third that
    // makes four rows in a window of three, hence one scroll.
    con_puts("0123456789abc\r\nsecond\r\nthird");
    EXPECT_EQ(con_line(1), "top line");
    // "0123456789" scrolled off; the window now shows abc, second, third.
    EXPECT_EQ(con_line(10), "          abc");
    EXPECT_EQ(con_line(11), "          second");
    EXPECT_EQ(con_line(12), "          third");
    EXPECT_EQ(con_line(13), "");
    EXPECT_EQ(con_wherex(), 6);
    EXPECT_EQ(con_wherey(), 3);
}

TEST_F(Screen, CursorOutsideTheWindowIsIgnoredAndBadWindowsToo) {
    con_window(1, 5, 80, 10);
    con_gotoxy(3, 2);
    con_gotoxy(81, 1);
    // Rows 5 to 10 make a window of six rows, so row 7 lies outside although the screen has that
    // line.
    con_gotoxy(1, 7);
    EXPECT_EQ(con_wherex(), 3);
    EXPECT_EQ(con_wherey(), 2);
    con_window(1, 20, 80, 30); // past the screen
    text_info ti;
    con_gettextinfo(ti);
    EXPECT_EQ(ti.wintop, 5);
    EXPECT_EQ(ti.winbottom, 10);
}

TEST_F(Screen, ClearToEndOfLineUsesTheAttributeAndStopsAtTheWindowEdge) {
    con_puts("xxxxxxxxxxxxxxxxxxxx");
    con_window(1, 1, 10, 5);
    con_textattr(0x17);
    con_gotoxy(4, 1);
    con_clreol();
    EXPECT_EQ(con_line(1), "xxx       xxxxxxxxxx");
    EXPECT_EQ(con_attr_at(4, 1), 0x17);
    EXPECT_EQ(con_attr_at(11, 1), 0x07);
    con_highvideo();
    // High video sets bit 0x08 of the attribute: 0x17 becomes 0x1F, and low video clears it again.
    EXPECT_EQ(con_getattr(), 0x1F);
    con_lowvideo();
    EXPECT_EQ(con_getattr(), 0x17);
}

TEST_F(Screen, ScriptRunsActionsWaitsForConditionsAndEndsInEsc) {
    int polls = 0;
    bool ran = false;
    con_script_action([&] { ran = true; });
    con_script_until([&] { return ++polls >= 3; });
    con_script_keys("a");
    // Each con_kbhit polls the condition once. The first also runs the action ahead of it, and the
    // third poll makes it true and uncovers the key.
    EXPECT_FALSE(con_kbhit());
    EXPECT_TRUE(ran);
    EXPECT_FALSE(con_kbhit());
    EXPECT_TRUE(con_kbhit());
    EXPECT_EQ(con_getch(), 'a');
    EXPECT_TRUE(con_script_empty());
    EXPECT_TRUE(con_kbhit());
    EXPECT_EQ(con_getch(), CON_KEY_ESC);
}

TEST_F(Screen, ResizeKeepsTextAndCallsTheHook) {
    con_puts("kept");
    int calls = 0;
    con_set_resize_hook([&] { ++calls; });
    con_resize(40);
    EXPECT_EQ(con_screen_height(), 40);
    EXPECT_EQ(con_line(1), "kept");
    con_resize(2); // never below the minimum
    EXPECT_EQ(con_screen_height(), CON_MIN_HEIGHT);
    EXPECT_EQ(calls, 2);
    con_set_resize_hook(nullptr);
}
