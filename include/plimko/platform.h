// plimko/platform.h -- the plimko platform library: a 2D display, sprite,
// drawing and input layer. This header is its whole public interface and its
// manual.
//
// =============================================================================
// WHAT IT IS
// =============================================================================
//
// A software core that owns every pixel -- the picture you draw on (the "back
// buffer"), every sprite image, the text font, the mouse and keyboard state --
// in ordinary memory, over a thin window layer that only puts the finished
// picture on the screen and reports input:
//
//   plimko::platform        the window layer over SDL2: a full-screen or an
//                           ordinary window on X11, Wayland or Windows; in a
//                           browser build (emscripten), the window layer over
//                           the page's <canvas id="picture"> instead
//   plimko::platform_null   no window at all: every open succeeds, nothing is
//                           shown, no input arrives (tests, benchmarks,
//                           headless tools)
//
// Every library offers exactly the operations below and behaves the same
// except for what reaches a screen, and for these differences by platform:
//
//                 X11, Wayland         Windows              Browser
//   Full screen   borderless window    the same (a)         the page's canvas;
//                 at the desktop mode                       asked for at the
//                                                           first click (b)
//   The mouse     taken at the first   the same             pointer lock, at the
//                 poll_mouse while                          first click on the
//                 active                                    picture (c)
//   Keys          every key            Windows keys kept    F1 to F12 stay the
//                                      while active         browser's (d)
//   Presenting    at the retrace       the same (Direct3D)  each animation
//                 (else a clock)                            frame
//   Active        focused, not         the same             visible and focused
//                 minimised
//   Ctrl+Z        hides, stops         none (no SIGTSTP)    none
//
//   (a) made full screen before it is first shown.
//   (b) or touch, and not in a frame; until then it draws as a window does,
//       focused or not.
//   (c) that click is not the program's, and Escape gives the pointer back;
//       without a lock the mouse is where the pointer is; a finger on the
//       picture is the mouse, a tap a left click.
//   (d) never held; the other keys do not scroll the page; the page's
//       on-screen controls hold keys too.
//
// What it does not do, anywhere: sound; text input (a key is held or not,
// never typed); two windows or displays at once; threads (see Threads below);
// callbacks (the program polls).
//
// Pacing to the display's refresh rate follows one rule everywhere
// (present_frame, step 5).
//
// Where the project's sources are: docs/layout.md in the plimko project.
//
// =============================================================================
// LINKING
// =============================================================================
//
// In CMake, from this project or after `find_package(plimko)`:
//
//   target_link_libraries(my_program PRIVATE plimko::platform)       // SDL2
//   target_link_libraries(my_tests PRIVATE plimko::platform_null)    // none
//
// With pkg-config the packages are `plimko` and `plimko-null`. Either way you
// also get libpng, libjpeg (and SDL2 for plimko::platform). Include it as
// <plimko/platform.h>; everything is in namespace plimko.
//
// =============================================================================
// STEP BY STEP
// =============================================================================
//
// 1. Start the services, in this order:
//
//      start_bmp_decoder();   // BMP files can be loaded
//      start_sprites();       // the window system and the (hidden) window
//      start_mouse();         // mouse at (0, 0), buttons up, not yet taken
//      start_keyboard();      // no key held
//
//    Of these only start_sprites fails in practice (no display to show a
//    window on); its reason is in display_error(). Text, images and 2D
//    drawing need no start-up.
//
// 2. Open the display: open_display(width, height, 32, title) takes the whole
//    screen; open_window(width, height, 32, title) opens an ordinary window
//    that can be moved, resized and closed. Either way you draw on a picture of
//    width x height pixels, black at first, which the window shows scaled up
//    by the largest whole number that fits, centred. On 0, display_error()
//    says why, in a line fit to print before giving up.
//
// 3. Enable the other decoders you want: enable_png_decoder(),
//    enable_jpeg_decoder(). Decoders are tried in the order enabled.
//
// 4. Load images into sprite slots: load_sprite(slot, path) (needs the open
//    display), then set_sprite_key_colour(slot, colour) to choose the colour
//    that keyed draws leave out, and set_sprite_clip(slot, x, y, w, h) to
//    choose the part of the image that draws show (a frame of a sheet).
//
// 5. Loop, once per frame:
//      - poll_mouse() and poll_keyboard(), then read mouse_x(), mouse_y(),
//        mouse_button(n) and key_held(code);
//      - draw_sprite / draw_sprite_keyed onto the picture;
//      - begin_drawing(screen_target()) ... draw_text, fill_rect,
//        fill_circle, read_pixel ... end_drawing();
//      - present_frame(), which shows the picture and paces the loop to the
//        display's refresh rate.
//    Sprite draws and drawing operations land on the picture in the order they
//    are called; nothing clears it between frames.
//    The platform never closes anything by itself: when the user asks the
//    window to close (close button, Alt+F4), close_requested() turns 1, and a
//    program that honours such requests checks it and shuts down.
//
// 6. Shut down, in this order:
//
//      release_mouse();       // the pointer goes back to the system
//      release_keyboard();
//      close_display();       // sprites, picture and window freed
//      release_images();      // decoders forgotten
//
// A whole small program, examples/hello/main.cpp in the project: the tests build
// it, run it with no window (where it stops after its 600 frames), and check
// that this copy is the same.
//
//   // hello: a dark blue picture with the mouse's x in a corner and a hero that
//   // walks right while Right is held -- hero.png from the working folder, or a
//   // yellow disc without it. Ends on Escape, a left click, a close request, or
//   // after 600 frames (ten seconds at 60 Hz).
//   #include <plimko/platform.h>
//
//   #include <cstdio>
//   using namespace plimko;
//
//   int main() {
//     start_bmp_decoder();
//     start_sprites();
//     start_mouse();
//     start_keyboard();
//     if (!open_window(320, 240, 32, "hello")) {
//       std::fprintf(stderr, "cannot open the display: %s\n", display_error());
//       return 1;
//     }
//     enable_png_decoder();
//     const bool have_hero = load_sprite(0, "hero.png");
//     set_sprite_key_colour(0, make_colour(255, 0, 255));  // magenta: see-through
//     int x = 0;
//     for (int frame = 0; frame < 600 && !close_requested(); ++frame) {
//       poll_mouse();
//       poll_keyboard();
//       if (key_held(1) || mouse_button(1)) break;  // 1 = Escape; button 1 = left
//       if (key_held(205)) ++x;                     // 205 = Right arrow
//       if (begin_drawing(screen_target())) {
//         fill_rect(0, 0, 320, 240, make_colour(0, 0, 64));
//         if (have_hero) {
//           draw_sprite_keyed(0, x, 100);
//         } else {
//           fill_circle(x + 8, 108, 8, make_colour(255, 255, 0));
//         }
//         draw_text(4, 4, number_text(mouse_x()), make_colour(255, 255, 255));
//         end_drawing();
//       }
//       present_frame();
//     }
//     release_mouse();
//     release_keyboard();
//     close_display();
//     release_images();
//     return 0;
//   }
//
// =============================================================================
// CONVENTIONS
// =============================================================================
//
// Results    Operations that can fail return int: non-zero (1) on success,
//            0 on failure. Nothing here prints or throws, and any argument
//            -- a bad slot, a huge coordinate, a null path -- gets a defined
//            result.
//
// Ending     The platform ends the process of its own accord in one case
//            only: the display is gone (its connection to the X server or
//            the Wayland compositor broke: the server was killed, the
//            session ended), and with it the only way to click the program
//            away. It then writes one line saying so on stderr, such as
//            "X connection to :0 broken", and ends with status 1: at the
//            next present_frame, or on X in whichever call first talks to
//            the server. Otherwise only the user's own requests end or stop
//            it: Ctrl+C and SIGTERM by their default actions (SIGINT and
//            SIGTERM are left alone; on Windows, where a windowed program
//            gets no SIGINT, Ctrl+C in the console it was started from ends
//            it at once, as it would a console program), and Ctrl+Z stops
//            it (see Active display).
//
// Colours    A colour value is red + 256*green + 65536*blue, 8 bits each,
//            top byte 0: make_colour(255, 0, 0) == 255 is red, 16777215 is
//            white. Operations that take a colour use its low 24 bits;
//            read_pixel gives one back in the same form.
//
// Coordinates  Pixels, x to the right and y downwards from the top-left
//            corner (0, 0). Screen coordinates are pixels of the picture you
//            opened (its width x height), whatever size the window shows it
//            at; the mouse position is in them too. Clip rectangles are in the
//            sprite image's own pixels.
//
// Slots      Sprites live in slots 0 .. kSpriteSlots - 1. Any other slot
//            behaves like an empty one.
//
// Key codes  Keys are named by their PC keyboard scan code (set 1, with the
//            E0-prefixed keys at 128 + code), as DirectInput numbers them:
//              1 Escape   28 Enter   57 Space   16 Q   30 A   44 Z
//              200 Up   203 Left   205 Right   208 Down
//              42 left Shift   29 left Ctrl   56 left Alt   59..68 F1..F10
//            Codes are 0 .. 255; a key a standard PC keyboard lacks has none.
//
// Mouse buttons  1 left, 2 right, 3 middle.
//
// Images     BMP, PNG and JPEG, recognised by their first bytes whatever the
//            file is called: BMP by "BM" and two zero words at offsets 6
//            and 8, PNG by its 8-byte signature, JPEG by FF D8. One size rule
//            holds for images and for the display's picture: each side
//            1 .. 16384 pixels, and width x height at most 16,777,216 (2^24,
//            as many as 4096 x 4096). Larger images are refused from their
//            header. PNG: 16-bit channels reduced to 8, palette and grey
//            expanded, no gamma correction. JPEG: grey and CMYK converted.
//            An image's own alpha is not used. A file whose header is accepted
//            but whose pixel data is damaged or cut short still loads: the
//            rows that the data never reached are black, and no decoding
//            work is spent on them (a progressive JPEG cut short shows what
//            its scans that arrived make of the whole image).
//
// Threads    Single-threaded: call everything from one thread. Nothing is
//            locked and nothing calls you back.
//
// Active display  The display is active while it is open and its window is
//            in front: focused and not minimised. While it is not,
//            poll_keyboard fails so every key reads as not held, and
//            poll_mouse changes nothing and gives the mouse back to the
//            system; the first poll after it is active again takes the mouse
//            back. A full-screen display shows nothing then (present_frame
//            returns 0 after waiting for window events, at most a refresh
//            period); an ordinary window goes on showing frames behind other
//            windows, until it is minimised. Sprites and the picture live in
//            ordinary memory and are never lost.
//            A button press on the window while it is not focused asks for
//            the focus (nothing else does without a window manager); the
//            press itself is not the program's. SIGTSTP (Ctrl+Z in the
//            terminal), unless the program set its own handler or ignores
//            it, is acted on at the next present_frame: the pointer is given
//            back and the window hidden before the process stops; once
//            continued the window shows again, takes the focus it had, and
//            the display is inactive for one frame, so the following polls
//            take the mouse again. SIGINT and SIGTERM are left alone.
//            SIGPIPE, unless the program set its own disposition, is ignored
//            from start_sprites on, so that a display server that went away
//            ends the process with its line (see Ending) rather than
//            silently.
//
// =============================================================================
#pragma once

