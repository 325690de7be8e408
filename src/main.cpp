// The demo program: the GTK desktop layer around the portable run.
#include "core/demo.h"
#include "core/platform.h"

int main() {
  Platform::Install(GtkPlatform());
  return RunDemo();
}
