#include "app/scene_table.h"

#include "app/system.h"
#include "geometry/random.h"
#include "scenes/kernel/kernel_scene.h"
#include "scenes/medusas/medusas_scene.h"
#include "scenes/octopus/octopus_scene.h"
#include "scenes/process_state.h"
#include "scenes/scene_windows.h"
#include "scenes/tree/tree_scene.h"
#include "scenes/triangle/triangle_scene.h"
#include "scenes/tunnel/tunnel_scene.h"

// The windows of scenes/scene_windows.h, inclusive at both ends and contiguous, so exactly one
// scene runs for every clock value from 0 to 180000. The objects live until the process ends.
void RegisterScenes() {
  // in the order of the windows; the credits: a second octopus whose window starts after every
  // octopus event has ended
  Scene* const objects[kSceneCount] = {new TreeScene(),     new TunnelScene(),  new OctopusScene(), new TriangleScene(),
                                       new MedusasScene(), new KernelScene(), new OctopusScene()};
  for (int i = 0; i < kSceneCount; ++i) {
    const SceneWindow& window = kSceneWindows[i];
    System::AddScene(objects[i], window.name, window.start, window.end);
  }
}

void ResetProcessState() {
  SetRandomState(kRandomStartState);
  ResetRuntimeRand();
  processState = ProcessState();
}
