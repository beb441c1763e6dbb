// Several programs on one database at once, as a plant runs them on a shared folder.
//
// The stress test starts a few worker threads (2 to 4, by the machine's cores), each a loop of
// every kind of writer, each writer its own process: tvxdb new-weibull-part, new-weibull-study,
// import-csv into its new study and (--append) into one study all workers share, new-product,
// new-study, import-csv --append into a shared quality study, a LIFEXCHG DIF and a delimited
// import into the shared Weibull study, and a GAUGEIMP import (HUB-MAIN, KX-MAN, GAUGEIMP,
// KX-ENT) into the demo's study 1 of product 1. At the end every change that reported success is
// on disk, every library size equals its study file, the gauge study's samples equal its flags,
// no journal is left, and no run failed but by the lock's "in use" message.
//
// The kill test ends a writer at each of its writes in turn while another writer runs on the
// same database; the next program that opens it finds every size equal to its file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include "files.h"
#include "pc/disk.h"
#include "pc/faults.h"
#include "pc/settings.h"
#include "records.h"
#include "support/run_program.h"
#include "text.h"
#include "tvx/quality_db.h"
#include "tvx/weibull_db.h"

// POSIX leaves this declaration to the program; spawn copies the environment from it.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// `status` is the exit code, 128 plus the signal number for a process ended by a signal, or -1 if
// it could not be started. `transcript` is the text of the file named by TALVEX_SCREEN.
struct Ran {
    int status = -1;
    std::string out, err, transcript;
};

// With a NUL as the delimiter, one getline takes the whole file with its line ends, up to the
// first NUL byte if there is one. A file that cannot be opened gives an empty string.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    std::getline(in, text, '\0');
    return text;
}

// One process of the build in `cwd`, its keys from a file, headless, with the settings a plant
// would give it (and `extra`). `scratch` is the caller's own folder for its files.
Ran spawn(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& scratch,
          const std::string& keys = "", const std::vector<std::string>& extra = {}) {
    // The file names in `scratch` are the same for each call, so two calls running at once need
    // different folders. Calls one after another may share one, since the results are read back
    // before the return.
    fs::create_directories(scratch);
    const fs::path keys_file = scratch / "keys", out = scratch / "out", err = scratch / "err",
                   screen = scratch / "screen.txt";
    std::ofstream(keys_file, std::ios::binary) << keys;
    // Empties the transcript of an earlier run in the same folder. Otherwise a run that wrote
    // nothing could be taken for a success because of the old text.
    std::ofstream(screen).close();
    std::vector<std::string> env;
    // The caller's own TALVEX_ settings are left out, so that only the ones added below reach the
    // program; the rest, such as PATH, is passed on.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string_view(*e).rfind("TALVEX_", 0) != 0) env.emplace_back(*e);
    for (const std::string& e :
         {std::string("TALVEX_DISPLAY=headless"), "TALVEX_SCREEN=" + screen.string(),
          std::string("TALVEX_PATH=") + TALVEX_BIN_DIR,
          "TALVEX_PRINTER=" + (scratch / "printer").string(),
          std::string("TALVEX_CLOCK=01-02-2026 10:20:30"), std::string("TALVEX_LOCK_WAIT=30")})
        env.push_back(e);
    for (const std::string& e : extra) env.push_back(e);
    // These arrays point into the strings of `env` and `owned`. Both vectors must be complete
    // before the pointers are taken, because a later push_back could move the strings. Each array
    // ends with a null pointer, as posix_spawn requires.
    std::vector<char*> envp, argv;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> owned = args;
    // args[0] is a bare program name such as "tvxdb", so `args` must not be empty. The full path
    // makes sure the program of this build is started.
    owned[0] = std::string(TALVEX_BIN_DIR) + "/" + owned[0];
    for (std::string& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder is changed in the child only. The working folder belongs to the whole process, so
    // changing it here would disturb the other worker threads. The actions run in the order they
    // were added, so a relative `scratch` would be looked up under `cwd` by the three opens that
    // follow.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, keys_file.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    Ran r;
    // posix_spawn returns an error number instead of setting errno. On failure there is nothing to
    // wait for and the status stays -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A process ended by SIGKILL, signal 9, gives 137, which cannot be mistaken for the exit
        // code 0 that the tests take as success.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = read_text(out);
    r.err = read_text(err);
    r.transcript = read_text(screen);
    return r;
}

// `pattern` needs one group of digits: "part ([0-9]+) added" applied to "part 7 added" gives 7. No
// match gives -1, which the tests' checks for a number above 0 turn into a failure.
int number_after(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? std::stoi(m[1].str()) : -1;
}

// ---- the database as it is on disk -------------------------------------------------------

int weibull_study_count(const fs::path& file) {
    // The count comes from the study file itself, as a 16-bit number at offset 38 of its second
    // record. A file too short to have that record counts as empty.
    const auto records = tvxdb::split_records(tvxdb::read_whole(file), tvx::study_record_length);
    return records.size() < 2 ? 0 : tvx::get_i16(records[1], 38);
}

// Record 0 is the library's header, so part p is record p of the file but index p - 1 of the
// result. A header that counts more parts than the file holds makes at() throw instead of reading
// past the end.
std::vector<tvx::PartRecord> weibull_parts(const fs::path& data) {
    const auto records =
        tvxdb::split_records(tvxdb::read_whole(data / "LIBRARY.W"), tvx::library_record_length);
    std::vector<tvx::PartRecord> parts;
    const int count = tvx::decode_library_header(records.at(0)).PartCount;
    for (int p = 1; p <= count; ++p)
        parts.push_back(
            tvx::decode_part(records.at(static_cast<std::size_t>(p)), tvx::Layout::current));
    return parts;
}

// Every study size LIBRARY.W gives equals the count its study file holds.
void expect_library_matches_studies(const fs::path& data) {
    const std::vector<tvx::PartRecord> parts = weibull_parts(data);
    for (std::size_t p = 0; p < parts.size(); ++p)
        for (std::size_t s = 0; s < parts[p].studies.size(); ++s) {
            // Names count from 1 and the vectors from 0: parts[2].studies[0] belongs to the file
            // W-3-1.
            const fs::path file =
                data / ("W-" + std::to_string(p + 1) + "-" + std::to_string(s + 1));
            EXPECT_EQ(parts[p].studies[s].StudySize, weibull_study_count(file)) << file;
        }
}

// The division drops an incomplete last record: 250 bytes with a length of 100 give 2. A file that
// is missing gives 0 through the error code, where the other form of file_size would throw.
std::size_t records_of(const fs::path& file, int length) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : static_cast<std::size_t>(size / static_cast<std::uintmax_t>(length));
}

