// A honeycomb mirror. The lowered octopus is looked up at this pixel's own place on the screen,
// nudged by the honeycomb's normals so the reflection ripples across the cells; it shows in the
// octopus blue, clearer in the flat cells than on the walls. The floor darkens into the
// distance, which also hides the tiling's shimmer at grazing angles.
uniform sampler2D tex0;  // honeycomb colour, tiled
uniform sampler2D tex1;  // lowered octopus: black, alpha = 1 - coverage
uniform sampler2D tex2;  // honeycomb normals, tangent space, 0.5 n + 0.5

uniform vec3 tex1Border;  // past the picture's edges the mask reads the border: no octopus, half covered
varying vec4 projected;
varying vec3 eyePosition;
varying vec2 uv;
varying vec4 tint;  // the floor's colour

void main() {
  vec3 honeycomb = texture2D(tex0, uv).rgb;
  vec3 n = normalize(texture2D(tex2, uv).xyz * 2.0 - 1.0);

  // the picture is the size of the screen: its level 0 is the only one drawn, so a strong
  // negative bias keeps the lookup there however fast the nudged coordinates change
  vec2 screen = projected.xy / projected.w * 0.5 + 0.5;
  vec2 nudged = screen + n.xy * 0.025;
  float coverage = 1.0 - texture2D(tex1, nudged, -16.0).a * BorderWeight(nudged, tex1Border);

  float cell = smoothstep(0.75, 0.98, n.z);  // 1 in the flat cells, 0 on the walls
  vec3 reflection = vec3(0.2, 0.3, 0.8) * coverage * (0.4 + 0.6 * cell);

  float distance = -eyePosition.z;
  float fade = clamp(1.4 - distance * 0.15, 0.0, 1.0);
  vec3 colour = (honeycomb * 0.7 + reflection) * fade;
  fragColour = vec4(colour * tint.rgb, 1.0);
}
