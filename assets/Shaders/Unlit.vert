#version 300 es
// Flat colour times texture, no lighting.
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aTint;

uniform mat4 uViewProj;
uniform vec4 _MainTex_ST;

out vec2 vUV;
out vec4 vTint;

void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vUV = aUV * _MainTex_ST.xy + _MainTex_ST.zw;
  vTint = aTint;
  gl_Position = uViewProj * model * vec4(aPosition, 1.0);
}
