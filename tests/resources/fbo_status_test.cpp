/*
 * Checks that FboStatusText maps each framebuffer status code to the name that gets logged for it,
 * returns null for the complete status, and gives one shared fallback text for any other code,
 * including 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "gl/render_target.h"

namespace {

TEST(FboStatusText, EveryStatusHasItsText) {
  struct Case {
    unsigned int status;
    const char* text;  // null: complete, nothing to log
  };
  const Case cases[] = {
      {0x8CD5, nullptr},
      {0x8CD6, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT"},
      {0x8CD7, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT"},
      {0x8CD9, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT"},
      {0x8CDA, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT"},
      {0x8CDB, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT"},
      {0x8CDC, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT"},
      {0x8CDD, "GL_FRAMEBUFFER_UNSUPPORTED_EXT"},
      {0x8CD8, "Algo chungo pasa con los FBO"},  // a code that does not exist any more
      {0x8219, "Algo chungo pasa con los FBO"},  // GL_FRAMEBUFFER_UNDEFINED
      {0, "Algo chungo pasa con los FBO"},       // the check itself failed
  };
  for (const Case& c : cases) {
    const char* text = FboStatusText(c.status);
    if (!c.text) {
      EXPECT_EQ(text, nullptr) << std::hex << c.status;
    } else {
      // ASSERT rather than EXPECT: the next line builds a std::string from the pointer, which
      // would be undefined for null, so the test stops here instead.
      ASSERT_NE(text, nullptr) << std::hex << c.status;
      EXPECT_EQ(std::string(text), c.text) << std::hex << c.status;
    }
  }
}

}  // namespace
