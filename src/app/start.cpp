#include "app/start.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

#include "app/scene_table.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/window.h"
#include "music/music_system.h"
#include "resources/config_manager.h"

namespace {

// Nothing more can be drawn or released through the window system, so the process ends here.
[[noreturn]] void EndOnWindowLoss(const char* context, const char* subject) {
  LogError(context, subject);
  MusicSystem::Release();
  std::fflush(nullptr);
  std::_Exit(kExitOk);
}

// The heap's policy for the whole process, set before the start-up starts any thread (the image
// decoding's, the window system's, the software renderer's, the audio's), so it reaches them all:
// - Large blocks stay in the heap when freed; the limits are where the allocator's own adaptive
//   ones end up after a few large blocks. Every image passes through buffers of its own size (the
//   file, the decoder's copy, ours, its smaller levels), freed once the next is under way: mapped
//   afresh and unmapped each time, every page was faulted in and cleared again, image after image
//   (a third of the decoding's time). What the images leave is handed back once they are uploaded
//   (ReturnFreedMemory).
// - One heap for every thread: the GL's texture storage, allocated on the main thread as the
//   images go up, reuses the pages the decoding thread freed instead of faulting in fresh ones.
// Together they take the images' step of the start-up to about half its time with the
// allocator's defaults; the other threads allocate little once frames run, and the frames cost
// the same with a heap each (scripts/heap-policy-bench.sh measures the three).
// A browser's WebAssembly memory has one heap and one thread, and only grows: nothing to set there.
void KeepFreedMemory() {
#ifndef __EMSCRIPTEN__
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace

bool StartDemo(const StartOptions& options) {
  KeepFreedMemory();
  launchSettings = options.settings;
  System::options = options.system;
  if (options.system.offlineClock) MusicSystem::SetOfflineTime(0);
  ConfigManager::Load();  // before the log exists: System::Init reports what it found
  SetWindowBottomStrip(options.bottomStrip);
  SetWindowLossHandler(options.endOnWindowLoss ? EndOnWindowLoss : nullptr);
  if (!System::Init()) return false;  // the box was shown

  if (!options.scenes) return true;
  RegisterScenes();
  if (options.beforeSceneInit) options.beforeSceneInit();
  if (!System::InitScenes()) {
    System::ShowFailure(Messages::kBoxScenes, Messages::kCaptionPewPew);
    return false;
  }
  if (options.warmUp) System::WarmUp();
  return true;
}
