// The programs that stand in for the fixed pipeline, written in the same GLSL as the rest of the
// shaders folder: "flat" (the colour alone), "textured" (unit 0 times the colour), "sprite" (point
// sprites: unit 0 over the sprite times the colour), "line" and "line_textured" (smoothed lines
// in their colour, or unit 0 times it). They are found once the shaders are built; a missing one ends the start-up (they are
// among the programs the demo needs).
#pragma once

struct ShaderProgram;

// Once in every GL context, after the shaders are built: finds the five programs (each missing
// one logged) and starts the layer's own buffers afresh. False when a program is missing.
bool InitLayer();

const ShaderProgram* FlatProgram();
const ShaderProgram* TexturedProgram();
const ShaderProgram* SpriteProgram();
const ShaderProgram* LineProgram();
const ShaderProgram* TexturedLineProgram();
