#version 330 core
// Surfaces and their outline hulls. Skinned meshes blend up to four bone matrices per vertex; the outline
// pass pushes each vertex out along its outline normal by uOutlineWidth metres.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aBoneIndices;
layout(location = 4) in vec4 aBoneWeights;
layout(location = 5) in vec3 aOutlineNormal;

uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform bool uSkinned;
uniform mat4 uBones[48];
uniform float uOutlineWidth;

out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec3 vObjectPos;

void main() {
    mat4 model = uModel;
    mat3 normalMatrix = uNormalMatrix;
    if (uSkinned) {
        model = uBones[int(aBoneIndices.x)] * aBoneWeights.x + uBones[int(aBoneIndices.y)] * aBoneWeights.y +
                uBones[int(aBoneIndices.z)] * aBoneWeights.z + uBones[int(aBoneIndices.w)] * aBoneWeights.w;
        normalMatrix = mat3(model);
    }
    vec4 world = model * vec4(aPosition, 1.0);
    if (uOutlineWidth > 0.0) world.xyz += normalize(normalMatrix * aOutlineNormal) * uOutlineWidth;
    vWorldPos = world.xyz;
    vNormal = normalize(normalMatrix * aNormal);
    vColor = aColor;
    vObjectPos = aPosition;
    gl_Position = uViewProjection * world;
}
