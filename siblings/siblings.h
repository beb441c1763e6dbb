// Stand-ins for the package programs outside the suite that the reliability programs and the
// plot print launcher hand over to. Each is as small as its role allows and says on its screen
// that it is a stand-in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tvx/print_at.h"

namespace pc {
class Machine;
class Screen;
}  // namespace pc

namespace tvx {
struct HandOffBlock;
struct LibraryRecord;
struct QualityPaths;
struct SetupFile;
}  // namespace tvx

namespace siblings {

// HUB-MAIN: the suite menu (quality manager, Weibull menu, leave to the shell).
int hub_main(pc::Machine& machine);
// KX-MAN: the quality manager. The user picks the database kind, volume, product and study
// from the library (keys K, V, P, S) and starts SHORTRUN afresh, MULTCHRT chained (ReturnCode
// 400 or 402), GAUGEIMP or KX-ENT chained, PLOTPRN with a sample plot, or goes back to HUB-MAIN.
// Started chained, it takes the choice from the block.
int kx_man(pc::Machine& machine);
// KX-ENT, the data entry program: the block it was given and the newest samples of its study;
// it starts GAUGEIMP or MULTCHRT (ReturnCode 401) chained. KX-OPER, the operator program: the
// block and the characteristics of the file handed open as file 2; MULTCHRT again (402). The
// database managers CTL-MAN and MVG-MAN (one body, named by the program): the block and the
// kind's library; the next study of the product charted again. Each goes back to KX-MAN.
int kx_ent(pc::Machine& machine);
int kx_oper(pc::Machine& machine);
int database_manager(pc::Machine& machine);
// The block KX-MAN fills to start MULTCHRT on the demo's product 3 of CTLDATA volume A
// (ZONE-TEST-PANEL), study 1, ReturnCode 400; DataPath and display from "SP.DAT".
tvx::HandOffBlock chart_block(pc::Machine& machine);
// Starts MULTCHRT chained with that block; says so on row 25 when it cannot.
void start_chart(pc::Machine& machine);

// The quality manager's choice: database kind, volume, product (0: none) and study (0: none).
struct QualityChoice {
    std::string kind = "CTL";
    char volume = 'A';
    int item = 0;
    int study = 0;
};
// The choice a block names (kind and volume as defaults where it names none).
QualityChoice choice_of(const tvx::HandOffBlock& block);
// "SP.DAT" of the current folder; empty settings when it cannot be read.
tvx::SetupFile quality_setup(pc::Machine& machine);
// The database paths of the choice under the DataPath of "SP.DAT".
tvx::QualityPaths quality_paths(pc::Machine& machine, const QualityChoice& choice);
// The products of a library, and one of them; a missing library is empty and is not created.
long library_size(pc::Machine& machine, const tvx::QualityPaths& paths);
tvx::LibraryRecord library_record(pc::Machine& machine, const tvx::QualityPaths& paths, long item);
// "7 PRODUCT ID  3 CHARS, SAMPLE SIZE 5, 2 STUDIES", or "7 EMPTY" for a deleted slot.
std::string product_line(long item, const tvx::LibraryRecord& record);
// The block of the chosen study as the manager fills it for a chained start: the library
// record's items, the study header's attributes, the settings of "SP.DAT"; ReturnCode 0.
tvx::HandOffBlock study_block(pc::Machine& machine, const QualityChoice& choice);

// WEIBULL: lists the parts and studies of the library under the data path of "WBL.CNF".
int weibull(pc::Machine& machine);
// PP: the plot printer command "PP PLOTFILE RECORDFILE"; sends the plot file to the printer
// as one job and writes a short record of what it printed.
int pp(pc::Machine& machine, const std::vector<std::string>& args);

// The sample plot KX-MAN leaves in "PLOT.PLT", one line per entry.
const std::vector<std::string>& sample_plot_lines();

// Shared screen pieces of the stand-ins.
using tvx::print_at;
// Clears the screen and writes the title line "NAME  -  ROLE  (STAND-IN)" on row 2.
void stand_in_title(pc::Screen& screen, std::string_view name, std::string_view role);
// Starts `name` afresh; when it cannot be started, says so on row 25 and returns.
void try_start(pc::Machine& machine, const std::string& name);
// Starts `name` chained with `block`; when it cannot be started, says so on row 25.
void try_chain(pc::Machine& machine, const std::string& name, const tvx::HandOffBlock& block);

}  // namespace siblings
