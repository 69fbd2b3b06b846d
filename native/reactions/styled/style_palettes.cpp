/*
 * Holds the fixed colours and wind-up look of styles 0 to 41 and hands them out through one
 * accessor. The hex helper turns each colour literal into an engine colour while the library's
 * static objects are being set up, and from then on the table is only read. An entry's position is
 * its style number, so a new style goes at the end; one put in the middle would renumber those
 * after it. Static set-up code in another source file must not read the table, since the order
 * between files is not fixed and the entries may still be zeroed.
 */
#include "reactions/styled/style_context.hpp"

namespace oskel {

using namespace godot;

namespace {

// Opaque #rrggbb, each channel the float nearest rr / 255. The engine's Color has no constexpr constructor,
// so the table below is a const one, filled in once when the library loads.
Color hex(uint32_t p_rgb) {
    // Each shift brings one channel into the low byte and the mask drops the rest. For 0xD9C9A0
    // the bytes are 217, 201 and 160, giving about 0.851, 0.788 and 0.627. Every byte value is
    // exact as a float, so the single division is the only rounding. Bits above the low 24 are
    // masked off, so a leading alpha byte in a literal would be ignored without an error. Alpha is
    // fixed at 1 because the painters supply their own when they draw.
    return Color(float((p_rgb >> 16) & 0xFF) / 255.0f, float((p_rgb >> 8) & 0xFF) / 255.0f,
                 float(p_rgb & 0xFF) / 255.0f, 1.0f);
}

// Ramp A (colours 0-3) and ramp B (4-7) of each style, then its wind-up look. Several styles share a ramp;
// each entry keeps its own copy.
const StylePalette STYLE_PALETTES[STYLE_COUNT] = {
    {{hex(0x2A1E16), hex(0x8A7658), hex(0xD9C9A0), hex(0xFFF3D6), hex(0x1A2A30), hex(0x5A8A90), hex(0xA8DCD8),
      hex(0xE8FFF8)},
     0}, // 0
    {{hex(0x14102A), hex(0x3A2C6A), hex(0x8A78D8), hex(0xE0D8FF), hex(0x0A0A14), hex(0x2A3050), hex(0x6A80B0),
      hex(0xC0D8FF)},
     7}, // 1
    {{hex(0x0C2A24), hex(0x2A8A70), hex(0x7AFFC0), hex(0xEAFFF4), hex(0x3A2008), hex(0xC8782A), hex(0xFFC060),
      hex(0xFFF0C8)},
     5}, // 2
    {{hex(0x2A160C), hex(0x6A3C1E), hex(0xB87A3E), hex(0xF0C888), hex(0x141C24), hex(0x4A5C70), hex(0x9AB4CC),
      hex(0xF0F8FF)},
     0}, // 3
    {{hex(0x2C2A30), hex(0x8A86A0), hex(0xD8D4EC), hex(0xFFFFFF), hex(0x3A2A1A), hex(0xA08A60), hex(0xE8D8A8),
      hex(0xFFFCEE)},
     0}, // 4
    {{hex(0x0E1A12), hex(0x3A6A3A), hex(0x9AD88A), hex(0xE8FFD8), hex(0x3A2E1A), hex(0xA89060), hex(0xECD8A0),
      hex(0xFFF8E0)},
     0}, // 5
    {{hex(0x4A3008), hex(0xD8A020), hex(0xFFE070), hex(0xFFFBE0), hex(0x1A2A4A), hex(0x6A9AE0), hex(0xC0E0FF),
      hex(0xFFFFFF)},
     1}, // 6
    {{hex(0x3A2C10), hex(0xE0B848), hex(0xFFF0A8), hex(0xFFFFFF), hex(0x18304A), hex(0x68B8E8), hex(0xD0F0FF),
      hex(0xFFFFFF)},
     1}, // 7
    {{hex(0x2A1050), hex(0x7A3AD0), hex(0xC8A0FF), hex(0xFFF0FF), hex(0x4A3008), hex(0xD8A020), hex(0xFFE070),
      hex(0xFFFBE0)},
     1}, // 8
    {{hex(0x3C3418), hex(0xF0D878), hex(0xFFFBD8), hex(0xFFFFFF), hex(0x14305A), hex(0x5A9AE8), hex(0xB8E0FF),
      hex(0xFFFFFF)},
     1}, // 9
    {{hex(0x4A3008), hex(0xD8A020), hex(0xFFE070), hex(0xFFFBE0), hex(0x14305A), hex(0x5A9AE8), hex(0xB8E0FF),
      hex(0xFFFFFF)},
     1}, // 10
    {{hex(0x3A2A14), hex(0xC8A060), hex(0xF4E0A8), hex(0xFFFAEA), hex(0x3A0808), hex(0xB81818), hex(0xFF5040),
      hex(0xFFD8C8)},
     1}, // 11
    {{hex(0x300804), hex(0xD02C0C), hex(0xFF7A1A), hex(0xFFE8A0), hex(0x1C1614), hex(0x4A4038), hex(0x8A7C70),
      hex(0xD0C4B8)},
     2}, // 12
    {{hex(0x22202A), hex(0x5A5A70), hex(0xB0B4CC), hex(0xF0F4FF), hex(0x3A0C04), hex(0xE04A10), hex(0xFF9A30),
      hex(0xFFF0B0)},
     2}, // 13
    {{hex(0x3A0E00), hex(0xC83808), hex(0xFF8A10), hex(0xFFE060), hex(0x14100E), hex(0x3A322C), hex(0x6A5E54),
      hex(0xA8988A)},
     2}, // 14
    {{hex(0x2A2A04), hex(0xA8A010), hex(0xE8E040), hex(0xFFFCC0), hex(0x3A0A04), hex(0xD8300C), hex(0xFF7A20),
      hex(0xFFD890)},
     2}, // 15
    {{hex(0x2A0610), hex(0xA01838), hex(0xFF5870), hex(0xFFD0D8), hex(0x40300C), hex(0xD8B030), hex(0xFFE070),
      hex(0xFFF8D0)},
     2}, // 16
    {{hex(0x5A2A04), hex(0xFFA020), hex(0xFFF0A0), hex(0xFFFFFF), hex(0x08205A), hex(0x2A70F0), hex(0x90C8FF),
      hex(0xFFFFFF)},
     2}, // 17
    {{hex(0x2A0810), hex(0xA82030), hex(0xFF5868), hex(0xFFD0D4), hex(0x2A2420), hex(0x6A6058), hex(0xB0A498),
      hex(0xF0E8DC)},
     3}, // 18
    {{hex(0x2A0A06), hex(0xD83A14), hex(0xFF8A30), hex(0xFFE8B0), hex(0x3A0810), hex(0xB01828), hex(0xFF5A50),
      hex(0xFFD0C0)},
     3}, // 19
    {{hex(0x2C0610), hex(0xC81C44), hex(0xFF5A7C), hex(0xFFE0E8), hex(0x1A0820), hex(0x5A2070), hex(0xA860D8),
      hex(0xF0D8FF)},
     3}, // 20
    {{hex(0x0C1A3A), hex(0x3A70D8), hex(0xA8D0FF), hex(0xFFFFFF), hex(0x2A2420), hex(0x6A6058), hex(0xB0A498),
      hex(0xF0E8DC)},
     8}, // 21
    {{hex(0x1A0606), hex(0xE03008), hex(0xFF9020), hex(0xFFF4C0), hex(0x14100E), hex(0x3A302A), hex(0x6A5A50),
      hex(0xA89A8C)},
     3}, // 22
    {{hex(0x2A0408), hex(0xC01020), hex(0xFF4050), hex(0xFFC8CC), hex(0x12040A), hex(0x5A0C1A), hex(0x8A1830),
      hex(0xD85068)},
     3}, // 23
    {{hex(0x1E1A3A), hex(0x6A5AB0), hex(0xC0B0F0), hex(0xF4F0FF), hex(0x2A3A4A), hex(0x8AB0C8), hex(0xD8F0FF),
      hex(0xFFFFFF)},
     4}, // 24
    {{hex(0x16202C), hex(0x5A86B0), hex(0xC8E4F8), hex(0xFFFFFF), hex(0x241A40), hex(0x7A5CC8), hex(0xC0A8FF),
      hex(0xF6F0FF)},
     4}, // 25
    {{hex(0x0C2438), hex(0x4A98C8), hex(0xB8ECFF), hex(0xFFFFFF), hex(0x2A2A50), hex(0x8A8AD0), hex(0xD0D0FF),
      hex(0xFFFFFF)},
     4}, // 26
    {{hex(0x101A40), hex(0x5A78F0), hex(0xB8D0FF), hex(0xFFFFFF), hex(0x4A3408), hex(0xE0B040), hex(0xFFE890),
      hex(0xFFFFFF)},
     8}, // 27
    {{hex(0x3A2406), hex(0xE89820), hex(0xFFD860), hex(0xFFF8D8), hex(0x5A4A30), hex(0xC0A878), hex(0xF0E0C0),
      hex(0xFFFFFF)},
     2}, // 28
    {{hex(0x0C2A30), hex(0x4AC0D0), hex(0xB0F4F8), hex(0xFFFFFF), hex(0x08141A), hex(0x2A5A6A), hex(0x6AA8B8),
      hex(0xD8F8FF)},
     4}, // 29
    {{hex(0x14202C), hex(0x5A7A98), hex(0xB8D0E8), hex(0xF4FBFF), hex(0x2A2048), hex(0x7A68C0), hex(0xC0B0FF),
      hex(0xF4F0FF)},
     6}, // 30
    {{hex(0x2A1008), hex(0xC05A20), hex(0xFFA860), hex(0xFFF0D8), hex(0x40300C), hex(0xD8B030), hex(0xFFE070),
      hex(0xFFF8D0)},
     6}, // 31
    {{hex(0x2A1A08), hex(0xA8742A), hex(0xE8B860), hex(0xFFF0C8), hex(0x14284A), hex(0x5A90D8), hex(0xB8E0FF),
      hex(0xFFFFFF)},
     6}, // 32
    {{hex(0x1A1A40), hex(0x6A60E0), hex(0xB0B0FF), hex(0xFFFFFF), hex(0x4A1840), hex(0xE060B0), hex(0xFFA8D8),
      hex(0xFFFFFF)},
     6}, // 33
    {{hex(0x3A3010), hex(0xF0D060), hex(0xFFF0A0), hex(0xFFFFFF), hex(0x3A0C04), hex(0xE04A10), hex(0xFF9A30),
      hex(0xFFF0B0)},
     6}, // 34
    {{hex(0x2A0818), hex(0xB82868), hex(0xFF68A8), hex(0xFFD0E8), hex(0x4A3008), hex(0xD8A020), hex(0xFFE070),
      hex(0xFFFBE0)},
     6}, // 35
    {{hex(0x1A2A08), hex(0x6A9A20), hex(0xB8E040), hex(0xF0FFB0), hex(0x2A1030), hex(0x7A3A90), hex(0xC080E0),
      hex(0xF4D8FF)},
     5}, // 36
    {{hex(0x142020), hex(0x4A6E6A), hex(0x9AC4B8), hex(0xE8FFF4), hex(0x1A1608), hex(0x4A3C1A), hex(0x8A7A34),
      hex(0xC8C870)},
     5}, // 37
    {{hex(0x03161C), hex(0x167A8A), hex(0x4AE8D8), hex(0xE8FFFA), hex(0x20104A), hex(0x6A40C0), hex(0xB090FF),
      hex(0xF0E8FF)},
     7}, // 38
    {{hex(0x04101E), hex(0x1A4A6A), hex(0x4A9AC0), hex(0xB0E8F4), hex(0x20104A), hex(0x6A40C0), hex(0xB090FF),
      hex(0xF0E8FF)},
     7}, // 39
    {{hex(0x06241E), hex(0x1A8A6A), hex(0x5AE0B0), hex(0xE0FFF0), hex(0x20104A), hex(0x6A40C0), hex(0xB090FF),
      hex(0xF0E8FF)},
     7}, // 40
    {{hex(0x2A0A1E), hex(0xA02868), hex(0xF060B0), hex(0xFFD8F0), hex(0x3A2E1A), hex(0xA89060), hex(0xECD8A0),
      hex(0xFFF8E0)},
     7}, // 41
};

} // namespace

// The table has internal linkage, so other source files reach it through this function. The bare
// pointer carries no length and nothing here checks an index: the caller must keep the style
// number from 0 to STYLE_COUNT - 1 before using it. The table has static storage, so the pointer
// stays the same and valid while the library is loaded; it may be kept, and must not be freed.
const StylePalette *style_palettes() {
    // The array decays to a pointer to entry 0 and nothing is copied, so style_palettes()[34] is
    // the entry marked 34, with ramp A from 0x3A3010 to 0xFFFFFF, ramp B from 0x3A0C04 to 0xFFF0B0
    // and wind-up look 6. Styles 38, 39 and 40 have equal B ramps but separate storage:
    // recolouring one leaves the other two as they were.
    return STYLE_PALETTES;
}

} // namespace oskel
