/*
 * Asks the CUPS scheduler what one named queue can print and turns the answer into JSON. The steps
 * build on each other: a connection, then the destination, then its capabilities, and only from
 * those the single attributes. A failure in the first three ends the call with an error, while an
 * attribute that is missing or of another type just leaves its field empty. The handles sit in
 * owning pointers, so an early return releases what was opened so far, last one first.
 */
#include "print/queue_details.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <cups/cups.h>

namespace quorix_lib::queue_details {

namespace {

struct CloseHttp {
    void operator()(http_t* http) const { httpClose(http); }
};
// cupsGetNamedDest hands back a single destination, so the count passed here has to be 1.
struct FreeDest {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct FreeInfo {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

// CUPS keeps this text per thread and a later call may replace it, so read it right after the call
// that failed.
std::string last_error() {
    const char* text = cupsLastErrorString();
    return text && *text ? text : "the CUPS scheduler did not answer";
}

// A square resolution in dots per inch; none for another shape.
std::optional<std::int32_t> square_dpi(ipp_attribute_t* attr, int index) {
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int x = ippGetResolution(attr, index, &y, &units);
    if (x <= 0 || x != y) return std::nullopt;
    // Dots per centimetre become whole dots per inch: 80 gives 203.2 and so 203, 118 gives 299.72
    // and so 300.
    if (units == IPP_RES_PER_CM) return static_cast<std::int32_t>(std::lround(x * 2.54));
    return x;
}

} // namespace

Result<QueueDetails> describe_print_queue(const std::string& printer_name) {
    // CUPS takes no name for the default queue, which is not the one asked about.
    if (printer_name.empty()) return Err("No printer was named");
    // The server the tools would ask now: the environment and client.conf are read again, not as they were
    // when this thread first asked.
    cupsSetServer(nullptr);
    std::unique_ptr<http_t, CloseHttp> http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
    if (!http) return Err("the CUPS scheduler is not running");
    std::unique_ptr<cups_dest_t, FreeDest> dest(cupsGetNamedDest(http.get(), printer_name.c_str(), nullptr));
    if (!dest) return Err(last_error());
    std::unique_ptr<cups_dinfo_t, FreeInfo> info(cupsCopyDestInfo(http.get(), dest.get()));
    if (!info) return Err(last_error());

    QueueDetails details;
    if (ipp_attribute_t* supported = cupsFindDestSupported(http.get(), dest.get(), info.get(), "printer-resolution");
        supported && ippGetValueTag(supported) == IPP_TAG_RESOLUTION) {
        for (int i = 0; i < ippGetCount(supported); ++i)
            if (auto dpi = square_dpi(supported, i)) details.resolutions.push_back(*dpi);
        std::sort(details.resolutions.begin(), details.resolutions.end());
        // std::unique drops only neighbouring repeats, so it needs the sort above: 300, 203, 300
        // ends as 203, 300. The binary search further down needs the same order.
        details.resolutions.erase(std::unique(details.resolutions.begin(), details.resolutions.end()),
                                  details.resolutions.end());
    }
    if (ipp_attribute_t* own = cupsFindDestDefault(http.get(), dest.get(), info.get(), "printer-resolution");
        own && ippGetValueTag(own) == IPP_TAG_RESOLUTION) {
        auto dpi = square_dpi(own, 0);
        if (dpi && std::binary_search(details.resolutions.begin(), details.resolutions.end(), *dpi))
            details.default_resolution = dpi;
    }
    if (ipp_attribute_t* media = cupsFindDestSupported(http.get(), dest.get(), info.get(), "media")) {
        for (int i = 0; i < ippGetCount(media); ++i) {
            // A name such as custom_min_50x30mm gives 5000 by 3000, stored as 50.0 by 30.0. If
            // several names match, the last with a usable size stays.
            const char* name = ippGetString(media, i, nullptr);
            if (!name || std::strncmp(name, "custom_min_", 11) != 0) continue;
            // Sizes in hundredths of a millimetre.
            if (pwg_media_t* size = pwgMediaForPWG(name); size && size->width > 0 && size->length > 0)
                details.smallest_page = PageSize{size->width / 100.0, size->length / 100.0};
        }
    }
    return details;
}

nlohmann::ordered_json to_json(const QueueDetails& details) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["resolutions"] = details.resolutions;
    // Both optional parts keep their key when empty, with null as the value.
    o["defaultResolution"] =
        details.default_resolution ? nlohmann::ordered_json(*details.default_resolution) : nlohmann::ordered_json();
    o["smallestPage"] = details.smallest_page ? nlohmann::ordered_json{{"width", details.smallest_page->width_mm},
                                                                       {"height", details.smallest_page->height_mm}}
                                              : nlohmann::ordered_json();
    return o;
}

} // namespace quorix_lib::queue_details
