// Tint and add: the first image plus the second one multiplied by the tint, per channel.
cbuffer globals
{
    float4 v4Tint;
};

Texture2D gInput1;
Texture2D gInput2;
SamplerState smp;
RWTexture2D<float4> gOutputBuffer;

[numthreads(32, 16, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    uint width, height;
    gOutputBuffer.GetDimensions(width, height);
    float2 uv = float2(id.xy) / float2(width - 1, height - 1);
    gOutputBuffer[id.xy] = gInput1.SampleLevel(smp, uv, 0) + gInput2.SampleLevel(smp, uv, 0) * v4Tint;
}
