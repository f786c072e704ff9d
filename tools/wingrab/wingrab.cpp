// wingrab: the end-to-end scripts' screenshot tool (tests/e2e/common.sh). It grabs an X window
// with XGetImage and answers what the scripts ask of a screenshot, each in a few milliseconds
// where starting ImageMagick takes a fifth of a second:
//
//   wingrab grab WINDOW FILE [WxH+X+Y]   the window (or that part of it) into FILE: PNG for a
//                                        name ending in .png, raw 8-bit RGB rows for .rgb
//   wingrab size FILE.png                prints "W H"
//   wingrab pixels FILE.png X Y [X Y...] one "srgb(r,g,b)" line per point; X and Y in pixels,
//                                        or "w/N", "h/N", "w*F", "h*F" of the picture's size
//   wingrab same A.png B.png [WxH+X+Y]   exit 0 when both pictures (or that crop of both) hold
//                                        the same pixels, 1 when they differ
//   wingrab crop FILE.png WxH+X+Y OUT    that part of the picture into OUT (.png or .rgb)
//
// WINDOW is the X window's id (decimal, or hexadecimal with 0x), on $DISPLAY. Windows of 24-
// and 32-bit TrueColor and DirectColor visuals (8 bits a channel) are grabbed; others are
// refused with a message saying so. A crop past the
// picture's edges is cut to them, as ImageMagick cuts one. Any failure (a window gone or not
// mapped, a missing, truncated or non-PNG file) prints one line and exits with 2.

#include "Picture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Wingrab;

namespace {

// [SECTION] Grabbing a window

// The code of the last X error, 0 when none came since it was cleared. A window may vanish
// or be unmapped between the scripts' look-up and the grab: its BadWindow or BadMatch must
// end in a message, not in Xlib's default handler, which ends the program.
int g_lastXError = 0;

int rememberXError(Display*, XErrorEvent* event)
{
    g_lastXError = event->error_code;
    return 0;
}

// The shift that brings an 8-bit channel mask (0xff << shift) down to the low byte; -1 for a
// mask of another form.
int channelShift(unsigned long mask)
{
    for (int shift = 0; shift <= 24; shift += 8)
        if (mask == 0xfful << shift)
            return shift;
    return -1;
}

// What each 8-bit value of a channel shows: the value itself for a TrueColor visual; for a
// DirectColor one (the game's GL window on Xvfb has one) the colour map's entry, read per
// channel, as a colour map may bend each channel (gamma ramps).
struct ChannelTables {
    std::uint8_t red[256], green[256], blue[256];
};

// The tables of the window's visual; an entry per channel value, found by the channel shifts.
ChannelTables channelTables(Display* display, const XWindowAttributes& attributes, int redShift, int greenShift,
                            int blueShift)
{
    ChannelTables tables;
    for (int value = 0; value < 256; ++value)
        tables.red[value] = tables.green[value] = tables.blue[value] = std::uint8_t(value);
    if (attributes.visual->c_class != DirectColor || attributes.colormap == None)
        return tables;
    XColor colours[256];
    for (int value = 0; value < 256; ++value) {
        colours[value].pixel = (unsigned long)value << redShift | (unsigned long)value << greenShift |
                               (unsigned long)value << blueShift;
        colours[value].flags = DoRed | DoGreen | DoBlue;
    }
    XQueryColors(display, attributes.colormap, colours, 256);
    for (int value = 0; value < 256; ++value) {
        tables.red[value] = std::uint8_t(colours[value].red >> 8);
        tables.green[value] = std::uint8_t(colours[value].green >> 8);
        tables.blue[value] = std::uint8_t(colours[value].blue >> 8);
    }
    return tables;
}

// The grabbed pixels as RGB, through the window's channel tables; false with a reason for a
// pixel format other than 8-bit channels.
bool toRgb(Display* display, const XWindowAttributes& attributes, XImage* image, Picture& picture, std::string& reason)
{
    const int red = channelShift(image->red_mask), green = channelShift(image->green_mask);
    const int blue = channelShift(image->blue_mask);
    if (red < 0 || green < 0 || blue < 0) {
        reason = "the window's pixels do not have 8-bit channels";
        return false;
    }
    const ChannelTables tables = channelTables(display, attributes, red, green, blue);
    picture = Picture::blank(image->width, image->height);
    std::uint8_t* out = picture.rgb.data();
    // Pixels of 32 bits in this machine's byte order are read straight from the rows; others
    // through Xlib's XGetPixel, a call per pixel.
    const std::uint32_t probe = 1;
    const bool littleEndian = *reinterpret_cast<const std::uint8_t*>(&probe) == 1;
    const bool direct = image->bits_per_pixel == 32 && (image->byte_order == LSBFirst) == littleEndian;
    for (int y = 0; y < image->height; ++y) {
        const char* row = image->data + std::size_t(y) * image->bytes_per_line;
        for (int x = 0; x < image->width; ++x) {
            std::uint32_t word = 0;
            if (direct)
                std::memcpy(&word, row + std::size_t(x) * 4, 4);
            const unsigned long pixel = direct ? word : XGetPixel(image, x, y);
            *out++ = tables.red[(pixel >> red) & 0xff];
            *out++ = tables.green[(pixel >> green) & 0xff];
            *out++ = tables.blue[(pixel >> blue) & 0xff];
        }
    }
    return true;
}

// Grabs the window (the crop of it, when one is given) into the picture; false with a reason
// when the window is gone, not shown, of a visual not read here, or the grab fails.
bool grabWindow(Display* display, Window window, const Crop* crop, Picture& picture, std::string& reason)
{
    char name[32];
    std::snprintf(name, sizeof name, "window 0x%lx", window);
    XSetErrorHandler(rememberXError);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        reason = std::string(name) + " is gone";
        return false;
    }
    if (attributes.map_state != IsViewable) {
        reason = std::string(name) + " is not shown (unmapped)";
        return false;
    }
    const int visualClass = attributes.visual->c_class;
    if ((visualClass != TrueColor && visualClass != DirectColor) || (attributes.depth != 24 && attributes.depth != 32)) {
        reason = std::string(name) + " has a visual other than 24- or 32-bit TrueColor or DirectColor (depth " +
                 std::to_string(attributes.depth) + "), which wingrab does not read";
        return false;
    }
    Crop part{attributes.width, attributes.height, 0, 0};
    if (crop) {
        part = *crop;
        if (!clipCrop(part, attributes.width, attributes.height)) {
            reason = "the crop lies outside the " + std::to_string(attributes.width) + "x" +
                     std::to_string(attributes.height) + " " + name;
            return false;
        }
    }
    g_lastXError = 0;
    XImage* image = XGetImage(display, window, part.x, part.y, unsigned(part.width), unsigned(part.height), AllPlanes,
                              ZPixmap);
    if (!image) {
        char text[80] = "no image";
        if (g_lastXError)
            XGetErrorText(display, g_lastXError, text, sizeof text);
        reason = "the grab of " + std::string(name) + " failed (" + text + ")";
        return false;
    }
    const bool converted = toRgb(display, attributes, image, picture, reason);
    XDestroyImage(image);
    return converted;
}

