// Failures of the virtual PC. Every failing operation of the screen, keyboard, disk, printer,
// clock or process table throws `Failure` with the error number of the programs' own table;
// the programs' error traps (in common/) decide what happens next. The errno table that turns
// host failures into these numbers lives in one place (error.cpp).
#pragma once

#include <stdexcept>
#include <string>

namespace pc {

// The error numbers the programs know.
namespace err {
inline constexpr int device_timeout = 24;
inline constexpr int device_fault = 25;
inline constexpr int out_of_paper = 27;
inline constexpr int bad_file_number = 52;
inline constexpr int file_not_found = 53;
inline constexpr int bad_file_mode = 54;
inline constexpr int file_already_open = 55;
inline constexpr int device_io = 57;
inline constexpr int file_exists = 58;
inline constexpr int disk_full = 61;
inline constexpr int input_past_end = 62;
inline constexpr int bad_record_number = 63;
inline constexpr int bad_file_name = 64;
inline constexpr int too_many_files = 67;
inline constexpr int device_unavailable = 68;
inline constexpr int communication_overflow = 69;
inline constexpr int permission_denied = 70;
inline constexpr int disk_not_ready = 71;
inline constexpr int disk_media = 72;
inline constexpr int path_file_access = 75;
inline constexpr int path_not_found = 76;
}  // namespace err

// `what()` is the host reason of the failure: the operation, the host path or setting, and the
// system's error text ("open /data/WDATA/LIBRARY.W: No such file or directory"). The screens
// show only the number; the host report (pc/host_report.h) tells the reason.
class Failure : public std::runtime_error {
  public:
    Failure(int number, const std::string& what) : std::runtime_error(what), number_(number) {}
    int number() const { return number_; }

  private:
    int number_;
};

// What the failing call was doing, where errno alone does not decide the number
// (ENOENT is 53 for a missing file but 76 for a missing directory on the way to it).
enum class Operation { open_read, open_write, remove, make_dir, remove_dir, read, write, exec };

// The one errno table. `host_path` is the translated path the call used ("" when none).
int error_number_for(int errno_value, Operation op, const std::string& host_path);

// The operation as the host reason names it ("open", "make folder", ...).
const char* operation_name(Operation op);

// Throws the Failure for the current errno, its reason "<operation> <host path>: <error text>".
[[noreturn]] void fail_from_errno(Operation op, const std::string& host_path);

// Ends the program with an exit status (key script exhausted: 3, bad script or settings: 2).
// Thrown through the program; caught by `pc::run`, which writes the exit line and exits.
struct ProgramExit {
    int status;
    bool dumped = false;  // the screen was already written to the transcript (keys exhausted)
};

}  // namespace pc
