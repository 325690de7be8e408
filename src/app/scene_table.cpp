#include "app/scene_table.h"

#include "app/system.h"
#include "geometry/random.h"
#include "scenes/kernel/kernel_scene.h"
#include "scenes/medusas/medusas_scene.h"
#include "scenes/octopus/octopus_scene.h"
#include "scenes/tree/tree_scene.h"
#include "scenes/triangle/triangle_scene.h"
#include "scenes/tunnel/tunnel_scene.h"

// Windows are inclusive at both ends and contiguous, so exactly one scene runs for every clock
// value from 0 to 180000. The objects live until the process ends.
void RegisterScenes() {
  System::AddScene(new TreeScene(), "tree", 0, 34622);
  System::AddScene(new TunnelScene(), "tunnel", 34623, 56500);
  System::AddScene(new OctopusScene(), "octopus", 56501, 77700);
  System::AddScene(new TriangleScene(), "tetras", 77701, 101000);
  System::AddScene(new MedusasScene(), "medusas", 101001, 125000);
  System::AddScene(new KernelScene(), "kernel", 125001, 148000);
  // the credits: a second octopus whose window starts after every octopus event has ended
  System::AddScene(new OctopusScene(), "creditos", 148001, 180000);
}

void ResetProcessState() {
  SetRandomState(kRandomStartState);
  ResetRuntimeRand();
  TunnelScene::ResetProcessState();
  OctopusScene::ResetProcessState();
  TriangleScene::ResetProcessState();
  KernelScene::ResetProcessState();
}
