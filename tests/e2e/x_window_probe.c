/* What the end-to-end tests need to see of a window from outside the program, on a display
   without a window manager:
     x_window_probe lit <window id> [picture.png]
       reads the window's pixels back from the screen and prints
       "window W H lit X Y W H COUNT": the window's size, then the bounding box of its lit pixels
       (any channel above 16, x and y from the top-left corner) and how many pixels are lit;
       "lit none" when every pixel is black. The picture, when asked for, is written as a PNG.
     x_window_probe destroy <window id>
       destroys the window behind its owner's back, as another client could.
   Exit code 0, or 1 with a message when the window cannot be read (not viewable, not wholly on
   the screen) or does not exist. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

static int lastError = 0;

static int RecordError(Display* display, XErrorEvent* event) {
  (void)display;
  lastError = event->error_code;
  return 0;
}

static void PutBig32(unsigned char* out, uint32_t value) {
  out[0] = (unsigned char)(value >> 24);
  out[1] = (unsigned char)(value >> 16);
  out[2] = (unsigned char)(value >> 8);
  out[3] = (unsigned char)value;
}

static int WriteChunk(FILE* file, const char* type, const unsigned char* data, uint32_t length) {
  unsigned char head[8];
  PutBig32(head, length);
  memcpy(head + 4, type, 4);
  uLong crc = crc32(0L, (const Bytef*)type, 4);
  if (length) crc = crc32(crc, data, length);
  unsigned char tail[4];
  PutBig32(tail, (uint32_t)crc);
  return fwrite(head, 1, 8, file) == 8 && (length == 0 || fwrite(data, 1, length, file) == length) &&
         fwrite(tail, 1, 4, file) == 4;
}

/* RGB rows, top first, as an 8-bit PNG without filtering. */
static int WritePng(const char* path, const unsigned char* rgb, int width, int height) {
  const size_t rowBytes = (size_t)width * 3 + 1;
  const size_t rawBytes = rowBytes * (size_t)height;
  unsigned char* raw = malloc(rawBytes);
  uLongf packedBytes = compressBound((uLong)rawBytes);
  unsigned char* packed = malloc(packedBytes);
  if (!raw || !packed) return 0;
  for (int y = 0; y < height; ++y) {
    raw[rowBytes * (size_t)y] = 0;
    memcpy(raw + rowBytes * (size_t)y + 1, rgb + (size_t)y * (size_t)width * 3, (size_t)width * 3);
  }
  int ok = compress2(packed, &packedBytes, raw, (uLong)rawBytes, 6) == Z_OK;
  FILE* file = ok ? fopen(path, "wb") : NULL;
  if (file) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char header[13];
    PutBig32(header, (uint32_t)width);
    PutBig32(header + 4, (uint32_t)height);
    header[8] = 8;  /* bits per channel */
    header[9] = 2;  /* RGB */
    header[10] = header[11] = header[12] = 0;
    ok = fwrite(signature, 1, 8, file) == 8 && WriteChunk(file, "IHDR", header, 13) &&
         WriteChunk(file, "IDAT", packed, (uint32_t)packedBytes) && WriteChunk(file, "IEND", NULL, 0);
    ok = (fclose(file) == 0) && ok;
  } else {
    ok = 0;
  }
  free(raw);
  free(packed);
  return ok;
}

/* The 8-bit channel that `mask` selects in a TrueColor pixel. */
static unsigned char Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  while (!(mask & 1)) {
    mask >>= 1;
    pixel >>= 1;
  }
  unsigned long value = pixel & mask;
  while (mask > 0xff) {
    mask >>= 1;
    value >>= 1;
  }
  return (unsigned char)(value * 255 / mask);
}

static int Lit(Display* display, Window window, const char* picturePath) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || lastError) {
    fprintf(stderr, "x_window_probe: no window 0x%lx\n", window);
    return 1;
  }
  XImage* image = XGetImage(display, window, 0, 0, (unsigned)attributes.width,
                            (unsigned)attributes.height, AllPlanes, ZPixmap);
  XSync(display, False);
  if (!image || lastError) {
    fprintf(stderr, "x_window_probe: window 0x%lx (%dx%d at %d,%d) cannot be read: not viewable or "
            "not wholly on the screen\n", window, attributes.width, attributes.height, attributes.x,
            attributes.y);
    return 1;
  }
  const int width = attributes.width, height = attributes.height;
  unsigned char* rgb = malloc((size_t)width * (size_t)height * 3);
  if (!rgb) return 1;
  int left = width, right = -1, top = height, bottom = -1;
  long count = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      unsigned char* out = rgb + ((size_t)y * (size_t)width + (size_t)x) * 3;
      out[0] = Channel(pixel, image->red_mask);
      out[1] = Channel(pixel, image->green_mask);
      out[2] = Channel(pixel, image->blue_mask);
      if (out[0] > 16 || out[1] > 16 || out[2] > 16) {
        ++count;
        if (x < left) left = x;
        if (x > right) right = x;
        if (y < top) top = y;
        if (y > bottom) bottom = y;
      }
    }
  }
  XDestroyImage(image);
  if (count)
    printf("window %d %d lit %d %d %d %d %ld\n", width, height, left, top, right - left + 1,
           bottom - top + 1, count);
  else
    printf("window %d %d lit none\n", width, height);
  int status = 0;
  if (picturePath && !WritePng(picturePath, rgb, width, height)) {
    fprintf(stderr, "x_window_probe: cannot write %s\n", picturePath);
    status = 1;
  }
  free(rgb);
  return status;
}

int main(int argc, char** argv) {
  if (argc < 3 || (strcmp(argv[1], "lit") != 0 && strcmp(argv[1], "destroy") != 0)) {
    fprintf(stderr, "usage: x_window_probe lit <window id> [picture.png]\n"
                    "       x_window_probe destroy <window id>\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "x_window_probe: no display\n");
    return 1;
  }
  XSetErrorHandler(RecordError);
  const Window window = (Window)strtoul(argv[2], NULL, 0);
  int status;
  if (strcmp(argv[1], "destroy") == 0) {
    XDestroyWindow(display, window);
    XSync(display, False);
    status = lastError ? 1 : 0;
    if (status) fprintf(stderr, "x_window_probe: cannot destroy window 0x%lx\n", window);
  } else {
    status = Lit(display, window, argc > 3 ? argv[3] : NULL);
  }
  XCloseDisplay(display);
  return status;
}
