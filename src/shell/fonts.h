#pragma once

// The font families installed on the machine, cleaned and ordered, cached for the process.

#include <string>
#include <vector>

#include "common/result.h"

namespace quorix_lib::fonts {

// Asks fontconfig; "Failed to get system fonts" when it cannot answer.
Result<std::vector<std::string>> load_system_fonts();

// Trims Unicode white space, drops empty names, sorts by UTF-8 bytes, removes duplicates.
std::vector<std::string> clean_family_names(std::vector<std::string> names);

// Fills the cache; called once at start on a blocking worker. Failures leave the cache as it was.
void warm_system_font_cache();

// From the cache, or loaded (and cached) when the cache is still empty.
Result<std::vector<std::string>> list_system_fonts();

// For tests: replaces how the families are asked for, and empties the cache.
using FamilySource = Result<std::vector<std::string>> (*)();
void set_family_source_for_test(FamilySource source);
void poison_cache_for_test();

} // namespace quorix_lib::fonts
