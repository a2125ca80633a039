#include "framework/gui/WindowPlacement.h"

#include <gtest/gtest.h>

// Where a window goes over the main window: centred on it, shrunk to the screen's free area and kept inside it.
TEST(WindowPlacement, CentresOverTheMainWindowWithinTheScreen)
{
    const QRect screen(0, 30, 1280, 994); // a menu bar over the top 30 pixels
    const struct {
        const char* what;
        QSize size;
        QRect main;
        QRect placed;
    } cases[] = {
        {"centred", {400, 300}, {200, 130, 800, 600}, {400, 280, 400, 300}},
        {"main near the left edge", {900, 700}, {0, 30, 600, 400}, {0, 30, 900, 700}},
        {"main near the bottom right", {600, 400}, {900, 800, 380, 224}, {680, 624, 600, 400}},
        {"larger than the screen", {1600, 1200}, {100, 100, 600, 400}, {0, 30, 1280, 994}},
        {"main partly off the screen", {400, 300}, {1400, 200, 600, 400}, {880, 250, 400, 300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceOver(c.size, c.main, screen), c.placed) << c.what;
}
