#include "Palettes.h"

namespace lirn
{
namespace
{
constexpr RGB hex(uint32_t rrggbb)
{
    return { static_cast<float>((rrggbb >> 16) & 0xff) / 255.0f,
             static_cast<float>((rrggbb >> 8) & 0xff) / 255.0f,
             static_cast<float>(rrggbb & 0xff) / 255.0f };
}
} // namespace

const Palette kPalettes[kNumPalettes] = {
    { "candy", hex(0xDCD0FF), hex(0xB8F2E6), hex(0xFFC8DD), hex(0x07070B), false },
    { "twilight", hex(0x8B5CF6), hex(0xF472B6), hex(0xFB923C), hex(0x08060C), false },
    { "glacier", hex(0xE0F7FF), hex(0x7DD3FC), hex(0xA5B4FC), hex(0x05070C), false },
    { "moss", hex(0xD9FBE0), hex(0x4ADE80), hex(0xA3E635), hex(0x050906), false },
    { "cinder", hex(0xFDE68A), hex(0xFB923C), hex(0xEF4444), hex(0x0B0604), false },
    { "honey", hex(0xFFF7C2), hex(0xFDE047), hex(0xFBBF24), hex(0x0A0903), false },
    { "ruby", hex(0xFECACA), hex(0xF43F5E), hex(0xBE123C), hex(0x0B0406), false },
    { "paper", hex(0xFFFFFF), hex(0xD4D4DC), hex(0x8A8A95), hex(0x050506), false },
    { "ultraviolet", hex(0xC4B5FD), hex(0x7C3AED), hex(0x2563EB), hex(0x05040C), false },
    { "ocean", hex(0x99F6E4), hex(0x14B8A6), hex(0x0EA5E9), hex(0x04080B), false },
    { "sunrise", hex(0xFFD6A5), hex(0xF0B46A), hex(0xE07A5F), hex(0x0B0806), false },
    { "neon", hex(0xF0ABFC), hex(0xD946EF), hex(0x22D3EE), hex(0x070409), false },
    { "sand", hex(0xF5E6C8), hex(0xD4B483), hex(0xA47148), hex(0x0A0806), false },
    { "aurora", hex(0xFF6B6B), hex(0xFFD93D), hex(0x6BCBFF), hex(0x06060A), true },
};

const Palette& paletteAt(int index)
{
    const int i = index % kNumPalettes;
    return kPalettes[i < 0 ? i + kNumPalettes : i];
}

} // namespace lirn
