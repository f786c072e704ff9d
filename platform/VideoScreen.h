#pragma once
// Shows decoded video pictures in a window, before the game's drawing device exists.
//
// The intro video (engine/core/VideoPlayer.h) plays before the device is created, so it
// brings its own small OpenGL 3.3 context on the window: each picture is uploaded into one
// texture and drawn as a quad that fills the window while keeping the picture's proportions
// (black bars where they differ). The context goes away with this object, before the
// device creates its own on the same window.

#include "platform/WinMessages.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Platform {

class GLContext;

class VideoScreen {
public:
    VideoScreen();
    ~VideoScreen();
    VideoScreen(const VideoScreen&) = delete;
    VideoScreen& operator=(const VideoScreen&) = delete;

    // Creates the context on the window and the texture and program that draw pictures.
    // False with the reason in `error`.
    bool open(HWND window, std::string& error);
    // Draws the picture (width x height RGBA bytes, rows from the top), scaled to fit the
    // window, and shows it.
    void show(const std::uint8_t* rgba, int width, int height);

private:
    struct Objects;
    std::unique_ptr<GLContext> m_context;
    std::unique_ptr<Objects> m_objects;
};

} // namespace Platform
