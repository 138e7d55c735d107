#version 440

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 startColour;
    vec4 middleColour;
    vec4 endColour;
};

layout(binding = 1) uniform sampler2D mask;

void main()
{
    float t = qt_TexCoord0.x;
    vec4 colour = t < 0.5 ? mix(startColour, middleColour, t * 2.0) : mix(middleColour, endColour, t * 2.0 - 1.0);
    fragColor = colour * texture(mask, qt_TexCoord0).a * qt_Opacity;
}
