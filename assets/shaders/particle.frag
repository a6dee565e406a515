precision mediump float;

in vec2 vUv;
in vec4 vColor;
in float vFog;

uniform sampler2D uTexture;
uniform vec3 uFogColor;
uniform int uAdditive;

out vec4 fragColor;

void main()
{
    vec4 c = vColor * texture(uTexture, vUv);
    // Fog hides an additive glow (it adds less light) and turns a covering
    // particle into the fog's colour, as it does the meshes.
    if (uAdditive == 1) {
        c.a *= 1.0 - vFog;
    } else {
        c.rgb = mix(c.rgb, uFogColor, vFog);
    }
    fragColor = c;
}
