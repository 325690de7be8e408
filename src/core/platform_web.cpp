// The web page as the platform: the form the viewer filled before Go stands in for the launch
// dialog, and an error box becomes a notice on the page (web/page.js shows it) and a line in the
// browser's console.
#include <emscripten.h>

#include "core/platform.h"

// clang-format off
EM_JS(void, web_show_error_box, (const char* text, const char* caption), {
  const t = UTF8ToString(text), c = UTF8ToString(caption);
  console.error(c + ": " + t);
  const page = Module["morvanePage"];
  if (page && page.errorBox) page.errorBox(t, c);
});
// clang-format on

namespace {

LaunchChoices pageChoices;

LaunchResult PageForm(LaunchChoices* choices) {
  *choices = pageChoices;  // the page starts the engine only on Go
  return LaunchResult::kGo;
}

void PageErrorBox(const char* text, const char* caption) { web_show_error_box(text, caption); }

const PlatformLayer kWebLayer = {PageForm, PageErrorBox};

}  // namespace

const PlatformLayer& WebPlatform(const LaunchChoices& choices) {
  pageChoices = choices;
  return kWebLayer;
}