#include <cstdint>
#include <string>

// This library's version. The CMake package (find_package(plimko 0.1)) and the
// pkg-config files take theirs from these lines.
#define PLIMKO_VERSION_MAJOR 0
#define PLIMKO_VERSION_MINOR 1
#define PLIMKO_VERSION_PATCH 0

namespace plimko {

// Sprite slots are small integers from 0 to kSpriteSlots - 1; any other slot
// behaves like an empty one.
inline constexpr int kSpriteSlots = 16;

// A drawing target: the display's back buffer or a copy of a sprite's image.
// A default-constructed target is "none". Get one from screen_target() or
// sprite_target(slot) and hand it to begin_drawing.
struct Target {
  enum Kind { kNone, kBackBuffer, kSprite };
  Kind kind = kNone;
  int slot = -1;  // for kSprite
};

// =============================================================================
// Services: started in this order, released in reverse
//   start_bmp_decoder, release_images
//   start_sprites, close_display
//   start_/release_mouse, _keyboard
// =============================================================================

// Enables the BMP decoder (Windows and OS/2 files: 1, 2, 4, 8-bit palette, raw
// or RLE; 16 and 32-bit with channel masks; 24-bit). 1; 0 only when memory
// runs out. Enabling a decoder again keeps its first place in the order.
int start_bmp_decoder();

// Starts the window system and creates the window, hidden. 1, also when already
// started; 0 when there is no display to show a window on, with the reason in
// display_error(). Needed before open_display / open_window: once at start-up,
// and again after each close_display.
int start_sprites();

// Resets the mouse: position (0, 0), every button up, not taken. Always 1.
// The mouse is taken by the first poll_mouse, once the display is active.
int start_mouse();

// Resets the keyboard: every key reads as not held until a poll succeeds.
// Always 1.
int start_keyboard();

// Gives the mouse back to the system (ordinary pointer motion) if a poll took
// it. The position and buttons keep their values; the next
// poll_mouse with the display active takes it again.
void release_mouse();

// Forgets the keys: key_held gives 0 for every key until a poll succeeds.
void release_keyboard();

// Ends any open drawing, frees every sprite and the picture, destroys the
// window, gives the pointer back and stops the window system (start_sprites
// again before the next open). Leaves decoders and input state alone. Safe in
// any state, more than once. Call release_mouse first.
void close_display();

// Forgets the enabled decoders; sprites already loaded stay. load_sprite then
// fails until a decoder is enabled again.
void release_images();

// =============================================================================
// Display: opening, presenting, closing
// =============================================================================

// Opens the display over the whole screen: a borderless window at the desktop's
// own mode, on the monitor the user is on (under the pointer; on Wayland the
// one the compositor puts the window on), the picture scaled up by the
// largest whole number of the monitor's physical pixels that fits (also where
// the desktop scales its output, 200 % say) and centred on black, the
// pointer hidden. The picture is width x height pixels,
// black. Needs start_sprites. depth must be 32, and the size one an image may
// have: each side 1 .. 16384 and width x height at most 16,777,216 pixels
// (4096 x 4096; 16384 x 1 is fine, 16384 x 16384 is not). title may be null.
// 1 on success, which also forgets a pending close request.
// 0 when start_sprites has not succeeded since the last close_display, or the
// size or depth is refused ("unsupported display size or depth"; nothing
// changes then: an open display stays open with its picture); or when the
// window or the memory for the picture cannot be had (no display is open
// afterwards, and if the window failed, no sprites either). display_error()
// says why, except in the first case, where it still holds start_sprites'
// reason.
// Opening again while open replaces the picture (the new size, black) and
// keeps the sprites. A success also moves a mouse position outside the new
// picture onto it: mouse_x() becomes at most width - 1 and mouse_y() at most
// height - 1, without a poll.
int open_display(int width, int height, int depth, const char* title);

// The same as open_display, in an ordinary window that can be moved, resized
// and closed, first sized to the picture times the largest whole number that
// leaves a tenth of the desktop free. The pointer stays visible until a
// poll_mouse takes it.
int open_window(int width, int height, int depth, const char* title);

// Why the last start_sprites, open_display or open_window failed, as one short
// line ("the display has not been opened" before any attempt). Not cleared by
// a success: read it only after a failure. Never null.
const char* display_error();

// Shows the finished picture and paces the loop. 0 with no display open;
// otherwise, in this order:
//   1. Handles every window event waiting: the program's only event
//      handling, so call it every frame.
//   2. While nothing would be seen (a full-screen display that is not active,
//      a minimised window), returns 0 after waiting for the next window
//      event, at most one frame period (a 60 Hz one where the layer has none;
//      the null layer never waits), so a loop nobody sees sleeps instead of
//      taking a whole core.
//   3. Takes the window's pixels again if they were lost (a resize, a device
//      reset). Where that fails, marks the display inactive (the next polls
//      read every key as not held and give the mouse back) and returns 0
//      after the same wait, until a later call manages.
//   4. Shows the picture, sending the window only the rows that changed
//      since the last picture shown (all of them after a loss or a new size).
//   5. Holds the frame to the display, then returns 1: where presents wait
//      for the retrace, by them; elsewhere by sleeping out the frame period.
//      Programs count their animation in frames, so each frame stays up for
//      n retraces, n being the whole number (at least 1) that brings the
//      refresh rate divided by n closest to 60 Hz, ties going to the faster
//      rate; an unknown rate counts as n = 1. So n is 1 up to 80 Hz, 2 at
//      120 and 144 Hz, 3 at 165 Hz, 4 at 240 Hz, and on any display of 48 Hz
//      or more the loop runs at 40 to 80 frames a second.
// Where the display has gone meanwhile, ends the process instead (see
// Ending under CONVENTIONS).
int present_frame();

// 1 once present_frame has seen a request to close the window (its close
// button, Alt+F4, the window manager), until the display is closed or opened
// again; else 0. Nothing acts on it: the program decides.
int close_requested();

// =============================================================================
// Images and sprites: loading, key colour, clip, sprite draws
// =============================================================================

// Enable the PNG and JPEG decoders, tried after those enabled before. 1; 0
// only when memory runs out. Enabling one again keeps its first place.
int enable_png_decoder();
int enable_jpeg_decoder();

// Loads the image file at `path` (relative paths from the working directory)
// into `slot`: the whole file is read and handed to the enabled decoders in
// order; the first that recognises the content decodes it. Needs an open
// display. The new sprite is exactly the image (pixel (0, 0) its top-left),
// its clip the whole image, its key colour black (0). 1 on success, else 0:
//   - bad slot, null path or no open display: nothing changes;
//   - a file that cannot be opened (missing, unreadable, a directory, a FIFO
//     or device, over 2 GiB): the slot is left as it was;
//   - once the file has been read, the slot's old sprite is freed, so a file
//     that no decoder accepts leaves the slot empty.
int load_sprite(int slot, const char* path);

// Makes every pixel of the sprite whose red, green and blue equal the colour's
// low 24 bits exactly transparent for draw_sprite_keyed, and every other pixel
// opaque, at once. Pixel colours never change, so a new key makes the old
// key's pixels visible again. 1; 0 for an empty slot.
int set_sprite_key_colour(int slot, int32_t colour);

// Selects the rectangle of the image, in image pixels, that later draws show,
// whatever the clip was before. All four -1 select the whole image. Otherwise
// negative arguments count as 0, x and y are held to the image's width and
// height, and width and height are cut to what is left right of x and below
// y; a rectangle starting at or past the right or bottom edge shows nothing.
// 1; 0 for an empty slot.
int set_sprite_clip(int slot, int x, int y, int width, int height);

// The width and height of the sprite's whole image, whatever its clip; 0 for
// an empty slot.
int sprite_width(int slot);
int sprite_height(int slot);

// A target for drawing on the sprite's image; none for an empty slot.
// begin_drawing on it works on the whole image (the clip plays no part):
// read_pixel reads the image itself; the first draw makes a copy of it, which
// end_drawing writes back, recomputing the transparency from the key colour
// -- unless the slot has meanwhile been emptied or loaded with an image of
// another size, in which case the copy is dropped. A draw that finds too
// little memory for the copy returns 0 and changes nothing.
Target sprite_target(int slot);

// Draws the sprite's clip onto the picture (whatever drawing is open), one
// image pixel per screen pixel, its top-left corner at screen (x, y). Every
// pixel is copied, key-coloured ones too. Cut at every edge, so any x and y
// are fine. 1, also when nothing lands on the picture; 0 for an empty slot or
// with no display open.
int draw_sprite(int slot, int x, int y);

// The same, except that pixels made transparent by the key colour leave the
// picture as it was. The first keyed draw after a key or pixel change finds
// the sprite's opaque runs (a pass over the image); later ones reuse them.
int draw_sprite_keyed(int slot, int x, int y);

// =============================================================================
// Drawing: targets, pixel reads, text, rectangles, discs, colour and number
// helpers
// =============================================================================

// The picture as a drawing target, of the display's size; none when no
// display is open. Drawing on it changes the picture directly.
Target screen_target();

// Opens drawing on the target: draw_text, fill_rect, fill_circle and
// read_pixel act on it until end_drawing. 1 on success. 0, with no drawing
// opened, for a none target, an empty sprite slot, no open display (for the
// screen), or while another drawing is open (one at a time; that one stays
// open).
int begin_drawing(Target target);

// Closes the open drawing (a sprite target's copy goes back, see
// sprite_target). Does nothing with no drawing open.
void end_drawing();

// The colour value of the target's pixel at (x, y). -1 (all bits set) for a
// position outside the target or with no drawing open.
int32_t read_pixel(int x, int y);

// Draws the text in the built-in 8x16 font, the top-left corner of its first
// character cell at (x, y): the glyphs in `colour` on an opaque black box of
// 8 pixels per byte of text by 16. Bytes outside printable ASCII (32 .. 126)
// are blank cells. Cut at the target's edges. 1; 0 with no drawing open.
int draw_text(int x, int y, const std::string& text, int32_t colour);

// Fills the pixels x .. x + width - 1 by y .. y + height - 1, cut to the
// target; a width or height of 0 or less fills nothing. 1; 0 with no drawing
// open.
int fill_rect(int x, int y, int width, int height, int32_t colour);

// Fills the disc of the pixels whose centres lie within radius + 1/2 of
// (x, y): it touches all four sides of the square from (x - radius,
// y - radius) to (x + radius, y + radius) inclusive and stays inside it;
// radius 0 is one pixel, radius 2 a 5x5 square less its four corners. Cut to the target. 1; 0 with
// no drawing open or for a negative radius.
int fill_circle(int x, int y, int radius, int32_t colour);

// The colour value red + 256*green + 65536*blue, each argument taken modulo
// 256 (its low 8 bits).
int32_t make_colour(int red, int green, int blue);

// The signed decimal text of the value: "-" before a negative value, "0" for
// zero, no leading zeros, spaces or digit grouping.
std::string number_text(int32_t value);

// =============================================================================
// Input: polled, never pushed: window events change nothing until a poll.
// What the readers give changes only at a poll, at start_mouse,
// start_keyboard and release_keyboard (which reset it), and at a successful
// open_display or open_window, which moves a mouse position outside the new
// picture onto its last column or row.
// =============================================================================

// Reads the mouse. 0, changing nothing, while the display is not active (or
// not open); the mouse is then given back to the system and the input waiting
// is dropped. With the display active: the first poll after start_mouse,
// release_mouse or an inactive spell takes the mouse for the program (pointer
// hidden, relative motion), drops the input from before and changes nothing;
// every later poll adds the motion since the previous one, in picture pixels,
// to the position, holds it within 0 .. width - 1 and 0 .. height - 1, and
// records each button's last change. 1 when the display was active.
int poll_mouse();

// The position the most recent poll recorded; (0, 0) before any. They do not
// poll.
int mouse_x();
int mouse_y();

// 1 when the last change of button n (1 left, 2 right, 3 middle) seen by the
// polls so far was a press, else 0. A press and release that both fall
// between two polls leave 0. 0 before the first poll and for any other n.
int mouse_button(int n);

// Takes a snapshot of the keys held. 1 on success; 0 while the display is not
// active (or not open) or the keys cannot be read, and then every key reads as
// not held until a poll succeeds.
int poll_keyboard();

// 128 when the key with this PC scan code was held at the last successful
// poll, else 0. 0 for codes outside 0 .. 255, and for every key while the
// keyboard is not ready: before the first successful poll, after
// release_keyboard or start_keyboard, and after a failed poll.
int key_held(int code);

}  // namespace plimko
