#include "shell/fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "shell/guarded.h"

namespace quorix_lib::fonts {

namespace {

Result<std::vector<std::string>> ask_fontconfig() {
    if (!FcInit()) return Err("Failed to get system fonts");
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
        FcFontSetDestroy(set);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    if (!set) return Err("Failed to get system fonts");
    return names;
}

std::atomic<FamilySource> family_source{&ask_fontconfig};

Guarded<std::optional<std::vector<std::string>>>& cache() {
    static auto* c = new Guarded<std::optional<std::vector<std::string>>>();
    return *c;
}

// Length of the Unicode White_Space character at text[i], or 0.
std::size_t white_space_at(const std::string& text, std::size_t i) {
    auto b = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    unsigned char c = b(i);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && (b(i + 1) == 0x85 || b(i + 1) == 0xA0)) return 2;
    if (c == 0xE1 && b(i + 1) == 0x9A && b(i + 2) == 0x80) return 3; // U+1680
    if (c == 0xE2 && b(i + 1) == 0x80) {
        unsigned char d = b(i + 2);
        if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3; // U+2000..200A, 2028, 2029, 202F
    }
    if (c == 0xE2 && b(i + 1) == 0x81 && b(i + 2) == 0x9F) return 3; // U+205F
    if (c == 0xE3 && b(i + 1) == 0x80 && b(i + 2) == 0x80) return 3; // U+3000
    return 0;
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

std::string trim(const std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto n = white_space_at(text, begin);
        if (!n) break;
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the first byte of the last character.
        std::size_t start = end - 1;
        while (start > begin && is_continuation(static_cast<unsigned char>(text[start]))) --start;
        auto n = white_space_at(text, start);
        if (n != end - start) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

} // namespace

std::vector<std::string> clean_family_names(std::vector<std::string> names) {
    for (auto& name : names) name = trim(name);
    std::erase_if(names, [](const std::string& n) { return n.empty(); });
    // std::string compares as unsigned bytes (char_traits<char>::compare uses memcmp semantics).
    std::sort(names.begin(), names.end());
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
