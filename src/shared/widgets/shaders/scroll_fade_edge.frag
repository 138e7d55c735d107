#version 440

layout(location = 0) in float weight;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 base;
    vec4 delta;
};

void main()
{
    fragColor = base + delta * (qt_Opacity * weight);
}
