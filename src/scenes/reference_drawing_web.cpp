// The scenes' reference drawing (the *_reference_immediate.cpp files) is the fixed pipeline's
// immediate mode, which WebGL 2 does not have. The page never asks for it (RenderOptions::reference
// stays off: the scenes draw through the GL layer), so here it draws nothing.
#include "scenes/medusas/medusas_scene.h"
#include "scenes/octopus/octopus_scene.h"
#include "scenes/tree/tree_scene.h"
#include "scenes/tunnel/tunnel_scene.h"

void MedusasScene::DrawMedusaReference(const Medusa&, int) const {}
void MedusasScene::DrawOverlayParticlesReference(int) const {}
void OctopusScene::DrawSquaresReference(float) const {}
void TreeScene::DrawTreeReference() {}
void TunnelScene::DrawStreaksReference() const {}
