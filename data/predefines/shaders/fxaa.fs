#version 330
// A small FXAA: blends along the local luma edge.
uniform sampler2D tDiffuse;
uniform vec2 resolution; // one texel
in vec2 vUv;
out vec4 color;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main()
{
    vec2 px = resolution;
    vec3 rgbM = texture(tDiffuse, vUv).rgb;
    float lNW = luma(texture(tDiffuse, vUv + vec2(-1.0, -1.0) * px).rgb);
    float lNE = luma(texture(tDiffuse, vUv + vec2(1.0, -1.0) * px).rgb);
    float lSW = luma(texture(tDiffuse, vUv + vec2(-1.0, 1.0) * px).rgb);
    float lSE = luma(texture(tDiffuse, vUv + vec2(1.0, 1.0) * px).rgb);
    float lM = luma(rgbM);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * px;
    vec3 a = 0.5 * (texture(tDiffuse, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(tDiffuse, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(tDiffuse, vUv - dir * 0.5).rgb +
                               texture(tDiffuse, vUv + dir * 0.5).rgb);
    float lB = luma(b);
    color = vec4((lB < lMin || lB > lMax) ? a : b, 1.0);
}
