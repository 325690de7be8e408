/*
 * Both built-in images come back empty, with null data and size 0.
 */
#include "core/dialog_art.h"

EmbeddedImage DialogPictureImage() { return {nullptr, 0}; }
EmbeddedImage DialogIconImage() { return {nullptr, 0}; }
