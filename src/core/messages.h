// Every fixed text the system shows or logs, declared once so that code and tests share them.
// Context texts keep their trailing spaces: the log line is "[pid] - context - subject".
#pragma once

#define DEMO_MESSAGES(X)                                                                      \
  /* error boxes: text and caption */                                                         \
  X(kBoxWindow, "Ouch!: Error creating window!")                                              \
  X(kBoxGlew, "Ouch!: Glew failed!")                                                          \
  X(kBoxShaders, "Ouch!. Shaders loading error. Read demo.log for more info.")                \
  X(kBoxMusic, "Ouch Error!. MusicSystem isn't working. Read demo.log for more info.")        \
  X(kBoxPostProcess, "Ouch Error!. PostProcess Module failed.")                               \
  X(kBoxScenes, "Ouch Error!. Something isn't working. Read demo.log for more info.")         \
  X(kCaptionError, "Error")                                                                   \
  /* the boxes above that send the viewer to the log end with this; without a log, the other */ \
  X(kBoxReadLog, "Read demo.log for more info.")                                              \
  X(kBoxNoLog, "demo.log could not be written: the details went to standard error.")         \
  X(kCaptionPewPew, "Pew Pew!")                                                               \
  /* timeline and config */                                                                   \
  X(kLogInitScene, "System::InitScenes - Error init scene ")                                  \
  X(kLogNoEvent, "System::GetEvent - Can't find ")                                            \
  X(kLogNoInteger, "ConfigManager:: Can't find Integer ")                                     \
  X(kLogNoFloat, "ConfigManager:: Can't find Float ")                                         \
  /* config.dat as the launch found it, reported once the log is open */                     \
  X(kLogConfigMissing, "ConfigManager::Load - Can't open ")                                   \
  X(kLogConfigDamaged, "ConfigManager::Load - Damaged file ")                                 \
  X(kLogConfigRange, "ConfigManager::Load - Value out of range ")                             \
  X(kLogConfigUnusual, "ConfigManager::Load - Unusual value kept ")                           \
  /* window: what the platform granted instead of what was asked */                           \
  X(kLogFewerSamples, "OpenWindow - Multisampling reduced to samples: ")                      \
  X(kLogWindowFitted, "OpenWindow - Picture band fitted to a window of")                       \
  /* the window lost while the demo runs: it ends as if closed */                             \
  X(kLogWindowDestroyed, "Window - Destroyed by another program")                             \
  X(kLogDisplayLost, "Window - Lost the connection to the display")                           \
  /* the GL the window got cannot run the demo: the subject names what is missing */          \
  X(kLogGlMissing, "System::Init - The OpenGL driver lacks ")                                 \
  /* textures */                                                                              \
  X(kLogImageLoad, "Error loading file: ")                                                    \
  X(kLogImageTooLarge, "TextureManager::Load - Image larger than a texture can hold, skipped: ") \
  X(kLogNoBind, "TextureManager:: Can't bind texture ")                                       \
  X(kLogNoTexture, "TextureManager::GetTexure - Can't find ")                                 \
  /* shaders */                                                                               \
  X(kLogFileNotFound, "File not found")                                                       \
  X(kLogShaderUnpaired, "ShaderManager::Load - Unpaired shader skipped, missing ")             \
  X(kLogShaderUnreadable, "ShaderManager::Load - Can't read ")                                 \
  X(kLogVertexError, "Vertex Shader error")                                                   \
  X(kLogPixelError, "Pixel Shader error")                                                     \
  X(kLogLinkError, "Shader link error")                                                       \
  X(kLogNoShader, "ShaderManager:: Can't find shader ")                                       \
  /* a pair read again while the demo runs (the maker's mode): the subject is the first error */ \
  X(kLogShaderKept, "ShaderManager::Reload - Previous program kept")                          \
  X(kLogConfigKept, "Live reload - Previous config kept")                                     \
  /* a watched file or folder gone or turned into something else: the subject says which */   \
  X(kLogWatched, "Live reload - Watched")                                                     \
  /* mesh: the subject is the file, the context why it was refused */                         \
  X(kLogMeshShortHeader, "LoadMesh - File shorter than its 16-byte header")                   \
  X(kLogMeshVertexCount, "LoadMesh - More than 65536 vertices")                               \
  X(kLogMeshExtraCount, "LoadMesh - Too many extra words")                                    \
  X(kLogMeshTriangleCount, "LoadMesh - Too many triangles")                                   \
  X(kLogMeshShort, "LoadMesh - File shorter than its header announces")                       \
  X(kLogMeshIndex, "LoadMesh - Triangle index not below the vertex count")                    \
  X(kLogMeshRead, "LoadMesh - Read error")                                                    \
  /* a file that is there but is no plain file, or over its bound: the subject says which */  \
  X(kLogMeshUnreadable, "LoadMesh - Can't read")                                              \
  /* render targets */                                                                        \
  X(kLogFboAttachment, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT")                            \
  X(kLogFboMissing, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT")                       \
  X(kLogFboDimensions, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT")                            \
  X(kLogFboFormats, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT")                                  \
  X(kLogFboDrawBuffer, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT")                           \
  X(kLogFboReadBuffer, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT")                           \
  X(kLogFboUnsupported, "GL_FRAMEBUFFER_UNSUPPORTED_EXT")                                     \
  X(kLogFboOther, "Algo chungo pasa con los FBO")                                             \
  /* music */                                                                                 \
  X(kLogMusicInit, "ERROR init FMOD soundsystem")                                             \
  X(kLogMusicVersion, "ERROR init FMOD soundsystem: Incorrect Lib version.")                  \
  /* music: the demo carries on silently, the clock still runs */                             \
  X(kLogMusicSilentOutput, "MusicSystem::Play - No sound output, the music plays silently")   \
  X(kLogMusicNotLoaded, "MusicSystem::Play - No music loaded, the clock runs silently")       \
  X(kLogMusicShort, "MusicSystem::Load - Music shorter than the demo: it loops, the clock runs on") \
  /* GL errors, watched only in the GL debug mode: the first of each kind in each pass */    \
  X(kLogGlError, "GL error ")                                                                 \
  /* post-processing */                                                                       \
  X(kLogNoBlurX, "Error loading BlurX")                                                       \
  X(kLogNoBlurY, "Error loading BlurY")                                                       \
  X(kLogNoRadial, "Error loading RadialBlur")                                                 \
  X(kLogNoCombine, "Error loading Combine")                                                   \
  /* standard error: where the program cannot start or cannot keep its log */                 \
  X(kOutNoDisplay, "Tarrowin DemoSystem: no display to show the launch settings on: ")       \
  X(kOutDisplayUnset, "DISPLAY is not set")                                                   \
  X(kOutDisplayUnreachable, "cannot open display ")                                          \
  X(kOutLogNotCreated, "demo.log cannot be created in the working folder: ")                  \
  X(kOutLogNotWritable, "demo.log cannot be written, it still holds an earlier run's lines: ") \
  X(kOutLogToStderr, "; this run's log lines go to standard error")                           \
  /* a second instance in the same folder: the subject is "demo.log; this one writes demo-2.log" */ \
  X(kOutLogInUse, "Another instance in this folder writes ")                                  \
  X(kLogOwnLog, "OpenLog - Another instance in this folder writes ")

namespace Messages {
#define DEMO_DECLARE_MESSAGE(id, text) inline constexpr const char id[] = text;
DEMO_MESSAGES(DEMO_DECLARE_MESSAGE)
#undef DEMO_DECLARE_MESSAGE
}  // namespace Messages
