/*
 * Translates a display type text into the text mode, graphics mode and character cell size to use;
 * any text other than "C" counts as monochrome.
 */
#include "tvx/display.h"

namespace tvx {

Display decode_display(std::string_view display_type) {
    return display_type == "C" ? Display::colour : Display::monochrome;
}

pc::Mode text_mode(Display display) {
    return display == Display::colour ? pc::Mode::text80 : pc::Mode::herc720;
}

pc::Mode graph_mode(Display display) {
    return display == Display::colour ? pc::Mode::cga640 : pc::Mode::herc720;
}

CellSize cell_size(Display display) {
    const pc::ModeInfo info = pc::mode_info(graph_mode(display));
    return {info.cell_w, info.cell_h};
}

}  // namespace tvx
