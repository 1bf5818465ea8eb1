#version 330 core
// The band of the viewport above the horizon (from uBottom to the top, in normalised device y), at the
// far plane, carrying the view direction of its corners. Below the band the clear colour shows.
uniform mat4 uInverseViewProjection;
uniform float uBottom;
out vec3 vDirection;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1) * 2.0 - 1.0, (gl_VertexID & 2) != 0 ? 1.0 : uBottom);
    vec4 nearPoint = uInverseViewProjection * vec4(p, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vDirection = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
