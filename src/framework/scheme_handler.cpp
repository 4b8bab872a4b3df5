// The app:// scheme: every page, script and picture of the front end, served from the embedded assets.

#include <libsoup/soup.h>

#include <vector>

#include "framework/assets.h"
#include "framework/shell_window.h"

namespace quorix_lib::framework {

void GtkShell::on_app_scheme(WebKitURISchemeRequest* request, gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    AssetResponse answer = serve_asset(*self->assets_, uri ? uri : "");

    // The decompressed file (the main script is about 1 MB) is handed to the stream as it is, not copied.
    auto* body = new std::vector<std::uint8_t>(std::move(answer.body));
    Owned<GBytes> bytes(g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); },
        body));
    Owned<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    Owned<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(kAppOrigin).c_str());
    // fetch() reads the type from the headers, not from the response's content type.
    soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
    // The response takes the headers over.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}
} // namespace quorix_lib::framework
