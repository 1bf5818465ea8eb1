#version 330 core
// Sky gradient: the ground colour below the horizon, the horizon colour rising to the zenith colour.
in vec3 vDirection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    float y = normalize(vDirection).y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uZenith, sqrt(y)) : mix(uHorizon, uGround, clamp(-y * 4.0, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