// [SECTION] The commands

int fail(const std::string& reason)
{
    std::fprintf(stderr, "wingrab: %s\n", reason.c_str());
    return 2;
}

int usage()
{
    return fail("usage: wingrab grab WINDOW FILE [WxH+X+Y] | size FILE | pixels FILE X Y [X Y ...] | "
                "same A B [WxH+X+Y] | crop FILE WxH+X+Y OUT");
}

// Reads a crop argument into `crop`; false (after the message) when it is no crop.
bool readCrop(const std::string& text, Crop& crop)
{
    if (parseCrop(text, crop))
        return true;
    fail("not a crop (WxH+X+Y): " + text);
    return false;
}

int grab(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return usage();
    char* end = nullptr;
    const Window window = std::strtoul(argv[2], &end, 0);
    if (*argv[2] == '\0' || *end != '\0' || window == 0)
        return fail(std::string("not a window id: ") + argv[2]);
    Crop crop;
    if (argc == 5 && !readCrop(argv[4], crop))
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return fail("cannot open the X display " + std::string(XDisplayName(nullptr)));
    Picture picture;
    std::string reason;
    const bool grabbed = grabWindow(display, window, argc == 5 ? &crop : nullptr, picture, reason);
    XCloseDisplay(display);
    if (!grabbed || !picture.save(argv[3], reason))
        return fail(reason);
    return 0;
}

int size(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    int width = 0, height = 0;
    std::string reason;
    if (!Picture::readSize(argv[2], width, height, reason))
        return fail(reason);
    std::printf("%d %d\n", width, height);
    return 0;
}

int pixels(int argc, char** argv)
{
    if (argc < 5 || argc % 2 == 0)
        return usage();
    Picture picture;
    std::string reason, lines, colour;
    if (!picture.load(argv[2], reason))
        return fail(reason);
    for (int i = 3; i + 1 < argc; i += 2) {
        if (!picture.colourAt(argv[i], argv[i + 1], colour))
            return fail(std::string("not a point: ") + argv[i] + " " + argv[i + 1]);
        lines += colour + "\n";
    }
    std::fputs(lines.c_str(), stdout);
    return 0;
}

int same(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return usage();
    Crop crop;
    if (argc == 5 && !readCrop(argv[4], crop))
        return 2;
    std::string bytesA, bytesB, reason;
    if (!readPngFile(argv[2], bytesA, reason) || !readPngFile(argv[3], bytesB, reason))
        return fail(reason);
    // One encoder writes the same pixels as the same bytes: a screen standing still is told
    // without decoding it (the crop of the same pixels is the same too, where it lies inside).
    int width = 0, height = 0;
    if (bytesA == bytesB && (argc == 4 || (Picture::readSize(argv[2], width, height, reason) &&
                                           clipCrop(crop, width, height))))
        return 0;
    Picture a, b;
    if (!a.decode(bytesA, argv[2], reason) || !b.decode(bytesB, argv[3], reason))
        return fail(reason);
    if (argc == 4)
        return a.samePixels(b) ? 0 : 1;
    Picture partA, partB;
    if (!a.cropped(crop, partA) || !b.cropped(crop, partB))
        return fail(std::string("the crop lies outside the pictures: ") + argv[4]);
    return partA.samePixels(partB) ? 0 : 1;
}

int crop(int argc, char** argv)
{
    if (argc != 5)
        return usage();
    Crop crop;
    if (!readCrop(argv[3], crop))
        return 2;
    Picture picture, part;
    std::string reason;
    if (!picture.load(argv[2], reason))
        return fail(reason);
    if (!picture.cropped(crop, part))
        return fail(std::string("the crop lies outside the picture: ") + argv[3]);
    return part.save(argv[4], reason) ? 0 : fail(reason);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "grab")
        return grab(argc, argv);
    if (command == "size")
        return size(argc, argv);
    if (command == "pixels")
        return pixels(argc, argv);
    if (command == "same")
        return same(argc, argv);
    if (command == "crop")
        return crop(argc, argv);
    return usage();
}