// The first record is the study's header and is not a sample. Zero is handled apart because 0 - 1
// would wrap round to a huge unsigned number. The record length depends on `chars`, so a wrong
// number of characteristics gives a wrong count.
std::size_t quality_samples(const fs::path& study, int chars) {
    const std::size_t records = records_of(study, tvx::quality_study_record_length(chars));
    return records == 0 ? 0 : records - 1;
}

// How many parts of a Weibull library, and products of a quality library (volume A), have a
// name: what a writer that adds one under its own name has added.
int parts_named(const fs::path& data, const std::string& name) {
    int n = 0;
    // Each match adds 1, so a name added twice shows up as 2. The stored name is trimmed on the
    // right before it is compared.
    for (const tvx::PartRecord& part : weibull_parts(data))
        n += tvxdb::trim_right(part.PartNumber) == name;
    return n;
}

// Unlike the Weibull library this file is read without a header: the product with item number n is
// at index n - 1. Deleted products stay in the result so that this numbering holds.
std::vector<tvx::LibraryRecord> quality_products(const fs::path& quality) {
    std::vector<tvx::LibraryRecord> products;
    for (const auto& record :
         tvxdb::split_records(tvxdb::read_whole(quality / "CTL-LIB.A"), tvx::LibraryRecord::length))
        products.push_back(tvx::decode_library_record(record));
    return products;
}

int products_named(const fs::path& quality, const std::string& name) {
    int n = 0;
    for (const tvx::LibraryRecord& product : quality_products(quality))
        n += tvxdb::trim_right(product.ProductText) == name;
    return n;
}

