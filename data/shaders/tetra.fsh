// Dark tetrahedra in golden light. The surface is a dark gilded metal: it keeps almost no light
// of its own and throws back the two lights hanging among the tetrahedra in gold, a sheen on the
// faces turned towards a light and a hot glint, running to white, where a face mirrors it to the
// eye. The light dies away over a few units, so the field darkens away from the lights and the
// faces turned from them stay dark, and the light shafts pass between dark shapes. The face
// borders of the surface pattern (shared with the tunnel, read for its brightness only) are
// gilded more thickly, so a lit tetrahedron shows its outline. Opaque: alpha 1.
uniform sampler2D tex0;  // engraved surface, bright along the face edges
uniform vec4 light1;     // eye-space position in xyz, swaying left of the centre
uniform vec4 light2;     // eye-space position in xyz, right of the centre

varying vec3 eyePosition;
varying vec3 eyeNormal;
varying vec2 uv;

// x: sheen on faces turned to the light, y: glint where the face mirrors it to the eye
vec2 Light(vec3 position, vec3 n, vec3 v) {
  vec3 toLight = position - eyePosition;
  float distanceSquared = dot(toLight, toLight);
  vec3 l = toLight * inversesqrt(distanceSquared);
  float attenuation = exp(-distanceSquared / 40.0);
  float facing = max(dot(n, l), 0.0);
  float glint = pow(max(dot(n, normalize(l + v)), 0.0), 28.0);
  return attenuation * vec2(facing * facing, glint);
}

void main() {
  vec3 n = normalize(eyeNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(-eyePosition);
  vec3 pattern = texture2D(tex0, uv).rgb;
  float surface = max(pattern.r, max(pattern.g, pattern.b));  // its brightness, whatever its tint
  float border = smoothstep(0.75, 0.95, surface);
  vec2 light = Light(light1.xyz, n, v) + Light(light2.xyz, n, v);

  vec3 gold = vec3(1.0, 0.77, 0.3);
  vec3 colour = vec3(0.018, 0.012, 0.007);                       // the dark metal itself
  colour += gold * light.x * (1.6 + 2.0 * border) * (0.6 + 0.5 * surface);
  colour += mix(gold, vec3(1.0, 0.9, 0.7), 0.4) * light.y * 3.0;  // glints run towards white
  fragColour = vec4(colour, 1.0);
}
