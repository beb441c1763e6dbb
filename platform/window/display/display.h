// The suite's window process. The first program of the suite started in a window forks it; every
// program after it (they replace one another by exec) inherits the socket and talks to the same
// window, so the window stays where it is, at its size, through every hand-over. The window ends
// when the last program of the suite has closed its end of the socket.
//
// Flow: socket -> reader thread (whole messages; the newest frame kept) -> SDL event -> main
// thread scales and shows the frame, blinks the cursor, and sends keys back on the socket.
#pragma once

#include <SDL2/SDL.h>

#include "frame.h"

namespace pc::window {

// How long a program has to leave after the window's close has typed Esc for it, before the
// window asks whether to end it.
inline constexpr int close_grace_ms = 500;

// Runs the window on `fd` until the programs' end closes; returns the process exit status.
int run_display(int fd, int grace_ms = close_grace_ms);

// Draws `frame` into the renderer's whole output, scaled and centred, with the cursor when
// `cursor_on`. A texture of the frame's size is kept in `texture` (made or remade as needed).
void draw_frame(SDL_Renderer* renderer, SDL_Texture*& texture, const Frame& frame, bool cursor_on);

// Chooses SDL's video driver for the display the user has (X11, else Wayland), or the offscreen
// driver when there is none; an SDL_VIDEODRIVER already set stands.
void choose_video_driver();

}  // namespace pc::window