// Every product of the quality library has its characteristics, and every study it counts a
// study file with its header.
void expect_quality_library_matches_files(const fs::path& quality) {
    const std::vector<tvx::LibraryRecord> products = quality_products(quality);
    for (std::size_t p = 0; p < products.size(); ++p) {
        // A deleted product is passed over but still takes up its number, so the items after it
        // keep the right file names.
        if (products[p].deleted()) continue;
        const std::string item = std::to_string(p + 1);
        // The file may hold more records than the product uses, but not fewer.
        EXPECT_GE(records_of(quality / ("A/CTL-" + item), tvx::CharacteristicRecord::length),
                  static_cast<std::size_t>(products[p].char_count_used()))
            << "product " << item;
        for (int s = 1; s <= products[p].study_count_used(); ++s)
            EXPECT_GE(records_of(quality / ("A/CTL-" + item + "." + std::to_string(s)),
                                 tvx::quality_study_record_length(products[p].char_count_used())),
                      1u)
                << "product " << item << " study " << s;
    }
}

void expect_no_journal(const fs::path& dir) {
    EXPECT_FALSE(fs::exists(dir / "WDATA/TALVEX.JNL"));
    EXPECT_FALSE(fs::exists(dir / "CTLDATA/TALVEX.JNL"));
}

// Both databases held shared, as a reader holds them: no change is half-way while it lasts, so
// a journal seen then is one left behind.
struct Reading {
    // Members are initialised in the order they are declared: the disk is built from the settings
    // and faults, and the locks are taken through the disk. Moving a lock above `disk` would use
    // the disk before it exists. The locks last as long as the object, so its scope decides how
    // long writers are kept out.
    pc::Settings settings;
    pc::Faults faults;
    pc::Disk disk{settings, faults};
    pc::FolderLock weibull, quality;
    explicit Reading(const fs::path& dir)
        : weibull(disk.lock_folder((dir / "WDATA").string(), pc::LockKind::shared)),
          quality(disk.lock_folder((dir / "CTLDATA").string(), pc::LockKind::shared)) {}
};

// ---- the installation --------------------------------------------------------------------

const char* const dif_two =
    "TABLE\r\n0,1\r\n\"\"\r\nTUPLES\r\n0,2\r\n\"\"\r\nVECTORS\r\n0,2\r\n\"\"\r\nDATA\r\n0,0\r\n"
    "\"\"\r\n-1,0\r\nBOT\r\n1,0\r\n\"F\"\r\n0,1\r\nV\r\n-1,0\r\nBOT\r\n1,0\r\n\"F\"\r\n0,2\r\n"
    "V\r\n-1,0\r\nEOD\r\n";

