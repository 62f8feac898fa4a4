#version 300 es
// Lit surfaces: one directional light, soft ambient, shadow map lookup.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aTint;

uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec4 _MainTex_ST;

out vec3 vNormal;
out vec2 vUV;
out vec4 vTint;
out vec3 vShadowPos;  // shadow map coordinates and depth, 0..1

void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // The normal matrix (inverse transpose) up to a scale: the cofactors of the
  // model's 3x3 part, a fraction of what inverse() costs per vertex; the
  // determinant's sign keeps mirrored objects' normals outward.
  mat3 m = mat3(model);
  vec3 n = cross(m[1], m[2]) * aNormal.x + cross(m[2], m[0]) * aNormal.y +
           cross(m[0], m[1]) * aNormal.z;
  vNormal = normalize(n * sign(dot(m[0], cross(m[1], m[2]))));
  vUV = aUV * _MainTex_ST.xy + _MainTex_ST.zw;
  vTint = aTint;
  // The light's projection is orthographic (w = 1): the map's 0..1 range is
  // worked out here, once a vertex, not once a pixel.
  vShadowPos = (uShadowMatrix * world).xyz * 0.5 + 0.5;
  gl_Position = uViewProj * world;
}
