// Overlay program: a texture (a title card) over the picture, its alpha scaled by fBlend.
cbuffer constants
{
    float2 v2Sizes;
    float fBlend;
    float fTime;
};

Texture2D texInput;
SamplerState smp;

struct PSInput
{
    float4 position : SV_Position;
    float2 texCoord : TEXCOORD0;
};

// The quad covers the centred area v2Sizes of the target; the texture coordinate comes from
// the unscaled corner, with v 0 at the top.
PSInput vs_main(float3 position : POSITION0)
{
    PSInput output;
    output.position = float4(position, 1);
    output.position.xy *= v2Sizes;
    output.texCoord = float2(position.x / 2 + 0.5, 1 - (position.y / 2 + 0.5));
    return output;
}

float4 ps_main(PSInput input) : SV_Target0
{
    float4 colour = texInput.Sample(smp, input.texCoord);
    return float4(saturate(colour.rgb), colour.a * fBlend);
}