// The demo with a part and a product all workers share: part S (study 1 empty) and product Q
// (one characteristic, sample size 2, study 1 empty).
struct Plant {
    // The plant is a subfolder so that the scratch folders of its callers can lie beside it,
    // outside the databases under test.
    fs::path dir = fs::path(support::make_temp_dir()) / "plant";
    int shared_part = 0, shared_product = 0;
    // The demo comes first because it makes the folder the input files are written to, and
    // chars.csv must exist before new-product reads it. A constructor cannot use the ASSERT
    // macros, so a failed setup leaves -1 in the two shared numbers and each test checks what it
    // needs.
    Plant() {
        const fs::path setup = dir.parent_path() / "setup";
        EXPECT_EQ(spawn({"tvxdb", "demo", dir.string()}, ".", setup).status, 0);
        write("in.dif", dif_two);
        write("in.txt", "\"F\",1\r\n\"C\",2\r\n");
        write("three.csv", "value,state\n1,F\n2,C\n3,F\n");
        write("one.csv", "value,state\n7,F\n");
        write("chars.csv",
              "name,description,nominal,plus,minus,digits,decimals\nD1,MM,10,1,1,2,2\n");
        // One row with two readings, x1 and x2, to fit the sample size of 2. Each import of it
        // therefore adds exactly one sample to a study.
        write("sample.csv",
              "sample,date,time,remark,c1 flag,c1 x1,c1 x2\n,01-02-2026,10:00,,T,1.5,2.5\n");
        shared_part = number_after(
            tvx("setup", {"new-weibull-part", "WDATA/LIBRARY.W", "--part", "SHARED", "--char", "X"})
                .out,
            "part ([0-9]+) added");
        tvx("setup", {"new-weibull-study", "WDATA/LIBRARY.W", std::to_string(shared_part)});
        shared_product =
            number_after(tvx("setup", {"new-product", ".", "A", "--kind", "CTL", "--product",
                                       "SHARED", "--sample-size", "2", "--chars", "chars.csv"})
                             .out,
                         "product ([0-9]+) added");
        tvx("setup", {"new-study", ".", "A", std::to_string(shared_product), "--kind", "CTL"});
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // `who` names the scratch folder beside the plant. Threads that run at the same time must pass
    // different names, or they would overwrite each other's output. `args` is taken by value
    // because the program name is put in front of it.
    Ran tvx(const std::string& who, std::vector<std::string> args,
            const std::vector<std::string>& extra = {}) const {
        args.insert(args.begin(), "tvxdb");
        return spawn(args, dir, dir.parent_path() / who, "", extra);
    }
    Ran program(const std::string& who, const std::string& name, const std::string& keys,
                const std::vector<std::string>& extra = {}) const {
        return spawn({name}, dir, dir.parent_path() / who, keys, extra);
    }
    // The study is always number 1 of the part: part 5 gives WDATA/W-5-1, relative to the plant's
    // folder in which the programs run.
    std::string weibull_study(int part) const { return "WDATA/W-" + std::to_string(part) + "-1"; }
    std::string quality_study(int item) const {
        return "CTLDATA/A/CTL-" + std::to_string(item) + ".1";
    }
    // The keys begin with the number of the shared part, so the values land in the study all
    // workers add to. The callers pair choice 1 with in.dif and choice 3 with in.txt; each of
    // these files holds two values.
    std::string lifexchg_keys(int choice, const char* file) const {
        return std::to_string(shared_part) + "<Enter>1<Enter>" + std::to_string(choice) +
               "<Enter>" + file + "<Enter><Enter>1<Enter>2<Enter><Dump><Enter>";
    }
};

// Names four input files, bh4410-1.txt to bh4410-4.txt, and ends with F1. It is built once before
// main and only read afterwards, so the worker threads can share it without a lock.
const std::string gauge_keys = [] {
    std::string keys = "1<Enter>6";
    for (int c = 1; c <= 4; ++c) keys += "gauge\\bh4410-" + std::to_string(c) + ".txt<Enter>";
    return keys + "<F1>";
}();

// Success is read from the transcript, not the exit status: the import counts as saved once
// GAUGEIMP has handed over to KX-ENT.
bool gauge_saved(const Ran& r) {
    return r.transcript.find("--- handover from=GAUGEIMP to=KX-ENT") != std::string::npos;
}
bool transferred(const Ran& r) {
    return r.transcript.find("2 RESULTS TRANSFERRED SUCCESSFULLY") != std::string::npos;
}

// What one worker's runs reported.
struct Tally {
    std::vector<std::pair<int, std::string>> parts;     // position, part number
    std::vector<int> parts_with_values;                 // parts whose study 1 got three values
    std::vector<std::pair<int, std::string>> products;  // item, product
    std::vector<int> products_with_study;
    int shared_values = 0, shared_samples = 0, gauge_imports = 0, runs = 0, timeouts = 0;
    std::vector<std::string> failures;  // anything but the lock's timeout
    struct Kind {
        int runs = 0, done = 0, waited = 0, timeouts = 0;  // waited: found a lock held
    };
    std::map<std::string, Kind> kinds;  // by writer

