#pragma once
// Test fixture shared by the modules that need windows: SDL's dummy video
// driver gives real windows without a display.

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

class DummyVideo : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_Window = SDL_CreateWindow("test", 100, 50, 320, 200, SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_Window, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (m_Window)
            SDL_DestroyWindow(m_Window);
        SDL_Quit();
    }
    SDL_Window *m_Window = nullptr;
};
