// Starting new work without the package's data-entry programs: a Weibull part or study in the
// current layout, a quality product with its characteristics, and a quality study. Each command
// checks everything first and writes nothing when it refuses; a new file is written under a
// scratch name and renamed into place, and a change to files that exist goes through the
// database's journal, so it lands whole or not at all.
#pragma once

#include <filesystem>
#include <string>

namespace tvxdb {

// Adds part PartCount + 1 to LIBRARY.W (created in the current layout when missing); returns
// its position.
int new_weibull_part(const std::filesystem::path& library, const std::string& part_number,
                     const std::string& char_tested);
// Adds a study of size 0 dated `date` (mm-dd-yyyy) to part `part` and writes its study file
// W-part-study beside the library; returns the study's position.
int new_weibull_study(const std::filesystem::path& library, int part, const std::string& date);

struct NewProduct {
    std::string kind;  // "CTL" or "MVG"
    std::string product, identification, study_label;
    int sample_size = 0;
    // CSV: name,description,nominal,plus,minus,digits,decimals[,lcl x,ucl x,ucl r]; an empty
    // number is not set.
    std::string characteristics_csv;
};
// Adds the product behind the last item of the library of `kind` and `volume` below the data
// folder `data`, with its characteristic file; returns its item number.
int new_product(const std::filesystem::path& data, const std::string& volume,
                const NewProduct& product);
// Adds study StudyCount + 1 of product `item`: its study file with the header record (study
// attribute 1), and the count in the library; returns the study's number.
int new_quality_study(const std::filesystem::path& data, const std::string& volume,
                      const std::string& kind, int item, const std::string& attribute);

// Today's date text (mm-dd-yyyy), TALVEX_CLOCK's when it is set.
std::string today();

}  // namespace tvxdb