    // A run that reported failure: the lock's timeout is allowed, nothing else.
    void failed(const std::string& what, const std::string& why) {
        // A writer that gave up waiting for the lock changed nothing it reported, so it is counted
        // but does not fail the test. Any other message is kept, cut to 400 characters.
        if (why.find("is in use by another program") != std::string::npos) {
            ++timeouts;
            ++kinds[what].timeouts;
        } else {
            failures.push_back(what + ": " + why.substr(0, 400));
        }
    }
    // Enters one run and hands `success` back, so that the caller can make the next step depend on
    // it. `success` is passed in because the programs show it in different ways: tvxdb by its
    // status, the others by their transcript.
    bool ok(const std::string& what, const Ran& r, bool success) {
        ++runs;
        ++kinds[what].runs;
        kinds[what].done += success;
        // Counted for successful runs too: a writer may find the lock held, wait and then finish.
        kinds[what].waited += r.err.find("waiting for") != std::string::npos;
        if (!success) failed(what, r.err + r.out);
        return success;
    }
};

// Runs in its own thread and starts one process after another. The tag makes each name unique:
// worker 2 in round 3 adds part "P2-3" and product "Q2-3". Steps that need a new part or product
// are nested under the step that adds it, so a lock timeout there skips them instead of causing
// further failures.
void worker(const Plant& plant, int w, int rounds, Tally& t) {
    const std::string me = "worker" + std::to_string(w);
    for (int round = 1; round <= rounds; ++round) {
        const std::string tag = std::to_string(w) + "-" + std::to_string(round);
        Ran r = plant.tvx(
            me, {"new-weibull-part", "WDATA/LIBRARY.W", "--part", "P" + tag, "--char", "C" + tag});
        if (t.ok("new-weibull-part", r, r.status == 0)) {
            const int part = number_after(r.out, "part ([0-9]+) added");
            t.parts.emplace_back(part, "P" + tag);
            r = plant.tvx(me, {"new-weibull-study", "WDATA/LIBRARY.W", std::to_string(part)});
            if (t.ok("new-weibull-study", r, r.status == 0)) {
                r = plant.tvx(me, {"import-csv", "three.csv", plant.weibull_study(part)});
                if (t.ok("import-csv", r, r.status == 0)) t.parts_with_values.push_back(part);
            }
        }
        // All workers append to this one study. An update lost between two of them would leave
        // fewer values in the file than the tallies add up to.
        r = plant.tvx(
            me, {"import-csv", "one.csv", plant.weibull_study(plant.shared_part), "--append"});
        if (t.ok("import-csv --append", r, r.status == 0)) t.shared_values += 1;
        r = plant.tvx(me, {"new-product", ".", "A", "--kind", "CTL", "--product", "Q" + tag,
                           "--sample-size", "2", "--chars", "chars.csv"});
        if (t.ok("new-product", r, r.status == 0)) {
            const int item = number_after(r.out, "product ([0-9]+) added");
            t.products.emplace_back(item, "Q" + tag);
            r = plant.tvx(me, {"new-study", ".", "A", std::to_string(item), "--kind", "CTL"});
            if (t.ok("new-study", r, r.status == 0)) t.products_with_study.push_back(item);
        }
        r = plant.tvx(me, {"import-csv", "sample.csv", plant.quality_study(plant.shared_product),
                           "--append"});
        if (t.ok("quality import-csv --append", r, r.status == 0)) t.shared_samples += 1;
        r = plant.program(me, "LIFEXCHG", plant.lifexchg_keys(1, "in.dif"));
        if (t.ok("LIFEXCHG DIF", r, transferred(r))) t.shared_values += 2;
        r = plant.program(me, "LIFEXCHG", plant.lifexchg_keys(3, "in.txt"));
        if (t.ok("LIFEXCHG delimited", r, transferred(r))) t.shared_values += 2;
        r = plant.program(me, "HUB-MAIN", gauge_keys);
        if (t.ok("GAUGEIMP", r, gauge_saved(r))) t.gauge_imports += 1;
    }
}

int workers_for_this_machine() {
    // hardware_concurrency may return 0 when the number is unknown, and the clamp then gives 2.
    // With 6 cores the result is 3, with 16 it is 4.
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores / 2, 2u, 4u));
}

