// The projection record each scene owns. Only fov, aspect and the planes feed the projection;
// the viewport fields are kept for completeness and not used for drawing.
#pragma once

#include "core/launch_settings.h"

struct Camera {
  int viewportX = 0;
  int viewportY = 0;
  int viewportWidth = launchSettings.width;
  int viewportHeight = launchSettings.height;
  float nearPlane = 0.1f;
  float farPlane = 100.0f;
  float fov = 60.0f;  // vertical, degrees; scenes set their own right before use
  float aspect = aspectRatio;
};
