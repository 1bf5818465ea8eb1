#version 330 core
// Particles and decals: world-space quads built on the CPU, with a corner coordinate for the round shape.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorldPos;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    vWorldPos = aPosition;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