TEST(SharedDatabase, EveryKindOfWriterAtOnceLosesNothing) {
    const Plant plant;
    ASSERT_GT(plant.shared_part, 0);
    ASSERT_GT(plant.shared_product, 0);
    const int workers = workers_for_this_machine(), rounds = 8;
    // The demo's gauge study may already hold samples, so the final check compares the growth
    // since this point.
    const auto gauge_samples_before = quality_samples(plant.dir / "CTLDATA/A/CTL-1.1", 4);
    // Sized before the threads start, because each thread keeps a reference to its element and
    // growing the vector would move the elements.
    std::vector<Tally> tallies(static_cast<std::size_t>(workers));
    const auto start = std::chrono::steady_clock::now();
    {
        std::vector<std::thread> threads;
        // std::thread copies its arguments. Without std::ref a worker could not fill the tally
        // read below; std::cref lets all workers use the one plant.
        for (int w = 0; w < workers; ++w)
            threads.emplace_back(worker, std::cref(plant), w + 1, rounds,
                                 std::ref(tallies[static_cast<std::size_t>(w)]));
        // The tallies and the files may be read only after every thread has been joined.
        for (std::thread& t : threads) t.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Tally all;
    for (const Tally& t : tallies) {
        all.parts.insert(all.parts.end(), t.parts.begin(), t.parts.end());
        all.parts_with_values.insert(all.parts_with_values.end(), t.parts_with_values.begin(),
                                     t.parts_with_values.end());
        all.products.insert(all.products.end(), t.products.begin(), t.products.end());
        all.products_with_study.insert(all.products_with_study.end(), t.products_with_study.begin(),
                                       t.products_with_study.end());
        all.shared_values += t.shared_values;
        all.shared_samples += t.shared_samples;
        all.gauge_imports += t.gauge_imports;
        all.runs += t.runs;
        all.timeouts += t.timeouts;
        for (const auto& [what, kind] : t.kinds) {
            all.kinds[what].runs += kind.runs;
            all.kinds[what].done += kind.done;
            all.kinds[what].waited += kind.waited;
            all.kinds[what].timeouts += kind.timeouts;
        }
        for (const std::string& f : t.failures) ADD_FAILURE() << f;
    }
    std::printf("shared database: %d workers, %d writer runs (%d lock timeouts) in %.1f s\n",
                workers, all.runs, all.timeouts, seconds);
    for (const auto& [what, kind] : all.kinds)
        std::printf("  %-28s %4d runs, %4d done, %4d waited for the lock, %3d lock timeouts\n",
                    what.c_str(), kind.runs, kind.done, kind.waited, kind.timeouts);

    const fs::path data = plant.dir / "WDATA";
    const std::vector<tvx::PartRecord> parts = weibull_parts(data);
    // The position each writer was told must still hold its part. Had two writers been given the
    // same position, one of the two names would be missing here.
    for (const auto& [position, number] : all.parts) {
        ASSERT_LE(position, static_cast<int>(parts.size()));
        EXPECT_EQ(tvxdb::trim_right(parts[static_cast<std::size_t>(position - 1)].PartNumber),
                  number);
    }
    for (int part : all.parts_with_values)
        EXPECT_EQ(weibull_study_count(data / ("W-" + std::to_string(part) + "-1")), 3);
    // With 2 workers, 8 rounds and no timeouts, each round adds 1 value by CSV, 2 by DIF and 2 by
    // delimited text: 16 times 5 makes 80. A value lost or entered twice breaks the equality.
    EXPECT_EQ(weibull_study_count(plant.dir / plant.weibull_study(plant.shared_part)),
              all.shared_values);
    expect_library_matches_studies(data);

    const fs::path quality = plant.dir / "CTLDATA";
    const auto library =
        tvxdb::split_records(tvxdb::read_whole(quality / "CTL-LIB.A"), tvx::LibraryRecord::length);
    for (const auto& [item, product] : all.products) {
        ASSERT_LE(item, static_cast<int>(library.size()));
        EXPECT_EQ(tvxdb::trim_right(
                      tvx::decode_library_record(library[static_cast<std::size_t>(item - 1)])
                          .ProductText),
                  product);
    }
    for (int item : all.products_with_study) {
        EXPECT_EQ(
            tvx::decode_library_record(library[static_cast<std::size_t>(item - 1)]).StudyCount, 1);
        EXPECT_TRUE(fs::exists(plant.dir / plant.quality_study(item)));
    }
    // One sample for each successful append, so 2 workers without a timeout give 16.
    EXPECT_EQ(quality_samples(plant.dir / plant.quality_study(plant.shared_product), 1),
              static_cast<std::size_t>(all.shared_samples));
    // Each gauge import adds 8 samples, so 16 successful imports make the study 128 samples
    // longer.
    const std::size_t gauge_samples = quality_samples(quality / "A/CTL-1.1", 4);
    EXPECT_EQ(gauge_samples,
              gauge_samples_before + 8u * static_cast<std::size_t>(all.gauge_imports));
    // The flag file has one record for each sample and no header, so its record count is compared
    // without taking off 1.
    EXPECT_EQ(records_of(quality / "A/CTLX-1.1", tvx::SampleFlagRecord::length), gauge_samples);
    expect_no_journal(plant.dir);
}

// A writer killed at each of its writes in turn while another process keeps changing both
// databases (parts added to the library, samples to a quality study): the next program that
// opens the database finds every size equal to its file, the gauge study's samples equal to
// its flags, the killed change wholly undone, and no journal.
TEST(SharedDatabase, AKillAtAnyWriteWhileAnotherWriterRunsLeavesTheDatabaseWhole) {
    const Plant plant;
    const fs::path data = plant.dir / "WDATA", quality = plant.dir / "CTLDATA";
    // A part and a product of the killed writers' own, with a study each.
    const int own_part = number_after(
        plant.tvx("setup", {"new-weibull-part", "WDATA/LIBRARY.W", "--part", "OWN", "--char", "X"})
            .out,
        "part ([0-9]+) added");
    const int own_product =
        number_after(plant
                         .tvx("setup", {"new-product", ".", "A", "--kind", "CTL", "--product",
                                        "OWN", "--sample-size", "2", "--chars", "chars.csv"})
                         .out,
                     "product ([0-9]+) added");
    ASSERT_GT(own_part, 0);
    ASSERT_GT(own_product, 0);
    ASSERT_EQ(
        plant.tvx("setup", {"new-study", ".", "A", std::to_string(own_product), "--kind", "CTL"})
            .status,
        0);
    std::atomic<bool> stop{false};
    std::atomic<int> background{0};
    std::thread other([&] {
        // Ends when `stop` is set or after 800 rounds, whichever comes first. `stop` is looked at
        // between rounds, so a round that has begun is finished. The scratch folder "background"
        // keeps its output apart from that of the main thread.
        for (int k = 0; !stop && k < 800; ++k) {
            const Ran part =
                plant.tvx("background", {"new-weibull-part", "WDATA/LIBRARY.W", "--part",
                                         "B" + std::to_string(k), "--char", "X"});
            const Ran sample =
                plant.tvx("background", {"import-csv", "sample.csv",
                                         plant.quality_study(plant.shared_product), "--append"});
            // Adds 0, 1 or 2, as each comparison that holds counts as 1.
            background += (part.status == 0) + (sample.status == 0);
        }
    });
    const fs::path shared_study = plant.dir / plant.weibull_study(plant.shared_part);
    const fs::path gauge_study = quality / "A/CTL-1.1";
    // One row for each kind of writer, so that a single loop can treat them alike. `size` must
    // measure something the background writer leaves alone, which is why it counts parts named
    // KILLED and not all parts: B0, B1 and so on keep arriving. A new writer needs a measure that
    // meets the same condition.
    struct Writer {
        const char* name;
        std::function<Ran(const std::string&)> run;
        std::function<bool(const Ran&)> done;
        std::function<std::size_t()> size;  // of what the writer changes
        std::function<Ran()> next;          // the next program to open the database
    };
    // Turns a command line into a function that takes only the fault rule. `args` is captured by
    // copy because the returned function outlives this call.
    const auto tool = [&](std::vector<std::string> args) {
        return [&plant, args](const std::string& faults) {
            return plant.tvx("killed", args, {"TALVEX_FAULTS=" + faults});
        };
    };
    const auto status_0 = [](const Ran& r) { return r.status == 0; };
    const auto shared_values = [&] {
        return static_cast<std::size_t>(weibull_study_count(shared_study));
    };
    // What this program shows is not checked. It is run so that a program opens the database after
    // the kill, before the files are examined.
    const auto next_weibull = [&] { return plant.program("next", "LIFEPLOT", "<F2>"); };
    const auto next_quality = [&] { return plant.program("next", "SHORTRUN", ""); };
    const std::vector<Writer> writers{
        {"tvxdb new-weibull-part",
         tool({"new-weibull-part", "WDATA/LIBRARY.W", "--part", "KILLED", "--char", "X"}), status_0,
         [&] { return static_cast<std::size_t>(parts_named(data, "KILLED")); }, next_weibull},
        {"tvxdb new-weibull-study",
         tool({"new-weibull-study", "WDATA/LIBRARY.W", std::to_string(own_part)}), status_0,
         [&] {
             // The count grows by 1 with each run that completes, so it is compared with the value
             // read just before the run and not with a fixed number.
             return static_cast<std::size_t>(
                 weibull_parts(data).at(static_cast<std::size_t>(own_part - 1)).PartStudyCount);
         },
         next_weibull},
        {"tvxdb import-csv",
         tool({"import-csv", "three.csv", plant.weibull_study(plant.shared_part), "--append"}),
         status_0, shared_values, next_weibull},
        {"tvxdb new-product",
         tool({"new-product", ".", "A", "--kind", "CTL", "--product", "KILLED", "--sample-size",
               "2", "--chars", "chars.csv"}),
         status_0, [&] { return static_cast<std::size_t>(products_named(quality, "KILLED")); },
         next_quality},
        {"tvxdb new-study",
         tool({"new-study", ".", "A", std::to_string(own_product), "--kind", "CTL"}), status_0,
         [&] {
             return static_cast<std::size_t>(quality_products(quality)
                                                 .at(static_cast<std::size_t>(own_product - 1))
                                                 .StudyCount);
         },
         next_quality},
        {"tvxdb import-csv (quality)",
         tool({"import-csv", "sample.csv", plant.quality_study(own_product), "--append"}), status_0,
         [&] { return quality_samples(plant.dir / plant.quality_study(own_product), 1); },
         next_quality},
        {"LIFEXCHG DIF",
         [&](const std::string& faults) {
             return plant.program("killed", "LIFEXCHG", plant.lifexchg_keys(1, "in.dif"),
                                  {"TALVEX_FAULTS=" + faults});
         },
         transferred, shared_values, next_weibull},
        {"LIFEXCHG delimited",
         [&](const std::string& faults) {
             return plant.program("killed", "LIFEXCHG", plant.lifexchg_keys(3, "in.txt"),
                                  {"TALVEX_FAULTS=" + faults});
         },
         transferred, shared_values, next_weibull},
        {"GAUGEIMP",
         [&](const std::string& faults) {
             return plant.program("killed", "HUB-MAIN", gauge_keys, {"TALVEX_FAULTS=" + faults});
         },
         gauge_saved, [&] { return quality_samples(gauge_study, 4); }, next_quality},
    };
    int kills = 0;
    for (const Writer& writer : writers) {
        // Besides writes, the kill is also placed at file opens and at deletes, each counted
        // separately from 1.
        for (const char* rule : {"write=kill@", "open=kill@", "delete=kill@"}) {
            // Moves the kill one step later each time until the writer gets through. A writer with
            // 5 writes would be killed for n = 1 to 5 and complete at n = 6, which ends the loop
            // for this rule.
            for (int n = 1;; ++n) {
                SCOPED_TRACE(std::string(writer.name) + " " + rule + std::to_string(n));
                // Turns a writer that fails for any reason at every step into a test failure
                // instead of an endless loop.
                ASSERT_LT(n, 80) << "the writer never completed";
                // Read again for each n, because the run that completed under the previous rule
                // has really changed the database.
                const std::size_t before = writer.size();
                const Ran r = writer.run(rule + std::to_string(n));
                if (writer.done(r)) break;
                ++kills;
                // Must finish before the shared locks are taken: the checks below look at the
                // state this program leaves behind.
                writer.next();
                // Held to the end of this pass. Without it the background writer could change the
                // library between the reading of a size and of the file it belongs to, and the
                // comparison would fail for no reason.
                const Reading reading(plant.dir);
                EXPECT_EQ(writer.size(), before);  // the killed change is undone whole
                // Checked after a kill of any writer, not only of GAUGEIMP, so damage to a study
                // the writer had no business with is noticed too.
                EXPECT_EQ(records_of(quality / "A/CTLX-1.1", tvx::SampleFlagRecord::length),
                          quality_samples(gauge_study, 4));
                expect_no_journal(plant.dir);
                expect_library_matches_studies(data);
                expect_quality_library_matches_files(quality);
            }
        }
    }
    // After the join no writer is left, so the final checks need no lock.
    stop = true;
    other.join();
    std::printf("shared database: %d kills of %zu writers while another writer made %d changes\n",
                kills, writers.size(), background.load());
    // If the background writer had never succeeded, the kills would not have been tested against a
    // second writer at all.
    EXPECT_GT(background.load(), 0);
    expect_library_matches_studies(data);
    expect_quality_library_matches_files(quality);
}

}  // namespace
