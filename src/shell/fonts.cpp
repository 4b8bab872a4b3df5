/*
 * Asks fontconfig for family names, tidies the list and keeps it behind a mutex for later calls.
 * Warming and listing share one load path, which goes through a replaceable function pointer and
 * runs without the lock held, so callers are not blocked by a slow query. Two callers that find
 * the cache empty may therefore both load, and the later store wins.
 */
#include "shell/fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "common/utf8.h"
#include "shell/guarded.h"

namespace quorix_lib::fonts {

namespace {

Result<std::vector<std::string>> ask_fontconfig() {
    if (!FcInit()) return Err("Failed to get system fonts");
    // An empty pattern matches every font; the object set limits the answer to family names.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    std::vector<std::string> names;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            // Every family name a face answers to, since each of them selects it.
            for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
                names.emplace_back(reinterpret_cast<const char*>(family));
        }
        // The family strings belong to the set, so they must have been copied into names before
        // this.
        FcFontSetDestroy(set);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    if (!set) return Err("Failed to get system fonts");
    return names;
}

std::atomic<FamilySource> family_source{&ask_fontconfig};

// Allocated once and never freed, so a worker still running at process exit cannot touch a
// destroyed cache.
Guarded<std::optional<std::vector<std::string>>>& cache() {
    static auto* c = new Guarded<std::optional<std::vector<std::string>>>();
    return *c;
}

} // namespace

std::vector<std::string> clean_family_names(std::vector<std::string> names) {
    for (auto& name : names) name = std::string(utf8::trim(name));
    std::erase_if(names, [](const std::string& n) { return n.empty(); });
    // std::string compares as unsigned bytes (char_traits<char>::compare uses memcmp semantics).
    std::sort(names.begin(), names.end());
    // unique drops only adjacent equals, hence the sort first: " Arial", "", "Arial" ends as one
    // "Arial".
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

Result<std::vector<std::string>> load_system_fonts() {
    auto names = family_source.load()();
    if (!names.ok()) return Err("Failed to get system fonts");
    return clean_family_names(std::move(names).value());
}

void warm_system_font_cache() {
    auto names = load_system_fonts();
    if (!names.ok()) return;
    auto lock = cache().lock();
    if (lock.poisoned()) return;
    *lock = std::move(names).value();
}

Result<std::vector<std::string>> list_system_fonts() {
    {
        auto lock = cache().lock();
        if (!lock.poisoned() && lock->has_value()) return **lock;
    }
    auto names = load_system_fonts();
    if (!names.ok()) return names;
    auto lock = cache().lock();
    // A poisoned cache is neither read nor filled, so each call then loads afresh.
    if (!lock.poisoned()) *lock = names.value();
    return names;
}

void set_family_source_for_test(FamilySource source) {
    family_source = source ? source : &ask_fontconfig;
    auto lock = cache().lock();
    lock->reset();
}

void poison_cache_for_test() { cache().poison_for_test(); }

} // namespace quorix_lib::fonts
