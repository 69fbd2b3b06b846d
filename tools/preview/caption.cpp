#include "caption.hpp"

#include "pixel_font.hpp"

#include <algorithm>
#include <cstring>

namespace preview {

namespace {

constexpr uint32_t MARGIN_RGBA = 0x1E2129FF;
constexpr uint32_t TEXT_RGBA = 0xE6E6E6FF;
constexpr uint32_t TITLE_RGBA = 0xFFD88AFF;
constexpr uint32_t BRACKET_RGBA = 0x6A7282FF;
// The sheet's outer border, and the space between a caption and its bracket or the title and what follows.
constexpr int BORDER = 8;
constexpr int GAP = 4;
// A bracket runs this far outside the picture's edge, with end ticks of TICK pixels pointing at the picture.
constexpr int BRACKET_OFFSET = 4;
constexpr int TICK = 2;

// Scales below 1 draw at 1.
int scale_of(int p_scale) {
    return std::max(p_scale, 1);
}

std::vector<std::string> lines_of(const std::string &p_text) {
    std::vector<std::string> lines(1);
    for (char c : p_text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

void fill(kit::Image &r_image, int p_x, int p_y, int p_w, int p_h, uint32_t p_rgba) {
    const uint8_t bytes[4] = {uint8_t(p_rgba >> 24), uint8_t(p_rgba >> 16), uint8_t(p_rgba >> 8),
                              uint8_t(p_rgba)};
    for (int y = std::max(p_y, 0); y < std::min(p_y + p_h, r_image.height); y++) {
        for (int x = std::max(p_x, 0); x < std::min(p_x + p_w, r_image.width); x++) {
            std::memcpy(&r_image.rgba[(size_t(y) * size_t(r_image.width) + size_t(x)) * 4], bytes, 4);
        }
    }
}

int line_width(const std::string &p_line, int p_scale) {
    return p_line.empty() ? 0 : (int(p_line.size()) * CELL_W - 1) * p_scale;
}

// Each line centred on p_centre_x.
void draw_centred(kit::Image &r_image, int p_centre_x, int p_y, const std::string &p_text, uint32_t p_rgba,
                  int p_scale) {
    int y = p_y;
    for (const std::string &line : lines_of(p_text)) {
        draw_text(r_image, p_centre_x - line_width(line, p_scale) / 2, y, line, p_rgba, p_scale);
        y += CELL_H * p_scale;
    }
}

// The pixels a bracket covers for the span [p_begin, p_end), clamped to [0, p_size) and, when long enough,
// inset by one pixel at each end so that brackets of adjacent spans stay apart; false when nothing is left.
bool bracket_span(int p_begin, int p_end, int p_size, int &r_first, int &r_last) {
    r_first = std::max(p_begin, 0);
    r_last = std::min(p_end, p_size) - 1;
    if (r_last - r_first >= 4) r_first++, r_last--;
    return r_first <= r_last;
}

// Where each caption's text starts along one axis (y for rows, x for columns), in p_captions' order: centred
// on its span (picture coordinates from p_origin), but never before p_min, nor closer than p_gap to the text
// of the caption whose span comes before it, so that no two texts overlap.
std::vector<int> place(const std::vector<Caption> &p_captions, int p_origin, int p_min, int p_gap,
                       int p_scale, bool p_vertical) {
    std::vector<size_t> order(p_captions.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return p_captions[a].begin < p_captions[b].begin; });
    std::vector<int> start(p_captions.size());
    int free_from = p_min;
    for (size_t i : order) {
        const Caption &c = p_captions[i];
        const int size = p_vertical ? text_height(c.text, p_scale) : text_width(c.text, p_scale);
        start[i] = std::max(p_origin + (c.begin + c.end) / 2 - size / 2, free_from);
        free_from = start[i] + size + p_gap;
    }
    return start;
}

} // namespace

int text_width(const std::string &p_text, int p_scale) {
    int width = 0;
    for (const std::string &line : lines_of(p_text))
        width = std::max(width, line_width(line, scale_of(p_scale)));
    return width;
}

int text_height(const std::string &p_text, int p_scale) {
    if (p_text.empty()) return 0;
    return (int(lines_of(p_text).size()) * CELL_H - (CELL_H - GLYPH_H)) * scale_of(p_scale);
}

void draw_text(kit::Image &r_image, int p_x, int p_y, const std::string &p_text, uint32_t p_rgba,
               int p_scale) {
    const int scale = scale_of(p_scale);
    int y = p_y;
    for (const std::string &line : lines_of(p_text)) {
        int x = p_x;
        for (char c : line) {
            const uint8_t *rows = glyph_rows(c);
            for (int gy = 0; gy < GLYPH_H; gy++) {
                for (int gx = 0; gx < GLYPH_W; gx++) {
                    if (rows[gy] >> (GLYPH_W - 1 - gx) & 1)
                        fill(r_image, x + gx * scale, y + gy * scale, scale, scale, p_rgba);
                }
            }
            x += CELL_W * scale;
        }
        y += CELL_H * scale;
    }
}

kit::Image captioned(const kit::Image &p_picture, const Captions &p_captions) {
    const int scale = scale_of(p_captions.scale);
    const std::vector<Caption> &rows = p_captions.rows;
    const std::vector<Caption> &columns = p_captions.columns;
    int row_text_w = 0;
    for (const Caption &row : rows) row_text_w = std::max(row_text_w, text_width(row.text, scale));
    int column_text_h = 0;
    for (const Caption &column : columns)
        column_text_h = std::max(column_text_h, text_height(column.text, scale));

    const int title_h = p_captions.title.empty() ? 0 : text_height(p_captions.title, scale) + 2 * GAP;
    const int left = rows.empty() ? BORDER : BORDER + row_text_w + GAP + BRACKET_OFFSET;
    const int columns_top = BORDER + title_h;
    const int top = columns.empty() ? columns_top : columns_top + column_text_h + GAP + BRACKET_OFFSET;
    const std::vector<int> row_y = place(rows, top, columns_top, CELL_H * scale / 2, scale, true);
    const std::vector<int> column_x = place(columns, left, BORDER, 2 * CELL_W * scale, scale, false);

    // Captions wider or taller than the picture push the right and bottom borders out.
    int right = std::max(left + p_picture.width, BORDER + text_width(p_captions.title, scale));
    for (size_t i = 0; i < columns.size(); i++)
        right = std::max(right, column_x[i] + text_width(columns[i].text, scale));
    int bottom = top + p_picture.height;
    for (size_t i = 0; i < rows.size(); i++)
        bottom = std::max(bottom, row_y[i] + text_height(rows[i].text, scale));

    kit::Image sheet(right + BORDER, bottom + BORDER);
    fill(sheet, 0, 0, sheet.width, sheet.height, MARGIN_RGBA);
    for (int y = 0; y < p_picture.height; y++) {
        std::memcpy(&sheet.rgba[(size_t(top + y) * size_t(sheet.width) + size_t(left)) * 4],
                    &p_picture.rgba[size_t(y) * size_t(p_picture.width) * 4], size_t(p_picture.width) * 4);
    }

    draw_text(sheet, BORDER, BORDER, p_captions.title, TITLE_RGBA, scale);
    const int bracket_x = left - BRACKET_OFFSET;
    for (size_t i = 0; i < rows.size(); i++) {
        int first, last;
        if (bracket_span(rows[i].begin, rows[i].end, p_picture.height, first, last)) {
            fill(sheet, bracket_x, top + first, 1, last - first + 1, BRACKET_RGBA);
            fill(sheet, bracket_x, top + first, TICK + 1, 1, BRACKET_RGBA);
            fill(sheet, bracket_x, top + last, TICK + 1, 1, BRACKET_RGBA);
        }
        draw_text(sheet, BORDER, row_y[i], rows[i].text, TEXT_RGBA, scale);
    }
    const int bracket_y = top - BRACKET_OFFSET;
    for (size_t i = 0; i < columns.size(); i++) {
        int first, last;
        if (bracket_span(columns[i].begin, columns[i].end, p_picture.width, first, last)) {
            fill(sheet, left + first, bracket_y, last - first + 1, 1, BRACKET_RGBA);
            fill(sheet, left + first, bracket_y, 1, TICK + 1, BRACKET_RGBA);
            fill(sheet, left + last, bracket_y, 1, TICK + 1, BRACKET_RGBA);
        }
        const int width = text_width(columns[i].text, scale);
        const int text_top = bracket_y - GAP - text_height(columns[i].text, scale);
        draw_centred(sheet, column_x[i] + width / 2, text_top, columns[i].text, TEXT_RGBA, scale);
    }
    return sheet;
}

} // namespace preview
