// Every 2D texture of the demo by name: the images of "data/images/" loaded at start-up (and again
// one by one when the maker's mode sees a file change) and the empty colour textures that serve as
// render targets. It does NOT unload anything: textures live until the process ends.
#pragma once

#include <string>

struct Texture {
  int height;             // level 0, pixels
  int width;
  unsigned char* pixels;  // RGBA copy of an image, alive only while it is uploaded
  unsigned int id;        // GL texture name
};

namespace TextureManager {
// Starts reading and decoding the images of the folder on a thread of its own (no GL needed, so
// before the window opens); Load uploads them as they come, and starts it if nobody did. DevIL is
// that thread's until Load returns.
void StartDecoding();
bool Load();  // every image of the images folder; always true, bad files are logged and skipped
// Units 0..3, any other binds unit 0. An unknown name logs, binds a transparent black texture on
// that unit instead (a pass drawing it adds nothing) and returns false.
bool Bind(const std::string& name, int unit);
Texture* GetTexure(const std::string& name);   // null (and a log line) when unknown
bool CreateTexture(const std::string& name, int width, int height);  // false if the name exists
void Release();  // empties the table; GL textures stay
// Decodes the image file at `path` into the texture called `name`, made when there is none: an
// existing one keeps its record and GL name, so users holding either see the new picture. False,
// the previous picture kept and one log line written, when the file cannot be decoded; a render
// target's name is refused. `why` (when given) gets why the file was not read ("a FIFO, not a plain
// file"), "" when it was read and did not decode.
bool LoadImageFile(const std::string& name, const std::string& path, std::string* why = nullptr);
}  // namespace TextureManager
