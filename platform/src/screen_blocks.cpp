// GET and PUT of pixel rectangles, and clearing one. The text shadow of the character cells
// wholly inside a rectangle goes with it: cleared by a clear or a put, carried by a put that
// moves the block by whole cells.
#include <algorithm>

#include "pc/screen.h"

namespace pc {

namespace {

struct Rect {
    int x1, y1, x2, y2;
    bool empty() const { return x1 > x2 || y1 > y2; }
};

Rect clip_to(int x1, int y1, int x2, int y2, const ModeInfo& info) {
    return {std::max(std::min(x1, x2), 0), std::max(std::min(y1, y2), 0),
            std::min(std::max(x1, x2), info.width_px - 1),
            std::min(std::max(y1, y2), info.height_px - 1)};
}

// The character cells that lie wholly inside a pixel rectangle, as [first, last] ranges.
struct CellRange {
    int row1, col1, row2, col2;
};

CellRange cells_inside(const Rect& r, const ModeInfo& info) {
    auto first = [](int px, int size) { return (px + size - 1) / size + 1; };
    auto last = [](int px, int size) { return (px + 1) / size; };
    return {first(r.y1, info.cell_h), first(r.x1, info.cell_w),
            std::min(last(r.y2, info.cell_h), info.rows),
            std::min(last(r.x2, info.cell_w), info.columns)};
}

}  // namespace

PixelBlock Screen::get_block(int x1_px, int y1_px, int x2_px, int y2_px) const {
    PixelBlock block;
    if (!is_graphics(mode_)) return block;
    const Rect r = clip_to(x1_px, y1_px, x2_px, y2_px, info_);
    if (r.empty()) return block;
    block.width = r.x2 - r.x1 + 1;
    block.height = r.y2 - r.y1 + 1;
    block.x_px = r.x1;
    block.y_px = r.y1;
    block.pixels.reserve(static_cast<std::size_t>(block.width * block.height));
    for (int y = r.y1; y <= r.y2; ++y) {
        const auto* row = &pixels_[pixel_index(info_.width_px, r.x1, y)];
        block.pixels.insert(block.pixels.end(), row, row + block.width);
    }
    const CellRange cr = cells_inside(r, info_);
    for (int row = cr.row1; row <= cr.row2; ++row) {
        for (int col = cr.col1; col <= cr.col2; ++col) {
            if (text_drawn(row, col))
                block.text.push_back({row, col, cell(row, col), text_joined(row, col)});
        }
    }
    return block;
}

void Screen::clear_shadow_inside(int x1, int y1, int x2, int y2) {
    const CellRange cr = cells_inside(Rect{x1, y1, x2, y2}, info_);
    for (int row = cr.row1; row <= cr.row2; ++row) {
        for (int col = cr.col1; col <= cr.col2; ++col) {
            const auto index = cell_index(info_, row, col);
            cells_[index] = Cell{' ', 0, 0};
            drawn_[index] = false;
            joined_[index] = false;
        }
    }
}

void Screen::clear_block(int x1_px, int y1_px, int x2_px, int y2_px) {
    if (!is_graphics(mode_)) return;
    const Rect r = clip_to(x1_px, y1_px, x2_px, y2_px, info_);
    if (r.empty()) return;
    for (int y = r.y1; y <= r.y2; ++y) {
        auto* row = &pixels_[pixel_index(info_.width_px, 0, y)];
        std::fill(row + r.x1, row + r.x2 + 1, std::uint8_t{0});
    }
    clear_shadow_inside(r.x1, r.y1, r.x2, r.y2);
    ++generation_;
}

// Puts the block with its top left corner at (x_px, y_px), clipped to the screen. Text cells
// that came with the block follow it when it moves by whole cells.
void Screen::put_block(int x_px, int y_px, const PixelBlock& block) {
    if (!is_graphics(mode_) || block.width <= 0 || block.height <= 0 ||
        block.pixels.size() != static_cast<std::size_t>(block.width * block.height))
        return;
    const Rect r = clip_to(x_px, y_px, x_px + block.width - 1, y_px + block.height - 1, info_);
    if (r.empty() || x_px > r.x1 || y_px > r.y1) return;
    for (int y = r.y1; y <= r.y2; ++y) {
        const auto* src = &block.pixels[pixel_index(block.width, r.x1 - x_px, y - y_px)];
        std::copy(src, src + (r.x2 - r.x1 + 1), &pixels_[pixel_index(info_.width_px, r.x1, y)]);
    }
    clear_shadow_inside(r.x1, r.y1, r.x2, r.y2);
    const int dx = x_px - block.x_px, dy = y_px - block.y_px;
    if (dx % info_.cell_w == 0 && dy % info_.cell_h == 0) {
        const CellRange cr = cells_inside(r, info_);
        for (const auto& t : block.text) {
            const int row = t.row + dy / info_.cell_h, col = t.col + dx / info_.cell_w;
            if (row < cr.row1 || row > cr.row2 || col < cr.col1 || col > cr.col2) continue;
            const auto index = cell_index(info_, row, col);
            cells_[index] = t.cell;
            drawn_[index] = true;
            // Joined to a character outside the block no more.
            joined_[index] = t.joined && col > cr.col1;
        }
    }
    ++generation_;
}

}  // namespace pc
